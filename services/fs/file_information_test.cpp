/*
 * Runs the guest's file imports against real files in the fixture's disc and user folders and
 * checks the records they leave in guest memory. Each call fills a fresh register context, goes
 * through testkit::CallImport and returns r3, while the status block is read separately. The tests
 * compare raw offsets in the big-endian records, so a change of layout in the writers shows up
 * here. Two fixtures share this scheme: one for information and volume queries, and one built on
 * it for folder listings, whose arguments sit in other registers. Plain tests cover the pure
 * helpers.
 */
#include <gtest/gtest.h>

#include "runtime/memory/guest_bytes.h"
#include "services/fs/directory_listing.h"
#include "services/fs/file_information.h"
#include "services/fs/file_status.h"
#include "services/fs/kfile.h"
#include "services/fs/test_support/fs_fixture.h"
#include "tests/support/addition_writer.h"
#include "tests/support/log_capture.h"

namespace {

using fstest::FsFixture;
using fstest::Pattern;

// Query passes the import's name, so the same register layout serves the query, set and volume
// imports.
class FileInformation : public FsFixture {
 protected:
  // r3 = handle, r4 = status block, r5 = buffer, r6 = length, r7 = class.
  uint32_t Query(const char* import, uint32_t handle, uint32_t buffer, uint32_t length,
                 uint32_t info_class) {
    PPCContext& c = Fresh();
    c.r3 = handle;
    c.r4 = status_block_;
    c.r5 = buffer;
    c.r6 = length;
    c.r7 = info_class;
    testkit::CallImport(import, c);
    return static_cast<uint32_t>(c.r3);
  }
  // The status block holds the status at offset 0 and the information value at offset 4.
  uint32_t Information() const { return LoadBE32(GuestToHost(status_block_ + 4)); }
  uint32_t Be32(uint32_t address) const { return LoadBE32(GuestToHost(address)); }
  uint64_t Be64(uint32_t address) const { return LoadBE64(GuestToHost(address)); }
};

TEST_F(FileInformation, ClassesOfDiscAndUserFiles) {
  // 70000 is no multiple of 65536, so the file size and the allocation size must differ below.
  WriteFile(Disc(L"d.bin"), Pattern(70000, 1));
  WriteFile(User(L"cache/u.bin"), Pattern(10, 1));
  // Takes away the archive bit that the host sets on new files, so the guest value can fall back
  // to 0x80.
  SetFileAttributesW(User(L"cache/u.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
  const uint32_t disc = Open("game:\\d.bin").handle;
  const uint32_t user = Open("cache:\\u.bin").handle;
  const uint32_t b = testkit::GuestScratch(64);

  ASSERT_EQ(Query("NtQueryInformationFile", disc, b, 40, 4), 0u);
  EXPECT_EQ(Information(), 40u);
  EXPECT_EQ(Be32(b + 32) & ~0x20u, 1u);  // read-only, perhaps with the archive bit
  EXPECT_EQ(Be64(b + 24), Be64(b + 16));  // change time = last write
  ASSERT_EQ(Query("NtQueryInformationFile", user, b, 40, 4), 0u);
  const uint32_t user_attributes = Be32(b + 32);  // Wine reports the archive bit on every file
  EXPECT_TRUE(user_attributes == 0x80u || user_attributes == 0x20u) << user_attributes;

  ASSERT_EQ(Query("NtQueryInformationFile", disc, b, 24, 5), 0u);
  // 70000 bytes take two 64 KiB units: 2 * 65536 = 131072.
  EXPECT_EQ(Be64(b), 131072u);
  EXPECT_EQ(Be64(b + 8), 70000u);
  EXPECT_EQ(Be32(b + 16), 1u);
  // Offset 21 is the folder flag, a single byte.
  EXPECT_EQ(*GuestToHost(b + 21), 0);

  // Reading 16 bytes from offset 100 leaves the position at 116, which class 14 must then report.
  Read(disc, testkit::GuestScratch(16), 16, 100);
  ASSERT_EQ(Query("NtQueryInformationFile", disc, b, 8, 14), 0u);
  EXPECT_EQ(Be64(b), 116u);

  ASSERT_EQ(Query("NtQueryInformationFile", disc, b, 56, 34), 0u);
  EXPECT_EQ(Information(), 56u);
  EXPECT_EQ(Be64(b + 40), 70000u);

  testkit::LogCapture log;
  EXPECT_EQ(Query("NtQueryInformationFile", disc, b, 56, 9), kStatusFileInvalidParameter);
  // A refused class still fills the status block, with information 0 in place of the 56 left by
  // the call before.
  EXPECT_EQ(Information(), 0u);
  EXPECT_EQ(log.Count("NtQueryInformationFile: class 9 on \"game:\\d.bin\" not supported"), 1u);
  // No object has this handle, so the call ends before the class or the buffer is looked at.
  EXPECT_EQ(Query("NtQueryInformationFile", 0x4444, b, 56, 4), kStatusFileInvalidHandle);
}

// Compares the two ways to ask for a size: through a handle, where the addition counts, and by
// name, where it doesn't.
TEST_F(FileInformation, AnArchiveWithAnAdditionReportsTheCombinedSize) {
  WriteFile(Disc(L"qkl_x.AST"), Pattern(3000, 1));
  testkit::AdditionSpec addition;
  addition.base_size = 3000;
  // The payload is counted from the aligned base and not from the 3000 bytes of the archive: 65536
  // + 100 = 65636, which rounds up to 131072.
  addition.aligned_base = 65536;
  addition.payload = Pattern(100, 2);
  testkit::WriteAdditionFile(User(L"addons/qkl_x.add"), addition);
  const uint32_t h = Open("game:\\qkl_x.AST").handle;
  const uint32_t b = testkit::GuestScratch(64);
  ASSERT_EQ(Query("NtQueryInformationFile", h, b, 24, 5), 0u);
  EXPECT_EQ(Be64(b + 8), 65636u);
  EXPECT_EQ(Be64(b), 131072u);
  // By name the disc file's own size.
  PPCContext& c = Fresh();
  c.r3 = Attributes("game:\\qkl_x.AST");
  c.r4 = b;
  testkit::CallImport("NtQueryFullAttributesFile", c);
  EXPECT_EQ(c.r3, 0u);
  EXPECT_EQ(Be64(b + 40), 3000u);
}

// Covers both failures of the query by name: a known device with a missing file, and a device that
// no path translation knows.
TEST_F(FileInformation, FullAttributesNotFoundAndUnmapped) {
  testkit::LogCapture log;
  const uint32_t b = testkit::GuestScratch(64);
  PPCContext& c = Fresh();
  c.r3 = Attributes("game:\\none");
  c.r4 = b;
  testkit::CallImport("NtQueryFullAttributesFile", c);
  EXPECT_EQ(c.r3, kStatusObjectNameNotFound);
  // The first call left its status in r3, so the context is made fresh before the second.
  c = Fresh();
  c.r3 = Attributes("zz:\\none");
  c.r4 = b;
  testkit::CallImport("NtQueryFullAttributesFile", c);
  EXPECT_EQ(c.r3, kStatusObjectPathNotFound);
  EXPECT_EQ(log.Count("fs: attributes \"game:\\none\" -> not found"), 1u);
}

// The steps share one open file and depend on their order: it is cut, positioned, given ignored
// and refused classes, and only then marked for deletion.
TEST_F(FileInformation, SetPositionEndOfFileAndDelete) {
  WriteFile(Disc(L"d.bin"), Pattern(100, 1));
  WriteFile(User(L"cache/u.bin"), Pattern(100, 1));
  const uint32_t b = testkit::GuestScratch(16);
  // The delete bit is needed for class 13 at the end: OpenHostFile asks the host for DELETE only
  // when the guest's access includes it.
  const uint32_t user = Open("cache:\\u.bin", 1, 0, 0x40010000).handle;  // write + delete
  StoreBE64(GuestToHost(b), 40);
  EXPECT_EQ(Query("NtSetInformationFile", user, b, 8, 20), 0u);
  EXPECT_EQ(std::filesystem::file_size(User(L"cache/u.bin")), 40u);
  StoreBE64(GuestToHost(b), 30);
  EXPECT_EQ(Query("NtSetInformationFile", user, b, 8, 14), 0u);
  // The position has no host counterpart to look at, so it is read from the KFile.
  EXPECT_EQ(FileFromHandle(user)->position, 30u);
  // Classes 4 and 19 succeed without effect, whatever the buffer holds.
  EXPECT_EQ(Query("NtSetInformationFile", user, b, 8, 4), 0u);
  EXPECT_EQ(Query("NtSetInformationFile", user, b, 8, 19), 0u);
  EXPECT_EQ(Query("NtSetInformationFile", user, b, 8, 99), kStatusFileInvalidParameter);
  {
    // Renaming (class 10) is not one of the classes served: the file stays.
    testkit::LogCapture rename_log;
    EXPECT_EQ(Query("NtSetInformationFile", user, b, 8, 10), kStatusFileInvalidParameter);
    EXPECT_EQ(rename_log.Count("NtSetInformationFile: class 10 on \"cache:\\u.bin\" not supported"), 1u);
    EXPECT_TRUE(std::filesystem::exists(User(L"cache/u.bin")));
  }
  *GuestToHost(b) = 1;
  EXPECT_EQ(Query("NtSetInformationFile", user, b, 1, 13), 0u);
  // The mark takes effect when the handle is closed, so the file's absence can be checked only
  // after this.
  CloseObjectHandle(user);
  EXPECT_FALSE(std::filesystem::exists(User(L"cache/u.bin")));

  testkit::LogCapture log;
  const uint32_t disc = Open("game:\\d.bin").handle;
  // A disc file is opened without delete rights, so here the refusal comes from the host and is
  // translated to C0000022.
  EXPECT_EQ(Query("NtSetInformationFile", disc, b, 1, 13), kStatusAccessDenied);
  EXPECT_EQ(log.Count("fs: delete \"game:\\d.bin\" -> failed (C0000022)"), 1u);
  std::filesystem::create_directories(Disc(L"dir"));
  // The buffer still holds the 1 written above. A disc folder is refused by SetDisposition itself,
  // before any host call.
  EXPECT_EQ(Query("NtSetInformationFile", Open("game:\\dir").handle, b, 1, 13), kStatusAccessDenied);
  std::filesystem::create_directories(User(L"cache/gone"));
  // A user folder is removed during the call, so it is gone although its handle was never closed.
  EXPECT_EQ(Query("NtSetInformationFile", Open("cache:\\gone").handle, b, 1, 13), 0u);
  EXPECT_FALSE(std::filesystem::exists(User(L"cache/gone")));
}

// Checks the helpers without the guest: the fallback to 0x80, the forced read-only bit, the mask,
// and rounding at 1 and at exactly 65536.
TEST(GuestFileAttributes, ReadOnlyOnTheDiscNormalWhenNone) {
  EXPECT_EQ(GuestFileAttributes(0, false), 0x80u);
  EXPECT_EQ(GuestFileAttributes(0, true), 0x1u);
  EXPECT_EQ(GuestFileAttributes(0x20, true), 0x21u);
  EXPECT_EQ(GuestFileAttributes(0x410, false), 0x10u);  // only 0x33 is kept
  EXPECT_EQ(GuestAllocationSize(1), 65536u);
  EXPECT_EQ(GuestAllocationSize(65536), 65536u);
}

// Adds the folder listing call, which takes its buffer, length and pattern in r8 to r10 and the
// restart flag as the ninth argument.
class Listing : public FileInformation {
 protected:
  uint32_t List(uint32_t handle, uint32_t buffer, uint32_t length, const char* pattern = nullptr,
                bool restart = false) {
    // Without a pattern the string address stays 0, which the import takes as "*".
    uint32_t string = 0;
    if (pattern != nullptr) {
      string = testkit::GuestScratch(8);
      // Builds the guest string record: the length at offset 0 and the text's address at offset 4.
      StoreBE16(GuestToHost(string), static_cast<uint16_t>(strlen(pattern)));
      StoreBE32(GuestToHost(string + 4), testkit::GuestCString(pattern));
    }
    PPCContext& c = Fresh();
    c.r3 = handle;
    c.r7 = status_block_;
    c.r8 = buffer;
    c.r9 = length;
    c.r10 = string;
    SetNinth(restart ? 1 : 0);
    testkit::CallImport("NtQueryDirectoryFile", c);
    return static_cast<uint32_t>(c.r3);
  }
};

// Follows one folder handle through a whole listing, its end, a restart and the close.
TEST_F(Listing, OneEntryPerCallThenNoMoreFiles) {
  for (const wchar_t* name : {L"a1.bin", L"a2.bin", L"a3.bin"}) WriteFile(Disc(std::wstring(L"d/") + name), Pattern(5, 1));
  const uint32_t h = Open("game:\\d").handle;
  const uint32_t b = testkit::GuestScratch(512);
  std::vector<std::string> names;
  // The pattern is passed each time, but only the first call uses it; the others continue the
  // stored listing.
  for (uint32_t index = 1; index <= 3; ++index) {
    ASSERT_EQ(List(h, b, 512, "*.bin"), 0u);
    EXPECT_EQ(Be32(b + 4), index);
    // Offset 0 is zero because an answer holds a single entry with none after it.
    EXPECT_EQ(Be32(b), 0u);
    EXPECT_EQ(Be64(b + 40), 5u);
    EXPECT_EQ(Be32(b + 56) & ~0x20u, 1u);
    // For "a1.bin" this is 64 + 6 = 70, the fixed part and the name.
    EXPECT_EQ(Information(), 64 + Be32(b + 60));
    names.emplace_back(reinterpret_cast<const char*>(GuestToHost(b + 64)), Be32(b + 60));
  }
  // The host promises no order of entries, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a1.bin", "a2.bin", "a3.bin"}));
  EXPECT_EQ(List(h, b, 512), kStatusNoMoreFiles);
  EXPECT_EQ(StatusBlockStatus(), kStatusNoMoreFiles);
  // Added after the listing was made, so the file can appear only after a restart.
  WriteFile(Disc(L"d/a4.bin"), Pattern(5, 1));
  ASSERT_EQ(List(h, b, 512, nullptr, true), 0u);  // a new listing
  EXPECT_EQ(Be32(b + 4), 1u);
  // The restart used "*" and returned the first of four files, so three are left before the end.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(List(h, b, 512), 0u);
  EXPECT_EQ(List(h, b, 512), kStatusNoMoreFiles);
  // Closed folders stay allocated, but without their listing.
  KFile* folder = FileFromHandle(h);
  ASSERT_TRUE(CloseObjectHandle(h));
  // The pointer was fetched before the close, because the handle no longer leads to the folder
  // afterwards.
  EXPECT_TRUE(folder->listing.empty());
  EXPECT_FALSE(folder->listed);
}

TEST_F(Listing, EmptyFolderSmallBufferAndRefusedPatterns) {
  std::filesystem::create_directories(User(L"cache/empty"));
  const uint32_t empty = Open("cache:\\empty").handle;
  const uint32_t b = testkit::GuestScratch(512);
  // The first call makes the listing and finds it empty. The second sees that it was already made
  // and reports its end, hence the two different codes.
  EXPECT_EQ(List(empty, b, 512), kStatusNoSuchFile);
  EXPECT_EQ(List(empty, b, 512), kStatusNoMoreFiles);

  WriteFile(Disc(L"s/abcdefg"), Pattern(3, 1));
  const uint32_t h = Open("game:\\s").handle;
  // "abcdefg" needs 64 + 7 = 71 bytes. The call with 70 must not use up the entry, since the next
  // one expects to get it.
  EXPECT_EQ(List(h, b, 70), kStatusBufferOverflow);
  ASSERT_EQ(List(h, b, 71), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(GuestToHost(b + 64)), 7), "abcdefg");

  // The file really exists in the parent folder, so a pattern that got out of "s" would find it.
  WriteFile(Disc(L"secret.bin"), Pattern(3, 1));
  for (const char* pattern : {"..\\secret.bin", "../*", "c:*", "x\\*"}) {
    EXPECT_FALSE(ListingPatternAllowed(pattern)) << pattern;
    // Restart is set so that the pattern is read; a continued listing would ignore it.
    EXPECT_EQ(List(h, b, 512, pattern, true), kStatusFileInvalidParameter) << pattern;
  }
  EXPECT_TRUE(ListingPatternAllowed("*.bin"));
  const uint32_t file = Open("game:\\secret.bin").handle;
  // A valid handle is not enough: one of a plain file is refused like an unknown handle.
  EXPECT_EQ(List(file, b, 512), kStatusFileInvalidHandle);
}

// Asks the same volume classes of a disc file and a user file, whose answers differ by location,
// then checks two other imports on the same handles.
TEST_F(FileInformation, VolumeAnswersByLocation) {
  WriteFile(Disc(L"d.bin"), Pattern(1, 1));
  WriteFile(User(L"hdd/u.bin"), Pattern(1, 1));
  const uint32_t disc = Open("game:\\d.bin").handle;
  const uint32_t user = Open("hdd:\\u.bin").handle;
  const uint32_t b = testkit::GuestScratch(64);
  ASSERT_EQ(Query("NtQueryVolumeInformationFile", disc, b, 16, 5), 0u);
  EXPECT_EQ(Be32(b + 8), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(GuestToHost(b + 12)), 4), "GDFX");
  ASSERT_EQ(Query("NtQueryVolumeInformationFile", user, b, 16, 5), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(GuestToHost(b + 12)), 4), "FATX");
  // With 12 bytes the file-system name is left out, but the fields before it are still written.
  ASSERT_EQ(Query("NtQueryVolumeInformationFile", user, b, 12, 5), 0u);
  EXPECT_EQ(Be32(b + 8), 4u);
  EXPECT_EQ(Be32(b + 12), 0u);
  ASSERT_EQ(Query("NtQueryVolumeInformationFile", disc, b, 8, 4), 0u);
  EXPECT_EQ(Be32(b), 2u);
  EXPECT_EQ(Be32(b + 4), 1u);
  ASSERT_EQ(Query("NtQueryVolumeInformationFile", user, b, 24, 3), 0u);
  EXPECT_EQ(Be64(b), 262144u);
  EXPECT_EQ(Be64(b + 8), 196608u);
  EXPECT_EQ(Information(), 24u);
  ASSERT_EQ(Query("NtQueryVolumeInformationFile", disc, b, 20, 1), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(GuestToHost(b + 8)), 4), "VOSK");
  // Class 2 has no record size, so it counts as unsupported.
  EXPECT_EQ(Query("NtQueryVolumeInformationFile", disc, b, 20, 2), kStatusFileInvalidParameter);

  testkit::LogCapture log;
  PPCContext& c = Fresh();
  c.r3 = disc;
  c.r7 = status_block_;
  c.r8 = 0x2D0000;
  testkit::CallImport("NtDeviceIoControlFile", c);
  // The unsupported control call is refused and logged with the file's path, the code and the
  // caller's link register.
  EXPECT_EQ(c.r3, kStatusInvalidDeviceRequest);
  EXPECT_EQ(log.Count("NtDeviceIoControlFile(\"game:\\d.bin\", code 002D0000) not supported (lr 82001234)"), 1u);
  c = Fresh();
  c.r3 = user;
  c.r4 = status_block_;
  testkit::CallImport("NtFlushBuffersFile", c);
  EXPECT_EQ(c.r3, 0u);
}

}  // namespace
