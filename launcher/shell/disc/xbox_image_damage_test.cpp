// Images that must be refused, each with the reason the user is shown.
#include <functional>

#include "launcher/shell/test_support/xbox_image_fixture.h"

using testkit::Fill;
using testkit::Side;
using testkit::XdvdfsWriter;

namespace {

// Checks which images the reader refuses, and with which exact reason. A table row holds either a
// change to a small sound image or a set of file names; the parameterised tests build the image in
// an XdvdfsWriter, open it through the XboxImageTest fixture and compare the result with the row.
// Separate tests cover the file limit itself and trees of shared folders that the walk's work cap
// must stop.
struct DamageCase {
  const char* label;
  std::function<void(XdvdfsWriter&)> damage;
  const char* reason;
};

// The result ends in "/", so a file name can follow directly: Deep(2) is "d1/d2/". The table asks
// for 17 levels, one more than kMaxDepth.
std::string Deep(int levels) {
  std::string path;
  for (int i = 1; i <= levels; ++i) path += "d" + std::to_string(i) + "/";
  return path;
}

// A directory's tree addresses 256 KiB, so many files need many folders.
std::string ManyFilesPath(int i) {
  return "many" + std::to_string(i / 1000) + "/f" + std::to_string(i % 1000);
}

// Rows may name z, z/f.bin and the root "", because both tests add default.xex and z/f.bin before
// they apply the damage. 0x1000001 is kMaxDirectorySize plus one.
const DamageCase kDamageCases[] = {
    {"FolderSeventeenDeep", [](XdvdfsWriter& w) { w.AddFile(Deep(17) + "f.bin", "x"); },
     "it is damaged or not complete"},
    {"FolderThatContainsItself", [](XdvdfsWriter& w) { w.LinkFolder("z/again", "z"); },
     "it is damaged or not complete"},
    {"DirectoryOneByteTooLarge", [](XdvdfsWriter& w) { w.SetFolderSize("z", 0x1000001); },
     "it is damaged or not complete"},
    {"RootDirectoryCutShort", [](XdvdfsWriter& w) { w.SetImageSize(0x10000 + 2048 + 100); },
     "it is damaged or not complete"},
    {"RootEntryOutsideTheDirectory", [](XdvdfsWriter& w) { w.SetFolderSize("", 10); },
     "it is damaged"},
    {"SubtreeOffsetOutsideTheDirectory",
     [](XdvdfsWriter& w) { w.AimPointerAt("", "z", Side::kRight, 0x10000); }, "it is damaged"},
    {"NameRunsPastTheDirectorysEnd",
     [](XdvdfsWriter& w) {
       w.AddFile("long-name-of-a-file.bin", "x");
       // 20 bytes hold the 14-byte fixed part of a directory entry but only 6 of this name's 23
       // bytes.
       w.SetFolderSize("", 20);
     },
     "it is damaged"},
    {"MoreThanTheFileLimit",
     [](XdvdfsWriter& w) {
       // The index runs from 0 to 99998, which makes 99999 files; default.xex and z/f.bin bring
       // the count to 100001, one over kMaxFiles.
       for (int i = 0; i <= 100000 - 2; ++i) w.AddFile(ManyFilesPath(i), "");
     },
     "it is damaged"},
    {"FileOneBytePastTheEnd", [](XdvdfsWriter& w) { w.SetListedSize("z/f.bin", 4097); },
     "it isn't complete (still being copied?)"},
    {"FileStartsPastTheEnd",
     [](XdvdfsWriter& w) {
       // The highest 32-bit sector number puts the data just under 8 TiB (0xFFFFFFFF * 2048),
       // while the image is set to 1 MiB.
       w.PlaceAtSector("z/f.bin", 0xFFFFFFFF);
       w.SetImageSize(1 << 20);
     },
     "it isn't complete (still being copied?)"},
    {"LastFileCutShort", [](XdvdfsWriter& w) { w.ShortenImage(1); },
     "it isn't complete (still being copied?)"},
};

class DamagedImageTest : public XboxImageTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedImageTest, IsRefusedWithItsReason) {
  // A small sound image; each case breaks it in one way. z/f.bin ends the image.
  XdvdfsWriter writer;
  writer.AddDefaultXex(testkit::kTitleGameA);
  writer.AddFile("z/f.bin", std::string(4096, 'f'));
  GetParam().damage(writer);
  // Open must replace this text; a remainder of it would fail the exact comparison below.
  error_ = "left over";
  EXPECT_FALSE(Open(writer));
  EXPECT_EQ(error_, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedImageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A reader that only reads lists files past the end as they are and is told
// the image is incomplete; every other damage is refused as before.
TEST_P(DamagedImageTest, ReadersThatOnlyReadListFilesPastTheEnd) {
  XdvdfsWriter writer;
  writer.AddDefaultXex(testkit::kTitleGameA);
  writer.AddFile("z/f.bin", std::string(4096, 'f'));
  GetParam().damage(writer);
  // The std::string makes this compare text and not two pointers. It is true for the last three
  // rows of the table.
  const bool past_the_end = std::string(GetParam().reason) == iso::kStillCopying;
  const bool opened = image_.Open(WriteImage(writer), error_, iso::XboxImage::FilesPastTheEnd::kList);
  EXPECT_EQ(opened, past_the_end) << error_;
  if (!past_the_end) {
    EXPECT_EQ(error_, GetParam().reason);
    return;
  }
  EXPECT_TRUE(image_.incomplete);
  ASSERT_NE(image_.Find("z/f.bin"), nullptr);
  EXPECT_NE(image_.Find("default.xex"), nullptr);
  EXPECT_EQ(image_.TitleId(), testkit::kTitleGameA);
  // The same reader opening a whole image again starts clean.
  XdvdfsWriter whole;
  whole.AddDefaultXex(testkit::kTitleGameA);
  ASSERT_TRUE(Open(whole)) << error_;
  EXPECT_FALSE(image_.incomplete);
}

TEST_F(XboxImageTest, TheFileLimitItselfIsAllowed) {
  XdvdfsWriter writer;
  // No other file is added, so the count is exactly kMaxFiles; together with the row of 100001
  // this pins both sides of the limit.
  for (int i = 0; i < 100000; ++i) writer.AddFile(ManyFilesPath(i), "");
  ASSERT_TRUE(Open(writer)) << error_;
  EXPECT_EQ(image_.files.size(), 100000u);
}

TEST_F(XboxImageTest, FoldersSharingDirectoriesCannotMakeTheWalkExplode) {
  // Each level holds its next level three times over (once for real, twice
  // as links): 3^15 directory walks if nothing stopped it.
  XdvdfsWriter writer;
  std::string path = "l1";
  // The chain ends at l16, exactly kMaxDepth folders, so depth is not what refuses it. 3^15 is
  // 14348907, well above kMaxWalkWork.
  for (int level = 2; level <= 16; ++level) {
    const std::string next = path + "/l" + std::to_string(level);
    writer.AddFolder(next);
    writer.LinkFolder(path + "/a", next);
    writer.LinkFolder(path + "/b", next);
    path = next;
  }
  // Gives l16 an entry, so that its directory is not empty.
  writer.AddFolder(path + "/empty");
  EXPECT_FALSE(Open(writer));
  EXPECT_EQ(error_, "it is damaged");
}

TEST_F(XboxImageTest, SharedFoldersCannotRepeatLongPathsWithoutEnd) {
  // Sixteen folders with 250-byte names, the deepest holding 500 files and
  // reached through 200 entries: 100000 files (the limit) of 4 KB paths each.
  std::string path;
  for (int level = 1; level <= 15; ++level) {
    if (!path.empty()) path += "/";
    // 247 letters and the three digits of 101 to 115 make each name 250 bytes, close to the 255
    // that an entry's one-byte name length can express.
    path += std::string(247, char('a' + level)) + std::to_string(level + 100);
  }
  const std::string deepest = path + "/" + std::string(250, 'z');
  XdvdfsWriter writer;
  for (int i = 0; i < 500; ++i) writer.AddFile(deepest + "/" + std::to_string(i), "");
  // 199 links and the real folder give 200 ways to the 500 files: 100000, which the count limit
  // still accepts. The refusal has to come from the path lengths, which add to the walk's work.
  for (int i = 1; i < 200; ++i) {
    writer.LinkFolder(path + "/" + std::string(245, 'y') + std::to_string(10000 + i), deepest);
  }
  EXPECT_FALSE(Open(writer));
  EXPECT_EQ(error_, "it is damaged");
}

// Components stay separate strings so that one can be empty or contain "/" itself; in a joined
// path "a/b" would read as a folder and a file.
struct NameCase {
  const char* label;
  std::vector<std::vector<std::string>> files;  // paths as components
  bool allowed;
};

// The two refused rows with names differing only in case hold names that are allowed singly but
// would meet at one path on Windows; SameNameInTwoFolders shows that this counts within one
// folder. Names such as com10 only begin like a device name.
const NameCase kNameCases[] = {
    {"Empty", {{""}}, false},
    {"Dot", {{"."}}, false},
    {"DotDot", {{"..", "up.bin"}}, false},
    {"Slash", {{"a/b"}}, false},
    {"Backslash", {{"a\\b"}}, false},
    {"Colon", {{"c:stream"}}, false},
    {"Asterisk", {{"a*"}}, false},
    {"QuestionMark", {{"a?"}}, false},
    {"DoubleQuote", {{"a\""}}, false},
    {"LessThan", {{"a<"}}, false},
    {"GreaterThan", {{"a>"}}, false},
    {"Bar", {{"a|b"}}, false},
    {"ZeroByte", {{std::string("a\0b", 3)}}, false},
    {"ControlCharacter", {{"tab\there"}}, false},
    {"Delete", {{"del\x7f"}}, false},
    {"TrailingDot", {{"name."}}, false},
    {"TrailingBlank", {{"folder ", "f.bin"}}, false},
    {"DeviceCon", {{"CON"}}, false},
    {"DeviceNulWithExtension", {{"nul.txt"}}, false},
    {"DeviceAuxLowerCase", {{"aux"}}, false},
    {"DevicePrnInFolder", {{"data", "Prn.dat"}}, false},
    {"DeviceCom1", {{"COM1"}}, false},
    {"DeviceLpt9WithExtension", {{"lpt9.log"}}, false},
    {"DeviceWithBlankBeforeExtension", {{"con .txt"}}, false},
    {"TwinsDifferingInCase", {{"Data.bin"}, {"DATA.BIN"}}, false},
    {"FileAndFolderDifferingInCase", {{"data"}, {"DATA", "x.bin"}}, false},
    {"OrdinaryNames", {{"default.xex"}, {"Media", "Intro.bik"}}, true},
    {"NamesLikeDevicesButLonger",
     {{"CONSOLE.INI"}, {"com10"}, {"lpt"}, {"nul2"}, {"auxiliary"}},
     true},
    {"LeadingDotAndInnerBlanks", {{".config"}, {"a b.c d"}}, true},
    {"SameNameInTwoFolders", {{"a", "x.bin"}, {"b", "X.BIN"}}, true},
    {"NonAsciiBytes", {{"\xc3\xa9t\xc3\xa9.txt"}}, true},
};

class EntryNameTest : public XboxImageTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(EntryNameTest, OnlyNamesThatStayPlainFilesAreAllowed) {
  XdvdfsWriter writer;
  for (const auto& path : GetParam().files) writer.AddFile(path, "x");
  const bool opened = Open(writer);
  EXPECT_EQ(opened, GetParam().allowed) << error_;
  // The exact reason shows that the name was refused, and not some other part of the image.
  if (!GetParam().allowed) {
    EXPECT_EQ(error_, "it has a file name that isn't allowed");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
