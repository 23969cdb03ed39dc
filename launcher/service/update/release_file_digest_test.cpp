// FileSha256Hex against known digests and the in-memory digest.
#include <gtest/gtest.h>

#include "launcher/service/update/release_file_digest.h"
#include "launcher/shell/folders/file_tools.h"
#include "tests/support/run_program.h"

namespace {

TEST(FileSha256Hex, DigestsOfFiles) {
  testkit::TempFolder folder;
  testkit::WriteWholeFile(folder.path() / L"abc", "abc");
  EXPECT_EQ(FileSha256Hex(folder.path() / L"abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  testkit::WriteWholeFile(folder.path() / L"empty", "");
  EXPECT_EQ(FileSha256Hex(folder.path() / L"empty"),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(FileSha256Hex(folder.path() / L"missing"), "");
  EXPECT_EQ(FileSha256Hex(folder.path()), "");  // a folder is no file

  // Across block ends: 3 MiB and a few bytes.
  std::string big((3u << 20) + 7, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31 + (i >> 20));
  testkit::WriteWholeFile(folder.path() / L"big", big);
  std::string expected;
  ASSERT_TRUE(Sha256Hex(std::vector<uint8_t>(big.begin(), big.end()), &expected));
  EXPECT_EQ(FileSha256Hex(folder.path() / L"big"), expected);

  // Our own digest against the system's provider at the padding and block
  // boundaries.
  for (size_t size : {size_t(55), size_t(56), size_t(64), size_t(1u << 20), size_t((1u << 20) + 65)}) {
    const std::string bytes = big.substr(0, size);
    testkit::WriteWholeFile(folder.path() / L"part", bytes);
    ASSERT_TRUE(Sha256Hex(std::vector<uint8_t>(bytes.begin(), bytes.end()), &expected));
    EXPECT_EQ(FileSha256Hex(folder.path() / L"part"), expected) << size << " bytes";
  }
}

}  // namespace

namespace {

TEST(FileSha256Hex, RememberedOnlyWhileTheFileIsUnchanged) {
  testkit::TempFolder folder;
  const std::filesystem::path file = folder.path() / L"f";
  testkit::WriteWholeFile(file, "abc");
  const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(CachedFileSha256Hex(file), abc);
  EXPECT_EQ(CachedFileSha256Hex(file), abc);
  // Another file of the same size moved into its place, within the same tick.
  testkit::WriteWholeFile(folder.path() / L"g", "abd");
  std::filesystem::rename(folder.path() / L"g", file);
  EXPECT_EQ(CachedFileSha256Hex(file), FileSha256Hex(file));
  EXPECT_NE(CachedFileSha256Hex(file), abc);
  std::filesystem::remove(file);
  EXPECT_EQ(CachedFileSha256Hex(file), "");
}

}  // namespace
