// The title id of a disc, read from the execution info of its default.xex.
#include <gmock/gmock.h>

#include <optional>

#include "launcher/shell/test_support/xbox_image_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testkit::Fill;
using testkit::MakeTitleXex;
using testkit::XdvdfsWriter;

namespace {

// Writes the value high byte first, as the header fields here are stored: 0x00040006 becomes 00 04
// 00 06. The four bytes from at must already exist, since operator[] neither checks nor grows the
// string.
void PutBE32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
}

// Base of the title tests: puts a default.xex of the test's choosing on a disc image and opens it
// as image_.
class TitleIdTest : public XboxImageTest {
 protected:
  // Opens an image whose default.xex holds these bytes.
  void OpenWithXex(std::string xex) {
    XdvdfsWriter writer;
    writer.AddFile("default.xex", std::move(xex));
    writer.AddFile("media/other.bin", "other");
    // A failed ASSERT leaves only this helper, which therefore has to return void; the calling
    // test is marked as failed but goes on.
    ASSERT_TRUE(Open(writer)) << error_;
  }
};

// WithParamInterface adds only the parameter; the test base itself comes through TitleIdTest, so
// TestWithParam would bring in a second one.
class KnownTitleTest : public TitleIdTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(KnownTitleTest, IsReadAndTheFileIsHandedOver) {
  const std::string xex = MakeTitleXex(GetParam());
  OpenWithXex(xex);
  // Asked once without and once with a buffer: the buffer is optional and must not change the
  // answer.
  EXPECT_EQ(image_.TitleId(), GetParam());
  std::vector<uint8_t> bytes;
  EXPECT_EQ(image_.TitleId(&bytes), GetParam());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), xex);
}

// kTitleOtherGame has to be reported like the rest; which games are accepted is decided later, in
// ImportGameIso.
INSTANTIATE_TEST_SUITE_P(Discs, KnownTitleTest,
                         ::testing::Values(testkit::kTitleGameA, testkit::kTitleGameB,
                                           testkit::kTitleGameA13, testkit::kTitleGameB09,
                                           testkit::kTitleOtherGame));

// Zero stands for "no title", so a filled buffer alone doesn't prove that a title was found.
TEST_F(TitleIdTest, WithoutExecutionInfoItIsZeroButTheFileIsStillHandedOver) {
  const std::string xex = MakeTitleXex(std::nullopt);
  OpenWithXex(xex);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(image_.TitleId(&bytes), 0u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), xex);
}

TEST_F(TitleIdTest, AFileThatIsNoXex2ImageGivesZeroAndNoBytes) {
  std::string xex = MakeTitleXex(testkit::kTitleGameA);
  // Changes the last of the four signature bytes and leaves the rest of the header valid.
  xex[3] = '1';
  OpenWithXex(xex);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(image_.TitleId(&bytes), 0u);
  EXPECT_THAT(bytes, IsEmpty());
}

TEST_F(TitleIdTest, SizesAtTheLimits) {
  // 64 bytes hold the header, its table and the execution info.
  OpenWithXex(MakeTitleXex(testkit::kTitleGameA, 64));
  EXPECT_EQ(image_.TitleId(), testkit::kTitleGameA);

  // A separate image object, because image_ already has the 64-byte disc open.
  iso::XboxImage short_xex;
  XdvdfsWriter writer_63;
  // The title word (bytes 52 to 55) is still present in these 63 bytes, so it is the file's size
  // that gets it refused.
  writer_63.AddFile("default.xex", MakeTitleXex(testkit::kTitleGameA, 64).substr(0, 63));
  ASSERT_TRUE(short_xex.Open(WriteImage(writer_63), error_)) << error_;
  // The 7 is a marker: finding it afterwards shows that the buffer was left alone, not merely
  // cleared.
  std::vector<uint8_t> bytes{7};
  EXPECT_EQ(short_xex.TitleId(&bytes), 0u);
  EXPECT_THAT(bytes, ElementsAre(7));

  // One byte over 256 MiB is not read at all (sparse: the rest is a hole).
  iso::XboxImage huge_xex;
  XdvdfsWriter writer_huge;
  writer_huge.AddSizedFile("default.xex", 0x10000001, Fill::kHole,
                           MakeTitleXex(testkit::kTitleGameA));
  ASSERT_TRUE(huge_xex.Open(WriteImage(writer_huge), error_)) << error_;
  EXPECT_EQ(huge_xex.TitleId(&bytes), 0u);
  EXPECT_THAT(bytes, ElementsAre(7));
}

