// Game B's nine fix hooks, called through their host-table slots 416-424
// on synthetic guest records. The game's own bodies are this file's: s_code
// points at a table of them, so a body can change a state word, answer an
// index or fail an allocation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/binding/call_original.h"
#include "runtime/binding/host_table.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "services/game_fixes/fix_bodies.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"

namespace {

constexpr uint32_t kUncommitted = 0x7FC10000;  // just past the tests' scratch range
constexpr uint32_t kScratchEnd = 0x7FC00000;
constexpr uint32_t kDescriptorGlobal = 0x83C5CAE8;

uint32_t R32(uint32_t a) { return LoadBE32(GuestToHost(a)); }
void W32(uint32_t a, uint32_t v) { StoreBE32(GuestToHost(a), v); }

// The game's own bodies of s_code 102-106.
int g_runs[107];
uint32_t g_state_after = 0;  // body 102 writes it into the resource's state word
uint64_t g_answer = 0;       // bodies 103 and 106 answer it
template <int N>
void OwnBody(PPCContext& ctx, uint8_t*) {
  ++g_runs[N];
  const uint32_t state = static_cast<uint32_t>(ctx.r3) + 20;
  if (N == 102 && GuestRangeCommitted(state, 4)) W32(state, g_state_after);
  if (N == 103 || N == 106) ctx.r3 = g_answer;
}
const void* g_bodies[107];

class GameBFixHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::GuestScratch(16);  // reserves the guest space
    ASSERT_FALSE(GuestRangeCommitted(kUncommitted, 1));
    g_bodies[102] = reinterpret_cast<const void*>(&OwnBody<102>);
    g_bodies[103] = reinterpret_cast<const void*>(&OwnBody<103>);
    g_bodies[104] = reinterpret_cast<const void*>(&OwnBody<104>);
    g_bodies[105] = reinterpret_cast<const void*>(&OwnBody<105>);
    g_bodies[106] = reinterpret_cast<const void*>(&OwnBody<106>);
    saved_ = g_s_code;
    g_s_code = g_bodies;
    std::memset(g_runs, 0, sizeof g_runs);
  }
  void TearDown() override { g_s_code = saved_; }
  static PPCContext Call(size_t slot, uint64_t r3, uint64_t r4 = 0, uint64_t r5 = 0) {
    alignas(64) PPCContext ctx{};
    ctx.r3 = r3;
    ctx.r4 = r4;
    ctx.r5 = r5;
    ctx.lr = 0x82001234;
    reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[slot]))(ctx, GuestBase());
    return ctx;
  }
  const void* const* saved_ = nullptr;
};

// A manager with the type ids 0x11, 0x22, 0x33, 0x44 and one entry table per id
// (the fifth at +2204 for unknown ids), each with eight slots.
struct Manager {
  uint32_t at = testkit::GuestScratch(2224);
  uint32_t tables[5];
  Manager() {
    for (uint32_t k = 0; k < 4; ++k) W32(at + 2208 + 4 * k, 0x11 * (k + 1));
    for (uint32_t k = 0; k < 5; ++k) {
      tables[k] = testkit::GuestScratch(32);
      W32(at + 2140 + 16 * k, tables[k]);
    }
  }
};

TEST_F(GameBFixHooks, StateHookRemembersTheStateBeforeCleanup) {
  struct Case {
    uint32_t before, after;
    bool recorded;
    uint32_t remembered;
  };
  const Case cases[] = {{2, 7, true, 1}, {5, 7, true, 5}, {7, 7, false, 0}, {3, 4, false, 0}, {0, 7, true, 0}};
  for (const Case& c : cases) {
    const uint32_t resource = testkit::GuestScratch(32);
    W32(resource + 20, c.before);
    g_state_after = c.after;
    Call(416, resource);
    uint32_t state = 99;
    EXPECT_EQ(fixes::FindSharedResourceRecord(resource, state), c.recorded) << c.before << "->" << c.after;
    if (c.recorded) EXPECT_EQ(state, c.remembered) << c.before;
  }
  // A resource the hook can't read still gets the game's body, and no record.
  Call(416, kUncommitted);
  EXPECT_EQ(g_runs[102], 6);
  uint32_t state = 0;
  EXPECT_FALSE(fixes::FindSharedResourceRecord(kUncommitted, state));
}

