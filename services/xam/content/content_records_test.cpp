// In-process parts of the content and user services that need no shared
// folder: the guest descriptor both ways, folder removal and the online XUID.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "services/xam/content/content_store.h"
#include "services/xam/content/folder_removal.h"
#include "services/xam/user/user_state.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/run_program.h"

namespace {

TEST(ContentData, FullLengthFieldsAreReadWholeAndWrittenTerminated) {
  // The memory is filled by hand with both text fields at full length and no terminator, so the
  // reader has to stop at the field sizes.
  const uint32_t address = testkit::GuestScratch(kContentDataSize + 16);
  uint8_t* p = GuestToHost(address);
  StoreBE32(p, 1);
  StoreBE32(p + 4, 3);
  // The units run from 0x0100 to 0x017F, so none is zero and only the limit of 128 ends the loop.
  for (int i = 0; i < 128; ++i) StoreBE16(p + 8 + 2 * i, static_cast<uint16_t>(0x0100 + i));
  std::memset(p + 264, 'n', 42);
  std::memset(p + 306, 0x7F, 2);  // padding isn't part of the name
  const ContentItem item = ReadContentData(address);
  EXPECT_EQ(item.device_id, 1u);
  EXPECT_EQ(item.content_type, 3u);
  ASSERT_EQ(item.display_name.size(), 128u);
  EXPECT_EQ(item.display_name[127], static_cast<char16_t>(0x017F));
  EXPECT_EQ(item.file_name, std::string(42, 'n'));

  // The 0xCC fill shows that the writer clears the terminators and the padding itself and doesn't
  // rely on a zeroed buffer.
  std::vector<uint8_t> out(kContentDataSize, 0xCC);
  WriteContentData(out.data(), item);
  // Unit 126 is the last one kept (0x0100 + 126 = 0x017E); unit 127 gives way to the terminator.
  EXPECT_EQ(LoadBE16(out.data() + 8 + 2 * 126), 0x017E);
  EXPECT_EQ(LoadBE16(out.data() + 8 + 2 * 127), 0u);
  EXPECT_EQ(out[264 + 40], 'n');
  EXPECT_EQ(out[264 + 41], 0);
  EXPECT_EQ(out[306], 0);
  EXPECT_EQ(out[307], 0);
}

TEST(ContentData, NamesStopAtTheirTerminator) {
  const uint32_t address = testkit::GuestScratch(kContentDataSize);
  uint8_t* p = GuestToHost(address);
  // Only one unit is written, so the expected u"A" rests on the scratch memory behind it reading
  // as zero.
  StoreBE16(p + 8, 'A');
  // The length of 5 carries the zero in the middle along; "cd" behind it must not reach the name.
  std::memcpy(p + 264, "ab\0cd", 5);
  const ContentItem item = ReadContentData(address);
  EXPECT_EQ(item.display_name, u"A");
  EXPECT_EQ(item.file_name, "ab");
}

TEST(FolderRemoval, RemovesTheTreeButNotWhatALinkPointsTo) {
  testkit::TempFolder temp;
  const std::filesystem::path package = temp.path() / L"pkg";
  const std::filesystem::path outside = temp.path() / L"outside";
  std::filesystem::create_directories(package / L"sub" / L"deeper");
  std::filesystem::create_directories(outside);
  testkit::WriteWholeFile(outside / L"keep.bin", "keep");
  testkit::WriteWholeFile(package / L"sub" / L"deeper" / L"a.bin", "a");
  testkit::WriteWholeFile(package / L"ro.bin", "r");
  // DeleteFileW refuses a read-only file, so this one goes only if the removal clears the
  // attribute first.
  SetFileAttributesW((package / L"ro.bin").c_str(), FILE_ATTRIBUTE_READONLY);
  const bool linked = CreateSymbolicLinkW((package / L"link").c_str(), outside.c_str(),
                                          SYMBOLIC_LINK_FLAG_DIRECTORY) != 0;
  // Wine 8 answers success without making the link; then only the plain
  // tree is removed here.
  (void)linked;
  EXPECT_EQ(RemoveFolderTree(package), RemoveOutcome::kRemoved);
  EXPECT_FALSE(std::filesystem::exists(package));
  EXPECT_EQ(testkit::ReadWholeFile(outside / L"keep.bin"), "keep") ;
  // With the folder gone, the attribute query already fails, which is reported apart from a real
  // failure.
  EXPECT_EQ(RemoveFolderTree(package), RemoveOutcome::kNotThere);
  // A path that names a plain file is refused, not deleted.
  testkit::WriteWholeFile(temp.path() / L"file", "x");
  EXPECT_EQ(RemoveFolderTree(temp.path() / L"file"), RemoveOutcome::kFailed);
}

TEST(FolderRemoval, AFileHeldOpenMakesTheRemovalFail) {
  testkit::TempFolder temp;
  const std::filesystem::path package = temp.path() / L"pkg";
  std::filesystem::create_directories(package / L"sub");
  testkit::WriteWholeFile(package / L"sub" / L"held.bin", "h");
  // A share mode of 0 keeps others from deleting the file while this handle is open.
  HANDLE held = CreateFileW((package / L"sub" / L"held.bin").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The held file keeps sub from being empty, which in turn keeps pkg from being removed, so the
  // failure reaches the top.
  EXPECT_EQ(RemoveFolderTree(package), RemoveOutcome::kFailed);
  EXPECT_TRUE(std::filesystem::exists(package / L"sub" / L"held.bin"));
  CloseHandle(held);
  EXPECT_EQ(RemoveFolderTree(package), RemoveOutcome::kRemoved);
}

TEST(OnlineXuid, HashesTheLowerCasedNameUnderTheOnlinePrefix) {
  const uint64_t a = OnlineXuidOf("PlayerOne");
  // The top 16 bits carry the prefix, and the hash has only the 48 bits below it.
  EXPECT_EQ(a >> 48, 0x0009u);
  EXPECT_EQ(a, OnlineXuidOf("playerone"));
  EXPECT_NE(a, OnlineXuidOf("PlayerTwo"));
  EXPECT_EQ(OnlineXuidOf(""), (kOnlineXuidSeed & 0xFFFFFFFFFFFFull) | 0x0009000000000000ull);
  // FNV-1a-64 step by step for one byte.
  EXPECT_EQ(OnlineXuidOf("A"),
            (((kOnlineXuidSeed ^ 'a') * 0x100000001B3ull) & 0xFFFFFFFFFFFFull) |
                0x0009000000000000ull);
}

}  // namespace