// One edit of a valid header and the title expected after it. The edit is a plain function
// pointer, so its lambda can't capture anything.
struct HeaderCase {
  const char* label;
  void (*edit)(std::string& xex);  // on a 256-byte image of game A
  uint32_t title;
};

// Offsets used by the edits: the entry count is at 20 and 8-byte entries (key, then value) start
// at 24. The execution info is the second entry, with its key at 32 and its record's offset at 36.
// The record starts at 40 and has the title 12 bytes in, at 52.
const HeaderCase kHeaderCases[] = {
    {"CountLargerThanTheFile", [](std::string& x) { PutBE32(x, 20, 0xFFFFFFFF); },
     testkit::kTitleGameA},
    {"CountLargerWithoutExecutionInfo",
     [](std::string& x) {
       // With no matching key left, the walk has to end at the end of the file: only (256 - 24) /
       // 8 = 29 entries fit, whatever the count says.
       PutBE32(x, 20, 0xFFFFFFFF);
       PutBE32(x, 32, 0x00030000);
     },
     0},
    {"CountStopsBeforeTheExecutionInfo", [](std::string& x) { PutBE32(x, 20, 1); }, 0},
    {"RecordSixteenBytesBeforeTheEnd",
     [](std::string& x) {
       // The record starts at 240 and its 16 bytes end exactly at 256, with the title in the last
       // four. One byte further on, as in the next case, it would end at 257 and is refused.
       PutBE32(x, 36, 256 - 16);
       PutBE32(x, 256 - 4, testkit::kTitleGameB);
     },
     testkit::kTitleGameB},
    {"RecordFifteenBytesBeforeTheEnd", [](std::string& x) { PutBE32(x, 36, 256 - 15); }, 0},
    {"RecordOffsetThatWrapsIn32Bits", [](std::string& x) { PutBE32(x, 36, 0xFFFFFFF8); }, 0},
    {"LaterExecutionInfoReplacesTheEarlier",
     [](std::string& x) {
       // The third entry lies at 40 to 47, on top of the old record's start. The old title at 52
       // survives, so the result tells which of the two records was used.
       PutBE32(x, 20, 3);
       PutBE32(x, 40, 0x00040006);  // a third header overwrites the record's first word
       PutBE32(x, 44, 128);
       PutBE32(x, 128 + 12, testkit::kTitleGameB09);
     },
     testkit::kTitleGameB09},
    {"UnusableLaterExecutionInfoKeepsTheEarlier",
     [](std::string& x) {
       PutBE32(x, 20, 3);
       PutBE32(x, 40, 0x00040006);
       // 250 + 16 = 266 is past the end, so this entry is skipped and the title from the record at
       // 40 stands.
       PutBE32(x, 44, 250);
     },
     testkit::kTitleGameA},
};

class XexHeaderTest : public TitleIdTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(XexHeaderTest, TheHeaderTableIsReadOnlyInsideTheFile) {
  std::string xex = MakeTitleXex(testkit::kTitleGameA, 256);
  // The edit must come before OpenWithXex, which writes the bytes into the disc image.
  GetParam().edit(xex);
  OpenWithXex(xex);
  EXPECT_EQ(image_.TitleId(), GetParam().title);
}

// The label becomes part of the test's name, so labels must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, XexHeaderTest, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
