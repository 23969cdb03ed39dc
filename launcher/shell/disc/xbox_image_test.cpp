// Opening disc images: the volume offsets, the listing and its order, Find,
// ReadAt and reads beyond 4 GB.
#include <gmock/gmock.h>
#include <windows.h>

#include "launcher/shell/test_support/xbox_image_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testkit::Fill;
using testkit::Side;
using testkit::XdvdfsWriter;

namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

class VolumeOffsetTest : public XboxImageTest, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(VolumeOffsetTest, FindsTheVolumeAndListsOffsetsInsideIt) {
  const uint64_t base = GetParam();
  XdvdfsWriter writer(base);
  writer.AddFile("readme.txt", "hello disc");
  writer.AddFile("media/movie.bik", std::string(5000, 'm'));
  ASSERT_TRUE(Open(writer)) << error_;
  EXPECT_EQ(image_.volumeOffset, base);
  EXPECT_EQ(image_.size, layout_.image_size);
  ASSERT_EQ(image_.files.size(), 2u);
  for (const iso::File& f : image_.files) {
    EXPECT_EQ(f.offset, layout_.file_offsets.at(f.path)) << f.path;
    EXPECT_GE(f.offset, base + 0x10000);
  }
  const iso::File* readme = image_.Find("readme.txt");
  ASSERT_NE(readme, nullptr);
  std::vector<uint8_t> data;
  ASSERT_TRUE(image_.ReadAt(readme->offset, data, readme->size));
  EXPECT_EQ(Bytes(data), "hello disc");
}

INSTANTIATE_TEST_SUITE_P(EachCandidate, VolumeOffsetTest,
                         ::testing::Values(0, 0xFD90000, 0x2080000, 0x18300000));

TEST_F(XboxImageTest, TheFirstCandidateWithTheMagicDecides) {
  // The real volume at 0 and a second descriptor further on: 0 wins.
  XdvdfsWriter at_zero(0);
  at_zero.AddFile("a.bin", "a");
  at_zero.AddDescriptor(0xFD90000, 0, 0);
  ASSERT_TRUE(Open(at_zero)) << error_;
  EXPECT_EQ(image_.volumeOffset, 0u);
  EXPECT_THAT(Paths(), ElementsAre("a.bin"));

  // An empty volume at an earlier candidate hides the real one.
  XdvdfsWriter later(0x2080000);
  later.AddFile("a.bin", "a");
  later.AddDescriptor(0xFD90000, 0, 0);
  iso::XboxImage second;
  ASSERT_TRUE(second.Open(WriteImage(later), error_)) << error_;
  EXPECT_EQ(second.volumeOffset, 0xFD90000u);
  EXPECT_THAT(second.files, IsEmpty());

  // ... and a damaged one fails the image, whatever the later one holds.
  XdvdfsWriter damaged(0x2080000);
  damaged.AddFile("a.bin", "a");
  damaged.AddDescriptor(0xFD90000, 0x7FFFFFFF, 2048);
  iso::XboxImage third;
  EXPECT_FALSE(third.Open(WriteImage(damaged), error_));
  EXPECT_EQ(error_, "it is damaged or not complete");
}

TEST_F(XboxImageTest, FilesThatAreNoDiscImages) {
  const auto junk = folder_.path() / L"junk.iso";
  testkit::WriteWholeFile(junk, std::string(1 << 20, 'x'));
  EXPECT_FALSE(image_.Open(junk, error_));
  EXPECT_EQ(error_, "it isn't an Xbox 360 disc image");

  const auto empty = folder_.path() / L"empty.iso";
  testkit::WriteWholeFile(empty, "");
  iso::XboxImage empty_image;
  EXPECT_FALSE(empty_image.Open(empty, error_));
  EXPECT_EQ(error_, "it isn't an Xbox 360 disc image");

  for (const auto& unreadable : {folder_.path() / L"missing.iso", folder_.path()}) {
    iso::XboxImage image;
    error_.clear();
    EXPECT_FALSE(image.Open(unreadable, error_));
    EXPECT_EQ(error_, "it can't be read");
  }
}

TEST_F(XboxImageTest, OpensAnImageThatIsStillBeingWrittenUnderAWideName) {
  XdvdfsWriter writer;
  writer.AddFile("a.bin", "a");
  const auto written = WriteImage(writer);
  const auto path = folder_.path() / L"Sp\u00e9l \u00fcber \u4e16\u754c.iso";
  std::filesystem::rename(written, path);
  // A copy in progress holds the file open for writing.
  HANDLE copier = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(copier, INVALID_HANDLE_VALUE);
  const bool opened = image_.Open(path, error_);
  CloseHandle(copier);
  ASSERT_TRUE(opened) << error_;
  EXPECT_THAT(Paths(), ElementsAre("a.bin"));
}

