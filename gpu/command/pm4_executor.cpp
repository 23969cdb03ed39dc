/*
 * Walks a buffer of big-endian command words packet by packet and turns the packets into register
 * writes, memory writes, draws, shader loads, waits and guest interrupts. ExecutePm4Buffer builds
 * a Pass for one buffer, and the pass picks a path by the top two bits of each header and then
 * steps on by the packet's length. An indirect-buffer packet calls ExecutePm4Buffer again one
 * level deeper and is finished before the outer pass goes on. The bin mask and select live in the
 * shared CommandProcessor, so they carry over from one buffer to the next.
 */
#include "gpu/command/pm4_executor.h"

#include <vector>

#include "gpu/command/command_processor.h"
#include "gpu/command/gpu_memory_access.h"
#include "gpu/command/gpu_register_file.h"
#include "gpu/command/graphics_interrupt.h"
#include "gpu/command/pm4_log.h"
#include "gpu/command/pm4_waits.h"
#include "gpu/video/renderer_entry.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"

uint32_t ConstantBaseRegister(uint32_t type) {
  static constexpr uint32_t kBases[5] = {0x4000, 0x4800, 0x4900, 0x4908, 0x2000};
  // A type above 4 falls back to 0x2000, the same base as type 4; type 1 with index 6 gives 0x4800
  // + 6 = 0x4806.
  return type < 5 ? kBases[type] : 0x2000;
}

