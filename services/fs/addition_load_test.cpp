// Loading an addition through any reader: the head against the archive's
// size and the file's, then the previews.txt lines that match it, and reads
// over the combined archive from the file the addition keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/fs/addition_reads.h"
#include "services/fs/host_file.h"
#include "services/fs/test_support/bytes_reader.h"
#include "services/fs/test_support/pattern.h"
#include "tests/support/addition_writer.h"

namespace {

namespace fs = std::filesystem;
using fstest::Pattern;

// The disc archive ends at 3000 and the payload starts at 4096, so a combined read has 1096 zero
// bytes between them.
constexpr uint64_t kBase = 3000;
constexpr uint64_t kAligned = 4096;

// Goes through a temporary file because the writer takes a path; the stream is closed before the
// file is removed.
std::vector<uint8_t> AdditionBytes(const testkit::AdditionSpec& plan) {
  const fs::path file = fs::temp_directory_path() / "gv_addition_load.add";
  testkit::WriteAdditionFile(file, plan);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  fs::remove(file);
  return bytes;
}

// Builds one valid addition for the tests: a 64-byte header, then a payload of 100 pattern bytes
// followed by a stored zlib stream of 300 bytes, the placeholder a preview picture would replace.
// The add_ bytes are made last, from the finished plan_.
class AdditionLoad : public testing::Test {
 protected:
  void SetUp() override {
    plan_.base_size = kBase;
    plan_.aligned_base = kAligned;
    plan_.header = Pattern(64, 200);
    plan_.payload = Pattern(100, 77);
    placeholder_ = testkit::StoredZlibStream(std::vector<uint8_t>(300, 0xEE));
    plan_.payload.insert(plan_.payload.end(), placeholder_.begin(), placeholder_.end());
    add_ = AdditionBytes(plan_);
  }
  std::unique_ptr<ArchiveAddition> Open(std::vector<uint8_t> bytes, uint64_t archive_size) {
    // Taken before the call, since the argument list moves the bytes away.
    const uint64_t size = bytes.size();
    return OpenAddition(std::make_unique<fstest::OwnedBytesReader>(std::move(bytes)), size,
                        archive_size);
  }
  testkit::AdditionSpec plan_;
  std::vector<uint8_t> placeholder_;
  std::vector<uint8_t> add_;
};

// Opens the valid file first, so that each refusal after it comes from the one thing that case
// changes.
TEST_F(AdditionLoad, HeadAndSizesDecideWhetherTheFileBelongs) {
  std::unique_ptr<ArchiveAddition> a = Open(add_, kBase);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->head.base_size, kBase);
  EXPECT_EQ(a->combined_size, kAligned + plan_.payload.size());
  ASSERT_NE(a->file, nullptr);

  std::vector<uint8_t> magic = add_;
  // Changes one character of the magic and leaves the rest of the file valid.
  magic[7] = '2';
  std::vector<uint8_t> cut(add_.begin(), add_.begin() + 87);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint64_t archive_size;
  };
  // The head names a base of 3000 bytes, so an archive of 3001 is refused even though the file
  // itself is intact.
  const Case refused[] = {{"another archive's size", add_, kBase + 1},
                          {"another magic", magic, kBase},
                          {"a head cut short", cut, kBase},
                          {"an empty file", {}, kBase}};
  for (const Case& c : refused) EXPECT_EQ(Open(c.bytes, c.archive_size), nullptr) << c.what;
  EXPECT_EQ(OpenAddition(nullptr, 0, kBase), nullptr);
}

TEST_F(AdditionLoad, OnlyPreviewsThatMatchTheirPlaceholderAreKept) {
  std::unique_ptr<ArchiveAddition> a = Open(add_, kBase);
  ASSERT_NE(a, nullptr);
  // Preview offsets count from the start of the combined archive: 4096 + 100 = 4196, just past the
  // pattern bytes, where the placeholder begins.
  const uint64_t at = kAligned + 100;
  const std::string text = "qkl_fe 901 " + std::to_string(at) + " " +
                           std::to_string(placeholder_.size()) + " 300\n" +  // matches
                           "qkl_fe 902 " + std::to_string(at) + " " +
                           std::to_string(placeholder_.size()) + " 299\n" +  // another size
                           "qkl_fe 903 10 20 30\n" +                           // outside the payload
                           "qkl_other 904 " + std::to_string(at) + " 5 6\n";  // another archive
  // Collects the ids passed to the callback, in the order of the text's lines.
  std::vector<uint32_t> refused;
  SetAdditionPreviews(*a, text, "qkl_fe", [&](const Preview& p) { refused.push_back(p.picture_id); });
  ASSERT_EQ(a->previews.size(), 1u);
  EXPECT_EQ(a->previews[0].picture_id, 901u);
  // Picture 904 is neither kept nor reported: a line for another archive is passed over silently,
  // while 902 and 903 name this archive and fail to match.
  EXPECT_EQ(refused, (std::vector<uint32_t>{902, 903}));
}

// The file an addition keeps serves the combined reads, here a host file.
TEST_F(AdditionLoad, CombinedReadsComeFromTheKeptHostFile) {
  const fs::path file = fs::temp_directory_path() / "gv_addition_load_kept.add";
  testkit::WriteAdditionFile(file, plan_);
  std::unique_ptr<HostFile> host = HostFile::Open(file);
  ASSERT_NE(host, nullptr);
  uint64_t size = 0;
  // The size must be read while this test still owns the host file; the next call moves it into
  // the addition.
  ASSERT_TRUE(host->Size(&size));
  std::unique_ptr<ArchiveAddition> a = OpenAddition(std::move(host), size, kBase);
  ASSERT_NE(a, nullptr);
  const std::vector<uint8_t> disc_bytes = Pattern(kBase, 5);
  fstest::BytesReader disc(disc_bytes);
  // Ten bytes longer than the archive, to ask for a read past its end. The 0xAA fill shows that
  // the zeros checked below were really written by the read.
  std::vector<uint8_t> out(a->combined_size + 10, 0xAA);
  int patches = 0;
  // Counts the calls and changes no bytes, so the payload can be compared as it was written.
  const CombinedRead r = ReadCombinedArchive(a->head, a->combined_size, disc, *a->file, 0,
                                             out.data(), out.size(),
                                             [&](uint64_t, uint64_t, uint8_t*) { ++patches; });
  a.reset();  // closes the file
  fs::remove(file);
  EXPECT_FALSE(r.failed);
  ASSERT_EQ(r.done, kAligned + plan_.payload.size());  // short at the end
  EXPECT_TRUE(std::equal(plan_.header.begin(), plan_.header.end(), out.begin()));
  // The addition's header hides the first 64 disc bytes; from there the disc archive shows through
  // up to byte 3000.
  EXPECT_TRUE(std::equal(disc_bytes.begin() + 64, disc_bytes.end(), out.begin() + 64));
  EXPECT_TRUE(std::all_of(out.begin() + kBase, out.begin() + kAligned, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(plan_.payload.begin(), plan_.payload.end(), out.begin() + kAligned));
  // The patch callback has to run for a read that covers the payload, but the number of pieces it
  // is called for is left open.
  EXPECT_GE(patches, 1);
}

}  // namespace
