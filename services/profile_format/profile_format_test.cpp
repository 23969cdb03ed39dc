// The shared file formats: key=value reading, hexadecimal values, .meta.ini,
// profile choice, console.ini and package names.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "services/profile_format/console_file.h"
#include "services/profile_format/content_tree.h"
#include "services/profile_format/hex_text.h"
#include "services/profile_format/ini_file.h"
#include "services/profile_format/package_meta.h"
#include "services/profile_format/package_name.h"
#include "services/profile_format/profile_file.h"
#include "tests/support/run_program.h"

namespace {

// Converts character by character, which is exact only for ASCII names such as those used here.
// Also serves as the NarrowName of FindLocalProfile.
std::string Ascii(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST(IniText, FollowsTheLineRules) {
  // The first literal is split after \xBF because the f of "first" is a hexadecimal digit and
  // would be drawn into the escape.
  const IniMap map = ParseIniText(
      "\xEF\xBB\xBF" "first=1\r\n"
      "\n\r\n"
      "# comment=x\n"
      "; other=y\n"
      "no equals sign\n"
      "display_name = spaced\n"
      "key=a=b#c\r\n"
      "key2=old\nkey2=new\n"
      "Case=1\n"
      "last=no newline");
  // A UTF-8 byte order mark is not stripped: it becomes part of the first key, so plain "first" is
  // not found.
  EXPECT_EQ(map.count("first"), 0u);
  EXPECT_EQ(IniValue(map, "\xEF\xBB\xBF" "first"), "1");
  EXPECT_EQ(map.count("# comment"), 0u);
  EXPECT_EQ(map.count("; other"), 0u);
  // Blanks around '=' stay with the key and the value, which makes "display_name " and
  // "display_name" different keys.
  EXPECT_EQ(IniValue(map, "display_name "), " spaced");
  EXPECT_EQ(map.count("display_name"), 0u);
  // Only the first '=' splits the line, and '#' starts a comment only at the front of a line.
  EXPECT_EQ(IniValue(map, "key"), "a=b#c");
  EXPECT_EQ(IniValue(map, "key2"), "new");
  EXPECT_EQ(map.count("case"), 0u);
  EXPECT_EQ(IniValue(map, "last"), "no newline");
  // The six keys are the marked "first", "display_name ", "key", "key2", "Case" and "last"; key2
  // counts once although it has two lines.
  EXPECT_EQ(map.size(), 6u);
}

TEST(IniText, MissingFileGivesAnEmptyMap) {
  testkit::TempFolder folder;
  EXPECT_TRUE(ReadIniFile(folder.path() / L"none.ini").empty());
}

// One row of the ParseHex table: the text, the field width in bits and the value expected.
struct HexCase {
  const char* text;
  unsigned bits;
  uint64_t value;
};
class HexValues : public ::testing::TestWithParam<HexCase> {};
TEST_P(HexValues, Parse) {
  EXPECT_EQ(ParseHex(GetParam().text, GetParam().bits).value, GetParam().value)
      << GetParam().text;
}
// "10000000000000000" has 17 digits: after sixteen the value is 0x1000000000000000, above limit >>
// 4, so the last digit sets overflow and the result is all ones. "100000000" does the same at its
// ninth digit in 32 bits. "-1" is 0 - 1 masked to 32 bits, and "1F zz" stops at the blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexValues,
    ::testing::Values(HexCase{"E0000123456789AB", 64, 0xE0000123456789ABull},
                      HexCase{"e0000123456789ab", 64, 0xE0000123456789ABull},
                      HexCase{"", 64, 0}, HexCase{"zz", 64, 0}, HexCase{"  0x1F", 32, 0x1F},
                      HexCase{"1F zz", 32, 0x1F}, HexCase{"10000000000000000", 64, ~0ull},
                      HexCase{"100000000", 32, 0xFFFFFFFFull}, HexCase{"-1", 32, 0xFFFFFFFFull},
                      HexCase{"0x", 32, 0}));

TEST(HexText, FormatsUpperCaseZeroPadded) {
  EXPECT_EQ(HexUpper(0x1, 8), "00000001");
  EXPECT_EQ(HexUpper(0xABCDEFull, 16), "0000000000ABCDEF");
}

// The expected path shows the widths: the second argument becomes sixteen digits, the third and
// fourth eight each, all below a content folder.
TEST(ContentTree, NamesTheFolders) {
  EXPECT_EQ(Ascii(ContentFolderIn(L"S", 0, 0x4D5307E6, 1).wstring()),
            "S\\content\\0000000000000000\\4D5307E6\\00000001");
}

TEST(PackageMetaFile, WrittenBytesAndReadBackInBothLineEndings) {
  testkit::TempFolder folder;
  // Only a path: the package folder itself is never made, as the side file lies next to it and
  // needs just the parent.
  const std::filesystem::path package = folder.path() / L"Save01";
  PackageMeta meta;
  meta.display_name = "Caf\xC3\xA9 slot";
  meta.content_type = 1;
  meta.creator = 0xE000123456789ABCull;
  ASSERT_TRUE(WritePackageMeta(package, meta));
  const std::string bytes = testkit::ReadWholeFile(MetaFilePath(package));
  EXPECT_EQ(bytes,
            "display_name=Caf\xC3\xA9 slot\r\ncontent_type=00000001\r\n"
            "creator=E000123456789ABC\r\n");
  // The side name used by WriteFileReplacing must be gone once the file has been moved into place.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / L"Save01.meta.ini.new"));
  // The second text has bare LF line ends and a lower-case creator. ParseHex64 takes either case
  // here, unlike the xuid of a profile, which must be upper case.
  for (const std::string& text : {bytes, std::string("display_name=Caf\xC3\xA9 slot\n"
                                                     "content_type=00000001\n"
                                                     "creator=e000123456789abc\n")}) {
    testkit::WriteWholeFile(MetaFilePath(package), text);
    PackageMeta back;
    ASSERT_TRUE(ReadPackageMeta(package, back));
    EXPECT_EQ(back.display_name, meta.display_name);
    EXPECT_EQ(back.content_type, 1u);
    EXPECT_EQ(back.creator, meta.creator);
  }
  PackageMeta none;
  EXPECT_FALSE(ReadPackageMeta(folder.path() / L"Other", none));
}

TEST(PackageMetaFile, LineBreaksInTheNameBecomeBlanks) {
  PackageMeta meta;
  // CR and LF each become one blank, which gives the two blanks after "a". The '=' inside the name
  // does no harm because the key ends at the first one, and the map size of 3 shows that no extra
  // line arose.
  meta.display_name = "a\r\ncreator=0\nb";
  const IniMap map = ParseIniText(PackageMetaText(meta));
  EXPECT_EQ(IniValue(map, "display_name"), "a  creator=0 b");
  EXPECT_EQ(map.size(), 3u);
}

TEST(PackageMetaFile, OnlyACreatorLineIsValid) {
  // For the missing keys IniValue gives empty text, which ParseHex turns into 0.
  const PackageMeta meta = PackageMetaFromIni(ParseIniText("creator=1F\n"));
  EXPECT_EQ(meta.display_name, "");
  EXPECT_EQ(meta.content_type, 0u);
  EXPECT_EQ(meta.creator, 0x1Fu);
}

// Each parameter is a name and whether the rule accepts it.
class PackageNames : public ::testing::TestWithParam<std::pair<const char*, bool>> {};
TEST_P(PackageNames, Check) {
  EXPECT_EQ(IsValidPackageName(GetParam().first), GetParam().second) << GetParam().first;
}
// COM10 passes because a port stem must be exactly four bytes, and "console" because CON is
// compared whole. "nul.txt" and "LPT9.dat" fail because the extension is cut off before the
// comparison. "aux " already fails on its trailing blank. Bytes above 0x7F, as in the third name,
// are allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackageNames,
    ::testing::Values(std::pair{"Save01", true}, std::pair{"my save", true},
                      std::pair{"\xE9t\xE9", true}, std::pair{"a.b", true},
                      std::pair{"COM10", true}, std::pair{"console", true},
                      std::pair{"", false}, std::pair{".", false}, std::pair{"..", false},
                      std::pair{"a/b", false}, std::pair{"a\\b", false},
                      std::pair{"c:x", false}, std::pair{"a*", false}, std::pair{"a?", false},
                      std::pair{"a\"", false}, std::pair{"<a", false}, std::pair{"a>", false},
                      std::pair{"a|b", false}, std::pair{"a\tb", false},
                      std::pair{"a\x7F", false}, std::pair{"abc.", false},
                      std::pair{"abc ", false}, std::pair{"CON", false},
                      std::pair{"nul.txt", false}, std::pair{"Com1", false},
                      std::pair{"LPT9.dat", false}, std::pair{"aux ", false}));

