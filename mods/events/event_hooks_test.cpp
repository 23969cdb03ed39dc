// The event hooks through their slots on synthetic guest records, with the
// stand-in's game bodies: which calls reach the ring, which unpacked outputs
// are kept, the inflate-output check's ranges, the coach-help printout and
// the allocation report, which ends with the game's body.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "mods/events/inflate_outputs.h"
#include "mods/events/sound_event_ring.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/hook_slots.h"
#include "tests/support/log_capture.h"

namespace {

using testkit::R32;
using testkit::W32;

// Lines of the log that contain `needle`.
std::vector<std::string> With(const std::vector<std::string>& lines, const std::string& needle) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.find(needle) != std::string::npos) out.push_back(l);
  }
  return out;
}
std::string Hex8(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}
// The printed ring's lines that contain `needle`.
std::vector<std::string> RingLines(const std::string& needle) {
  // Printing leaves the events in the ring, so several calls in a row can search it for different
  // lines; a test finds its own events by the addresses it used.
  testkit::LogCapture log;
  mods::PrintSoundEvents();
  return With(log.Messages(), needle);
}

uint64_t g_answer = 0;  // what the replaced game bodies answer
void AnswerBody(PPCContext& ctx, uint8_t*) { ctx.r3 = g_answer; }

// SetBody and Runs take the N of a hook's CallOriginal<N>, while Call takes the number of the
// hook's own slot: 375 enters the sound allocation hook, which runs body 66.
class EventHooks : public testkit::HookSlots {};

TEST_F(EventHooks, OnlyLargeAllocationsOfSoundManagersAreRecorded) {
  SetBody(66, &AnswerBody);
  const uint32_t sound = testkit::GuestScratch(512), other = testkit::GuestScratch(512);
  std::memcpy(GuestToHost(sound + 480), "Sound", 6);
  std::memcpy(GuestToHost(other + 480), "Main", 5);
  // One condition fails in each of the first two cases: a size one below 0x40000, then a name that
  // doesn't start with "Soun". The block addresses differ so that each ring search can match its
  // own case only.
  struct Case {
    uint32_t manager, size, block;
    bool recorded;
  } cases[] = {{sound, 0x3FFFF, 0x7F110000, false}, {other, 0x80000, 0x7F120000, false},
               {sound, 0x40000, 0x7F130000, true}};
  for (const Case& c : cases) {
    g_answer = c.block;
    const uint64_t runs = Runs(66);
    EXPECT_EQ(Call(375, c.manager, c.size), c.block);
    EXPECT_EQ(Runs(66), runs + 1);
    EXPECT_EQ(RingLines("-> " + Hex8(c.block)).size(), c.recorded ? 1u : 0u) << std::hex << c.size;
  }
  EXPECT_EQ(RingLines("Sound alloc 40000 -> 7F130000 (lr 82001234)").size(), 1u);
}

// An unpacking stream whose output of `total` bytes ends at its next output.
struct Stream {
  uint32_t at = testkit::GuestScratch(48), totals = testkit::GuestScratch(24), output;
  Stream(uint32_t total, uint32_t output_address) : output(output_address) {
    W32(at + 16, 0x10);
    W32(at + 20, 0x20);
    W32(at + 32, 0x7F00F000);
    // The hook finds the output's start as next output minus total, which has to come back to
    // output_address.
    W32(at + 36, output + total);
    W32(at + 40, totals);
    W32(totals + 20, total);
  }
};