TEST_F(GameBFixHooks, ReAddRestoresARememberedResourceWithoutALine) {
  struct Case {
    uint32_t count;
    uint32_t type_id;
    uint32_t state_after, count_after;
    bool record_left;
  };
  const Case cases[] = {
      {2, 0x33, 5, 1, false},  // kept: state back, one reference fewer
      {1, 0x33, 7, 1, false},  // count 1: only the record goes
      {2, 0x99, 7, 2, true},   // a foreign type id: only the game's body
  };
  for (const Case& c : cases) {
    Manager m;
    const uint32_t resource = testkit::GuestScratch(32), entry = testkit::GuestScratch(8);
    W32(resource + 20, 5);
    g_state_after = 7;
    Call(416, resource);  // remembered as 5
    W32(m.tables[2] + 4 * 3, entry);
    W32(entry, resource);
    W32(entry + 4, c.count);
    g_answer = 3;  // the index the game's body added
    testkit::LogCapture log;
    const PPCContext ctx = Call(417, m.at, c.type_id);
    EXPECT_EQ(ctx.r3, 3u);
    EXPECT_EQ(g_runs[103], 1);
    g_runs[103] = 0;
    EXPECT_EQ(R32(resource + 20), c.state_after) << c.count << " " << c.type_id;
    EXPECT_EQ(R32(entry + 4), c.count_after);
    uint32_t state = 0;
    EXPECT_EQ(fixes::FindSharedResourceRecord(resource, state), c.record_left);
    EXPECT_EQ(log.Count("game: "), 0u);
  }
}

TEST_F(GameBFixHooks, ReAddFollowsNothingThatIsNotCommitted) {
  Manager m;
  const uint32_t resource = testkit::GuestScratch(32);
  W32(resource + 20, 5);
  g_state_after = 7;
  Call(416, resource);
  W32(m.at + 2140, kUncommitted);  // the table of type id 0x11
  g_answer = 0;
  Call(417, m.at, 0x11);
  EXPECT_EQ(g_runs[103], 1);
  uint32_t state = 0;
  EXPECT_TRUE(fixes::FindSharedResourceRecord(resource, state));
  Call(417, kUncommitted, 0x11);  // a manager that isn't there
  EXPECT_EQ(g_runs[103], 2);
}

TEST_F(GameBFixHooks, BindLeavesOutAResourceWithoutAPart) {
  enum Part { kNoPart, kPartWithZeroWord, kPartWithWord, kPartAt60Only };
  struct Case {
    const char* what;
    uint32_t type_id;
    uint8_t owner_byte;
    Part part;
    bool body_runs;
  };
  const Case cases[] = {
      {"no part", 0x22, 0, kNoPart, false},
      {"a part whose word is 0", 0x22, 0, kPartWithZeroWord, false},
      {"a part to bind", 0x22, 0, kPartWithWord, true},
      {"a busy owner", 0x22, 1, kNoPart, true},
      {"the part at +60 is not game B's", 0x22, 0, kPartAt60Only, false},
      {"an unknown id binds through the spare table", 0x77, 0, kNoPart, false},
      {"an unknown id with a part", 0x77, 0, kPartWithWord, true},
  };
  for (const Case& c : cases) {
    Manager m;
    const uint32_t slot = testkit::GuestScratch(4), resource = testkit::GuestScratch(128);
    const uint32_t owner = testkit::GuestScratch(512), part = testkit::GuestScratch(16);
    const uint32_t table = m.tables[c.type_id == 0x22 ? 1 : 4];
    W32(table + 4 * 5, slot);
    W32(slot, resource);
    W32(resource + 8, owner);
    W32(resource + 20, 7);
    GuestToHost(owner)[429] = c.owner_byte;
    if (c.part == kPartWithZeroWord || c.part == kPartWithWord) W32(resource + 64, part);
    if (c.part == kPartAt60Only) W32(resource + 60, part);
    if (c.part == kPartWithWord || c.part == kPartAt60Only) W32(part + 8, 1);
    testkit::LogCapture log;
    const PPCContext ctx = Call(418, m.at, c.type_id, 5);
    EXPECT_EQ(g_runs[104], c.body_runs ? 1 : 0) << c.what;
    EXPECT_EQ(ctx.r3, m.at) << c.what;
    EXPECT_EQ(log.Count("game: "), 0u) << c.what;
    g_runs[104] = 0;
  }
}