TEST_F(XboxImageTest, ListsEachEntryBeforeItsSubtreesAndTheRightSubtreeFirst) {
  // Root tree: c.bin at the top, b.bin (with a.bin below it) on the left,
  // sub on the right; sub's tree is x with empty on its left and y on its right.
  XdvdfsWriter writer;
  writer.AddFile("a.bin", "1");
  writer.AddFile("b.bin", "2");
  writer.AddFile("c.bin", "3");
  writer.AddFile("sub/x", "4");
  writer.AddFile("sub/y", "5");
  writer.AddFolder("sub/empty");
  ASSERT_TRUE(Open(writer)) << error_;
  EXPECT_THAT(Paths(), ElementsAre("c.bin", "sub/x", "sub/y", "b.bin", "a.bin"));
}

TEST_F(XboxImageTest, FindIgnoresAsciiCaseAndMatchesWholePaths) {
  XdvdfsWriter writer;
  writer.AddDefaultXex(testkit::kTitleGameA);
  writer.AddFile("Media/Default.xex", "not the one");
  writer.AddFile("Media/Intro.BIK", "intro");
  ASSERT_TRUE(Open(writer)) << error_;
  const iso::File* xex = image_.Find("DEFAULT.XEX");
  ASSERT_NE(xex, nullptr);
  EXPECT_EQ(xex->path, "default.xex");
  ASSERT_NE(image_.Find("media/intro.bik"), nullptr);
  EXPECT_EQ(image_.Find("media/intro.bik")->path, "Media/Intro.BIK");
  EXPECT_EQ(image_.Find("intro.bik"), nullptr);
  EXPECT_EQ(image_.Find("/default.xex"), nullptr);
  EXPECT_EQ(image_.Find("Media"), nullptr);

  XdvdfsWriter only_in_folder;
  only_in_folder.AddFile("media/default.xex", testkit::MakeTitleXex(testkit::kTitleGameA));
  iso::XboxImage other;
  ASSERT_TRUE(other.Open(WriteImage(only_in_folder), error_)) << error_;
  EXPECT_EQ(other.Find("default.xex"), nullptr);
  EXPECT_EQ(other.TitleId(), 0u);
}

TEST_F(XboxImageTest, AnEmptyRootListsNothing) {
  XdvdfsWriter writer;
  writer.SetFolderSize("", 0);
  ASSERT_TRUE(Open(writer)) << error_;
  EXPECT_THAT(image_.files, IsEmpty());
  EXPECT_EQ(image_.TitleId(), 0u);
}

TEST_F(XboxImageTest, PaddingSlotsAreSkippedAndTheWalkGoesOn) {
  // Root b.bin with a.bin on the left; its free right pointer reaches the slot,
  // which is taken from the stack before a.bin.
  XdvdfsWriter writer;
  writer.AddFile("a.bin", "1");
  writer.AddFile("b.bin", "2");
  writer.AddPaddingSlot("", "b.bin", Side::kRight);
  ASSERT_TRUE(Open(writer)) << error_;
  EXPECT_THAT(Paths(), ElementsAre("b.bin", "a.bin"));
}

TEST_F(XboxImageTest, PointersBackIntoTheTreeListEachEntryOnce) {
  // Root b with a on the left and c on the right. c points to a (not yet
  // walked) and to itself, a points back to c.
  XdvdfsWriter writer;
  writer.AddFile("d/a", "1");
  writer.AddFile("d/b", "2");
  writer.AddFile("d/c", "3");
  writer.AimPointer("d", "c", Side::kLeft, "a");
  writer.AimPointer("d", "c", Side::kRight, "c");
  writer.AimPointer("d", "a", Side::kRight, "c");
  ASSERT_TRUE(Open(writer)) << error_;
  EXPECT_THAT(Paths(), ElementsAre("d/b", "d/c", "d/a"));
}

TEST_F(XboxImageTest, SystemUpdateIsLeftOutOnlyAtTheRoot) {
  // Root x with $SystemUpdate on the left; y hangs only below $SystemUpdate,
  // so it is listed only if the skipped entry's subtrees are still walked.
  XdvdfsWriter writer;
  writer.AddFile("$SystemUpdate/su.bin", "update");
  writer.AddFile("x/$SystemUpdate/kept.bin", "kept");
  writer.AddFile("y/$systemupdate", "lower case");
  writer.AimPointerAt("", "x", Side::kRight, 0);
  writer.AimPointer("", "$SystemUpdate", Side::kRight, "y");
  ASSERT_TRUE(Open(writer)) << error_;
  EXPECT_THAT(Paths(), ElementsAre("x/$SystemUpdate/kept.bin", "y/$systemupdate"));

  XdvdfsWriter lower;
  lower.AddFile("$systemupdate/su.bin", "listed");
  iso::XboxImage other;
  ASSERT_TRUE(other.Open(WriteImage(lower), error_)) << error_;
  ASSERT_EQ(other.files.size(), 1u);
  EXPECT_EQ(other.files[0].path, "$systemupdate/su.bin");
}

TEST_F(XboxImageTest, SixteenFoldersDeepAreListed) {
  std::string path;
  for (int i = 1; i <= 16; ++i) path += "d" + std::to_string(i) + "/";
  XdvdfsWriter writer;
  writer.AddFile(path + "deep.bin", "deep");
  writer.AddFolder(path + "d17");  // empty: never read
  ASSERT_TRUE(Open(writer)) << error_;
  EXPECT_THAT(Paths(), ElementsAre(path + "deep.bin"));
}

