/*
 * Places a query's arguments in a copied context as the game's routine expects them, then calls
 * the query hook. RunTdbQuery puts its own output word in front of the values, RunTdbQueryWords
 * widens each word to 64 bits, and both end in RunTdbQueryWideWords.
 */
#include "mods/tdb/tdb_query.h"

#include <vector>

#include "mods/hooks/context_copy.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace tdb {

uint64_t RunTdbQueryWideWords(PPCContext& caller, uint32_t text, const uint64_t* words, size_t count,
                              uint32_t reserve) {
  // The stack words must lie inside the reserve, below the caller's frame.
  if (count > 4 && uint64_t{kStackArgumentOffset} + 8 * (count - 4) > reserve) {
    Log("tdb: a query of %u argument words does not fit a %X-byte reserve and was not run",
        static_cast<unsigned>(count), reserve);
    return ~uint64_t{0};
  }
  alignas(64) PPCContext copy;
  mods::CopyContextBelow(caller, reserve, copy);
  copy.r3 = copy.r4 = copy.r5 = 0;
  copy.r6 = text;
  // Registers without a word are zeroed, so the routine does not see the caller's leftover
  // r7..r10.
  for (int i = 0; i < 4; ++i) GuestRegister(copy, 7 + i) = i < static_cast<int>(count) ? words[i] : 0;
  const uint32_t sp = static_cast<uint32_t>(copy.r1);
  // Each word fills a doubleword: the fifth (k = 4) goes to r1 + 0x50, and being big-endian its
  // low half lands at r1 + 0x54.
  for (size_t k = 4; k < count; ++k)
    StoreBE64(GuestToHost(sp + kStackArgumentOffset - 4 + 8 * static_cast<uint32_t>(k - 4)), words[k]);
  // Going through the hook instead of the original body puts host-built queries in the trace too.
  hooks::TdbQueryHook(copy, GuestBase());
  return copy.r3;
}

uint64_t RunTdbQueryWords(PPCContext& caller, uint32_t text, const uint32_t* words, size_t count,
                          uint32_t reserve) {
  std::vector<uint64_t> wide(words, words + count);
  return RunTdbQueryWideWords(caller, text, wide.data(), count, reserve);
}

uint32_t RunTdbQuery(PPCContext& caller, uint32_t text, std::initializer_list<uint32_t> values,
                     uint32_t initial) {
  if (values.size() > 2) {
    Log("tdb: a query given %u values after its output word was not run",
        static_cast<unsigned>(values.size()));
    return initial;
  }
  const uint32_t result = mods::AlignedFrame(caller) - kResultWordOffset;
  StoreBE32(GuestToHost(result), initial);
  uint32_t words[3] = {result, 0, 0};
  size_t i = 1;
  for (uint32_t v : values) words[i++] = v;
  RunTdbQueryWords(caller, text, words, 3, kQueryReserve);
  return LoadBE32(GuestToHost(result));
}

}  // namespace tdb
