// The guest file read on real files with the event ring and the write watch
// (both switches are on in this program, write_watch_test.cpp): its 'R' and
// 'r' events reach the coach-help printout, and a read into a page that an
// unpacked output armed succeeds, unprotecting the page first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/binding/host_table.h"
#include "services/fs/test_support/fs_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/standin_in_process.h"

namespace {

class GuestFileRead : public fstest::FsFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(testkit::BindStandinInProcess(), nullptr);
    FsFixture::SetUp();
    WriteFile(Disc(L"sound.big"), fstest::Pattern(8192, 3));
  }
  // The hook in `slot` with r3, r4 on a context of its own.
  static void CallSlot(size_t slot, uint32_t r3, uint32_t r4 = 0) {
    alignas(64) PPCContext ctx = testkit::MakeGuestContext();
    ctx.r3 = r3;
    ctx.r4 = r4;
    reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[slot]))(ctx, GuestBase());
  }
};

TEST_F(GuestFileRead, ItsEventsReachTheCoachHelpPrintout) {
  const uint32_t h = Open("game:\\sound.big").handle;
  const uint32_t buffer = testkit::GuestScratch(4096);
  ASSERT_EQ(Read(h, buffer, 0x300, 0x1000).information, 0x300u);
  testkit::LogCapture log;
  CallSlot(330, 0, testkit::GuestCString("coachhelp"));
  char begins[96], done[64];
  std::snprintf(begins, sizeof begins, "read 300 bytes at file offset 1000 into %08X begins", buffer);
  std::snprintf(done, sizeof done, "read into %08X done", buffer);
  EXPECT_EQ(log.Count(begins), 1u) << log.Text();
  EXPECT_EQ(log.Count(done), 1u);
}

TEST_F(GuestFileRead, AReadIntoAnArmedPageSucceedsAndUnprotectsIt) {
  // An unpacking call whose 256 KB output holds the tags in its third page.
  const uint32_t output = (testkit::GuestScratch(0x41000) + 0xFFF) & ~0xFFFu;
  std::memcpy(GuestToHost(output + 0x2010), "hDES", 4);
  const uint32_t stream = testkit::GuestScratch(48), totals = testkit::GuestScratch(24);
  StoreBE32(GuestToHost(stream + 36), output + 0x40000);
  StoreBE32(GuestToHost(stream + 40), totals);
  StoreBE32(GuestToHost(totals + 20), 0x40000);
  testkit::StandinInProcess const* standin = testkit::BindStandinInProcess();
  standin->set_body(76, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  testkit::LogCapture log;
  CallSlot(385, stream);
  standin->set_body(76, nullptr);
  char armed[64];
  std::snprintf(armed, sizeof armed, "watch: tags at %08X; page protected (", output + 0x2010);
  ASSERT_EQ(log.Count(armed), 1u) << log.Text();

  const uint32_t h = Open("game:\\sound.big").handle;
  const fstest::IoAnswer read = Read(h, output + 0x2100, 0x100, 0);
  EXPECT_EQ(read.status, 0u);
  EXPECT_EQ(read.information, 0x100u);
  EXPECT_EQ(GuestToHost(output + 0x2100)[0], fstest::Pattern(1, 3)[0]);
  char disarmed[96];
  std::snprintf(disarmed, sizeof disarmed, "watch: the game's file read writes guest %08X (", output + 0x2100);
  EXPECT_EQ(log.Count(disarmed), 1u) << log.Text();
  EXPECT_EQ(log.Count("watch: write to guest"), 0u);
}

}  // namespace
