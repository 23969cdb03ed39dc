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
}

}  // namespace
