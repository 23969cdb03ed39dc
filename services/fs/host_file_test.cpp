// Host files read at offsets: whole and short reads, the end (also at
// offsets no file can reach), sizes, and what can't be opened.
#include "services/fs/host_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/fs/test_support/pattern.h"

namespace {

namespace fs = std::filesystem;

class HostFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("gv_host_file_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    bytes_ = fstest::Pattern(10000, 3);
    std::ofstream(folder_ / "data.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  fs::path folder_;
  std::vector<uint8_t> bytes_;
};

TEST_F(HostFileTest, ReadsAtOffsetsUpToTheEnd) {
  std::unique_ptr<HostFile> file = HostFile::Open(folder_ / "data.bin");
  ASSERT_NE(file, nullptr);
  uint64_t size = 0;
  ASSERT_TRUE(file->Size(&size));
  EXPECT_EQ(size, bytes_.size());
  struct Case {
    uint64_t offset;
    uint32_t size;
    int64_t expected;
  };
  const Case cases[] = {{0, 100, 100},        {4321, 1000, 1000}, {9990, 100, 10},
                        {10000, 100, 0},      {20000, 100, 0},    {1ull << 40, 100, 0},
                        {~0ull - 10, 100, 0}, {5, 0, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out(c.size + 1, 0xAA);
    uint32_t error = 0;
    const int64_t n = file->ReadAt(c.offset, out.data(), c.size, &error);
    ASSERT_EQ(n, c.expected) << c.offset;
    for (int64_t i = 0; i < n; ++i) ASSERT_EQ(out[i], bytes_[c.offset + i]) << c.offset;
    EXPECT_EQ(out[n], 0xAA) << "past the count read, at " << c.offset;
  }
  // ReadFull needs every byte.
  uint8_t four[4];
  EXPECT_TRUE(file->ReadFull(9996, four, 4));
  EXPECT_FALSE(file->ReadFull(9997, four, 4));
}

TEST_F(HostFileTest, MissingFilesAndFoldersDoNotOpen) {
  EXPECT_EQ(HostFile::Open(folder_ / "missing.bin"), nullptr);
  EXPECT_EQ(HostFile::Open(folder_), nullptr);
}

}  // namespace
