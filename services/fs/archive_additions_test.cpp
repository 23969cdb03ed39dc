/*
 * Runs additions end to end: files are written to the disc and user folders, the archive is opened
 * by its guest path, and the bytes and log lines are compared with what the test builds itself.
 * Additions supplies a matching disc file and spec, which a test may alter before writing;
 * Previews adds placeholder streams and previews.txt. Everything must be written before the first
 * open of an archive, because the lookup result is remembered, even when it is none.
 */
#include <gtest/gtest.h>

#include "mods/school_art/preview_pictures.h"
#include "mods/school_art/test_support/preview_slot.h"
#include "runtime/memory/guest_bytes.h"
#include "services/fs/archive_additions_format.h"
#include "services/fs/file_mod_hooks.h"
#include "services/fs/file_status.h"
#include "services/fs/kfile.h"
#include "services/fs/preview_patch.h"
#include "services/fs/test_support/bytes_reader.h"
#include "services/fs/test_support/fs_fixture.h"
#include "tests/support/addition_writer.h"
#include "tests/support/log_capture.h"

namespace {

using fstest::FsFixture;
using fstest::Pattern;

// Together these leave 1096 zero bytes between the disc data and the payload.
constexpr uint64_t kBase = 3000;     // disc archive size
constexpr uint64_t kAligned = 4096;  // payload start in the combined archive

// Kept outside the fixture, as the preview slot is: both outlive a single test, so TearDown has to
// empty them.
std::vector<uint8_t> g_picture;  // what preview slot 901 holds
void UsePicture() { testkit::FillPreviewSlot(901, g_picture); }

class Additions : public FsFixture {
 protected:
  // The spec starts out matching the disc file, so a test that wants a refusal changes just the
  // field it is about. No .add file is written yet.
  void SetUp() override {
    FsFixture::SetUp();
    WriteFile(Disc(L"qkl_fe.AST"), disc_);
    spec_.base_size = kBase;
    spec_.aligned_base = kAligned;
    spec_.header = Pattern(64, 200);
    spec_.payload = Pattern(2000, 77);
  }
  void TearDown() override {
    // Filling the slot with an empty picture keeps this test's picture from being served in the
    // next one.
    g_picture.clear();
    UsePicture();
    FsFixture::TearDown();
  }
  void WriteAddition() { testkit::WriteAdditionFile(User(L"addons/qkl_fe.add"), spec_); }
  uint64_t Combined() const { return kAligned + spec_.payload.size(); }
  // The combined archive as the guest should see it.
  std::vector<uint8_t> Expected() const {
    // Starts as zeros, so the gap before the payload needs no step of its own. The first 64 disc
    // bytes are left out because the addition's header takes their place.
    std::vector<uint8_t> c(Combined(), 0);
    std::copy(spec_.header.begin(), spec_.header.end(), c.begin());
    std::copy(disc_.begin() + 64, disc_.end(), c.begin() + 64);
    std::copy(spec_.payload.begin(), spec_.payload.end(), c.begin() + kAligned);
    return c;
  }
  // Returns as many bytes as the read reported, so a short read shows up as a shorter vector.
  std::vector<uint8_t> ReadAll(uint32_t h, uint64_t at, uint32_t n) {
    const uint32_t buffer = testkit::GuestScratch(n + 16);
    const fstest::IoAnswer a = Read(h, buffer, n, at);
    return Bytes(buffer, a.information);
  }