TEST_F(GameBFixHooks, BindRunsTheGameBodyWhenALinkIsMissingOrUnreadable) {
  const uint32_t unreadable_links[] = {0, kUncommitted};
  for (int link = 0; link < 4; ++link) {
    for (uint32_t bad : unreadable_links) {
      Manager m;
      const uint32_t slot = testkit::GuestScratch(4), resource = testkit::GuestScratch(128);
      const uint32_t owner = testkit::GuestScratch(512);
      W32(m.tables[0], slot);
      W32(slot, resource);
      W32(resource + 8, owner);
      const uint32_t places[] = {m.at + 2140, m.tables[0], slot, resource + 8};
      W32(places[link], bad);
      Call(418, m.at, 0x11, 0);
      EXPECT_EQ(g_runs[104], 1) << link << " " << bad;
      g_runs[104] = 0;
    }
  }
}

// A key descriptor at the global game B reads on every call.
struct Descriptor {
  uint32_t at = testkit::GuestScratch(40);
  uint32_t table = testkit::GuestScratch(16);
  Descriptor(uint8_t secondary_size, uint8_t primary_size, uint8_t shifted_size, uint8_t shift) {
    static const bool committed = CommitGuestMemory(kDescriptorGlobal & ~0xFFFu, 0x1000);
    EXPECT_TRUE(committed);
    W32(kDescriptorGlobal, at);
    W32(at + 20, table);
    uint8_t* p = GuestToHost(at);
    p[24] = secondary_size;
    p[25] = primary_size;
    p[26] = shifted_size;
    p[30] = shift;
    p[32] = 0;  // secondary offset
    p[33] = 4;  // primary offset
    p[34] = 12; // shifted offset
    W32(table, 9);
    W32(table + 4, 5);
  }
};

uint32_t Row(const std::vector<uint8_t>& secondary, const std::vector<uint8_t>& primary,
             const std::vector<uint8_t>& shifted = {}) {
  const uint32_t row = testkit::GuestScratch(32);
  std::memcpy(GuestToHost(row), secondary.data(), secondary.size());
  std::memcpy(GuestToHost(row + 4), primary.data(), primary.size());
  std::memcpy(GuestToHost(row + 12), shifted.data(), shifted.size());
  return row;
}

TEST_F(GameBFixHooks, KeyCompareRows) {
  struct Case {
    const char* what;
    uint8_t secondary_size, primary_size;
    std::vector<uint8_t> sa, pa, sb, pb;
    int64_t answer;
  };
  const Case cases[] = {
      {"01 80 widens to FFFFFFFFFFFF8001, above 01 00", 4, 2, {0}, {0x01, 0x80}, {0}, {0x01, 0x00}, 1},
      {"and the other way round", 4, 2, {0}, {0x01, 0x00}, {0}, {0x01, 0x80}, -1},
      {"equal primaries: the secondaries decide", 4, 2, {5}, {7, 0}, {9}, {7, 0}, -1},
      {"a 1-byte secondary is an index into the table", 1, 2, {0}, {7, 0}, {1}, {7, 0}, 1},
      {"primary size 0 counts as equal", 4, 0, {3}, {1}, {3}, {2}, 0},
      {"eight primary bytes", 4, 8, {0}, {0, 0, 0, 0, 0, 0, 0, 0x80}, {0}, {0, 0, 0, 0, 0, 0, 0, 0x7F}, 1},
      {"three primary bytes widen from the third", 4, 3, {0}, {0, 0, 0x80}, {0}, {0xFF, 0xFF, 0x7F}, 1},
      {"five primary bytes, the low four decide", 4, 5, {0}, {2, 0, 0, 0, 1}, {0}, {3, 0, 0, 0, 1}, -1},
  };
  for (const Case& c : cases) {
    Descriptor d(c.secondary_size, c.primary_size, 0, 0);
    const PPCContext ctx = Call(419, Row(c.sa, c.pa), Row(c.sb, c.pb));
    EXPECT_EQ(static_cast<int64_t>(ctx.r3), c.answer) << c.what;
  }
}

