// The release manifest, versions and base64, as the check reads them.
#include <gtest/gtest.h>

#include <string>

#include "launcher/service/update/release_manifest.h"

namespace {

const std::string kDigest(64, 'a');

// The defaults are valid, so a case can spoil one field and leave the others good.
std::string FileLine(const std::string& name, const std::string& size = "10",
                     const std::string& digest = kDigest) {
  return "file " + name + " " + size + " " + digest + "\n";
}

// One text mixes CRLF and LF ends, a tab, an empty line, unknown first words and surplus words,
// none of which may disturb the result or the file order.
TEST(ReleaseManifest, ReadsVersionAndFilesInOrder) {
  ReleaseManifest m;
  ASSERT_TRUE(ParseReleaseManifest("# notes\r\nversion 0.7.9\r\n\r\nversion\t0.8.0 extra\r\n"
                                   "file launcher.exe 123 " + kDigest + " ignored words\r\n"
                                   "file game_data.bin 0 " + std::string(64, 'B') + "\r\n"
                                   "other line\n",
                                   &m));
  EXPECT_EQ(m.version, "0.8.0");  // the last "version" line counts
  ASSERT_EQ(m.files.size(), 2u);
  EXPECT_EQ(m.files[0].name, "launcher.exe");
  EXPECT_EQ(m.files[0].size, 123u);
  EXPECT_EQ(m.files[0].sha256, kDigest);
  EXPECT_EQ(m.files[1].name, "game_data.bin");
  EXPECT_EQ(m.files[1].sha256, std::string(64, 'B'));  // not hexadecimal: kept, never matches

  // `m` still holds the first result, so this also shows that a successful parse replaces the old
  // version and files instead of adding to them.
  ASSERT_TRUE(ParseReleaseManifest("", &m));
  EXPECT_EQ(m.version, "");
  EXPECT_TRUE(m.files.empty());
}

// Limits are tested from both sides: names of 100 and 101 characters, digests of 63, 64 and 65,
// the largest 64-bit size and one beyond it, "com1" refused but "console.exe" accepted.
TEST(ReleaseManifest, DamagedFileLines) {
  struct Case {
    std::string line;
    bool ok;
  } cases[] = {
      {FileLine(std::string(100, 'n')), true},
      {FileLine(std::string(101, 'n')), false},
      {FileLine("a/b"), false},
      {FileLine("a\\b"), false},
      {FileLine("."), false},
      {FileLine(".."), false},
      {"file\n", false},                                   // no name at all
      {"file " + kDigest + "\n", false},                   // fewer than three words
      {FileLine("CON"), false},
      {FileLine("nul.txt"), false},
      {FileLine("com1"), false},
      {FileLine("LPT9.dll"), false},
      {FileLine("console.exe"), true},
      {FileLine("a."), false},
      {FileLine("launcher.exe."), false},
      {FileLine("update"), false},
      {FileLine("Backup"), false},
      {FileLine("launcher.exe.undone"), false},
      {FileLine("x.UNDONE"), false},
      {FileLine("a b"), false},                            // "b" is no size
      {FileLine("caf\xc3\xa9.txt"), false},
      {FileLine("ok.txt", "x"), false},
      {FileLine("ok.txt", "-1"), false},
      {FileLine("ok.txt", "99999999999999999999"), false},  // past 64 bits
      {FileLine("ok.txt", "18446744073709551615"), true},
      {FileLine("ok.txt", "10", std::string(63, 'a')), false},
      {FileLine("ok.txt", "10", std::string(65, 'a')), false},
      {FileLine("ok.txt", "10", std::string(64, 'z')), true},
      {FileLine("Launcher.exe") + FileLine("launcher.EXE"), false},  // case twins
      {FileLine("a.dll") + FileLine("b.dll"), true},
  };
  for (const Case& c : cases) {
    ReleaseManifest m;
    // A marker to detect writes. The good version line comes before the damaged one, so a parser
    // filling the caller's structure directly would leave "0.8.0" here.
    m.version = "earlier";
    const bool ok = ParseReleaseManifest("version 0.8.0\n" + c.line, &m);
    EXPECT_EQ(ok, c.ok) << c.line;
    if (!ok) {
      EXPECT_EQ(m.version, "earlier") << "a damaged list changes nothing";
    }
  }
}

// The file line that follows is valid, so the refusal can come only from the version. It goes
// through the same name rule as files, including the reserved "update" and the ".undone" ending.
TEST(ReleaseManifest, VersionMustBeAFolderName) {
  for (const char* version : {"..", "0.8/..", "..\\x", "CON", "0.8.", "update", "0.8.0.undone"}) {
    ReleaseManifest m;
    EXPECT_FALSE(ParseReleaseManifest(std::string("version ") + version + "\n" + FileLine("a.dll"), &m))
        << version;
  }
  ReleaseManifest m;
  // Letters, a hyphen and an underscore are fine in a version, and a manifest without files still
  // parses.
  EXPECT_TRUE(ParseReleaseManifest("version 1.0-beta_2\n", &m));
  EXPECT_EQ(m.version, "1.0-beta_2");
}

// Pins the lenient reading of pieces: leading blanks and a plus sign are accepted, "x" and an
// empty middle piece count as 0, a hyphen ends the number, and values outside 32 bits saturate.
TEST(ReleaseVersion, Split) {
  struct Case {
    const char* text;
    std::vector<int32_t> numbers;
  } cases[] = {
      {"1.2.", {1, 2}},
      {"1..2", {1, 0, 2}},
      {"", {}},
      {"1.0-beta", {1, 0}},
      {"99999999999", {INT32_MAX}},
      {"-99999999999.3", {INT32_MIN, 3}},
      {" 7.+8.x", {7, 8, 0}},
      {"0.7.10", {0, 7, 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitVersion(c.text), c.numbers) << c.text;
}

// "0.7.10" must win although it sorts before "0.7.7" as text. An added ".0" changes nothing, while
// an added ".1" makes the version newer.
TEST(ReleaseVersion, NewerThan077) {
  struct Case {
    const char* candidate;
    bool newer;
  } cases[] = {
      {"0.7.10", true}, {"0.8", true},    {"0.8.0", true},  {"1", true},
      {"0.7.7.0", false}, {"0.7.7", false}, {"0.7", false}, {"0.7.6.9", false},
      {"0.7.7.1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNewerVersion(c.candidate, "0.7.7"), c.newer) << c.candidate;
}

TEST(ReleaseBase64, Decodes) {
  auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
  EXPECT_EQ(text(DecodeBase64("TWFu")), "Man");
  EXPECT_EQ(text(DecodeBase64("TWE=")), "Ma");
  EXPECT_EQ(text(DecodeBase64("TQ==")), "M");
  // Skipping leaves the pending bits alone, so the four letters still join into 24 bits, three
  // bytes.
  EXPECT_EQ(text(DecodeBase64("TW=Fu")), "Man");  // "=" inside is skipped too
  EXPECT_EQ(text(DecodeBase64("T W\nF\tu")), "Man");
  EXPECT_EQ(DecodeBase64("").size(), 0u);
  // Covers "+" and "/", the last two letters of the alphabet. Six letters carry 36 bits: four
  // bytes, with four bits dropped.
  const std::vector<uint8_t> all = DecodeBase64("AP8Q+/==");
  EXPECT_EQ(all, (std::vector<uint8_t>{0x00, 0xff, 0x10, 0xfb}));
  // Padding decides whether 88 characters make a usable key: 88 letters carry 528 bits, 66 bytes,
  // which VerifyReleaseSignature refuses by length. With "==" at the end, 86 letters carry 516
  // bits: 64 bytes and four bits dropped.
  EXPECT_EQ(DecodeBase64(std::string(88, 'A')).size(), 66u);
  EXPECT_EQ(DecodeBase64(std::string(86, 'A') + "==").size(), 64u);
}

}  // namespace