// Both size limits are inclusive, and the result must be exactly 1: 0 and 2 keep nothing even at a
// size that would do.
TEST_F(EventHooks, InflateCallsKeepOutputsOf256KBTo2MBThatSucceeded) {
  SetBody(76, &AnswerBody);
  const uint32_t big = testkit::GuestScratch(0x200004);
  struct Case {
    uint32_t total;
    uint64_t result;
    bool kept;
  } cases[] = {{0x40000, 1, true}, {0x200000, 1, true}, {0x200001, 1, false}, {0x3FFFF, 1, false},
               {0x40000, 0, false}, {0x40000, 2, false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Stream s(c.total, big);
    g_answer = c.result;
    EXPECT_EQ(Call(385, s.at), c.result);
    testkit::LogCapture log;
    mods::CheckInflateOutputs();
    char summary[96];
    std::snprintf(summary, sizeof summary, "alloc: inflate output %08X (%u bytes): 0 bytes changed", big, c.total);
    // The total is part of the text, and a total of 0x40000 returns in the last two cases. An
    // unchanged copy from the first case would be counted there, so each round flips a different
    // byte, which no later round flips back.
    EXPECT_EQ(log.Count(summary), c.kept ? 1u : 0u) << std::hex << c.total << " result " << c.result;
    // The next case's output lies at the same address: this one now differs.
    GuestToHost(big)[i] ^= 0xFF;
  }
  // Calls are traced whether or not their output is kept, so six cases give at least six lines.
  // The byte counts in them are hexadecimal: 10 is the 0x10 at +16 of the stream.
  const std::vector<std::string> calls = RingLines("inflate call: in 7F00F000 (10 bytes)");
  EXPECT_GE(calls.size(), 6u);
  EXPECT_GE(RingLines("inflate return 2: in now 7F00F000 (10 left)").size(), 1u);
}

// Changes 10 bytes apart join into one range and those 20 apart don't; the exact limit between
// them isn't pinned here. A joined range counts whole: offsets 5 and 15 give 15 - 5 + 1 = 11
// changed bytes, though only two differ.
TEST_F(EventHooks, TheCheckFindsRangesOfChangedBytes) {
  struct Case {
    const char* what;
    std::vector<uint32_t> changed;  // offsets of changed bytes
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // start, length of the lines
    uint32_t total, count;
  } cases[] = {
      {"one byte", {5}, {{5, 1}}, 1, 1},
      {"two bytes 10 apart", {5, 15}, {{5, 11}}, 11, 1},
      {"two bytes 20 apart", {5, 25}, {{5, 1}, {25, 1}}, 2, 2},
      {"nothing", {}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    const uint32_t out = testkit::GuestScratch(256);
    for (uint32_t i = 0; i < 256; ++i) GuestToHost(out)[i] = static_cast<uint8_t>(i);
    mods::KeepInflateOutput(out, 256);
    for (uint32_t at : c.changed) GuestToHost(out)[at] = 0xEE;
    testkit::LogCapture log;
    mods::CheckInflateOutputs();
    const std::vector<std::string> lines = With(log.Messages(), Hex8(out));
    // One line per range plus the summary. ASSERT ends the test on a mismatch, before lines[i] or
    // back() could reach past the end.
    ASSERT_EQ(lines.size(), c.ranges.size() + 1) << c.what << log.Text();
    for (size_t i = 0; i < c.ranges.size(); ++i) {
      char head[96];
      std::snprintf(head, sizeof head, "alloc:   inflate output %08X changed at %08X, %u bytes: was ", out,
                    out + c.ranges[i].first, c.ranges[i].second);
      EXPECT_EQ(lines[i].rfind(head, 0), 0u) << c.what << ": " << lines[i];
    }
    char summary[128];
    std::snprintf(summary, sizeof summary,
                  "alloc: inflate output %08X (256 bytes): %u bytes changed in %u ranges since it was inflated", out,
                  c.total, c.count);
    EXPECT_EQ(lines.back(), summary) << c.what;
  }
  // Two bytes 10 apart show both bytes of the range, saved and now.
  const uint32_t out = testkit::GuestScratch(64);
  mods::KeepInflateOutput(out, 64);
  // Offset 4 stays 0 between the two, so it shows as 00 in the middle of AB00CD, and the length is
  // 5 - 3 + 1 = 3.
  GuestToHost(out)[3] = 0xAB;
  GuestToHost(out)[5] = 0xCD;
  testkit::LogCapture log;
  mods::CheckInflateOutputs();
  EXPECT_EQ(log.Count("changed at " + Hex8(out + 3) + ", 3 bytes: was 000000 now AB00CD"), 1u) << log.Text();
}

TEST_F(EventHooks, ThirteenRangesGiveTwelveLinesAndASummaryOfThirteen) {
  const uint32_t out = testkit::GuestScratch(1024);
  mods::KeepInflateOutput(out, 1024);
  // Offsets 0, 40 and so on up to 480 are too far apart to join, so each byte is a range of its
  // own. Only the lines stop at twelve; the summary's counts go on.
  for (uint32_t r = 0; r < 13; ++r) GuestToHost(out)[40 * r] = 1;
  testkit::LogCapture log;
  mods::CheckInflateOutputs();
  const std::vector<std::string> lines = With(log.Messages(), Hex8(out));
  EXPECT_EQ(With(lines, "changed at").size(), 12u);
  EXPECT_EQ(lines.back(), "alloc: inflate output " + Hex8(out) +
                              " (1024 bytes): 13 bytes changed in 13 ranges since it was inflated");
}

TEST_F(EventHooks, StreamTablesOfThePackageSetupAreRecorded) {
  // answer +4 -> a, a + 0x20C -> b, b + 0x128 -> the table.
  const uint32_t answer = testkit::GuestScratch(8), a = testkit::GuestScratch(0x210), b = testkit::GuestScratch(0x130);
  const uint32_t table = testkit::GuestScratch(64);
  W32(answer + 4, a);
  W32(a + 0x20C, b);
  W32(b + 0x128, table);
  W32(table + 8, 0x7F0DA7A0);
  // The ring line shows only the low half, BEEF, while the allocation report further down prints
  // the whole word.
  W32(table + 12, 0x1234BEEF);
  W32(table + 40, 3);
  GuestToHost(table)[44] = 24;
  SetBody(47, &AnswerBody);
  g_answer = answer;
  const std::string line = "stream table " + Hex8(table) + ": data 7F0DA7A0 type 3 stride 24 word12 BEEF";
  // These calls go through the host table rather than Call to choose lr, which decides whether a
  // table is recorded. The two addresses lie on either side of 0x8253E918, the one that is
  // recorded below.
  for (uint64_t lr : {0x8253E700ull, 0x8253F000ull}) {
    ctx_.lr = lr;
    ctx_.r3 = answer;
    reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[353]))(ctx_, GuestBase());
  }
  EXPECT_EQ(RingLines(line).size(), 0u);
  ctx_.lr = 0x8253E918;
  ctx_.r3 = answer;
  reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[353]))(ctx_, GuestBase());
  EXPECT_EQ(ctx_.r3, answer);
  EXPECT_EQ(RingLines(line).size(), 1u);
  // The counted table shows in the allocation report.
  SetBody(65, &AnswerBody);
  g_answer = 0;
  // All three words are 0, so the report names no manager and goes on to the table remembered from
  // the recorded call above.
  const uint32_t report = testkit::GuestScratch(12);
  testkit::LogCapture log;
  Call(374, report);
  EXPECT_EQ(log.Count("alloc: counted stream table " + Hex8(table) + " now: 00000000 00000000 7F0DA7A0 1234BEEF"),
            1u)
      << log.Text();
}