  // The disc, header and payload patterns use different seeds, so bytes served from the wrong
  // source don't compare equal.
  std::vector<uint8_t> disc_ = Pattern(kBase, 5);
  testkit::AdditionSpec spec_;
};

TEST_F(Additions, ReadsServeHeaderDiscZerosAndPayload) {
  WriteAddition();
  testkit::LogCapture log;
  const uint32_t h = Open("game:\\qkl_fe.AST").handle;
  EXPECT_EQ(log.Count("fs: additions to qkl_fe: 0 MB, 0 previews"), 1u);
  const std::vector<uint8_t> want = Expected();
  auto slice = [&](uint64_t at, uint64_t n) {
    return std::vector<uint8_t>(want.begin() + at, want.begin() + at + n);
  };
  EXPECT_EQ(ReadAll(h, 10, 100), slice(10, 100));
  // 100 disc bytes, 1096 zeros and 304 payload bytes in a single read.
  EXPECT_EQ(ReadAll(h, 2900, 1500), slice(2900, 1500));  // disc, zeros, payload
  // Asks for 6196 bytes and must get the 6096 that exist; the next read starts exactly at the end
  // and must report end of file instead of an empty success.
  EXPECT_EQ(ReadAll(h, 0, static_cast<uint32_t>(Combined()) + 100), want);  // short at the end
  EXPECT_EQ(Read(h, testkit::GuestScratch(16), 16, Combined()).status, kStatusEndOfFile);
  EXPECT_EQ(GuestFileSize(*FileFromHandle(h)), Combined());
}

TEST_F(Additions, ForeignOrInconsistentAdditionsAreNotUsed) {
  // A difference of one byte from the real disc size is enough for a refusal.
  spec_.base_size = kBase + 1;
  WriteAddition();
  testkit::LogCapture log;
  const uint32_t h = Open("game:\\qkl_fe.AST").handle;
  EXPECT_EQ(log.Count("don't belong to this archive, not used"), 1u);
  // The archive still opens and serves its own first 64 bytes, not the header from the refused
  // addition.
  EXPECT_EQ(ReadAll(h, 0, 100), std::vector<uint8_t>(disc_.begin(), disc_.begin() + 100));
  // A matching addition put in place later is not picked up.
  spec_.base_size = kBase;
  // The file is now valid, but this path is already remembered as having none. A new path is
  // needed for the next case, hence qkl_two.
  WriteAddition();
  EXPECT_EQ(FileFromHandle(Open("game:\\qkl_fe.AST").handle)->addition, nullptr);

  // Payload start before the end of the disc archive: refused.
  WriteFile(Disc(L"qkl_two.AST"), disc_);
  spec_.aligned_base = kBase - 100;
  testkit::WriteAdditionFile(User(L"addons/qkl_two.add"), spec_);
  EXPECT_EQ(FileFromHandle(Open("game:\\qkl_two.AST").handle)->addition, nullptr);
  // Two refusals for three opens: the repeated open of qkl_fe was answered from the cache and
  // logged nothing.
  EXPECT_EQ(log.Count("don't belong to this archive, not used"), 2u);
}

TEST_F(Additions, ArchivesWithOneStemInTwoFoldersDoNotShare) {
  WriteAddition();
  // This file is 500 bytes long, so the addition made for 3000 is refused for it. It is opened
  // first, so a cache keyed by stem alone would pass that refusal on to the real archive.
  WriteFile(Disc(L"other/qkl_fe.AST"), Pattern(500, 3));
  const uint32_t plain = Open("game:\\other\\qkl_fe.AST").handle;
  const uint32_t extended = Open("game:\\qkl_fe.AST").handle;
  EXPECT_EQ(FileFromHandle(plain)->addition, nullptr);
  ASSERT_NE(FileFromHandle(extended)->addition, nullptr);
  EXPECT_EQ(ReadAll(plain, 0, 10), Pattern(10, 3));
}

TEST_F(Additions, OtherDiscFilesHaveNone) {
  WriteFile(Disc(L"fe.AST"), disc_);
  // The addition itself would fit this archive; only the missing "qkl_" prefix keeps it from being
  // used.
  testkit::WriteAdditionFile(User(L"addons/fe.add"), spec_);
  EXPECT_EQ(FileFromHandle(Open("game:\\fe.AST").handle)->addition, nullptr);
}

class Previews : public Additions {
 protected:
  // A placeholder stream of `size` bytes at payload offset 100.
  void WritePlaceholder(size_t size, const std::string& previews_line) {
    placeholder_ = testkit::StoredZlibStream(std::vector<uint8_t>(size, 0xEE));
    // For 300 picture bytes the stream takes 311, so the payload becomes 461 bytes, with 100 in
    // front of the stream and 50 behind it.
    spec_.payload.resize(100 + placeholder_.size() + 50, 0x11);
    std::copy(placeholder_.begin(), placeholder_.end(), spec_.payload.begin() + 100);
    WriteAddition();
    WriteFile(User(L"addons/previews.txt"),
              std::vector<uint8_t>(previews_line.begin(), previews_line.end()));
  }
  std::string Line(uint32_t id, uint64_t offset, size_t size) const {
    // The first line has the same picture number but another stem, so each test also shows that
    // foreign lines are passed over. The length comes from placeholder_, which must be set before
    // this is called.
    return "qkl_other 901 0 10 10\nqkl_fe " + std::to_string(id) + " " + std::to_string(offset) +
           " " + std::to_string(placeholder_.size()) + " " + std::to_string(size) + "\n";
  }
  std::vector<uint8_t> placeholder_;
};

TEST_F(Previews, PicturesFillThePlaceholderWithItsChecksum) {
  // Set here as well because Line is evaluated as an argument, before WritePlaceholder runs.
  placeholder_ = testkit::StoredZlibStream(std::vector<uint8_t>(300, 0xEE));
  WritePlaceholder(300, Line(901, kAligned + 100, 300));
  g_picture = Pattern(300, 42);
  UsePicture();
  const uint32_t h = Open("game:\\qkl_fe.AST").handle;
  ASSERT_EQ(FileFromHandle(h)->addition->previews.size(), 1u);
  const std::vector<uint8_t> stream = testkit::StoredZlibStream(g_picture);
  EXPECT_EQ(ReadAll(h, kAligned + 100, static_cast<uint32_t>(stream.size())), stream);
  // A read that starts inside the stream patches only its own bytes.
  std::vector<uint8_t> part = ReadAll(h, kAligned + 150, 100);
  // Payload offset 150 is byte 50 of the stream, so the patch has to begin in the middle of the
  // picture.
  EXPECT_EQ(part, std::vector<uint8_t>(stream.begin() + 50, stream.begin() + 150));
  // The bytes just before the stream must stay as stored.
  EXPECT_EQ(ReadAll(h, kAligned + 90, 10),
            std::vector<uint8_t>(spec_.payload.begin() + 90, spec_.payload.begin() + 100));
}

TEST_F(Previews, StaleLinesAndWrongSizedPicturesLeaveTheBytes) {
  // The shifted range still ends inside the payload (103 + 311 = 414 of 461 bytes), so it is the
  // stream check and not the range check that refuses the line.
  placeholder_ = testkit::StoredZlibStream(std::vector<uint8_t>(300, 0xEE));
  // The line points 3 bytes past the stream: those bytes are no stored block.
  WritePlaceholder(300, Line(901, kAligned + 103, 300));
  g_picture = Pattern(300, 42);
  UsePicture();
  testkit::LogCapture log;
  const uint32_t h = Open("game:\\qkl_fe.AST").handle;
  EXPECT_EQ(FileFromHandle(h)->addition->previews.size(), 0u);
  EXPECT_EQ(log.Count("fs: preview 901 of qkl_fe doesn't match the additions, not used"), 1u);
  // The slot holds a picture of the right size, so unchanged bytes show that the refused preview
  // is not patched.
  EXPECT_EQ(ReadAll(h, kAligned + 100, static_cast<uint32_t>(placeholder_.size())), placeholder_);
}

// The launcher's placeholders end in a deflate tail of zeros: the picture
// is patched in and the checksum covers the picture and the zeros.
TEST_F(Previews, TailedPlaceholdersGetTheChecksumOfPictureAndZeros) {
  // 70000 bytes need more than one stored block, so the patch also has to step over a block header
  // before it reaches the tail.
  placeholder_ = testkit::TailedZlibStream(std::vector<uint8_t>(70000, 0), 65536);
  spec_.payload.resize(100 + placeholder_.size() + 50, 0x11);
  std::copy(placeholder_.begin(), placeholder_.end(), spec_.payload.begin() + 100);
  WriteAddition();
  // Gives the picture size alone, without the tail; the count of zeros has to come from checking
  // the stream.
  const std::string line = "qkl_fe 901 " + std::to_string(kAligned + 100) + " " +
                           std::to_string(placeholder_.size()) + " 70000\n";
  WriteFile(User(L"addons/previews.txt"), std::vector<uint8_t>(line.begin(), line.end()));
  g_picture = Pattern(70000, 42);
  UsePicture();
  testkit::LogCapture log;
  const uint32_t h = Open("game:\\qkl_fe.AST").handle;
  EXPECT_EQ(log.Count("fs: additions to qkl_fe: 0 MB, 1 previews"), 1u);
  EXPECT_EQ(log.Count("doesn't match"), 0u);
  ASSERT_EQ(FileFromHandle(h)->addition->previews.size(), 1u);
  EXPECT_EQ(FileFromHandle(h)->addition->previews[0].tail_zeros, 65536u);
  const std::vector<uint8_t> served =
      ReadAll(h, kAligned + 100, static_cast<uint32_t>(placeholder_.size()));
  EXPECT_EQ(served, testkit::TailedZlibStream(g_picture, 65536));
  std::vector<uint8_t> unpacked;
  // Unpacking tests the served bytes independently of the builder used in the comparison above:
  // 70000 picture bytes, then 65536 zeros.
  ASSERT_TRUE(testkit::InflateZlib(served, unpacked));
  std::vector<uint8_t> want = g_picture;
  want.resize(want.size() + 65536, 0);
  EXPECT_EQ(unpacked, want);
}

// The modifications' own path: a logo choice made into a preview picture is
// served in the placeholder of its number, inside a stream whose checksum
// is rewritten for it; a placeholder whose picture was never made stays the
// blank the launcher stored.
TEST_F(Previews, MadePicturesFillTheirPlaceholderAndUnmadeOnesStayBlank) {
  const uint32_t made = mods::PreviewPictureFor({7777, 3, 4, 0, 0, 0});  // no such logo: transparent
  // Any slot other than the made one will do, so 906 is used only when 907 is taken.
  const uint32_t unmade = made == 907 ? 906 : 907;
  // Emptied explicitly, so a picture left in the slot can't be served as if it were made here.
  testkit::FillPreviewSlot(unmade, {});
  std::vector<uint8_t> picture;
  ASSERT_TRUE(GetPreviewPicture(made, picture));
  // 0x100060 is 1048672, the size written in the preview lines below; a picture of another size
  // would not fit the placeholder.
  ASSERT_EQ(picture.size(), 0x100060u);

  placeholder_ = testkit::StoredZlibStream(std::vector<uint8_t>(0x100060, 0xEE));
  // A gap of 20 filler bytes separates the two streams, so the second preview has an offset that
  // does not directly follow the first.
  const uint64_t second = 100 + placeholder_.size() + 20;
  spec_.payload.assign(second + placeholder_.size() + 50, 0x11);
  std::copy(placeholder_.begin(), placeholder_.end(), spec_.payload.begin() + 100);
  std::copy(placeholder_.begin(), placeholder_.end(), spec_.payload.begin() + second);
  WriteAddition();
  std::string lines;
  // Both pairs need the same type for the braced list to compile, which is why 100 is spelled as a
  // uint64_t.
  for (const auto& [id, at] : {std::pair{made, uint64_t{100}}, std::pair{unmade, second}})
    lines += "qkl_fe " + std::to_string(id) + " " + std::to_string(kAligned + at) + " " +
             std::to_string(placeholder_.size()) + " 1048672\n";
  WriteFile(User(L"addons/previews.txt"), std::vector<uint8_t>(lines.begin(), lines.end()));

  const uint32_t h = Open("game:\\qkl_fe.AST").handle;
  ASSERT_EQ(FileFromHandle(h)->addition->previews.size(), 2u);
  // One guest buffer for both reads: scratch memory is scarce.
  const uint32_t n = static_cast<uint32_t>(placeholder_.size());
  const uint32_t buffer = testkit::GuestScratch(n);
  ASSERT_EQ(Read(h, buffer, n, kAligned + 100).information, n);
  // Copied out at once, because the second read overwrites the same buffer.
  const std::vector<uint8_t> served = Bytes(buffer, n);
  EXPECT_TRUE(served == testkit::StoredZlibStream(picture));
  // A zlib stream ends in its four-byte Adler-32, so this shows that the checksum was rewritten
  // along with the picture.
  EXPECT_NE(std::vector<uint8_t>(served.end() - 4, served.end()),
            std::vector<uint8_t>(placeholder_.end() - 4, placeholder_.end()));
  // The preview was accepted at open, but with no picture in its slot the stored stream must come
  // back whole, old checksum included.
  ASSERT_EQ(Read(h, buffer, n, kAligned + second).information, n);
  EXPECT_TRUE(Bytes(buffer, n) == placeholder_);
}

}  // namespace