// Makes the folder with its parents first, so that the first call also creates profiles itself.
void WriteProfile(const std::filesystem::path& profiles, const wchar_t* folder,
                  const std::string& text) {
  std::filesystem::create_directories(profiles / folder);
  testkit::WriteWholeFile(profiles / folder / L"profile.ini", text);
}

TEST(ProfileChoice, FirstValidFolderInByteOrder) {
  testkit::TempFolder temp;
  const std::filesystem::path profiles = temp.path() / L"profiles";
  // Has the right shape, but an xuid of zero is not valid.
  WriteProfile(profiles, L"A", "xuid=0000000000000000\ngamertag=Zero\n");
  WriteProfile(profiles, L"B0", "xuid=e000000000000001\n");           // lower case
  WriteProfile(profiles, L"B1", "xuid=0xE000000000000001\n");         // prefix
  WriteProfile(profiles, L"B2", "xuid=E000000000000002\nxuid=nope\n");  // last line wins
  std::filesystem::create_directories(profiles / L"B3");                // no profile.ini
  // 'Z' is 0x5A and 'a' is 0x61, so Zed comes before adam in byte order, though an order that
  // ignores case would put adam first. The folders before it all lack a valid xuid.
  WriteProfile(profiles, L"Zed",
               "xuid=E000000000000003\r\ngamertag=ABCDEFGHIJKLMNOPQRST\r\n");
  WriteProfile(profiles, L"adam", "xuid=E000000000000004\ngamertag=Adam\n");
  // Lies directly in profiles, not in a folder of its own, so the search must pass over it.
  testkit::WriteWholeFile(profiles / L"profile.ini", "xuid=E000000000000005\n");
  LocalProfile found;
  ASSERT_TRUE(FindLocalProfile(profiles, &Ascii, found));
  EXPECT_EQ(found.xuid, 0xE000000000000003ull);
  // The 20 letters are cut to the first 15.
  EXPECT_EQ(found.gamertag, "ABCDEFGHIJKLMNO");
}

