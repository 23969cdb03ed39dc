/*
 * Tests reads, writes and page-list transfers by calling the guest imports on real files and
 * checking the returned status, the status block and the bytes moved. The fixture lays down f.bin,
 * 5000 bytes of a known pattern, so an expected result is a slice of that pattern. Completion is
 * checked through an event and a guest thread's APC queue, and refusals by the 0xDEADBEEF mark
 * that stays in an unwritten status block. The parser for the read delay is tested alone, as it
 * needs no file.
 */
#include <gtest/gtest.h>

#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/objects/kernel_mutex.h"
#include "runtime/kernel/objects/kobject.h"
#include "runtime/kernel/objects/named_objects.h"
#include "services/fs/file_status.h"
#include "services/fs/file_transfers.h"
#include "services/fs/test_support/fs_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using fstest::FsFixture;
using fstest::Pattern;

class FileTransfers : public FsFixture {
 protected:
  void SetUp() override {
    FsFixture::SetUp();
    WriteFile(Disc(L"f.bin"), Pattern(5000, 9));
  }
};

TEST_F(FileTransfers, ExplicitAndCurrentOffsets) {
  const uint32_t h = Open("game:\\f.bin").handle;
  const uint32_t buffer = testkit::GuestScratch(4096);
  const std::vector<uint8_t> want = Pattern(5000, 9);
  EXPECT_EQ(Read(h, buffer, 100, 1000).information, 100u);
  EXPECT_EQ(Bytes(buffer, 100), std::vector<uint8_t>(want.begin() + 1000, want.begin() + 1100));
  // The current position follows the last transfer, explicit offsets included.
  EXPECT_EQ(Read(h, buffer, 50, kOffsetCurrent).information, 50u);
  EXPECT_EQ(Bytes(buffer, 50), std::vector<uint8_t>(want.begin() + 1100, want.begin() + 1150));
  // With no offset given the read also starts at the current position: 1000 + 100 + 50 = 1150.
  EXPECT_EQ(Read(h, buffer, 10, std::nullopt).information, 10u);
  EXPECT_EQ(Bytes(buffer, 10), std::vector<uint8_t>(want.begin() + 1150, want.begin() + 1160));
  // A short read at the end, a zero-byte read.
  const fstest::IoAnswer tail = Read(h, buffer, 100, 4950);
  // 50 of the 100 bytes exist, and a partly filled read is a success, not end of file.
  EXPECT_EQ(tail.status, 0u);
  EXPECT_EQ(tail.information, 50u);
  const fstest::IoAnswer none = Read(h, buffer, 0, 10);
  EXPECT_EQ(none.status, 0u);
  EXPECT_EQ(none.information, 0u);
}

TEST_F(FileTransfers, EndOfFileStillCompletes) {
  const uint32_t h = Open("game:\\f.bin").handle;
  kernel::EventObj* event = kernel::NewHostEvent(kernel::kTypeNotificationEvent, false);
  const uint32_t event_handle = CreateHandle(event);
  kernel::GuestThread thread;
  // FinishIo queues the APC to the current guest thread, so the test installs one of its own and
  // removes it before `thread` goes out of scope.
  SetCurrentGuestThread(&thread);
  const fstest::IoAnswer a = Transfer("NtReadFile", h, testkit::GuestScratch(16), 1, 5000,
                                      event_handle, 0x82000100, 0x1234);
  SetCurrentGuestThread(nullptr);
  EXPECT_EQ(a.status, kStatusEndOfFile);
  EXPECT_EQ(StatusBlockStatus(), kStatusEndOfFile);
  EXPECT_EQ(a.information, 0u);
  EXPECT_TRUE(event->signalled);
  // FinishIo changes the queue under KernelMutex, so it is read under it too.
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  ASSERT_EQ(thread.apc_queue.size(), 1u);
  EXPECT_EQ(thread.apc_queue[0].routine, 0x82000100u);
  EXPECT_EQ(thread.apc_queue[0].argument1, 0x1234u);
  // The APC's second argument is the address of the status block, so the routine can find the
  // result.
  EXPECT_EQ(thread.apc_queue[0].argument2, status_block_);
}

TEST_F(FileTransfers, WritesAppendAndTheDiscRefusesThem) {
  const uint32_t h = Open("cache:\\save.dat", 5, 0, 0x40000000).handle;
  const uint32_t buffer = testkit::GuestScratch(64);
  std::memcpy(GuestToHost(buffer), "abcdef", 6);
  EXPECT_EQ(Transfer("NtWriteFile", h, buffer, 4, 0).information, 4u);
  // kOffsetEndOfFile resolves to the current size, 4, so "ef" lands right behind "abcd".
  EXPECT_EQ(Transfer("NtWriteFile", h, buffer + 4, 2, kOffsetEndOfFile).information, 2u);
  EXPECT_EQ(testkit::ReadWholeFile(User(L"cache/save.dat")), "abcdef");

  const uint32_t disc = Open("game:\\f.bin").handle;
  testkit::LogCapture log;
  // The host's WriteFile fails, and the guest gets the general failure status, with the Win32
  // error only in the log.
  EXPECT_EQ(Transfer("NtWriteFile", disc, buffer, 4, 0).status, kStatusUnsuccessful);
  EXPECT_EQ(log.Count("fs: write \"game:\\f.bin\" at 0 (4 bytes to "), 1u);
}

