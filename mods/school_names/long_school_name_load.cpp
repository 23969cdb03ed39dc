// LoadLongSchoolName: the school's 'CTSH' (30 characters at most) and, for a
// name of exactly 30, its characters 31 and 32 from 'G2BT' and 'B2BT' while
// they are printable, read by one query into a zeroed 64-byte area below the
// caller's frame.
#include <cstring>

#include "mods/hooks/context_copy.h"
#include "mods/school_names/long_school_names.h"
#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_query.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

namespace {
constexpr uint32_t kScratchBytes = 64;
constexpr uint32_t kNameBufferBytes = 48;  // then the two one-byte outputs
constexpr size_t kStoredName = 30;

bool Printable(uint8_t c) { return c >= 32 && c <= 126; }
}  // namespace

void LoadLongSchoolName(PPCContext& ctx, uint32_t school) {
  static const uint32_t query = tdb::MakeGuestString(
      "select 'CTSH' into \x88 and 'G2BT' into \x83 and 'B2BT' into \x83 from 'MTSH' where 'ITSH' = \x82\n");
  // The scratch area and the query's own frame below it lie in committed stack.
  const uint32_t frame = AlignedFrame(ctx), scratch = frame - kScratchBytes;
  if (query == 0 || frame < tdb::kQueryReserve || !GuestRangeCommitted(frame - tdb::kQueryReserve, tdb::kQueryReserve)) {
    return;
  }
  uint8_t* area = GuestToHost(scratch);
  std::memset(area, 0, kScratchBytes);
  const uint32_t words[4] = {scratch, scratch + kNameBufferBytes, scratch + kNameBufferBytes + 1, school};
  tdb::RunTdbQueryWords(ctx, query, words, 4);
  const char* stored = reinterpret_cast<const char*>(area);
  std::string name(stored, strnlen(stored, kStoredName));
  if (name.size() == kStoredName) {
    for (uint32_t extra = 0; extra < 2 && Printable(area[kNameBufferBytes + extra]); ++extra) {
      name.push_back(static_cast<char>(area[kNameBufferBytes + extra]));
    }
  }
  RememberLongSchoolName(name);
}

}  // namespace mods
