// The dump of the game's mix (VOSK_AUDIODUMP): a 16-bit stereo 48 kHz PCM
// WAV file whose header is rewritten with the data size at every
// statistics mark, so a dump cut off by the end of the process stays
// playable up to its last mark.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>

constexpr size_t kWavHeaderBytes = 44;

// The 44-byte RIFF/WAVE header for `data_bytes` bytes of samples.
std::array<uint8_t, kWavHeaderBytes> MakeWavHeader(uint32_t data_bytes);

class WavDump {
 public:
  // Creates or truncates the file and writes the header for 0 bytes; false
  // (and no dump) when the file can't be opened.
  bool Open(const wchar_t* path);
  bool is_open() const { return file_ != nullptr; }
  // Appends one block of samples at the end of the file.
  void Append(const uint8_t* bytes, size_t size);
  // Writes the header with the bytes appended so far and flushes.
  void RewriteHeader();
  uint32_t data_bytes() const { return data_bytes_; }

 private:
  FILE* file_ = nullptr;  // never closed: the dump lasts as long as the process
  uint32_t data_bytes_ = 0;
};