namespace {
constexpr uint32_t kSwapMarker = 0x53574150;  // "SWAP"
constexpr uint32_t kMaxIndirectDepth = 5;

// Raises each constant-change counter whose range [first, first + count) touches.
void CountConstantBlock(uint32_t first, uint32_t count) {
  // Without this an empty run at 0x4200 would have last = 0x41FF and still raise counter 0.
  if (count == 0) return;
  const uint32_t last = first + count - 1;
  if (last < 0x4000 || first > 0x47FF) return;  // no counted range touched
  CommandProcessor& cp = TheCommandProcessor();
  auto raise = [](std::atomic<uint32_t>& c) {  // only the "gpu" thread writes them
    c.store(c.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  };
  // A run across 0x4400 raises both, once each: 4 registers from 0x43FE end at 0x4401.
  if (first <= 0x43FF && last >= 0x4000) raise(cp.constant_changes[0]);
  if (first <= 0x47FF && last >= 0x4400) raise(cp.constant_changes[1]);
}

// Host-order body words of the packets of one pass, one array per nesting
// depth so that an indirect buffer does not overwrite its caller's packet.
std::vector<uint32_t>& BodyArray(uint32_t depth) {
  thread_local std::vector<uint32_t> arrays[kMaxIndirectDepth + 2];
  return arrays[depth <= kMaxIndirectDepth ? depth : kMaxIndirectDepth + 1];
}

std::vector<uint32_t>& ShaderBuffer() {
  thread_local std::vector<uint32_t> buffer;
  return buffer;
}

// One walk over one buffer. Positions named p count words from start_, not from the buffer's base,
// and the walk ends at count_.
class Pass {
 public:
  Pass(PPCContext& ctx, uint32_t base, uint32_t start, uint32_t count, uint32_t ring, uint32_t depth)
      : ctx_(ctx), base_(base), count_(count), ring_(ring), depth_(depth),
        start_(ring ? start % ring : start), cp_(TheCommandProcessor()), host_(GuestToHost(base)),
        body_(BodyArray(depth)) {}

  void Run();

 private:
  const uint8_t* WordAt(uint32_t p) const {
    uint32_t index = start_ + p;
    // In a ring of 0x1000 words with start_ at 0xFFE, p = 3 gives 0x1001, which wraps to 1.
    if (ring_ != 0 && index >= ring_) index %= ring_;
    return host_ + 4 * size_t{index};
  }
  uint32_t Word(uint32_t p) const { return LoadBE32(WordAt(p)); }
  // Words p .. p + n - 1 in host order; one straight loop when they don't
  // wrap around the ring.
  void CopyWords(uint32_t p, uint32_t n, uint32_t* out) const {
    if (ring_ == 0 || uint64_t{start_} + p + n <= ring_) {
      const uint8_t* from = host_ + 4 * (size_t{start_} + p);
      for (uint32_t i = 0; i < n; ++i) out[i] = LoadBE32(from + 4 * size_t{i});
      return;
    }
    for (uint32_t i = 0; i < n; ++i) out[i] = Word(p + i);
  }
  void Publish(uint32_t p) const {
    // Nested buffers run with ring size 0, so only the outermost pass over the ring moves the read
    // pointer. A pass that stops at the ring's end publishes 0.
    if (ring_ != 0 && depth_ == 0) PublishReadPointer((start_ + p) % ring_);
  }
  bool Type0(uint32_t header, uint32_t p, uint32_t* used);
  // The set-constants packet, the most common type-3 packet, stored from the
  // buffer's own bytes without the host-order copy, once it has been seen and
  // while the packet log is off. False when it takes the general path.
  bool SetConstantsInPlace(uint32_t header, uint32_t p, uint32_t n) {
    if (((header >> 8) & 0x7F) != 0x2D || n < 1 || !cp_.first_seen[0x2D] || cp_.pm4_log) return false;
    // The body is read through one pointer, so the header and all n words must lie before the
    // ring's end.
    if (ring_ != 0 && uint64_t{start_} + p + 1 + n > ring_) return false;
    // True here means dealt with: Run steps over the packet and nothing is written.
    if ((header & 1) != 0 && (cp_.bin_select & cp_.bin_mask) == 0) return true;  // not for this bin
    const uint32_t b0 = Word(p + 1);
    const uint32_t first = ConstantBaseRegister((b0 >> 16) & 0xFF) + (b0 & 0x7FF);
    WriteGpuRegisterRunFromGuest(first, WordAt(p + 2), n - 1);
    return true;
  }
  void Type3(uint32_t header, const uint32_t* b, uint32_t n);
  void BadHeader(uint32_t header, uint32_t p);

  PPCContext& ctx_;
  uint32_t base_, count_, ring_, depth_, start_;
  CommandProcessor& cp_;
  const uint8_t* host_;  // the buffer's start in host memory
  std::vector<uint32_t>& body_;  // this depth's host-order packet words
  uint32_t previous_header_ = 0;
};

void Pass::Run() {
  std::vector<uint32_t>& body = body_;
  uint32_t p = 0;
  while (p < count_) {
    const uint32_t header = Word(p);
    const uint32_t left = count_ - p - 1;  // words after the header
    uint32_t used = 1;
    switch (header >> 30) {
      case 0:
        if (!Type0(header, p, &used)) return;
        break;
      case 1:
        if (left < 2) return;
        WriteGpuRegister(header & 0x7FF, Word(p + 1));
        WriteGpuRegister((header >> 11) & 0x7FF, Word(p + 2));
        used = 3;
        break;
      case 2:
        break;
      case 3: {
        const uint32_t n = ((header >> 16) & 0x3FFF) + 1;
        // A body that doesn't fit ends the pass before any of it is carried out, unlike a type-0
        // run, which is cut.
        if (n > left) return;
        used = 1 + n;
        // Leaves the switch, not the loop, so the position and the read pointer still advance.
        if (SetConstantsInPlace(header, p, n)) break;
        if (body.size() < n) body.resize(n);
        CopyWords(p + 1, n, body.data());
        // Bit 0 makes the packet depend on the bins: it runs only if select and mask share a set
        // bit.
        if ((header & 1) == 0 || (cp_.bin_select & cp_.bin_mask) != 0) Type3(header, body.data(), n);
        break;
      }
    }
    p += used;
    previous_header_ = header;
    // Comes after the packet's work, so a published position covers only words that have been
    // used.
    Publish(p);
  }
}

void Pass::BadHeader(uint32_t header, uint32_t p) {
  if (cp_.bad_header_count++ < 20) {
    Log("gpu: bad packet header %08X at dword %u of %u (buffer %08X, depth %d, frame %u); previous "
        "header %08X",
        header, p, count_, ring_ ? base_ : base_ + 4 * start_, static_cast<int>(depth_),
        cp_.frame_counter.load(std::memory_order_relaxed), previous_header_);
  }
}

bool Pass::Type0(uint32_t header, uint32_t p, uint32_t* used) {
  const uint32_t first = header & 0x7FFF;
  const bool one_register = (header & 0x8000) != 0;
  const uint32_t n = ((header >> 16) & 0x3FFF) + 1;
  // The last register named must lie below 0x6000: 0x5FFF with n = 1 passes, with n = 2 it ends
  // the pass.
  if (first + n - 1 >= 0x6000) {
    BadHeader(header, p);
    return false;
  }
  const uint32_t run = n < count_ - p - 1 ? n : count_ - p - 1;  // cut at the end
  *used = 1 + run;
  // The block store takes the words as they lie in guest memory and raises a counter once per run,
  // so it needs a linear buffer and consecutive registers.
  if (ring_ == 0 && !one_register && first >= 0x2000) {
    GpuRegisterFile::StoreBigEndianBlock(first, WordAt(p + 1), run);
    CountConstantBlock(first, run);
  } else if (one_register) {
    for (uint32_t i = 0; i < run; ++i) WriteGpuRegister(first, Word(p + 1 + i));
  } else {
    std::vector<uint32_t>& values = body_;
    if (values.size() < run) values.resize(run);
    CopyWords(p + 1, run, values.data());
    WriteGpuRegisterRun(first, values.data(), run);
  }
  return true;
}

void LoadShaderFromMemory(const uint32_t* b) {
  const uint32_t words = b[1] & 0xFFFF;
  const uint32_t guest = GpuGuestSpan(b[0], words * 4);
  if (guest == 0) return;
  // A buffer of its own, because b still points into the packet's body array.
  std::vector<uint32_t>& buffer = ShaderBuffer();
  if (buffer.size() < words) buffer.resize(words);
  const uint8_t* from = GuestToHost(guest);
  for (uint32_t i = 0; i < words; ++i) buffer[i] = LoadBE32(from + 4 * i);
  LoadShader(b[0] & 3, buffer.data(), words);
}

void LoadConstantsFromMemory(const uint32_t* b) {
  const uint32_t first = ConstantBaseRegister((b[1] >> 16) & 0xFF) + (b[1] & 0x7FF);
  const uint32_t m = b[2] & 0xFFF;
  if (m == 0) return;
  const uint32_t guest = GpuGuestSpan(b[0] & 0x3FFFFFFC, m * 4);
  if (guest == 0) return;
  const uint8_t* from = GuestToHost(guest);
  // Only a range wholly inside 0x2000 to 0x7FFF is copied as a block; otherwise each register is
  // written by itself.
  if (first >= 0x2000 && first + m <= 0x8000) {
    GpuRegisterFile::StoreBigEndianBlock(first, from, m);
    CountConstantBlock(first, m);
  } else {
    for (uint32_t i = 0; i < m; ++i) WriteGpuRegister(first + i, LoadBE32(from + 4 * i));
  }
}

void WriteExtents(uint32_t physical) {
  const uint32_t guest = GpuGuestSpan(physical, 12);
  if (guest == 0) return;
  static constexpr uint16_t kExtents[6] = {0, 320, 0, 320, 0, 1};
  for (int i = 0; i < 6; ++i) StoreBE16(GuestToHost(guest + 2 * i), kExtents[i]);
}

void Pass::Type3(uint32_t header, const uint32_t* b, uint32_t n) {
  const uint32_t opcode = (header >> 8) & 0x7F;
  if (!cp_.first_seen[opcode]) {
    cp_.first_seen[opcode] = true;
    Log("gpu: first PM4 type-3 opcode %02X (%u dwords)", opcode, n);
  }
  const bool logging = cp_.pm4_log && Pm4LogActive();
  if (logging) LogPm4Packet(opcode, b, n);
  switch (opcode) {
    case 0x10:
      if (b[0] == kSwapMarker) {
        // fetch_add returns the old count, so 1 is added to get the number of the frame just
        // ended.
        const uint32_t frame = cp_.frame_counter.fetch_add(1, std::memory_order_acq_rel) + 1;
        if (frame < 4 || frame % 600 == 0) Log("gpu: frame %u", frame);
        EndFrame(n >= 2 ? b[1] : 0);
      }
      break;
    case 0x21: {
      if (n < 3) break;
      const uint32_t r = b[0] & 0x1FFF;
      // Bit 31 of b[0] makes b[1] the number of a register that holds the mask, and bit 30 does
      // the same for b[2]. With immediates, (0xFF00FF00 & 0xFFFF0000) | 1 gives 0xFF000001.
      const uint32_t and_mask = (b[0] & 0x80000000u) ? GpuRegisterFile::Read(b[1] & 0x1FFF) : b[1];
      const uint32_t or_value = (b[0] & 0x40000000u) ? GpuRegisterFile::Read(b[2] & 0x1FFF) : b[2];
      WriteGpuRegister(r, (GpuRegisterFile::Read(r) & and_mask) | or_value);
      break;
    }
    case 0x22:
    case 0x36: {
      // Opcode 0x22 has one word ahead of the draw words, and 0x36 starts with them.
      const uint32_t w = opcode == 0x22 ? 1 : 0;
      if (n <= w) break;
      const DrawPacket draw = MakeDrawPacket(b + w, n - w);
      if (logging) LogPm4Draw(draw);
      ExecuteDraw(draw);
      break;
    }
    case 0x27:
      if (n >= 2) LoadShaderFromMemory(b);
      break;
    case 0x2B:
      if (n >= 2) {
        // A count larger than the inline words is cut: 9 with one word present loads 1.
        const uint32_t words = (b[1] & 0xFFFF) < n - 2 ? (b[1] & 0xFFFF) : n - 2;
        LoadShader(b[0] & 3, b + 2, words);
      }
      break;
    case 0x2D: {
      const uint32_t first = ConstantBaseRegister((b[0] >> 16) & 0xFF) + (b[0] & 0x7FF);
      WriteGpuRegisterRun(first, b + 1, n - 1);
      break;
    }
    case 0x2F:
      if (n >= 3) LoadConstantsFromMemory(b);
      break;
    case 0x37:
    case 0x3F: {
      // The depth limit also ends a buffer that calls itself: a call met at depth 5 is skipped.
      if (n < 2 || depth_ >= kMaxIndirectDepth) break;
      const uint32_t length = b[1] & 0xFFFFF;
      if (length == 0) break;
      // The buffer must lie wholly in allocated memory before it is read.
      const uint32_t guest = PhysicalToGuest(b[0]);
      if (guest == 0) {
        ReportUnallocatedPhysical(b[0] & ~3u);
        break;
      }
      if (GpuGuestSpan(b[0], length * 4 + (b[0] & 3)) == 0) break;
      ExecutePm4Buffer(ctx_, guest, 0, length, 0, depth_ + 1);
      break;
    }
    case 0x3C:
      if (n >= 5) ExecuteWaitPacket(b);
      break;
    case 0x3D:
      // The low two bits select the byte order, so they are taken off for the address sum and put
      // back for each word.
      for (uint32_t i = 1; i < n; ++i) WriteGpuMemoryWord(((b[0] & ~3u) + 4 * (i - 1)) | (b[0] & 3), b[i]);
      break;
    case 0x3E:
      if (n >= 2) WriteGpuMemoryWord(b[1], GpuRegisterFile::Read(b[0] & 0x7FFF));
      break;
    case 0x45: {
      if (n < 6) break;
      const uint32_t value =
          (b[0] & 0x10) ? ReadGpuMemoryWord(b[1]) : GpuRegisterFile::Read(b[1] & 0x7FFF);
      if (!GpuCompare(b[0] & 7, value & b[3], b[2])) break;
      if (b[0] & 0x100) {
        WriteGpuMemoryWord(b[4], b[5]);
      } else {
        WriteGpuRegister(b[4] & 0x7FFF, b[5]);
      }
      break;
    }
    case 0x54:
      for (uint8_t k = 0; k < 6; ++k) {
        // Mask 0x5 calls back for processors 0 and 2, in rising order.
        if ((b[0] & (1u << k)) && cp_.interrupt_callback.load(std::memory_order_acquire) != 0) {
          CallGraphicsInterrupt(ctx_, 1, k);
        }
      }
      break;
    case 0x55:
    case 0x56:
      WriteGpuRegisterRun(b[0] & 0xFFFF, b + 1, n - 1);
      break;
    case 0x58:
      if (n >= 3) {
        WriteGpuMemoryWord(b[1], (b[0] & 0x80000000u) ? cp_.frame_counter.load() : b[2]);
      }
      break;
    case 0x5A:
      if (n >= 2) WriteExtents(b[1]);
      break;
    // Each of these four packets replaces one 32-bit half and keeps the other, so a full 64-bit
    // change takes two.
    case 0x60: cp_.bin_mask = (cp_.bin_mask & ~0xFFFFFFFFull) | b[0]; break;
    case 0x61: cp_.bin_mask = (cp_.bin_mask & 0xFFFFFFFFull) | (uint64_t{b[0]} << 32); break;
    case 0x62: cp_.bin_select = (cp_.bin_select & ~0xFFFFFFFFull) | b[0]; break;
    case 0x63: cp_.bin_select = (cp_.bin_select & 0xFFFFFFFFull) | (uint64_t{b[0]} << 32); break;
    default:
      break;
  }
}
}  // namespace

void ExecutePm4Buffer(PPCContext& context, uint32_t base, uint32_t start, uint32_t count,
                      uint32_t ring_size, uint32_t depth) {
  if (base == 0 || count == 0) return;
  Pass(context, base, start, count, ring_size, depth).Run();
}