TEST(ProfileChoice, NewProfileIsWrittenAndReadBack) {
  testkit::TempFolder temp;
  const std::filesystem::path profiles = temp.path() / L"profiles";
  LocalProfile none;
  // The profiles folder doesn't exist yet, which must give false and not an exception.
  EXPECT_FALSE(FindLocalProfile(profiles, &Ascii, none));
  const LocalProfile made{NewProfileXuid(0x123456789ABCDEF0ull), kDefaultGamertag};
  // The low 48 bits, 56789ABCDEF0, are kept and the top 16 bits, 1234, are replaced by E000.
  EXPECT_EQ(made.xuid, 0xE00056789ABCDEF0ull);
  ASSERT_TRUE(WriteNewProfile(profiles, made));
  EXPECT_EQ(testkit::ReadWholeFile(profiles / L"E00056789ABCDEF0" / L"profile.ini"),
            std::string(kProfileComment) + "\r\nxuid=E00056789ABCDEF0\r\ngamertag=Player\r\n");
  LocalProfile found;
  ASSERT_TRUE(FindLocalProfile(profiles, &Ascii, found));
  EXPECT_EQ(found.xuid, made.xuid);
  EXPECT_EQ(found.gamertag, "Player");
}

TEST(ConsoleFile, ValuesRoundTripAndMalformedOnesAreRefused) {
  ConsoleIdentity identity;
  for (uint8_t i = 0; i < 5; ++i) identity.console_id[i] = static_cast<uint8_t>(0xA0 + i);
  // Multiplying by 17 gives bytes with two equal digits, 00, 11, 22 up to FF, so a swapped or lost
  // byte shows in the text.
  for (uint8_t i = 0; i < 16; ++i) identity.signing_key[i] = static_cast<uint8_t>(i * 17);
  const std::string text = ConsoleIniText(identity);
  // The CR LF at the front of the searched text shows that console_id starts a line of its own and
  // is not the first line.
  EXPECT_NE(text.find("\r\nconsole_id=A0A1A2A3A4\r\nsigning_key=00112233"), std::string::npos);
  ConsoleIdentity back;
  ASSERT_TRUE(ConsoleIdentityFromIni(ParseIniText(text), back));
  EXPECT_EQ(0, memcmp(&back, &identity, sizeof(identity)));
  ConsoleIdentity lower;
  EXPECT_TRUE(ConsoleIdentityFromIni(
      ParseIniText("console_id=a0a1a2a3a4\nsigning_key=00112233445566778899aabbccddeeff\n"),
      lower));
  EXPECT_EQ(lower.signing_key[15], 0xFF);
  ConsoleIdentity bad;
  // Nine digits, one short of the five bytes of console_id.
  EXPECT_FALSE(ConsoleIdentityFromIni(
      ParseIniText("console_id=A0A1A2A3A\nsigning_key=00112233445566778899AABBCCDDEEFF\n"), bad));
  // The length of 32 is right here, but the G is not a hexadecimal digit.
  EXPECT_FALSE(ConsoleIdentityFromIni(
      ParseIniText("console_id=A0A1A2A3A4\nsigning_key=0011223344556677889GAABBCCDDEEFF\n"), bad));
  uint8_t byte = 0;
  // Two characters are the right length for one byte, but the blank must not be skipped as
  // ParseHex would do.
  EXPECT_FALSE(ParseHexBytes(" 1", &byte, 1));
}

}  // namespace