TEST_F(FileTransfers, ScatterAndGatherUseOnePagePerElement) {
  WriteFile(Disc(L"big.bin"), Pattern(12000, 4));
  const uint32_t h = Open("game:\\big.bin").handle;
  const uint32_t pages[3] = {testkit::GuestScratch(4096), testkit::GuestScratch(4096),
                             testkit::GuestScratch(4096)};
  const uint32_t list = testkit::GuestScratch(24);
  // The page address is the second word of each 8-byte element.
  for (int k = 0; k < 3; ++k) StoreBE32(GuestToHost(list + 8 * k + 4), pages[k]);
  std::vector<TransferSegment> segments;
  ASSERT_TRUE(PageListSegments(list, 10000, segments));
  ASSERT_EQ(segments.size(), 3u);
  // 10000 - 2 * 4096 = 1808 bytes are left for the last page.
  EXPECT_EQ(segments[2].length, 1808u);
  EXPECT_EQ(Transfer("NtReadFileScatter", h, list, 10000, 0).information, 10000u);
  std::vector<uint8_t> got = Bytes(pages[0], 4096);
  for (uint32_t p : {pages[1]}) {
    const std::vector<uint8_t> more = Bytes(p, 4096);
    got.insert(got.end(), more.begin(), more.end());
  }
  const std::vector<uint8_t> last = Bytes(pages[2], 1808);
  got.insert(got.end(), last.begin(), last.end());
  const std::vector<uint8_t> want = Pattern(12000, 4);
  EXPECT_EQ(got, std::vector<uint8_t>(want.begin(), want.begin() + 10000));

  const uint32_t out = Open("cache:\\gather.bin", 5, 0, 0x40000000).handle;
  // The pages still hold what the scatter read, so the same list serves as the source of the
  // write.
  EXPECT_EQ(Transfer("NtWriteFileGather", out, list, 10000, 0).information, 10000u);
  const std::string written = testkit::ReadWholeFile(User(L"cache/gather.bin"));
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
            std::vector<uint8_t>(want.begin(), want.begin() + 10000));
}

TEST_F(FileTransfers, LogsTheFirstFourTransfersOfAFile) {
  const uint32_t h = Open("game:\\f.bin").handle;
  const uint32_t buffer = testkit::GuestScratch(16);
  testkit::LogCapture log;
  // Six reads: the first four are logged, and the fourth, at 3 * 16 = 0x30, says that the rest are
  // not.
  for (int i = 0; i < 6; ++i) Read(h, buffer, 16, std::nullopt);
  EXPECT_EQ(log.Count("fs: read \"game:\\f.bin\" at "), 4u);
  EXPECT_EQ(log.Count("fs: read \"game:\\f.bin\" at 30, 10 bytes -> 10 (further transfers not logged)"), 1u);
}

TEST_F(FileTransfers, GuestBuffersOutsideGuestMemoryAreRefused) {
  const uint32_t h = Open("game:\\f.bin").handle;
  // 0xFFFFFF00 + 0x20000 runs past 4 GB, so the range is refused before the host reads anything.
  const fstest::IoAnswer a = Read(h, 0xFFFFFF00, 0x20000, 0);
  EXPECT_EQ(a.status, kStatusBadGuestBuffer);
  EXPECT_EQ(a.information, 0u);
}

TEST_F(FileTransfers, FoldersAndUnknownHandlesAreInvalid) {
  std::filesystem::create_directories(Disc(L"dir"));
  const uint32_t folder = Open("game:\\dir").handle;
  EXPECT_EQ(Read(folder, testkit::GuestScratch(16), 4, 0).status, kStatusFileInvalidHandle);
  EXPECT_EQ(StatusBlockStatus(), 0xDEADBEEFu);  // nothing written
  EXPECT_EQ(Read(0x7777, testkit::GuestScratch(16), 4, 0).status, kStatusFileInvalidHandle);
  // The page-list forms refuse the handle before looking at the list, even
  // one outside guest memory: no status block, no event.
  kernel::EventObj* event = kernel::NewHostEvent(kernel::kTypeNotificationEvent, false);
  const uint32_t event_handle = CreateHandle(event);
  for (uint32_t handle : {folder, 0x7777u}) {
    for (const char* import : {"NtReadFileScatter", "NtWriteFileGather"}) {
      // 0x10000000 bytes need 65536 elements, 0x80000 bytes of list, far past the end from
      // 0xFFFFFFF0. Were the list checked first, the answer would be kStatusBadGuestBuffer, with
      // the status block written and the event set.
      EXPECT_EQ(Transfer(import, handle, 0xFFFFFFF0, 0x10000000, 0, event_handle).status,
                kStatusFileInvalidHandle)
          << import;
      EXPECT_EQ(StatusBlockStatus(), 0xDEADBEEFu) << import;
    }
  }
  EXPECT_FALSE(event->signalled);
  CloseObjectHandle(event_handle);
}

struct DelayCase {
  const char* value;
  const char* substring;
  uint32_t ms;
};
class ReadDelay : public testing::TestWithParam<DelayCase> {};
TEST_P(ReadDelay, SplitsAtTheLastColon) {
  const ReadDelayRule rule = ParseReadDelay(GetParam().value);
  EXPECT_EQ(rule.substring, GetParam().substring);
  EXPECT_EQ(rule.milliseconds, GetParam().ms);
}
// A value without a colon gives no rule at all, while one with text or a negative number behind
// the colon keeps its substring with a delay of 0.
INSTANTIATE_TEST_SUITE_P(Values, ReadDelay,
                         testing::Values(DelayCase{":50", "", 50}, DelayCase{"qkl_:abc", "qkl_", 0},
                                         DelayCase{"a:b:20", "a:b", 20}, DelayCase{"nocolon", "", 0},
                                         DelayCase{"x:-5", "x", 0}, DelayCase{"x:12ms", "x", 12}));

TEST(ReadDelayRule, UnsetMeansNoDelay) { EXPECT_EQ(ParseReadDelay(nullptr).milliseconds, 0u); }

}  // namespace
