/*
 * Checks opening guest files and folders against real files that the fixture places below a disc
 * root and a user root. A table of opens pins the status and Information for combinations of path,
 * disposition and options, and single tests cover the cases that need more setup: a status block
 * at the end of guest memory, log lines, names relative to a folder handle, and transfers after a
 * close. The error mapping is tested on its own, without the fixture.
 */
#include <gtest/gtest.h>

#include "runtime/kernel/objects/handle_table.h"
#include "services/fs/file_status.h"
#include "services/fs/kfile.h"
#include "services/fs/test_support/fs_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using fstest::FsFixture;

// One open and its expected answer. Information is 1 when an existing object is opened, 2 when a
// new one is created and 3 when an existing file's contents are replaced; failed opens expect 0.
struct OpenCase {
  const char* name;
  const char* path;
  uint32_t disposition;
  uint32_t options;
  uint32_t status;
  uint32_t information;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenCases : public FsFixture, public testing::WithParamInterface<OpenCase> {
 protected:
  void SetUp() override {
    FsFixture::SetUp();
    // The cases rely on these three entries existing and on missing.bin, new.dat and fresh.dat not
    // existing.
    WriteFile(Disc(L"a.bin"), fstest::Pattern(100, 1));
    std::filesystem::create_directories(Disc(L"data"));
    WriteFile(User(L"cache/old.dat"), fstest::Pattern(10, 2));
  }
};

TEST_P(OpenCases, AnswersTheStatusAndInformation) {
  const OpenCase& c = GetParam();
  const fstest::OpenAnswer a = Open(c.path, c.disposition, c.options);
  EXPECT_EQ(a.status, c.status);
  // The status comes back twice, as the return value and in the status block, and both must agree.
  EXPECT_EQ(StatusBlockStatus(), c.status);
  EXPECT_EQ(a.information, c.information);
  if (c.status == 0) {
    EXPECT_NE(FileFromHandle(a.handle), nullptr);
  } else {
    EXPECT_EQ(a.handle, 0u);  // the handle is only written on success
  }
}

// Under game: an open-if of an existing file succeeds, while overwrite-if is denied, because only
// the second would change the file. Under cache: an open-if creates the missing file instead.
INSTANTIATE_TEST_SUITE_P(
    Opens, OpenCases,
    testing::Values(
        OpenCase{"DiscFileFound", "game:\\a.bin", 1, 0, 0, 1},
        OpenCase{"DiscFileNotFound", "game:\\missing.bin", 1, 0, kStatusObjectNameNotFound, 0},
        OpenCase{"DiscWriteDisposition", "game:\\a.bin", 5, 0, kStatusAccessDenied, 0},
        OpenCase{"DiscOpenIfReadsOnly", "game:\\a.bin", 3, 0, 0, 1},
        OpenCase{"UserCreate", "cache:\\new.dat", 2, 0, 0, 2},
        OpenCase{"UserCreateExisting", "cache:\\old.dat", 2, 0, kStatusObjectNameCollision, 0},
        OpenCase{"UserOverwriteIf", "cache:\\old.dat", 5, 0, 0, 3},
        OpenCase{"UserOverwrite", "cache:\\old.dat", 4, 0, 0, 3},
        OpenCase{"UserSupersede", "cache:\\old.dat", 0, 0, 0, 3},
        // Dispositions past overwrite-if open an existing file as opened.
        OpenCase{"UserDisposition6Existing", "cache:\\old.dat", 6, 0, 0, 1},
        OpenCase{"UserDisposition9Existing", "cache:\\old.dat", 9, 0, 0, 1},
        OpenCase{"UserOpenIfMissing", "cache:\\fresh.dat", 3, 0, 0, 2},
        OpenCase{"FolderWithoutOption", "game:\\data", 1, 0, 0, 1},
        OpenCase{"FolderAsNonDirectory", "game:\\data", 1, 0x40, kStatusFileIsADirectory, 0},
        OpenCase{"FileAsDirectory", "game:\\a.bin", 1, 0x1, kStatusNotADirectory, 0},
        OpenCase{"CreateUserFolder", "cache:\\newdir", 2, 0x1, 0, 2},
        OpenCase{"CreateDiscFolder", "game:\\newdir", 2, 0x1, kStatusObjectNameNotFound, 0},
        OpenCase{"UnknownDevice", "e:\\x", 1, 0, kStatusObjectPathNotFound, 0}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

using FileOpen = FsFixture;

// A status block in the last word of the guest space passed the reservation
// check (it has a tail past 4 GB), and its second word wrapped to guest 0.
TEST_F(FileOpen, StatusBlockThatWrapsIsNotWritten) {
  WriteFile(Disc(L"a.bin"), fstest::Pattern(10, 1));
  ASSERT_TRUE(CommitGuestMemory(0xFFFFF000u, 0x1000));
  // Guest address 0 is committed so that a second word wrapped there would show up as a changed
  // value.
  ASSERT_TRUE(CommitGuestMemory(0, 0x1000));
  // The second word would sit at 0xFFFFFFFC + 4, which is 0 in 32 bits. The open itself still
  // succeeds; only the status block is skipped.
  status_block_ = 0xFFFFFFFCu;
  const fstest::OpenAnswer a = Open("game:\\a.bin");  // marks both words 0xDEADBEEF
  EXPECT_EQ(a.status, 0u);
  EXPECT_EQ(LoadBE32(GuestToHost(0xFFFFFFFCu)), 0xDEADBEEFu);
  EXPECT_EQ(LoadBE32(GuestToHost(0)), 0xDEADBEEFu);
  DecommitGuestMemory(0, 0x1000);
}

TEST_F(FileOpen, LogsEveryOpenAndMakesAHostOnlyRecord) {
  WriteFile(Disc(L"a.bin"), fstest::Pattern(10, 1));
  testkit::LogCapture log;
  const fstest::OpenAnswer a = Open("game:\\a.bin", 1, 0, 0x80000000);
  Open("game:\\nothere", 1, 0, 0x80000000);
  Open("q:\\x");
  EXPECT_EQ(log.Count("fs: open \"game:\\a.bin\" (access 80000000, disposition 1, options 0) -> ok"), 1u);
  EXPECT_EQ(log.Count("fs: open \"game:\\nothere\" (access 80000000, disposition 1, options 0) -> failed (not found)"), 1u);
  // An unknown device has its own shorter line, without access, disposition or options.
  EXPECT_EQ(log.Count("fs: open \"q:\\x\" -> unknown device"), 1u);
  KFile* file = FileFromHandle(a.handle);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(*GuestToHost(file->header), 127);
  EXPECT_TRUE(file->on_disc);
}

TEST_F(FileOpen, RelativeToARootDirectoryHandle) {
  WriteFile(Disc(L"data/x.bin"), fstest::Pattern(20, 3));
  const fstest::OpenAnswer folder = Open("game:\\data", 1, 1);
  ASSERT_EQ(folder.status, 0u);
  // The name has no device, so it can only resolve behind the folder's guest path, joined with one
  // backslash.
  const fstest::OpenAnswer a = Open("x.bin", 1, 0, 0x80000000, folder.handle);
  ASSERT_EQ(a.status, 0u);
  EXPECT_EQ(FileFromHandle(a.handle)->guest_path, "game:\\data\\x.bin");
  const uint32_t buffer = testkit::GuestScratch(32);
  EXPECT_EQ(Read(a.handle, buffer, 20, 0).information, 20u);
  EXPECT_EQ(Bytes(buffer, 20), fstest::Pattern(20, 3));
}

TEST_F(FileOpen, ClosedFileRefusesTransfers) {
  WriteFile(Disc(L"a.bin"), fstest::Pattern(10, 1));
  const fstest::OpenAnswer a = Open("game:\\a.bin");
  KFile* file = FileFromHandle(a.handle);
  ASSERT_TRUE(CloseObjectHandle(a.handle));
  EXPECT_EQ(file->host_handle, INVALID_HANDLE_VALUE);
  // Another handle to the same object (as a racing thread might still hold)
  // finds no host handle instead of a closed or recycled one.
  const uint32_t again = CreateHandle(file);
  // TransferFile finds the file through the new handle, then refuses it because host_handle is
  // INVALID_HANDLE_VALUE.
  EXPECT_EQ(Read(again, testkit::GuestScratch(16), 4, 0).status, kStatusFileInvalidHandle);
}

TEST(Win32ToNtStatus, MapsTheTable) {
  EXPECT_EQ(Win32ToNtStatus(2), 0xC0000034u);
  EXPECT_EQ(Win32ToNtStatus(3), 0xC000003Au);
  EXPECT_EQ(Win32ToNtStatus(5), 0xC0000022u);
  EXPECT_EQ(Win32ToNtStatus(38), 0xC0000011u);
  EXPECT_EQ(Win32ToNtStatus(80), 0xC0000035u);
  EXPECT_EQ(Win32ToNtStatus(183), 0xC0000035u);
  // 32 has no row in the table and takes the fallback status.
  EXPECT_EQ(Win32ToNtStatus(32), 0xC0000001u);
}

}  // namespace
