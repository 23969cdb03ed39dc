// Game A's hooks on the fix bodies both games share, through game A's slots
// (354-358, 489, 492, 493) on synthetic guest records, with the stand-in's
// game bodies in place of the game's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/hook_slots.h"
#include "services/game_fixes/fix_bodies.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/log_capture.h"

namespace {

using testkit::Bytes;
using testkit::kUncommitted;
using testkit::R32;
using testkit::W32;
// -13 with its sign carried through all 64 bits, since r3 is compared whole.
constexpr uint64_t kMinus13 = 0xFFFFFFFFFFFFFFF3;

class GameAFixSlots : public testkit::HookSlots {};

TEST_F(GameAFixSlots, AssetReaderWithoutAnIndexAnswersSizeZeroAndMinus13) {
  testkit::LogCapture log;
  // The hook takes the reader's name from +12 and its index address from +532, where 0 means that
  // there is no index.
  const uint32_t reader = testkit::GuestScratch(536);
  std::memcpy(GuestToHost(reader + 12), "menu.big", 9);
  // The eight bytes start non-zero, so the two zero words checked below can only come from the
  // hook.
  const uint32_t answer = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
  const uint64_t body_runs = Runs(48);
  EXPECT_EQ(Call(357, reader, 7, answer), kMinus13);
  EXPECT_EQ(static_cast<int32_t>(ctx_.r3), -13);
  EXPECT_EQ(R32(answer), 0u);
  EXPECT_EQ(R32(answer + 4), 0u);
  EXPECT_EQ(Runs(48), body_runs);
  char line[160];
  std::snprintf(line, sizeof line,
                "asset: reader %08X ('menu.big') has no index; size of entry 7 answered as 0, lr 82001234", reader);
  EXPECT_EQ(log.Count(line), 1u) << log.Text();

  // A reader with an index: the game's body, nothing written.
  W32(reader + 532, 0x7F001000);
  // A marker in place of the earlier zero: it would be lost if the hook still wrote an answer for
  // a reader that has an index.
  W32(answer, 0x11111111);
  EXPECT_EQ(Call(357, reader, 7, answer), standin::kBodyAnswer + 48);
  EXPECT_EQ(Runs(48), body_runs + 1);
  EXPECT_EQ(R32(answer), 0x11111111u);

  // Forty lines in all; the 41st and later calls still answer.
  W32(reader + 532, 0);
  // The first call of this test already logged one line, so this loop adds 39 and its last five
  // calls are silent.
  for (int i = 0; i < 44; ++i) EXPECT_EQ(Call(357, reader, i, answer), kMinus13);
  EXPECT_EQ(log.Count("asset: reader "), 40u);
}

// A manager with the group keys 0x11, 0x22, 0x33, 0x44, each with a list of
// eight entry addresses and an entry count.
struct Manager {
  uint32_t at = testkit::GuestScratch(2224);
  uint32_t lists[4];
  // A list of 32 bytes holds eight addresses. With a count of 6, positions 6 and 7 are still real
  // memory, so a test can put an entry past the group's count and show that the count is what
  // rules it out. Key 0x22 belongs to group 1 and 0x33 to group 2, which is why the tests fill
  // lists[1] and lists[2].
  explicit Manager(uint32_t count = 8) {
    for (uint32_t k = 0; k < 4; ++k) {
      W32(at + 2208 + 4 * k, 0x11 * (k + 1));
      lists[k] = testkit::GuestScratch(32);
      W32(at + 2140 + 16 * k, lists[k]);
      W32(at + 2148 + 16 * k, count);
    }
  }
};

uint32_t g_state_after = 0;  // the state body 180 leaves in its resource
// The state word is at +20 of the resource; the test sets it before the call and this body
// replaces it, so the hook has to read it before the body runs.
void StateBody(PPCContext& ctx, uint8_t*) { W32(static_cast<uint32_t>(ctx.r3) + 20, g_state_after); }
uint64_t g_added_index = 0;  // what body 183 answers
// The answer is the position in the group's list at which the hook then looks for the entry.
void ReAddBody(PPCContext& ctx, uint8_t*) { ctx.r3 = g_added_index; }

TEST_F(GameAFixSlots, StateHookRemembersTheStateBeforeCleanup) {
  SetBody(180, &StateBody);
  // Only a change into state 7 from another state is remembered, with the state before it: 5 to 7
  // gives 5. A 2 is remembered as 1. A resource already in 7, or one going from 5 to 4, leaves no
  // record.
  struct Case {
    uint32_t before, after;
    bool remembered;
    uint32_t state;
  } cases[] = {{2, 7, true, 1}, {5, 7, true, 5}, {7, 7, false, 0}, {5, 4, false, 0}};
  for (const Case& c : cases) {
    // A new resource for each case, so a record left by an earlier case can't answer for this one.
    const uint32_t resource = testkit::GuestScratch(64);
    W32(resource + 20, c.before);
    g_state_after = c.after;
    const uint64_t runs = Runs(180);
    Call(489, resource);
    EXPECT_EQ(Runs(180), runs + 1);
    uint32_t state = 99;
    EXPECT_EQ(fixes::FindSharedResourceRecord(resource, state), c.remembered) << c.before << "->" << c.after;
    if (c.remembered) {
      EXPECT_EQ(state, c.state) << c.before;
    }
  }
}

TEST_F(GameAFixSlots, ReAddKeepsARememberedResourceWithTwoReferences) {
  SetBody(180, &StateBody);
  SetBody(183, &ReAddBody);
  // With two references the remembered state 5 replaces the 7, one reference is taken away and the
  // record is dropped. With one reference the record is dropped too, but state and count stay.
  // When the answer leads to no entry, because it is negative, past the count or at an empty
  // position, nothing changes and the record stays for a later call.
  struct Case {
    const char* what;
    uint32_t references;
    uint64_t index;          // the game's answer
    bool entry_listed;       // the list holds the entry's address at that index
    uint32_t state, references_after;
    bool still_remembered;
    size_t lines;
  } cases[] = {
      {"two references: kept", 2, 3, true, 5, 1, false, 1},
      {"one reference: only forgotten", 1, 3, true, 7, 1, false, 0},
      {"a negative answer", 2, ~uint64_t{0}, true, 7, 2, true, 0},
      {"an answer past the group's count", 2, 6, true, 7, 2, true, 0},
      {"an empty entry", 2, 3, false, 7, 2, true, 0},
  };
  for (const Case& c : cases) {
    Manager m(6);
    const uint32_t resource = testkit::GuestScratch(64), entry = testkit::GuestScratch(8);
    W32(resource + 20, 5);
    g_state_after = 7;
    Call(489, resource);  // remembered as 5
    W32(entry, resource);
    W32(entry + 4, c.references);
    // An answer of -1 becomes 0xFFFFFFFF here, so its entry goes to position 7, the last one
    // inside the list; writing at the index itself would land far outside it.
    const uint32_t slot = static_cast<uint32_t>(c.index) < 8 ? static_cast<uint32_t>(c.index) : 7;
    if (c.entry_listed) W32(m.lists[2] + 4 * slot, entry);
    g_added_index = c.index;
    // Opened for each case after the state hook has run, so the count covers the lines of this one
    // call.
    testkit::LogCapture log;
    const uint64_t runs = Runs(183);
    EXPECT_EQ(Call(492, m.at, 0x33), c.index) << c.what;  // the game's answer stands
    EXPECT_EQ(Runs(183), runs + 1) << c.what;
    EXPECT_EQ(R32(resource + 20), c.state) << c.what;
    EXPECT_EQ(R32(entry + 4), c.references_after) << c.what;
    uint32_t state = 0;
    EXPECT_EQ(fixes::FindSharedResourceRecord(resource, state), c.still_remembered) << c.what;
    char line[160];
    std::snprintf(line, sizeof line,
                  "game: shared resource at %08X was added again before its cleanup, and is kept (state 5)",
                  resource);
    EXPECT_EQ(log.Count(line), c.lines) << c.what;
  }
  // A key that is none of the manager's: only the game's body.
  Manager m;
  const uint64_t runs = Runs(183);
  g_added_index = 1;
  EXPECT_EQ(Call(492, m.at, 0x99), 1u);
  EXPECT_EQ(Runs(183), runs + 1);
}

TEST_F(GameAFixSlots, BindLeavesOutAResourceWithoutAPart) {
  // What the resource leads to: nothing, a part whose word at +8 is 0, a part whose word is 1, or
  // such a part placed at +64 instead of +60.
  enum Part { kNoPart, kZeroWord, kWord, kPartAt64 };
  // The body is skipped only if the key and index lead to an entry, its owner isn't busy, and +60
  // gives no part with a non-zero word. In every other case the game's body decides, even where
  // the part is missing.
  struct Case {
    const char* what;
    uint32_t key, index;
    uint8_t owner_busy;
    Part part;
    bool body_runs;
  } cases[] = {
      {"no part", 0x22, 5, 0, kNoPart, false},
      {"a part whose word is 0", 0x22, 5, 0, kZeroWord, false},
      {"a part to bind", 0x22, 5, 0, kWord, true},
      {"a busy owner", 0x22, 5, 1, kNoPart, true},
      {"game A's part is at +60, not +64", 0x22, 5, 0, kPartAt64, false},
      {"a key that is none of the manager's", 0x77, 5, 0, kNoPart, true},
      {"an index past the group's count", 0x22, 6, 0, kNoPart, true},
  };
  for (const Case& c : cases) {
    Manager m(6);
    const uint32_t entry = testkit::GuestScratch(8), resource = testkit::GuestScratch(128);
    const uint32_t owner = testkit::GuestScratch(512), part = testkit::GuestScratch(16);
    // Positions 5 and 6 hold the same entry, so with a count of 6 it is the count, and not an
    // empty position, that makes index 6 run the body.
    W32(m.lists[1] + 4 * 5, entry);
    W32(m.lists[1] + 4 * 6, entry);
    W32(entry, resource);
    W32(resource + 8, owner);
    W32(resource + 20, 7);
    GuestToHost(owner)[429] = c.owner_busy;
    if (c.part == kZeroWord || c.part == kWord) W32(resource + 60, part);
    if (c.part == kPartAt64) W32(resource + 64, part);
    if (c.part == kWord || c.part == kPartAt64) W32(part + 8, 1);
    testkit::LogCapture log;
    const uint64_t runs = Runs(184);
    const uint64_t r3 = Call(493, m.at, c.key, c.index);
    EXPECT_EQ(Runs(184), runs + (c.body_runs ? 1 : 0)) << c.what;
    // A skipped bind returns with r3 as it came in, which is the manager's address.
    EXPECT_EQ(r3, c.body_runs ? standin::kBodyAnswer + 184 : m.at) << c.what;
    char line[128];
    std::snprintf(line, sizeof line, "game: a shared resource (entry %08X, state 7) has no part to bind; left out",
                  resource);
    EXPECT_EQ(log.Count(line), c.body_runs ? 0u : 1u) << c.what;
  }
}

// The key descriptor behind game A's global: secondary key at +0, primary at
// +4, shifted field at +12 of each row; a table {9, 5} for secondary indexes.
constexpr uint32_t kDescriptorGlobal = 0x83307768;
void SetDescriptor(uint8_t secondary_size, uint8_t primary_size, uint8_t shifted_size, uint8_t shift) {
  // One descriptor and one table serve all calls and are rewritten in place, so a later call
  // changes the sizes behind an address the hook has already seen.
  static const uint32_t descriptor = testkit::GuestScratch(40);
  static const uint32_t table = testkit::GuestScratch(8);
  testkit::CommitGlobal(kDescriptorGlobal);
  W32(kDescriptorGlobal, descriptor);
  W32(descriptor + 20, table);
  // The values fall while the indexes rise: index 0 gives 9 and index 1 gives 5. Comparing the
  // indexes themselves would turn the answer round.
  W32(table, 9);
  W32(table + 4, 5);
  uint8_t* d = GuestToHost(descriptor);
  d[24] = secondary_size;
  d[25] = primary_size;
  d[26] = shifted_size;
  d[30] = shift;
  // Where each field starts within a row; RowOf has to place its bytes at these same offsets.
  d[32] = 0;
  d[33] = 4;
  d[34] = 12;
}

struct Key {
  std::vector<uint8_t> secondary, primary, shifted;
  uint32_t search_secondary = 0;  // a search key of slot 356
  uint64_t search_primary = 0;
};
// The secondary has room for 4 bytes before the primary at +4, and the primary for 8 before the
// shifted field at +12. Longer vectors would overwrite the next field.
uint32_t RowOf(const Key& k) {
  const uint32_t row = testkit::GuestScratch(32);
  std::memcpy(GuestToHost(row), k.secondary.data(), k.secondary.size());
  std::memcpy(GuestToHost(row + 4), k.primary.data(), k.primary.size());
  std::memcpy(GuestToHost(row + 12), k.shifted.data(), k.shifted.size());
  return row;
}
// A search key has its own layout: a 4-byte secondary at +0 and an 8-byte primary at +8, both as
// big-endian guest words, unlike the key bytes in the rows.
uint32_t SearchOf(const Key& k) {
  const uint32_t search = testkit::GuestScratch(16);
  W32(search, k.search_secondary);
  StoreBE64(GuestToHost(search + 8), k.search_primary);
  return search;
}

TEST_F(GameAFixSlots, KeyComparisons) {
  // A row's primary is read least significant byte first: {1, 0} equals the search primary 1.
  // {0x01, 0x80} is 0x8001, widened to 0xFFFFFFFFFFFF8001, and ranks above 1 because the
  // comparison is unsigned; a signed one would answer the opposite.
  struct Case {
    const char* what;
    size_t slot;
    // The shifted field is also read least significant byte first, then moved left. {0, 0, 9} is
    // 0x090000 and beats {0xFF, 0xFF, 8}, which is 0x08FFFF. A shift byte of 0x80 keeps 0 in its
    // low 7 bits, so 3 against 2 still gives 1, while 64 empties both sides and makes them equal.
    uint8_t secondary_size, primary_size, shifted_size, shift;
    Key a, b;  // slot 356: a is the search key, b the row
    int answer;
  } cases[] = {
      {"a 2-byte primary is widened with its sign", 354, 4, 2, 0, 0, {{5}, {0x01, 0x80}}, {{5}, {0x01, 0x00}}, 1},
      {"the same, the other way", 354, 4, 2, 0, 0, {{5}, {0x01, 0x00}}, {{5}, {0x01, 0x80}}, -1},
      {"equal primaries: the secondaries decide", 354, 4, 2, 0, 0, {{5}, {1, 0}}, {{9}, {1, 0}}, -1},
      {"a secondary index goes through the table", 354, 1, 2, 0, 0, {{0}, {1, 0}}, {{1}, {1, 0}}, 1},
      {"secondary size 0: index 0 for both", 354, 0, 2, 0, 0, {{0}, {1, 0}}, {{1}, {1, 0}}, 0},
      {"primary size 0: the primaries are equal", 354, 4, 0, 0, 0, {{9}, {7}}, {{5}, {1}}, 1},
      {"shift 8 of 8 bytes drops the top byte", 355, 4, 2, 8, 8,
       {{}, {}, {1, 0, 0, 0, 0, 0, 0, 0xFF}}, {{}, {}, {1, 0, 0, 0, 0, 0, 0, 0x00}}, 0},
      {"shift 8 of 8 bytes, lower bytes differ", 355, 4, 2, 8, 8,
       {{}, {}, {1, 0, 0, 0, 0, 0, 0, 0}}, {{}, {}, {2, 0, 0, 0, 0, 0, 0, 0}}, -1},
      {"shifted size 0", 355, 4, 2, 0, 8, {{}, {}, {1}}, {{}, {}, {2}}, 0},
      {"a 3-byte field, most significant byte last", 355, 4, 2, 3, 0, {{}, {}, {0, 0, 9}}, {{}, {}, {0xFF, 0xFF, 8}}, 1},
      {"a 7-byte field, most significant byte last", 355, 4, 2, 7, 0,
       {{}, {}, {9, 9, 9, 9, 9, 9, 7}}, {{}, {}, {1, 1, 1, 1, 1, 1, 8}}, -1},
      {"only the low 7 bits of the shift count", 355, 4, 2, 2, 0x80, {{}, {}, {3}}, {{}, {}, {2}}, 1},
      {"a shift of 64 or more gives 0", 355, 4, 2, 2, 64, {{}, {}, {3}}, {{}, {}, {2}}, 0},
      {"the search primary decides", 356, 4, 2, 0, 0, {{}, {}, {}, 3, 2}, {{1}, {1, 0}}, 1},
      {"the row's primary is widened too", 356, 4, 2, 0, 0, {{}, {}, {}, 3, 1}, {{1}, {0x01, 0x80}}, -1},
      {"equal primaries: the secondaries decide", 356, 4, 2, 0, 0, {{}, {}, {}, 3, 1}, {{7}, {1, 0}}, -1},
      {"0xAF4F21CA ignores the secondary", 356, 4, 2, 0, 0, {{}, {}, {}, 0xAF4F21CA, 1}, {{7}, {1, 0}}, 0},
      {"the row's secondary through the table", 356, 1, 2, 0, 0, {{}, {}, {}, 6, 1}, {{1}, {1, 0}}, 1},
  };
  for (const Case& c : cases) {
    SetDescriptor(c.secondary_size, c.primary_size, c.shifted_size, c.shift);
    const uint32_t b = RowOf(c.b);
    // Slot 356 is handed the address of the row's primary, 4 bytes into the row; the other two
    // slots take the start of both rows.
    const uint64_t r3 = c.slot == 356 ? Call(356, SearchOf(c.a), b + 4) : Call(c.slot, RowOf(c.a), b);
    // An answer of -1 is expected as 64 set bits, so a result widened without its sign would fail.
    EXPECT_EQ(r3, static_cast<uint64_t>(static_cast<int64_t>(c.answer))) << c.slot << ": " << c.what;
  }
}

// Each call of slot 354 reads what guest memory holds then: a row's page
// decommitted or the descriptor changed since the last call is seen.
TEST_F(GameAFixSlots, KeyCompareRowsSeesWhatChangedSinceTheLastCall) {
  // Row a has a page of its own, so decommitting it later takes away neither row b nor the
  // descriptor.
  constexpr uint32_t kPage = 0x7FC30000;
  ASSERT_TRUE(CommitGuestMemory(kPage, 0x1000));
  const uint32_t a = kPage + 0x40;
  const uint8_t row_a[8] = {5, 0, 0, 0, 0x00, 0x03, 0, 0};
  std::memcpy(GuestToHost(a), row_a, 8);
  const uint32_t b = RowOf({{9}, {0x00, 0x02}});
  SetDescriptor(4, 2, 0, 0);
  // The primaries are 0x0300 and 0x0200, so row a is greater. The repeats give anything kept
  // between calls the chance to settle before the changes below.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Call(354, a, b), 1u);
  SetDescriptor(4, 1, 0, 0);  // 00 and 00: the secondaries 5 and 9 decide
  EXPECT_EQ(Call(354, a, b), ~uint64_t{0});
  SetDescriptor(4, 2, 0, 0);
  EXPECT_EQ(Call(354, a, b), 1u);
  DecommitGuestMemory(kPage, 0x1000);  // row a reads 0
  EXPECT_EQ(Call(354, a, b), ~uint64_t{0});
  // With its page gone, row a's primary counts as 0 against 0x0200, so it is now the smaller one
  // from either side.
  EXPECT_EQ(Call(354, b, a), 1u);
}

TEST_F(GameAFixSlots, KeyTableInitFillsTheHeaderAndCompletesTheRequest) {
  // The need is 4 x count + 6 bytes, 18 for a count of 3. For 0x40000000 it is 0x100000006, which
  // cut to 32 bits would be 6 and seem to fit. The answers are Win32 codes: 87 is
  // ERROR_INVALID_PARAMETER and 997 is ERROR_IO_PENDING, given when a request is passed.
  struct Case {
    const char* what;
    uint32_t count, size;
    bool committed, overlapped;
    uint64_t answer;
  } cases[] = {
      {"17 bytes are too few for 3", 3, 17, true, false, 87},
      {"18 bytes", 3, 18, true, false, 0},
      {"with a request", 3, 24, true, true, 997},
      {"a buffer that isn't there", 3, 18, false, false, 87},
      {"a count whose need passes 32 bits", 0x40000000, 0xFFFFFFFF, true, false, 87},
  };
  for (const Case& c : cases) {
    const uint32_t buffer = c.committed ? testkit::GuestScratch(32) : kUncommitted;
    if (c.committed) std::memset(GuestToHost(buffer), 0xEE, 32);
    uint32_t request = 0;
    if (c.overlapped) {
      request = testkit::GuestScratch(28);
      // The fill shows which words the completion writes. Event and routine must then be set to 0,
      // or 0xAAAAAAAA would be taken for a real one.
      std::memset(GuestToHost(request), 0xAA, 28);
      W32(request + 12, 0);  // no event
      W32(request + 16, 0);  // no completion routine
    }
    // The size, buffer and request travel in r7 to r9, beyond the three arguments passed to Call.
    // The context is shared by the cases, so each one sets all three, with 0 for no request.
    ctx_.r7 = c.size;
    ctx_.r8 = buffer;
    ctx_.r9 = request;
    EXPECT_EQ(Call(358, 0, 0, c.count), c.answer) << c.what;
    // Without memory behind the buffer only the answer can be checked.
    if (!c.committed) continue;
    const uint8_t* p = GuestToHost(buffer);
    // A refused call must leave the whole buffer as it was, the header included.
    if (c.answer == 87) {
      for (int i = 0; i < 32; ++i) EXPECT_EQ(p[i], 0xEE) << c.what << " byte " << i;
      continue;
    }
    // The count comes first as a big-endian 16-bit value, 00 03, followed at +2 by the guest
    // address of the entries, which start right behind this 6-byte header.
    EXPECT_EQ(p[0], 0x00) << c.what;
    EXPECT_EQ(p[1], 0x03) << c.what;
    EXPECT_EQ(R32(buffer + 2), buffer + 6) << c.what;
    // Three entries of 4 bytes fill offsets 6 to 17.
    for (int i = 6; i < 18; ++i) EXPECT_EQ(p[i], 0) << c.what << " byte " << i;
    EXPECT_EQ(p[18], 0xEE) << c.what;  // nothing past 4 x count + 6
    if (c.overlapped) {
      EXPECT_EQ(R32(request), 0u);       // the result
      EXPECT_EQ(R32(request + 4), 24u);  // the length: the buffer's size
      EXPECT_EQ(R32(request + 24), 0u);  // the extended error
    }
  }
}

}  // namespace
