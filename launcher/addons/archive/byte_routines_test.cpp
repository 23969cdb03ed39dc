// Numbers read from byte strings, big-endian appends, padding and replacing.
#include "launcher/addons/archive/byte_routines.h"

#include <gtest/gtest.h>

#include <sstream>

#include "launcher/addons/archive/test_support/failure_text.h"

using testkit::FailureText;

namespace {

// The length is given explicitly, so the string has exactly nine bytes and the offsets below can
// be counted against it.
const std::string kBytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);

TEST(ByteRoutines, ReadNumberWidthsAndEnds) {
  EXPECT_EQ(addons::ReadNumber(kBytes, 9, 0), 0u);  // width 0 even at the very end
  EXPECT_EQ(addons::ReadNumber(kBytes, 0, 1), 0x01u);
  EXPECT_EQ(addons::ReadNumber(kBytes, 1, 3), 0x040302u);
  EXPECT_EQ(addons::ReadNumber(kBytes, 0, 8), 0x0807060504030201ull);
  EXPECT_EQ(addons::ReadNumber(kBytes, 1, 8), 0x0908070605040302ull);
  // Eight bytes from offset 2 would end at 10, one past the string. Offset 1, just above, is the
  // last that fits.
  EXPECT_EQ(FailureText([] { addons::ReadNumber(kBytes, 2, 8); }), "a number past the end (2 of 9)");
  EXPECT_EQ(FailureText([] { addons::ReadNumber(kBytes, 10, 0); }), "a number past the end (10 of 9)");
  // Offset plus width wraps to 1 here, so a check that added them would let it through.
  EXPECT_EQ(FailureText([] { addons::ReadNumber(kBytes, ~uint64_t(0), 2); }),
            "a number past the end (18446744073709551615 of 9)");
}

TEST(ByteRoutines, BigEndianNumbers) {
  EXPECT_EQ(addons::ReadBigEndian(kBytes, 0), 0x01020304u);
  EXPECT_EQ(addons::ReadBigEndian(kBytes, 5), 0x06070809u);
  // Offset 6 leaves three bytes, one too few.
  EXPECT_EQ(FailureText([] { addons::ReadBigEndian(kBytes, 6); }),
            "a big-endian number past the end (6 of 9)");
  EXPECT_EQ(FailureText([] { addons::ReadBigEndian("", 0); }),
            "a big-endian number past the end (0 of 0)");
  // The leading "x" shows that existing text is kept, and puts the number at offset 1.
  std::string out = "x";
  addons::AppendBigEndian(out, 0xA1B2C3D4u);
  EXPECT_EQ(out, "x\xA1\xB2\xC3\xD4");
  EXPECT_EQ(addons::ReadBigEndian(out, 1), 0xA1B2C3D4u);
}

TEST(ByteRoutines, LittleEndianAppendsRoundTrip) {
  std::string out = "x";
  addons::AppendLittleEndian(out, 0x0102030405060708ull, 3);
  // Width 0 appends nothing, so the next number starts at 1 + 3 = 4.
  addons::AppendLittleEndian(out, 0xFFFF, 0);
  addons::AppendLittleEndian(out, 0xA1B2C3D4E5F60718ull, 8);
  EXPECT_EQ(out, "x\x08\x07\x06\x18\x07\xF6\xE5\xD4\xC3\xB2\xA1");
  EXPECT_EQ(addons::ReadNumber(out, 1, 3), 0x060708u);
  EXPECT_EQ(addons::ReadNumber(out, 4, 8), 0xA1B2C3D4E5F60718ull);
}

TEST(ByteRoutines, PadToWritesZerosUpToTheTarget) {
  std::ostringstream stream;
  stream << "ab";
  uint64_t position = 2;
  // The 9998 zeros are more than one block of 4096, so they go out as 4096, 4096 and 1806.
  addons::PadTo(position, stream, 10000);
  EXPECT_EQ(position, 10000u);
  EXPECT_EQ(stream.str(), "ab" + std::string(9998, '\0'));
  addons::PadTo(position, stream, 10000);
  addons::PadTo(position, stream, 5);
  EXPECT_EQ(position, 10000u);
  EXPECT_EQ(stream.str().size(), 10000u);
}

TEST(ByteRoutines, ReplaceAllNeverSearchesInsertedText) {
  struct Case {
    const char *text, *from, *to, *result;
  };
  // In the first case the inserted text contains the search text, so a scan that went back over it
  // would never end.
  const Case cases[] = {
      {"aa", "a", "aa", "aaaa"},
      {"stadium_01.dds", "_01", "_12", "stadium_12.dds"},
      {"abcabc", "abc", "", ""},
      {"no match", "xyz", "q", "no match"},
      {"aaa", "aa", "b", "ba"},
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(addons::ReplaceAll(c.text, c.from, c.to), c.result) << c.text;
}

}  // namespace
