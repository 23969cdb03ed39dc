// logos12.bin from the installed game's teamlogos library.
#include "launcher/addons/pictures/school_logos.h"

#include <gtest/gtest.h>

#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/pictures/picture_library.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/installed_game.h"

namespace {

using addons::Archive;
using addons::BytesSource;
using testkit::FailureText;

// An archive whose teamlogos library holds `entries`.
Archive WithLogos(std::vector<testkit::BgfaEntry> entries) {
  testkit::BgfaPlan lib;
  lib.entries = std::move(entries);
  testkit::BgfaPlan outer;
  testkit::BgfaEntry library;
  library.name = addons::PictureLibraryName("teamlogos");
  library.payload = testkit::BgfaArchive(lib);
  outer.entries.push_back(library);
  return Archive(BytesSource(testkit::BgfaArchive(outer)));
}

// The key starts as four zero bytes and the suffix, then the id is written over the zeros, lowest
// byte first: id 200 gives C8 00 00 00.
testkit::BgfaEntry Logo(uint32_t id, std::string bytes, bool zlib) {
  testkit::BgfaEntry e;
  e.key = std::string(4, '\0') + "SUFX";
  for (int i = 0; i < 4; ++i) e.key[size_t(i)] = char((id >> (8 * i)) & 0xFF);
  e.payload = std::move(bytes);
  e.zlib = zlib;
  return e;
}

TEST(SchoolLogos, TheInstalledLibrary) {
  const std::string file =
      addons::MakeSchoolLogos(Archive(BytesSource(testkit::InstalledArchive("qkl_fe2ig", {}))));
  ASSERT_EQ(file.substr(0, 4), "LG12");
  // Ids 0..199 without the odd-sized 42; 200..205 are left out.
  const uint32_t count = uint32_t(addons::ReadNumber(file, 4, 4));
  EXPECT_EQ(count, 199u);
  ASSERT_EQ(file.size(), 8 + uint64_t(count) * (4 + 0x60060));
  // Runs level with i up to the odd-sized logo and one ahead after it, so the last entry, i = 198,
  // must have id 199.
  uint32_t expected = 0;
  for (uint32_t i = 0; i < count; ++i, ++expected) {
    if (expected == testkit::kOddSizedLogo) ++expected;
    const size_t at = 8 + size_t(i) * (4 + 0x60060);
    ASSERT_EQ(addons::ReadNumber(file, at, 4), expected);
    // Stored pictures (0 among them) copied unchanged, compressed ones
    // unpacked, and the later listing of 17 the one written.
    EXPECT_TRUE(file.compare(at + 4, 0x60060,
                             testkit::LogoPicture(expected, expected == testkit::kTwiceListedLogo)) == 0)
        << expected;
  }
}

TEST(SchoolLogos, EdgesOfTheSizeAndIdTests) {
  const std::string logo(0x60060, 'L');
  // A stored entry whose extra size makes up the size unpacks to fewer bytes:
  // it is left out like any other size.
  testkit::BgfaEntry short_stored = Logo(3, std::string(0x60000, 'S'), false);
  // 0x60000 + 0x60 = 0x60060, so the table's sizes pass HasLogoSize and only the check after
  // unpacking drops the entry.
  short_stored.extra_size = 0x60;
  // Sizes near 2^64 that would wrap to 0x60060 when added.
  testkit::BgfaEntry wrapping = Logo(4, std::string(0x60070, 'W'), false);
  // This is 2^64 - 16, and 0x60070 - 16 = 0x60060 is what a plain sum would wrap to. HasLogoSize
  // refuses it because the extra size alone exceeds a logo's size.
  wrapping.extra_size = ~uint64_t(0) - 15;
  // The first two have the right size but ids past 199, the first of them just past; the next two
  // have good ids but are one byte too long and one too short.
  const Archive none = WithLogos({Logo(200, logo, true), Logo(0xFFFFFFFF, logo, false),
                                  Logo(1, std::string(0x60061, 'x'), false),
                                  Logo(2, std::string(0x6005F, 'y'), true), short_stored, wrapping});
  // The length 8 is passed because the text holds zero bytes. With no logo left the result is
  // still a whole file, with a count of 0.
  EXPECT_EQ(addons::MakeSchoolLogos(none), std::string("LG12\0\0\0\0", 8));
  // An empty library isn't an error here, unlike in MakePictureLibrary, which needs a first entry
  // to copy.
  EXPECT_EQ(addons::MakeSchoolLogos(WithLogos({})), std::string("LG12\0\0\0\0", 8));

  // Given as 199 and then 0, but written as 0 and then 199: the logos pass through a map ordered
  // by id.
  const std::string file = addons::MakeSchoolLogos(
      WithLogos({Logo(199, logo, true), Logo(0, std::string(0x60060, 'z'), false)}));
  EXPECT_EQ(addons::ReadNumber(file, 4, 4), 2u);
  EXPECT_EQ(addons::ReadNumber(file, 8, 4), 0u);
  // The second entry starts after the 8-byte header and one whole entry of 4 + 0x60060 bytes.
  EXPECT_EQ(addons::ReadNumber(file, 12 + 0x60060, 4), 199u);
}

TEST(SchoolLogos, Failures) {
  testkit::BgfaPlan outer;
  testkit::BgfaEntry other;
  // The outer archive isn't empty; it only lacks an entry of the library's name.
  other.name = "ion\\vosk\\other";
  other.payload = "x";
  outer.entries.push_back(other);
  EXPECT_EQ(FailureText([&] { addons::MakeSchoolLogos(Archive(BytesSource(testkit::BgfaArchive(outer)))); }),
            "a file is missing: ion\\vosk\\art\\common\\swappables\\teamlogos");
  testkit::InstalledGamePlan damaged;
  // One damaged logo fails the whole call, as MakeSchoolLogos doesn't catch the unpacker's error
  // to go on without that picture.
  damaged.damaged_logo = true;
  const std::string failure = FailureText([&] {
    addons::MakeSchoolLogos(Archive(BytesSource(testkit::InstalledArchive("qkl_fe2ig", damaged))));
  });
  // rfind with position 0 can match only at the start, so this tests the message's beginning and
  // leaves the detail in brackets open.
  EXPECT_EQ(failure.rfind("a file couldn't be unpacked (", 0), 0u) << failure;
}

}  // namespace