TEST_F(GameBFixHooks, KeyCompareReadsWhatIsNotCommittedAsZero) {
  Descriptor d(4, 2, 0, 0);
  const uint32_t one = Row({0}, {1, 0});
  EXPECT_EQ(static_cast<int64_t>(Call(419, kUncommitted, one).r3), -1);
  EXPECT_EQ(static_cast<int64_t>(Call(419, one, kUncommitted).r3), 1);
  // A row at the end of committed memory: its key runs into an uncommitted page.
  EXPECT_EQ(static_cast<int64_t>(Call(419, kScratchEnd - 5, one).r3), -1);
  // No descriptor: every field counts as 0 wide.
  W32(kDescriptorGlobal, kUncommitted);
  EXPECT_EQ(Call(419, one, Row({0}, {2, 0})).r3, 0u);
  // A secondary index into a table that isn't there reads 0.
  Descriptor index(1, 2, 0, 0);
  W32(index.at + 20, kUncommitted);
  EXPECT_EQ(Call(419, Row({0}, {7, 0}), Row({1}, {7, 0})).r3, 0u);
}

TEST_F(GameBFixHooks, KeyCompareShifted) {
  struct Case {
    const char* what;
    uint8_t size, shift;
    std::vector<uint8_t> a, b;
    int64_t answer;
  };
  const Case cases[] = {
      {"shift 8, size 8: the top byte drops out", 8, 8, {1, 2, 3, 4, 5, 6, 7, 0x10}, {1, 2, 3, 4, 5, 6, 7, 0x20}, 0},
      {"shift 8, size 8: a lower byte counts", 8, 8, {2, 2, 3, 4, 5, 6, 7, 0x10}, {1, 2, 3, 4, 5, 6, 7, 0x20}, 1},
      {"shifted size 0", 0, 0, {1}, {2}, 0},
      {"shift 64 (its low 7 bits) makes both 0", 2, 0xC0, {1}, {2}, 0},
      {"no shift, two bytes", 2, 0, {0, 1}, {0xFF, 0}, 1},
  };
  for (const Case& c : cases) {
    Descriptor d(4, 2, c.size, c.shift);
    const PPCContext ctx = Call(420, Row({0}, {0}, c.a), Row({0}, {0}, c.b));
    EXPECT_EQ(static_cast<int64_t>(ctx.r3), c.answer) << c.what;
  }
}

TEST_F(GameBFixHooks, KeyCompareSearch) {
  struct Case {
    const char* what;
    uint32_t search_secondary;
    uint64_t search_primary;
    std::vector<uint8_t> row_secondary, row_primary;
    int64_t answer;
  };
  const Case cases[] = {
      {"equal primaries, the secondaries decide", 3, 7, {9}, {7, 0}, -1},
      {"secondary AF4F21CA is ignored", 0xAF4F21CA, 7, {9}, {7, 0}, 0},
      {"the primaries decide first", 0xAF4F21CA, 8, {9}, {7, 0}, 1},
      {"a widened row primary", 1, 1, {0}, {0x01, 0x80}, -1},
  };
  for (const Case& c : cases) {
    Descriptor d(4, 2, 0, 0);
    const uint32_t search = testkit::GuestScratch(16);
    W32(search, c.search_secondary);
    StoreBE64(GuestToHost(search + 8), c.search_primary);
    const uint32_t row = Row(c.row_secondary, c.row_primary);
    const PPCContext ctx = Call(421, search, row + 4);
    EXPECT_EQ(static_cast<int64_t>(ctx.r3), c.answer) << c.what;
  }
}