TEST_F(EventHooks, TheAllocationReportEndsWithTheGamesBody) {
  // A manager named "Sound" with two heaps, the first at 0.
  const uint32_t manager = testkit::GuestScratch(512), heap = testkit::GuestScratch(96);
  std::memcpy(GuestToHost(manager + 480), "Sound", 6);
  W32(manager + 12, 2);
  // A heap address of 0 is printed as 24 zero words without being read.
  W32(manager + 16, 0);
  W32(manager + 20, heap);
  for (uint32_t i = 0; i < 24; ++i) W32(heap + 4 * i, 0x100 + i);
  for (uint32_t i = 0; i < 10; ++i) W32(manager + 56 + 40 + 4 * i, 0x200 + i);
  const uint32_t text = testkit::GuestCString("out of memory");
  const uint32_t report = testkit::GuestScratch(12);
  W32(report, manager + 480);
  W32(report + 4, text);
  // This word leads to no readable text and comes out as '(null)' in the first line.
  W32(report + 8, 0x1234);
  mods::RecordSoundEvent('r', 0x7F0FF000);
  // A lambda turns into a plain function pointer only without captures, so the body reaches the
  // log and its copy through statics.
  static std::vector<std::string>* seen_by_body = new std::vector<std::string>;
  static testkit::LogCapture* log = nullptr;
  SetBody(65, [](PPCContext& ctx, uint8_t*) {
    *seen_by_body = log->Messages();
    ctx.r3 = 0x77;
  });
  testkit::LogCapture capture;
  log = &capture;
  const uint64_t runs = Runs(65);
  EXPECT_EQ(Call(374, report), 0x77u);
  EXPECT_EQ(Runs(65), runs + 1);
  const std::vector<std::string> lines = *seen_by_body;  // all written before the body ran
  ASSERT_GE(lines.size(), 5u);
  char first[200];
  std::snprintf(first, sizeof first,
                "game: allocation failure report: %08X %08X 00001234 (as text: 'Sound' / 'out of memory' / '(null)'), "
                "lr 82001234",
                manager + 480, text);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], "alloc: 'Sound' manager " + Hex8(manager) + " has 2 heaps");
  std::string zeros, heap_words, desc_words;
  for (int i = 0; i < 24; ++i) zeros += " 00000000";
  for (uint32_t i = 0; i < 24; ++i) heap_words += " " + Hex8(0x100 + i);
  for (uint32_t i = 0; i < 10; ++i) desc_words += " " + Hex8(0x200 + i);
  EXPECT_EQ(lines[2].rfind("alloc:   heap 0 at 00000000:" + zeros + " | desc:", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "alloc:   heap 1 at " + Hex8(heap) + ":" + heap_words + " | desc:" + desc_words);
  EXPECT_EQ(With(lines, "read into 7F0FF000 done").size(), 1u);
  // The capture is a local, so the static must not keep pointing to it.
  log = nullptr;
}

