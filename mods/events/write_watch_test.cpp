// The VOSK_WATCHTAGS write watch, in this test process: an unpacked output
// holding "hDES" protects its page, the first write into it is trapped,
// logged and lands, and a file read into an armed page unprotects it first
// (a read into a read-only page would fail with 998).
#include "mods/events/write_watch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/memory/guest_memory.h"
#include "services/fs/file_mod_hooks.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_program.h"

namespace {

// The switches are read once per process, on first use: this program runs
// with both diagnostics on.
const bool g_switches_on = [] {
  SetEnvironmentVariableA("VOSK_SOUNDEVENTS", "");
  SetEnvironmentVariableA("VOSK_WATCHTAGS", "1");
  return true;
}();

std::string Hex8(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

// A page-aligned output of two pages with the tags at `tag_offset`.
uint32_t Output(uint32_t tag_offset) {
  const uint32_t at = (testkit::GuestScratch(3 * 4096) + 4095) & ~4095u;
  std::memcpy(GuestToHost(at + tag_offset), "hDES", 4);
  return at;
}

TEST(WriteWatch, TheFirstWriteIntoTheTaggedPageIsTrappedAndLands) {
  ASSERT_TRUE(g_switches_on);
  const uint32_t out = Output(4096 + 8);
  testkit::LogCapture log;
  mods::WatchInflateOutput(out, 2 * 4096);
  EXPECT_EQ(log.Count("watch: tags at " + Hex8(out + 4096 + 8) + "; page protected ("), 1u) << log.Text();
  // While a page is watched, no other arms.
  const uint32_t second = Output(0);
  mods::WatchInflateOutput(second, 4096);
  EXPECT_EQ(log.Count("watch: tags at"), 1u);
  // The first page isn't watched; the second is.
  volatile uint8_t* p = GuestToHost(out);
  p[100] = 7;
  EXPECT_EQ(log.Count("watch: write to guest"), 0u);
  p[4096 + 200] = 9;
  EXPECT_EQ(p[4096 + 200], 9);
  char line[96];
  std::snprintf(line, sizeof line, "watch: write to guest %08X by thread %lu at host RVA ", out + 4096 + 200,
                GetCurrentThreadId());
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
  p[4096 + 201] = 1;  // the page is ordinary memory again
  EXPECT_EQ(log.Count("watch: write to guest"), 1u);
  // The next output may arm again.
  mods::WatchInflateOutput(second, 4096);
  EXPECT_EQ(log.Count("watch: tags at " + Hex8(second)), 1u);
  GuestToHost(second)[0] = 'x';
  EXPECT_EQ(log.Count("watch: write to guest " + Hex8(second)), 1u);
}

TEST(WriteWatch, AFileReadIntoTheArmedPageUnprotectsItFirst) {
  testkit::TempFolder folder;
  const std::filesystem::path file = folder.path() / L"data.bin";
  testkit::WriteWholeFile(file, std::string(64, 'Z'));
  auto read_into = [&](uint32_t destination) {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD got = 0;
    const BOOL ok = ReadFile(h, GuestToHost(destination), 64, &got, nullptr);
    const DWORD error = ok ? 0 : GetLastError();
    CloseHandle(h);
    return ok && got == 64 ? 0u : static_cast<uint32_t>(error ? error : 1);
  };
  const uint32_t out = Output(16);
  testkit::LogCapture log;
  mods::WatchInflateOutput(out, 4096);
  ASSERT_EQ(log.Count("watch: tags at " + Hex8(out + 16)), 1u);
  // Without the disarm a read into the page fails (and isn't trapped).
  EXPECT_EQ(read_into(out + 32), 998u);
  // A read elsewhere leaves the watch; one into the page unprotects it.
  RecordFileReadEvent(out + 4096, 64, 0, 0);
  EXPECT_EQ(log.Count("page unprotected"), 0u);
  RecordFileReadEvent(out + 32, 64, 0, 0);
  char line[96];
  std::snprintf(line, sizeof line, "watch: the game's file read writes guest %08X (", out + 32);
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
  EXPECT_EQ(log.Count("; page unprotected"), 1u);
  EXPECT_EQ(read_into(out + 32), 0u);
  EXPECT_EQ(GuestToHost(out + 32)[63], 'Z');
  EXPECT_EQ(log.Count("watch: write to guest"), 0u);
}

}  // namespace