TEST_F(GameBFixHooks, KeyTableInit) {
  struct Case {
    const char* what;
    uint32_t count, size;
    bool overlapped, buffer_committed;
    uint32_t answer;
  };
  const Case cases[] = {
      {"count 3 in 18 bytes", 3, 18, false, true, 0},
      {"count 3 in 17 bytes", 3, 17, false, true, 87},
      {"with an overlapped request", 3, 40, true, true, 997},
      {"a huge count doesn't wrap", 0x40000000, 0xFFFFFFFF, false, true, 87},
      {"a buffer that isn't there", 3, 18, false, false, 87},
  };
  for (const Case& c : cases) {
    const uint32_t buffer = c.buffer_committed ? testkit::GuestScratch(48) : kUncommitted;
    if (c.buffer_committed) std::memset(GuestToHost(buffer), 0xEE, 48);
    const uint32_t overlapped = c.overlapped ? testkit::GuestScratch(28) : 0;
    alignas(64) PPCContext ctx{};
    ctx.r5 = c.count;
    ctx.r7 = c.size;
    ctx.r8 = buffer;
    ctx.r9 = overlapped;
    reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[423]))(ctx, GuestBase());
    EXPECT_EQ(ctx.r3, c.answer) << c.what;
    if (!c.buffer_committed) continue;
    const uint8_t* p = GuestToHost(buffer);
    if (c.answer == 87) {
      EXPECT_EQ(p[0], 0xEE) << c.what << ": nothing written";
      continue;
    }
    EXPECT_EQ(LoadBE16(p), 3u);
    EXPECT_EQ(R32(buffer + 2), buffer + 6);
    for (int i = 6; i < 18; ++i) EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(p[18], 0xEE) << "only 18 bytes";
    if (c.overlapped) EXPECT_EQ(R32(overlapped + 4), c.size);  // the length completed
  }
}

TEST_F(GameBFixHooks, AssetEntrySizeWithoutAnIndex) {
  const uint32_t reader = testkit::GuestScratch(600), answer = testkit::GuestScratch(8);
  W32(reader + 532, 0x1234);  // game A's index word means nothing here
  W32(answer, 0xFFFFFFFF);
  W32(answer + 4, 0xFFFFFFFF);
  testkit::LogCapture log;
  const PPCContext ctx = Call(422, reader, static_cast<uint32_t>(-2), answer);
  EXPECT_EQ(ctx.r3, 0xFFFFFFFFFFFFFFF3u);
  EXPECT_EQ(R32(answer), 0u);
  EXPECT_EQ(R32(answer + 4), 0u);
  EXPECT_EQ(g_runs[105], 0);
  char line[128];
  std::snprintf(line, sizeof line, "asset: reader %08X has no index; size of entry -2 answered as 0, lr 82001234",
                reader);
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
  // With an index, or a reader that can't be read, the game's body answers.
  W32(reader + 528, 1);
  Call(422, reader, 0, answer);
  Call(422, kUncommitted, 0, answer);
  EXPECT_EQ(g_runs[105], 2);
}

