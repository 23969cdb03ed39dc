// The event ring: what a ring prints after 10 and after 300 events, each
// kind's line, and the file-read events of the guest file read in the
// process-wide ring.
#include "mods/events/sound_event_ring.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "services/fs/file_mod_hooks.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"

namespace {

// Where the rest of a line begins after "sound event %.4f tid %u: " with
// this thread's id; 0 when the line doesn't begin so.
size_t RestOf(const std::string& m) {
  // For "sound event 12.3456 tid 7: done" the head is 12 characters, the point is at 14, the
  // thread part starts at 19 and the result is 27. A match always lies past the head, so 0 is free
  // to mean no match.
  const std::string head = "sound event ", tid = " tid " + std::to_string(GetCurrentThreadId()) + ": ";
  if (m.compare(0, head.size(), head) != 0) return 0;
  size_t p = head.size();
  while (p < m.size() && std::isdigit(static_cast<unsigned char>(m[p]))) ++p;
  // Needs at least one digit before the point and room for the point and four decimals, which
  // keeps the reads below inside the string.
  if (p == head.size() || p + 5 > m.size() || m[p] != '.') return 0;
  for (size_t k = 1; k <= 4; ++k) {
    if (!std::isdigit(static_cast<unsigned char>(m[p + k]))) return 0;
  }
  p += 5;
  return m.compare(p, tid.size(), tid) == 0 ? p + tid.size() : 0;
}

// The printed lines without their prefixes.
std::vector<std::string> PrintedEvents(const mods::SoundEventRing& ring = mods::TheSoundEventRing()) {
  // The capture has to exist before Print runs, as the lines are collected from the log.
  testkit::LogCapture log;
  ring.Print();
  std::vector<std::string> rests;
  for (const std::string& m : log.Messages()) {
    const size_t rest = RestOf(m);
    EXPECT_NE(rest, 0u) << m;
    // A line with a wrong prefix is kept whole, so the test fails here and the list still has one
    // entry per line.
    rests.push_back(m.substr(rest));
  }
  return rests;
}

// The expected text of an 'r' event, whose line shows only the destination; that makes the
// destination usable as a serial number below.
std::string Read(uint32_t destination) {
  char text[64];
  std::snprintf(text, sizeof text, "read into %08X done", destination);
  return text;
}

TEST(SoundEventRing, TenEventsPrintTenLinesThenThreeHundredTheLast256InOrder) {
  // A ring of its own, so its counts don't depend on events that other tests put into the
  // process-wide ring.
  static mods::SoundEventRing ring;
  EXPECT_TRUE(PrintedEvents(ring).empty());
  for (uint32_t i = 0; i < 10; ++i) ring.Record('r', 0x1000 + i, 0, 0, 0);
  std::vector<std::string> lines = PrintedEvents(ring);
  ASSERT_EQ(lines.size(), 10u);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(lines[i], Read(0x1000 + i));

  for (uint32_t i = 10; i < 300; ++i) ring.Record('r', 0x1000 + i, 0, 0, 0);
  lines = PrintedEvents(ring);
  ASSERT_EQ(lines.size(), 256u);
  // Events 0 to 43 were overwritten: the first line is event 44 (destination 0x102C) and the last
  // is event 299 (0x112B).
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(lines[i], Read(0x1000 + 44 + i)) << i;
  EXPECT_EQ(ring.count(), 300u);
}

TEST(SoundEventRing, EachKindHasItsLine) {
  // A 'P' event stores the name's address, so the string must be in guest memory when the ring
  // prints.
  const uint32_t name = testkit::GuestCString("coachhelp");
  struct Case {
    uint8_t kind;
    uint32_t w[4];
    const char* line;
  } cases[] = {
      {'R', {0x7F001000, 0x800, 0x12345, 0}, "read 800 bytes at file offset 12345 into 7F001000 begins"},
      {'r', {0x7F001000, 0x800, 0x12345, 0}, "read into 7F001000 done"},
      {'A', {0x40000, 0x7F100000, 0x82CF1700, 0}, "Sound alloc 40000 -> 7F100000 (lr 82CF1700)"},
      {'B', {0x7F002000, 0x1F0, 0x822F7111, 0}, "buffer 7F002000 resized to 1F0 (lr 822F7111)"},
      {'N', {0x7F003000, 17, 0x8252E600, 0}, "entry count of 7F003000 -> 17 (lr 8252E600)"},
      {'D', {0x7F004000, 0x321, 0x7F005000, 0x4000}, "inflate 321 bytes at 7F004000 into 7F005000 (room 4000) begins"},
      {'E', {0x7F005000, 1, 0, 0}, "inflate into 7F005000 ends, result 1"},
      {'I', {0x7F006000, 0x10, 0x7F007000, 0x20}, "inflate call: in 7F006000 (10 bytes) out 7F007000 (room 20)"},
      {'i', {0x7F006010, 0, 0x7F007020, 1}, "inflate return 1: in now 7F006010 (0 left) out now 7F007020"},
      {'P', {name, 3, 0xABCD0123, 9}, "package 'coachhelp' setup (index 3, key ABCD0123, count 9)"},
      {'T', {0x7F008000, 0x7F009000, 2, (12u << 16) | 0xBEEF}, "stream table 7F008000: data 7F009000 type 2 stride 12 word12 BEEF"},
  };
  for (const Case& c : cases) mods::RecordSoundEvent(c.kind, c.w[0], c.w[1], c.w[2], c.w[3]);
  // It still takes a slot, but adds no line after the eleven known ones.
  mods::RecordSoundEvent('?', 1, 2, 3, 4);  // an unknown kind prints nothing
  const std::vector<std::string> lines = PrintedEvents();
  ASSERT_GE(lines.size(), 11u);
  // Compared from the end of the printout, because the shared ring may already hold events of
  // other tests.
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(lines[lines.size() - 11 + i], cases[i].line) << cases[i].kind;
}

TEST(SoundEventRing, TheGuestFileReadRecordsBeforeAndAfter) {
  // Phase 0 is before the read and phase 1 after it. Nothing is read here: the address is only
  // recorded.
  RecordFileReadEvent(0x7F00A000, 0x200, 0x9000, 0);
  RecordFileReadEvent(0x7F00A000, 0x200, 0x9000, 1);
  const std::vector<std::string> lines = PrintedEvents();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "read 200 bytes at file offset 9000 into 7F00A000 begins");
  EXPECT_EQ(lines.back(), "read into 7F00A000 done");
}

}  // namespace
