/*
 * Streams the kit's payload through two buffers: file bytes go into in_, zstd turns them into
 * out_, and ReadExact copies from there. Open must succeed before the first read. Reads only move
 * forward, so the payload needs a new reader to be read again.
 */
#include "launcher/shell/build/kit_reader.h"

#include <zstd.h>

#include <cstring>

KitReader::KitReader()
    : stream_(ZSTD_createDStream()), in_(ZSTD_DStreamInSize()), out_(ZSTD_DStreamOutSize()) {
  if (stream_) ZSTD_initDStream(stream_);
}

KitReader::~KitReader() { ZSTD_freeDStream(stream_); }

bool KitReader::Open(const std::filesystem::path& kit_file, uint64_t payload_offset) {
  // Unbuffered: every read already asks for a whole input buffer.
  file_.rdbuf()->pubsetbuf(nullptr, 0);
  file_.open(kit_file, std::ios::binary);
  if (!file_) return false;
  file_.seekg(static_cast<std::streamoff>(payload_offset));
  // A decompression stream that the constructor could not create is reported here.
  return static_cast<bool>(file_) && stream_ != nullptr;
}

// On false, the destination may already hold the first part of the data.
bool KitReader::ReadExact(void* destination, size_t n) {
  char* to = static_cast<char*>(destination);
  while (n > 0) {
    if (out_pos_ == out_filled_) {
      out_filled_ = out_pos_ = 0;
      // After a full output buffer zstd may still hold decompressed bytes, so it is called again,
      // even without new input, before the file is read.
      if (in_pos_ == in_filled_ && !out_was_full_) {
        in_pos_ = 0;
        in_filled_ = 0;
        if (file_) {
          file_.read(in_.data(), static_cast<std::streamsize>(in_.size()));
          in_filled_ = static_cast<size_t>(file_.gcount());
        }
        if (in_filled_ == 0) return false;
      }
      ZSTD_inBuffer input{in_.data(), in_filled_, in_pos_};
      ZSTD_outBuffer output{out_.data(), out_.size(), 0};
      const size_t r = ZSTD_decompressStream(stream_, &output, &input);
      if (ZSTD_isError(r)) return false;
      in_pos_ = input.pos;
      out_filled_ = output.pos;
      out_was_full_ = output.pos == output.size;
      continue;  // the call may have produced nothing yet
    }
    // With 4 bytes left and n = 10, this copies 4 and the loop refills for the other 6.
    const size_t take = std::min(n, out_filled_ - out_pos_);
    std::memcpy(to, out_.data() + out_pos_, take);
    out_pos_ += take;
    to += take;
    n -= take;
  }
  return true;
}

bool KitReader::ReadU32(uint32_t* value) {
  unsigned char b[4];
  if (!ReadExact(b, 4)) return false;
  *value = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return true;
}

bool KitReader::ReadU64(uint64_t* value) {
  unsigned char b[8];
  if (!ReadExact(b, 8)) return false;
  *value = 0;
  for (int i = 7; i >= 0; --i) *value = (*value << 8) | b[i];
  return true;
}
