// The resource scope and the shared-resource lookups, through their slots
// (487, 488, 490, 491): the stand-in's bodies of the scope hooks run the
// lookups a test gives them, as the game's do.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "mods/fixes/resource_scope.h"
#include "tests/support/hook_slots.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/log_capture.h"

namespace {

using testkit::R32;
using testkit::W32;
constexpr uint64_t kLookup487 = standin::kBodyAnswer + 178;
constexpr uint64_t kLookup488 = standin::kBodyAnswer + 179;

// What the game's body of a scope hook does on this thread.
thread_local std::function<void(PPCContext&)> t_inside;
void ScopeBody(PPCContext& ctx, uint8_t*) {
  if (t_inside) t_inside(ctx);
}
// What the game's body of lookup 488 answers (0: nothing found).
uint64_t g_found_488 = 0;
void Lookup488Body(PPCContext& ctx, uint8_t*) { ctx.r3 = g_found_488; }

// The hook in `slot` with r3 = `value`, on a context of its own (these
// hooks and the test's bodies use no guest stack).
uint64_t RunSlot(size_t slot, uint32_t value) {
  alignas(64) PPCContext ctx{};
  ctx.r3 = value;
  reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[slot]))(ctx, GuestBase());
  return ctx.r3;
}

// The manager behind game A's global, with four groups (keys 0x51..0x54);
// group k's entries are {resource, reference count}, each resource's word
// non-zero, and the lookups take a resource's address + 4.
struct Manager {
  uint32_t at = testkit::GuestScratch(2224);
  uint32_t lists[4];
  Manager() {
    testkit::CommitGlobal(mods::kResourceManagerGlobal);
    W32(mods::kResourceManagerGlobal, at);
    for (uint32_t k = 0; k < 4; ++k) {
      W32(at + 2208 + 4 * k, 0x51 + k);
      lists[k] = testkit::GuestScratch(32);
      W32(at + 2140 + 16 * k, lists[k]);
    }
  }
  // A new entry of group k; answers the address the lookups take.
  uint32_t Add(uint32_t k, int32_t references, uint32_t* entry_out = nullptr) {
    const uint32_t count = R32(at + 2148 + 16 * k);
    const uint32_t entry = testkit::GuestScratch(8), resource = testkit::GuestScratch(16);
    W32(resource + 4, 0x1234);
    W32(entry, resource);
    W32(entry + 4, static_cast<uint32_t>(references));
    W32(lists[k] + 4 * count, entry);
    W32(at + 2148 + 16 * k, count + 1);
    if (entry_out) *entry_out = entry;
    return resource + 4;
  }
};

class ResourceScope : public testkit::HookSlots {
 protected:
  void SetUp() override {
    HookSlots::SetUp();
    SetBody(181, &ScopeBody);
    SetBody(182, &ScopeBody);
    t_inside = nullptr;
  }
  void TearDown() override {
    t_inside = nullptr;
    HookSlots::TearDown();
  }
};

TEST_F(ResourceScope, EntriesWithoutReferencesAreRefusedInsideTheScope) {
  Manager m;
  const uint32_t one = m.Add(2, 1), zero = m.Add(2, 0), minus_one = m.Add(2, -1);
  const uint32_t empty_word = testkit::GuestScratch(16);  // a resource whose word is 0
  const uint32_t other_group = m.Add(1, 0);
  struct Row {
    uint32_t resource;
    uint64_t answer_487;
    bool placeholder_488;
  } rows[] = {{one, kLookup487, false}, {zero, 0, true}, {minus_one, 0, true}, {empty_word, 0, true},
              {other_group, kLookup487, false}};
  uint64_t got_487[5] = {}, got_488[5] = {};
  t_inside = [&](PPCContext&) {
    for (int i = 0; i < 5; ++i) {
      got_487[i] = RunSlot(487, rows[i].resource);
      got_488[i] = RunSlot(488, rows[i].resource);
    }
  };
  Call(490, 0x53);
  EXPECT_FALSE(mods::InResourceScope());
  const uint32_t placeholder = static_cast<uint32_t>(got_488[1]);
  ASSERT_NE(placeholder, 0u);
  ASSERT_TRUE(GuestRangeCommitted(placeholder, 16));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(GuestToHost(placeholder)[i], 0) << i;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(got_487[i], rows[i].answer_487) << i;
    EXPECT_EQ(got_488[i], rows[i].placeholder_488 ? placeholder : kLookup488) << i;
  }
  // Outside any scope every lookup is the game's.
  for (const Row& r : rows) {
    EXPECT_EQ(RunSlot(487, r.resource), kLookup487);
    EXPECT_EQ(RunSlot(488, r.resource), kLookup488);
  }
}

