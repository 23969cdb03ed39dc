#include "runtime/image/xex_lzx.h"

#include <sys/types.h>

#include <climits>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <lzx.h>
#include <mspack.h>
}

// The decoder's structure is used directly to preload the window: the
// library is built (tools/bootstrap.sh) by the same compiler with the same
// flags as this file, so both see one off_t and one layout.

namespace {

// One in-memory "file" of the decoder: an input being read or an output
// being written, both bounded by their length.
struct MemoryFile {
  const uint8_t* in;
  uint8_t* out;
  size_t length;
  size_t position;
};

MemoryFile* AsMemory(mspack_file* f) { return reinterpret_cast<MemoryFile*>(f); }

int MemoryRead(mspack_file* file, void* buffer, int bytes) {
  MemoryFile* m = AsMemory(file);
  if (bytes < 0 || !m->in) return -1;
  size_t left = m->length - m->position;
  size_t n = static_cast<size_t>(bytes) < left ? static_cast<size_t>(bytes) : left;
  std::memcpy(buffer, m->in + m->position, n);
  m->position += n;
  return static_cast<int>(n);
}

// Bytes past the end of the output are dropped; the write still counts as
// complete so that the decoder carries on to its own end.
int MemoryWrite(mspack_file* file, void* buffer, int bytes) {
  MemoryFile* m = AsMemory(file);
  if (bytes < 0 || !m->out) return -1;
  size_t room = m->length - m->position;
  size_t n = static_cast<size_t>(bytes) < room ? static_cast<size_t>(bytes) : room;
  std::memcpy(m->out + m->position, buffer, n);
  m->position += n;
  return bytes;
}

mspack_file* NoOpen(mspack_system*, const char*, int) { return nullptr; }
void NoClose(mspack_file*) {}
int NoSeek(mspack_file*, off_t, int) { return -1; }
off_t NoTell(mspack_file*) { return -1; }
void NoMessage(mspack_file*, const char*, ...) {}
void* Alloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void Free(void* p) { std::free(p); }
void Copy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

mspack_system MemorySystem() {
  mspack_system sys{};
  sys.open = NoOpen;
  sys.close = NoClose;
  sys.read = MemoryRead;
  sys.write = MemoryWrite;
  sys.seek = NoSeek;
  sys.tell = NoTell;
  sys.message = NoMessage;
  sys.alloc = Alloc;
  sys.free = Free;
  sys.copy = Copy;
  sys.null_ptr = nullptr;
  return sys;
}

}  // namespace

int LzxBufferDecompress(const uint8_t* input, size_t input_length, uint8_t* output,
                        size_t output_length, uint32_t window_size, const uint8_t* reference,
                        size_t reference_length) {
  // The decoder makes a window of 1 << bits; any other size would decode
  // with a smaller window than the caller asked for and misplace the
  // reference data, so only the powers of two it accepts pass.
  if (window_size < kLzxSmallestWindow || window_size > kLzxLargestWindow ||
      (window_size & (window_size - 1)) != 0) {
    return -1;
  }
  if (output_length > static_cast<size_t>(LONG_MAX)) return -1;
  if (reference && reference_length > window_size) return -1;

  mspack_system sys = MemorySystem();
  MemoryFile in{input, nullptr, input ? input_length : 0, 0};
  MemoryFile out{nullptr, output, output ? output_length : 0, 0};
  const int window_bits = __builtin_ctz(window_size);
  lzxd_stream* lzx =
      lzxd_init(&sys, reinterpret_cast<mspack_file*>(&in), reinterpret_cast<mspack_file*>(&out),
                window_bits, 0, 0x8000, static_cast<off_t>(output_length), 0);
  if (!lzx) return -1;
  if (reference && reference_length > 0) {
    if (reference_length > lzx->window_size) {  // the window actually made
      lzxd_free(lzx);
      return -1;
    }
    std::memset(lzx->window, 0, lzx->window_size);
    std::memcpy(lzx->window + lzx->window_size - reference_length, reference, reference_length);
    lzx->ref_data_size = static_cast<unsigned>(reference_length);
  }
  int result = lzxd_decompress(lzx, static_cast<off_t>(output_length));
  lzxd_free(lzx);
  return result;
}
