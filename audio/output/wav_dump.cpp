/*
 * Builds a 44-byte header in little-endian order and keeps a growing file behind it. Open lays
 * down a header for no data, Append adds samples and counts them, and RewriteHeader goes back to
 * fill in the sizes. Append relies on the file position being at the end.
 */
#include "audio/output/wav_dump.h"

#include <cstring>

namespace {
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
}  // namespace

std::array<uint8_t, kWavHeaderBytes> MakeWavHeader(uint32_t data_bytes) {
  std::array<uint8_t, kWavHeaderBytes> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, so 1024 data bytes give 1060.
  Put32(&h[4], data_bytes + 36);
  std::memcpy(&h[8], "WAVE", 4);
  std::memcpy(&h[12], "fmt ", 4);
  Put32(&h[16], 16);
  Put16(&h[20], 1);       // PCM
  Put16(&h[22], 2);       // channels
  Put32(&h[24], 48000);   // samples per second
  Put32(&h[28], 192000);  // bytes per second
  Put16(&h[32], 4);       // block align
  Put16(&h[34], 16);      // bits per sample
  std::memcpy(&h[36], "data", 4);
  Put32(&h[40], data_bytes);
  return h;
}

bool WavDump::Open(const wchar_t* path) {
  file_ = _wfopen(path, L"wb");
  if (!file_) return false;
  data_bytes_ = 0;
  const auto header = MakeWavHeader(0);
  std::fwrite(header.data(), 1, header.size(), file_);
  std::fseek(file_, 0, SEEK_END);
  return true;
}

void WavDump::Append(const uint8_t* bytes, size_t size) {
  if (!file_) return;
  std::fwrite(bytes, 1, size, file_);
  data_bytes_ += static_cast<uint32_t>(size);
}

void WavDump::RewriteHeader() {
  if (!file_) return;
  const auto header = MakeWavHeader(data_bytes_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header.data(), 1, header.size(), file_);
  // Without this the next Append would write over the samples right after the header.
  std::fseek(file_, 0, SEEK_END);
  std::fflush(file_);
}
