// Word fills and comparisons of the console runtime library.
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"

// The byte count is rounded down to whole words: a length of 10 fills 2 words and leaves the last
// 2 bytes as they were.
GUEST_IMPORT(RtlFillMemoryUlong) {
  const uint32_t dest = static_cast<uint32_t>(ctx.r3);
  const uint32_t words = static_cast<uint32_t>(ctx.r4) / 4;
  const uint32_t pattern = static_cast<uint32_t>(ctx.r5);
  if (!GuestRangeValid(dest, 4ull * words)) return;
  for (uint32_t i = 0; i < words; ++i) StoreBE32(GuestToHost(dest + 4 * i), pattern);
}

GUEST_IMPORT(RtlCompareMemoryUlong) {
  const uint32_t source = static_cast<uint32_t>(ctx.r3);
  const uint32_t words = static_cast<uint32_t>(ctx.r4) / 4;
  const uint32_t pattern = static_cast<uint32_t>(ctx.r5);
  uint32_t same = 0;
  while (same < words && LoadBE32(GuestToHost(source + 4 * same)) == pattern) ++same;
  // The answer is in bytes, not words: a first mismatch in the third word gives 8.
  ctx.r3 = 4ull * same;
}
