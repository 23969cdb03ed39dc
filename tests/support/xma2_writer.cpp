#include "tests/support/xma2_writer.h"

#include <stdexcept>
#include <string>

namespace testkit {
namespace {

// Writes bits most significant first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint32_t value, int bits) {
    for (int b = bits - 1; b >= 0; --b) {
      if (value >> b & 1) out_[position_ / 8] |= static_cast<uint8_t>(0x80 >> (position_ % 8));
      ++position_;
    }
  }
  // A code written as its text of 0s and 1s.
  void Code(const char* bits) {
    for (; *bits; ++bits) Put(*bits == '1', 1);
  }
  size_t position() const { return position_; }

 private:
  std::vector<uint8_t>& out_;
  size_t position_ = 0;
};

// Scale-factor bands of a 512-sample subframe.
int ScaleFactorBands(uint32_t rate) { return rate == 32000 ? 24 : 23; }

bool AnyTone(const Xma2Stream& s) { return s.tone[0] || (s.channels == 2 && s.tone[1]); }

// One frame; `last` ends the packet's frames.
void PutFrame(BitWriter& w, const Xma2Stream& s, int frame_bits, bool last) {
  const bool stereo = s.channels == 2;
  w.Put(static_cast<uint32_t>(frame_bits), 15);  // frame length in bits, the whole frame
  w.Code("10");                                  // tile header: one subframe of 512 samples
  if (stereo) w.Code("0");                       // no post-processing transform
  w.Put(0, 8);                                   // dynamic range gain
  w.Code("0");                                   // no start or end skip
  // The subframe.
  w.Code("0");                    // no extended header
  w.Code("0");                    // the reserved bit
  if (stereo) w.Code("010");      // channel transform: none, channels coded on their own
  for (uint32_t c = 0; c < s.channels; ++c) w.Put(s.tone[c] ? 1 : 0, 1);  // has coefficients
  if (AnyTone(s)) {
    w.Code("1");                                            // vector-coded coefficient counts follow
    for (uint32_t c = 0; c < s.channels; ++c) w.Put(1, 8);  // 4 vector-coded coefficients
    w.Put(31, 6);                                           // step 31: 5 more bits follow
    w.Put(s.step_extra, 5);
    if (stereo) {
      w.Put(0, 3);                                          // step modifier length
      for (uint32_t c = 0; c < s.channels; ++c) w.Code("0");  // no step modifier
    }
    for (uint32_t c = 0; c < s.channels; ++c) {
      w.Code("00");  // scale factors: step 1
      // The scale-factor code table's code for "no change" in every band.
      for (int b = 0; b < ScaleFactorBands(s.rate); ++b) w.Code("1");
    }
    for (uint32_t c = 0; c < s.channels; ++c) {
      if (!s.tone[c]) continue;
      w.Code("0");        // coefficient code table 0
      w.Code("100110");   // a code of the four-coefficient vector table
      w.Code("1");        // the sign of its non-zero coefficient
      w.Code("0101011");  // table 0's run-level code that ends the coefficients
    }
  }
  w.Code("0");             // no trailing bits
  w.Code(last ? "0" : "1");  // another frame follows in the packet
}

}  // namespace

int Xma2FrameBits(const Xma2Stream& s) {
  std::vector<uint8_t> scratch(256);
  BitWriter w(scratch);
  PutFrame(w, s, 0, true);
  return static_cast<int>(w.position());
}

std::vector<uint8_t> MakeXma2Packet(const Xma2Stream& s, int frames, uint8_t skip) {
  const int frame_bits = Xma2FrameBits(s);
  if (frames < 0 || frames > 63 || 32 + frames * frame_bits > 2048 * 8) {
    throw std::invalid_argument("an XMA2 packet can't hold " + std::to_string(frames) + " frames");
  }
  std::vector<uint8_t> packet(2048);
  BitWriter w(packet);
  w.Put(static_cast<uint32_t>(frames), 6);  // frame count (bits 2-7 of byte 0)
  w.Put(0, 15);                             // bits of a frame carried over from the previous packet
  w.Put(0, 3);
  w.Put(skip, 8);                           // packet skip count (byte 3)
  for (int f = 0; f < frames; ++f) PutFrame(w, s, frame_bits, f + 1 == frames);
  return packet;
}

}  // namespace testkit
