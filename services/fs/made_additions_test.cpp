// The host's file code over a game folder whose additions the launcher's
// builders made (GV_MADE_GAME, written by a fixture step): every preview is
// taken, and a picture given for one of them is served inside its stream
// with the checksum over the picture and the stream's tail of zeros.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "mods/school_art/test_support/preview_slot.h"
#include "services/fs/file_status.h"
#include "services/fs/kfile.h"
#include "services/fs/test_support/fs_fixture.h"
#include "tests/support/addition_writer.h"
#include "tests/support/log_capture.h"

namespace {

using fstest::Pattern;

constexpr size_t kPictureSize = 0x100060;
constexpr uint32_t kReadSize = 3 << 20;

std::vector<uint8_t> g_picture;  // what preview slot 901 holds

struct Line {
  std::string stem;
  uint32_t id = 0;
  uint64_t offset = 0, length = 0, size = 0;
};

class MadeAdditions : public fstest::FsFixture {
 protected:
  void SetUp() override {
    FsFixture::SetUp();
    const char* folder = std::getenv("GV_MADE_GAME");
    if (folder == nullptr) GTEST_SKIP() << "GV_MADE_GAME names no made game folder";
    made_ = Utf8ToWide(folder);
    InitFileSystem(WideToUtf8((made_ / L"game").wstring()), WideToUtf8((made_ / L"userdata").wstring()));
  }
  void TearDown() override {
    testkit::FillPreviewSlot(901, {});
    FsFixture::TearDown();
  }
  std::vector<uint8_t> File(const std::wstring& rel) const {
    const std::string bytes = testkit::ReadWholeFile(made_ / rel);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  // The combined archive from the files themselves: the overlay's header
  // over the disc archive, zeros up to the aligned base, the payload.
  std::vector<uint8_t> Combined(const std::wstring& stem) const {
    std::vector<uint8_t> out = File(L"game/" + stem + L".AST");
    const std::vector<uint8_t> add = File(L"userdata/addons/" + stem + L".add");
    uint64_t aligned = 0;
    for (int i = 0; i < 8; ++i) aligned |= uint64_t(add[16 + i]) << (8 * i);
    std::copy(add.begin() + 24, add.begin() + 88, out.begin());
    out.resize(aligned, 0);
    out.insert(out.end(), add.begin() + 88, add.end());
    return out;
  }
  std::vector<Line> Lines() const {
    std::istringstream in(testkit::ReadWholeFile(made_ / L"userdata/addons/previews.txt"));
    std::vector<Line> lines;
    Line l;
    while (in >> l.stem >> l.id >> l.offset >> l.length >> l.size) lines.push_back(l);
    return lines;
  }

  std::filesystem::path made_;
};

TEST_F(MadeAdditions, EveryPreviewIsTakenAndFilledInItsStream) {
  g_picture = Pattern(kPictureSize, 61);
  testkit::FillPreviewSlot(901, g_picture);
  for (const wchar_t* stem : {L"qkl_fe2ig", L"qkl_interface"}) {
    const std::string name = WideToUtf8(stem);
    const std::vector<uint8_t> want = Combined(stem);
    const uint64_t add_size = File(std::wstring(L"userdata/addons/") + stem + L".add").size();
    testkit::LogCapture log;
    const fstest::OpenAnswer opened = Open("game:\\" + name + ".AST");
    ASSERT_EQ(opened.status, 0u) << name;
    EXPECT_EQ(log.Count("fs: additions to " + name + ": " + std::to_string((add_size - 88) >> 20) +
                        " MB, 8 previews"),
              1u)
        << log.Text();
    EXPECT_EQ(log.Count("doesn't match"), 0u) << log.Text();

    // The whole archive in reads of 3 MB (guest scratch memory is scarce),
    // which split placeholders as the game's own reads may; then one past
    // the end.
    static const uint32_t buffer = testkit::GuestScratch(kReadSize);
    std::vector<uint8_t> got;
    while (got.size() < want.size() + 1) {
      const fstest::IoAnswer read = Read(opened.handle, buffer, kReadSize, got.size());
      if (got.size() == want.size()) {
        EXPECT_EQ(read.status, kStatusEndOfFile);
        break;
      }
      ASSERT_EQ(read.status, 0u);
      ASSERT_EQ(read.information, std::min<uint64_t>(kReadSize, want.size() - got.size()));
      const std::vector<uint8_t> piece = Bytes(buffer, read.information);
      got.insert(got.end(), piece.begin(), piece.end());
    }
    ASSERT_EQ(got.size(), want.size());

    Line filled;
    for (const Line& l : Lines()) {
      if (l.stem == name && l.id == 901) filled = l;
    }
    ASSERT_EQ(filled.id, 901u) << name;
    ASSERT_LE(filled.offset + filled.length, want.size());
    // Outside the filled placeholder the combined bytes; inside, a stream of
    // the picture and the 65,536 zeros with a valid checksum.
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + filled.offset, want.begin())) << name;
    EXPECT_TRUE(std::equal(got.begin() + filled.offset + filled.length, got.end(),
                           want.begin() + filled.offset + filled.length))
        << name;
    const std::vector<uint8_t> stream(got.begin() + filled.offset,
                                      got.begin() + filled.offset + filled.length);
    std::vector<uint8_t> unpacked;
    ASSERT_TRUE(testkit::InflateZlib(stream, unpacked)) << name;
    std::vector<uint8_t> expected = g_picture;
    expected.resize(kPictureSize + 65536, 0);
    EXPECT_TRUE(unpacked == expected) << name;
    // The stored stream itself held the blank picture there.
    EXPECT_NE(std::vector<uint8_t>(want.begin() + filled.offset, want.begin() + filled.offset + filled.length),
              stream);
  }
}

}  // namespace