TEST_F(GameBFixHooks, AllocFailureLog) {
  auto manager_named = [](const std::string& name) {
    const uint32_t m = testkit::GuestScratch(480 + static_cast<uint32_t>(name.size()) + 1);
    std::memcpy(GuestToHost(m + 480), name.c_str(), name.size() + 1);
    return m;
  };
  auto line = [](const std::string& name, uint32_t manager, uint32_t size) {
    char text[400];
    std::snprintf(text, sizeof text, "alloc: '%s' manager %08X could not give %u bytes, lr 82001234",
                  name.c_str(), manager, size);
    return std::string(text);
  };
  testkit::LogCapture log;
  const uint32_t heap = manager_named("Main heap");
  g_answer = 0;
  Call(424, heap, 0);  // a failed 0-byte request: no line, not counted
  g_answer = 0x40001000;
  EXPECT_EQ(Call(424, heap, 64).r3, 0x40001000u);  // a given block: no line
  EXPECT_EQ(g_runs[106], 2);
  EXPECT_EQ(log.Count("alloc: "), 0u);

  g_answer = 0;
  struct Case {
    const char* what;
    uint32_t manager;
    std::string logged;
  };
  const std::string long_name(250, 'n');
  const uint32_t at_page_end = kScratchEnd - 480 - 6;
  std::memcpy(GuestToHost(at_page_end + 480), "abcdef", 6);  // no zero before the uncommitted page
  const Case cases[] = {
      {"a name", heap, "Main heap"},
      {"a name field below 0x10000", 0x100, "(null)"},
      {"cut to 200 bytes", manager_named(long_name), std::string(200, 'n')},
      {"control bytes", manager_named("a\tb\x01\x7F\xC3"), "a.b..."},
      {"stops before what it can't read", at_page_end, "abcdef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(424, c.manager, 100).r3, 0u);
    EXPECT_EQ(log.Count(line(c.logged, c.manager, 100)), 1u) << c.what << "\n" << log.Text();
  }
  // 5 logged so far; lines 6 to 40, then no more.
  for (uint32_t i = 6; i <= 41; ++i) Call(424, heap, 1000 + i);
  EXPECT_EQ(log.Count(line("Main heap", heap, 1040)), 1u);
  EXPECT_EQ(log.Count(line("Main heap", heap, 1041)), 0u);
  EXPECT_EQ(log.Count("alloc: "), 40u);
}

}  // namespace

// Slot 419 answers each call from what guest memory holds at that call: a
// page decommitted, a descriptor changed or a descriptor global pointed
// elsewhere since the last call is seen, however the last call was answered.
TEST_F(GameBFixHooks, KeyCompareRowsSeesWhatChangedSinceTheLastCall) {
  constexpr uint32_t kPages = 0x7FC20000;  // page 0: descriptors, 1: row a, 2: row b
  struct Case {
    const char* what;
    void (*change)(uint32_t descriptor, uint32_t a);
    int64_t before, after;
  };
  // Row a: secondary 5, primary 00 03; row b: secondary 9, primary 00 02.
  const Case cases[] = {
      {"row a's page decommitted: its key reads 0", [](uint32_t, uint32_t a) { DecommitGuestMemory(a & ~0xFFFu, 0x1000); },
       1, -1},
      {"the descriptor's page decommitted: every field is 0 wide",
       [](uint32_t d, uint32_t) { DecommitGuestMemory(d & ~0xFFFu, 0x1000); }, 1, 0},
      {"the descriptor global's page decommitted: no descriptor",
       [](uint32_t, uint32_t) { DecommitGuestMemory(kDescriptorGlobal & ~0xFFFu, 0x1000); }, 1, 0},
      {"the primary became 1 byte (00 and 00): the secondaries decide",
       [](uint32_t d, uint32_t) { GuestToHost(d)[25] = 1; }, 1, -1},
      {"the primary moved to +3 (00 00 and 00 00): the secondaries decide",
       [](uint32_t d, uint32_t) { GuestToHost(d)[33] = 3; }, 1, -1},
      {"the secondary moved to +1 and the primary became 1 byte: all equal",
       [](uint32_t d, uint32_t) { GuestToHost(d)[25] = 1, GuestToHost(d)[32] = 1; }, 1, 0},
      {"the secondary became an index: table entries 100 (5) and 1 (9) decide",
       [](uint32_t d, uint32_t) { GuestToHost(d)[24] = 1, GuestToHost(d)[25] = 1; }, 1, 1},
      {"the global points at a descriptor with a 1-byte primary",
       [](uint32_t d, uint32_t) {
         std::memcpy(GuestToHost(d + 64), GuestToHost(d), 40);
         GuestToHost(d + 64)[25] = 1;
         W32(kDescriptorGlobal, d + 64);
       },
       1, -1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CommitGuestMemory(kPages, 0x3000));
    ASSERT_TRUE(CommitGuestMemory(kDescriptorGlobal & ~0xFFFu, 0x1000));
    const uint32_t d = kPages + 0x100, a = kPages + 0x1010, b = kPages + 0x2FF0;
    W32(kDescriptorGlobal, d);
    uint8_t* p = GuestToHost(d);
    std::memset(p, 0, 0x100);
    W32(d + 20, kPages + 0x200);  // the table: 100 at index 5, 1 at index 9
    W32(kPages + 0x200 + 4 * 5, 100);
    W32(kPages + 0x200 + 4 * 9, 1);
    p[24] = 4, p[25] = 2, p[32] = 0, p[33] = 4;
    const uint8_t row_a[8] = {5, 0, 0, 0, 0x00, 0x03, 0, 0}, row_b[8] = {9, 0, 0, 0, 0x00, 0x02, 0, 0};
    std::memcpy(GuestToHost(a), row_a, 8);
    std::memcpy(GuestToHost(b), row_b, 8);  // ends 8 bytes before its page does
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<int64_t>(Call(419, a, b).r3), c.before) << c.what;
    c.change(d, a);
    EXPECT_EQ(static_cast<int64_t>(Call(419, a, b).r3), c.after) << c.what;
    EXPECT_EQ(static_cast<int64_t>(Call(419, b, a).r3), -c.after) << c.what;
    DecommitGuestMemory(kPages, 0x3000);
  }
  ASSERT_TRUE(CommitGuestMemory(kDescriptorGlobal & ~0xFFFu, 0x1000));
}