// 0x101DF is one below 0x10000 + 480 = 0x101E0, the lowest word taken as a manager's name; the
// body still runs and its 5 comes back.
TEST_F(EventHooks, ASmallReportWordIsNoManager) {
  SetBody(65, &AnswerBody);
  g_answer = 5;
  const uint32_t report = testkit::GuestScratch(12);
  W32(report, 0x101DF);
  testkit::LogCapture log;
  EXPECT_EQ(Call(374, report), 5u);
  EXPECT_EQ(log.Count(" manager "), 0u);
  EXPECT_EQ(log.Count("game: allocation failure report: 000101DF 00000000 00000000"), 1u);
}

TEST_F(EventHooks, TracesAroundTheGamesBody) {
  SetBody(22, &AnswerBody);
  SetBody(23, &AnswerBody);
  g_answer = 17;
  Call(312, 0x7F0B0000, 0, 0x1F0);
  EXPECT_EQ(ctx_.r3, standin::kBodyAnswer + 5);
  Call(328, 0x7F0B1000);
  // Call is given only three arguments below, r3 to r5, so the room goes straight into r6.
  ctx_.r6 = 0x4000;
  Call(329, 0x7F0B2000, 0x321, 0x7F0B3000);
  EXPECT_EQ(RingLines("buffer 7F0B0000 resized to 1F0 (lr 82001234)").size(), 1u);
  EXPECT_EQ(RingLines("entry count of 7F0B1000 -> 17 (lr 82001234)").size(), 1u);
  EXPECT_EQ(RingLines("inflate 321 bytes at 7F0B2000 into 7F0B3000 (room 4000) begins").size(), 1u);
  EXPECT_EQ(RingLines("inflate into 7F0B3000 ends, result 17").size(), 1u);
}

TEST_F(EventHooks, TheCoachHelpPackagePrintsTheRingWithSoundEvents) {
  // VOSK_SOUNDEVENTS is on in this program (write_watch_test.cpp).
  const uint32_t coachhelp = testkit::GuestCString("coachhelp"), other = testkit::GuestCString("coachhelp2");
  // A marker event: its line in the log shows that the ring was printed.
  mods::RecordSoundEvent('r', 0x7F0C0000);
  ctx_.r6 = 0xABCD;
  ctx_.r7 = 4;
  {
    testkit::LogCapture log;
    // The name must match in full, as "coachhelp2" prints nothing here.
    Call(330, 0, other, 1);
    EXPECT_EQ(log.Count("sound event "), 0u);
  }
  testkit::LogCapture log;
  Call(330, 0, coachhelp, 1);
  EXPECT_EQ(ctx_.r3, standin::kBodyAnswer + 24);
  EXPECT_EQ(log.Count("read into 7F0C0000 done"), 1u);
  EXPECT_EQ(log.Count("package 'coachhelp' setup (index 1, key 0000ABCD, count 4)"), 1u);
  // The earlier call was recorded although it printed nothing, so its event comes out with this
  // print.
  EXPECT_EQ(log.Count("package 'coachhelp2' setup (index 1, key 0000ABCD, count 4)"), 1u);
}

}  // namespace