TEST_F(XboxImageTest, ADirectoryOfTheLargestSizeIsRead) {
  XdvdfsWriter writer;
  writer.AddFile("big/a.bin", "a");
  writer.SetFolderSize("big", 0x1000000);
  ASSERT_TRUE(Open(writer)) << error_;
  EXPECT_THAT(Paths(), ElementsAre("big/a.bin"));
}

TEST_F(XboxImageTest, AFileEndingAtTheImagesLastByteIsListed) {
  XdvdfsWriter writer;
  writer.AddFile("last.bin", std::string(3000, 'z'));
  ASSERT_TRUE(Open(writer)) << error_;
  ASSERT_EQ(image_.files.size(), 1u);
  EXPECT_EQ(image_.files[0].offset + image_.files[0].size, image_.size);
}

TEST_F(XboxImageTest, ReadAtStaysInsideTheImage) {
  XdvdfsWriter writer;
  writer.AddFile("last.bin", "0123456789");
  ASSERT_TRUE(Open(writer)) << error_;
  const uint64_t end = image_.size;
  std::vector<uint8_t> data;
  ASSERT_TRUE(image_.ReadAt(end - 4, data, 4));
  EXPECT_EQ(Bytes(data), "6789");
  ASSERT_TRUE(image_.ReadAt(end, data, 0));
  EXPECT_THAT(data, IsEmpty());

  data.assign({1, 2, 3});
  EXPECT_FALSE(image_.ReadAt(end - 4, data, 5));
  EXPECT_FALSE(image_.ReadAt(end + 1, data, 0));
  EXPECT_FALSE(image_.ReadAt(1, data, ~uint64_t{0}));
  EXPECT_FALSE(image_.ReadAt(~uint64_t{0}, data, 2));
  EXPECT_THAT(data, ElementsAre(1, 2, 3));
}

TEST_F(XboxImageTest, FilesBeyondFourGigabytesAreReadAtTheirOffset) {
  // 5 GB into a sparse image; the file's bytes differ from the zeros that a
  // read truncated to 32 bits would find.
  constexpr uint64_t kSector = (5ull << 30) / 2048;
  XdvdfsWriter writer(0xFD90000);
  writer.AddFile("small.bin", "small");
  writer.AddSizedFile("far/away.bin", 1 << 20, Fill::kPattern);
  writer.PlaceAtSector("far/away.bin", kSector);
  ASSERT_TRUE(Open(writer)) << error_;
  EXPECT_GT(image_.size, 5ull << 30);
  const iso::File* distant = image_.Find("far/away.bin");
  ASSERT_NE(distant, nullptr);
  EXPECT_EQ(distant->offset, 0xFD90000 + kSector * 2048);
  EXPECT_EQ(distant->size, 1u << 20);

  std::vector<uint8_t> data;
  ASSERT_TRUE(image_.ReadAt(distant->offset + 4096, data, 64));
  for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(data[i], testkit::PatternByte(4096 + i)) << i;

  // The import reads through the stream itself.
  image_.stream.clear();
  image_.stream.seekg(std::streamoff(distant->offset + distant->size - 16));
  char tail[16];
  ASSERT_TRUE(image_.stream.read(tail, sizeof tail));
  for (size_t i = 0; i < sizeof tail; ++i) {
    ASSERT_EQ(uint8_t(tail[i]), testkit::PatternByte(distant->size - 16 + i)) << i;
  }
}

}  // namespace

// Many look-ups answer as one does: letter case ignored, the first of two
// equal paths, null for a missing one, and a new listing after Open.
TEST_F(XboxImageTest, ManyLookUpsAnswerLikeOne) {
  testkit::XdvdfsWriter writer;
  for (int i = 0; i < 50; ++i) writer.AddFile("media/Part" + std::to_string(i) + ".bin", "x");
  ASSERT_TRUE(Open(writer)) << error_;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 50; ++i) {
      const iso::File* f = image_.Find("MEDIA/part" + std::to_string(i) + ".BIN");
      ASSERT_NE(f, nullptr) << i;
      EXPECT_EQ(f->path, "media/Part" + std::to_string(i) + ".bin");
    }
    EXPECT_EQ(image_.Find("media/part50.bin"), nullptr);
    EXPECT_EQ(image_.Find("media"), nullptr);
  }
  const iso::File first = *image_.Find("media/part0.bin");
  image_.files.push_back(first);  // a second entry of the same path
  image_.files.back().offset += 1;
  EXPECT_EQ(image_.Find("media/part0.bin")->offset, first.offset);

  testkit::XdvdfsWriter other;
  other.AddFile("other.bin", "y");
  ASSERT_TRUE(Open(other)) << error_;
  EXPECT_EQ(image_.Find("media/part1.bin"), nullptr);
  EXPECT_NE(image_.Find("OTHER.BIN"), nullptr);
}