// Keys in the last bytes of a committed page, with nothing committed after
// it, are read as they are, whatever the size of the primary.
TEST_F(GameBFixHooks, KeyCompareRowsAtTheEndOfCommittedMemory) {
  for (uint8_t size = 1; size <= 8; ++size) {
    Descriptor d(4, size, 0, 0);
    const uint32_t edge = kScratchEnd - 4 - size;  // the row's last byte is the page's
    std::vector<uint8_t> key(4 + size, 0);
    key[0] = 7;
    key[4] = 2;
    std::memcpy(GuestToHost(edge), key.data(), key.size());
    std::vector<uint8_t> lower(size, 0);
    lower[0] = 1;
    EXPECT_EQ(static_cast<int64_t>(Call(419, edge, Row({7}, lower)).r3), 1) << int{size};
    EXPECT_EQ(static_cast<int64_t>(Call(419, Row({7}, lower), edge).r3), -1) << int{size};
    EXPECT_EQ(Call(419, edge, edge).r3, 0u) << int{size};
  }
}

// A descriptor address near the top of the guest space: its fields at +20
// wrap to the bottom, as the game's own 32-bit address arithmetic does, and
// are read there, not past 4 GB.
TEST_F(GameBFixHooks, KeyDescriptorFieldsWrapAtFourGigabytes) {
  ASSERT_TRUE(CommitGuestMemory(0, 0x1000));
  std::memset(GuestToHost(0), 0, 64);
  uint8_t* fields = GuestToHost(4);  // 0xFFFFFFF0 + 20
  fields[4] = 4;                     // secondary size
  fields[5] = 2;                     // primary size
  fields[12] = 0;                    // secondary offset
  fields[13] = 4;                    // primary offset
  Descriptor d(4, 2, 0, 0);
  W32(kDescriptorGlobal, 0xFFFFFFF0);
  const uint32_t high = Row({0}, {0x00, 0x02}), low = Row({0}, {0x00, 0x01});
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(static_cast<int64_t>(Call(419, high, low).r3), 1);
    EXPECT_EQ(static_cast<int64_t>(Call(420, high, low).r3), 0);  // shifted size 0 there
  }
  DecommitGuestMemory(0, 0x1000);
  EXPECT_EQ(Call(419, high, low).r3, 0u);  // no fields: nothing to compare
  W32(kDescriptorGlobal, d.at);
}