TEST_F(ResourceScope, Lookup488AnswersTheSamePlaceholderWhenTheGameFindsNothing) {
  Manager m;
  const uint32_t valid = m.Add(0, 1), released = m.Add(0, 0);
  SetBody(179, &Lookup488Body);
  g_found_488 = 0;
  uint64_t not_found = 0, refused = 0, found = 0;
  t_inside = [&](PPCContext&) {
    not_found = RunSlot(488, valid);
    refused = RunSlot(488, released);
    g_found_488 = 0x7F123450;
    found = RunSlot(488, valid);
  };
  Call(490, 0x51);
  EXPECT_NE(not_found, 0u);
  EXPECT_EQ(refused, not_found);
  EXPECT_EQ(found, 0x7F123450u);
  g_found_488 = 0;
  EXPECT_EQ(RunSlot(488, valid), 0u);  // outside the scope the game's 0 stands
}

TEST_F(ResourceScope, NestedScopesRebuildTheListOnlyOnce) {
  Manager m;
  uint32_t entry = 0;
  const uint32_t resource = m.Add(3, 1, &entry);
  uint64_t inner = 0;
  int depth = 0;
  t_inside = [&](PPCContext&) {
    if (depth++ == 0) {
      W32(entry + 4, 0);  // released while the outer scope runs
      RunSlot(491, 0x54);  // the inner scope keeps the outer's list
    } else {
      inner = RunSlot(487, resource);
    }
  };
  Call(490, 0x54);
  EXPECT_EQ(inner, kLookup487);
  EXPECT_FALSE(mods::InResourceScope());
  // A new outermost scope sees the release.
  t_inside = [&](PPCContext&) { inner = RunSlot(487, resource); };
  Call(490, 0x54);
  EXPECT_EQ(inner, 0u);
}

TEST_F(ResourceScope, EachThreadKeepsItsOwnScope) {
  Manager m;
  const uint32_t released_a = m.Add(0, 0), released_b = m.Add(1, 0);
  std::mutex mutex;
  std::condition_variable changed;
  int step = 0;
  auto wait_for = [&](int s) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return step >= s; });
  };
  auto advance = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    ++step;
    changed.notify_all();
  };
  uint64_t a_own = 1, a_other = 0, b_outside = 0, b_own = 1, b_other = 0;
  std::thread a([&] {
    t_inside = [&](PPCContext&) {
      advance();  // 1: a is inside its scope
      wait_for(2);
      a_own = RunSlot(487, released_a);
      a_other = RunSlot(487, released_b);
      advance();  // 3
      wait_for(4);
    };
    RunSlot(490, 0x51);
    t_inside = nullptr;
  });
  std::thread b([&] {
    wait_for(1);
    b_outside = RunSlot(487, released_a);  // b is in no scope
    t_inside = [&](PPCContext&) {
      advance();  // 2: b is inside its own scope
      wait_for(3);
      b_own = RunSlot(487, released_b);
      b_other = RunSlot(487, released_a);
    };
    RunSlot(490, 0x52);
    t_inside = nullptr;
    advance();  // 4
  });
  a.join();
  b.join();
  EXPECT_EQ(b_outside, kLookup487);
  EXPECT_EQ(a_own, 0u);
  EXPECT_EQ(a_other, kLookup487);
  EXPECT_EQ(b_own, 0u);
  EXPECT_EQ(b_other, kLookup487);
}

TEST_F(ResourceScope, APlayersResourceNotFoundIsLoggedTenTimes) {
  Manager m;
  testkit::LogCapture log;
  uint64_t answer = 0;
  t_inside = [&](PPCContext& ctx) { ctx.r3 = answer; };
  answer = 0x7F000010;
  EXPECT_EQ(Call(491, 0x51), 0x7F000010u);
  answer = 0;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Call(491, 0x51), 0u);
  EXPECT_EQ(log.Count("game: a player's shared resource wasn't found; a stand-in is used"), 10u);
  EXPECT_FALSE(mods::InResourceScope());
}

}  // namespace
