// The VOSK 13 stadium packages for game A, the rebuilt stadium library and
// the plain field, from the synthetic VOSK 13 qkl_fe2ig.AST.
#include "launcher/addons/stadiums/stadium_packages.h"

#include <gtest/gtest.h>

#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/stadiums/crowd_data.h"
#include "launcher/addons/state/catalogue.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/installed_game.h"
#include "tests/support/stadium_archives.h"

namespace {

using addons::Archive;
using addons::BytesSource;
using testkit::FailureText;

// Every call builds the archive anew and hands it over by value, so a test that keeps a reference
// to one of its entries holds the archive in a local for as long as the reference is used.
Archive Installed() { return Archive(BytesSource(testkit::InstalledArchive("qkl_fe2ig", {}))); }
Archive Vosk13(const testkit::Vosk13Plan& plan = {}) {
  return Archive(BytesSource(testkit::Vosk13Fe2igArchive(plan)));
}

// A made entry's bytes as an archive (packages and the library are stored).
Archive Nested(const addons::NewEntry& entry) { return Archive(BytesSource(entry.payload)); }

// Throws instead of returning null, so a missing entry ends the test with its name. The lookup
// ignores case: "HSMWMDFIELD_GRASS" finds "hsmwmdFIELD_GRASS". Tests that care about the spelling
// therefore compare `name` as well.
const addons::Entry& Named(const Archive& archive, const std::string& name) {
  const addons::Entry* entry = addons::FindEntry(archive, name);
  if (entry == nullptr) throw std::runtime_error("no entry " + name);
  return *entry;
}

// The stored bytes of an entry.
std::string Stored(const Archive& archive, const addons::Entry& entry) {
  // Nothing is unpacked here, so two equal results show that an entry was copied as it stood, not
  // compressed a second time.
  return addons::ReadRange(archive.source, entry.offset, entry.stored_size);
}

// Pins the layout that the other tests index into: stadium i of StadiumCodes has its package at 2
// * i and its field at 2 * i + 1, and the library stands last, at 30. HSMWMD is stadium 4, hence 8
// and 9; FAUNEW is stadium 13, hence 26 and 27.
TEST(StadiumPackages, ThirtyPackagesInTableOrderThenTheLibrary) {
  const Archive vosk13 = Vosk13();
  const std::vector<addons::NewEntry> made = addons::MakeStadiums(Installed(), vosk13);
  ASSERT_EQ(made.size(), 31u);
  for (size_t i = 0; i < 15; ++i) {
    const std::string code = addons::StadiumCodes[i].game_a;
    EXPECT_EQ(made[2 * i].name, code + "STADIUM_BIG");
    // The key is computed from the spelling with a small "stadium_big", although the entry's name
    // is written in capitals.
    EXPECT_EQ(made[2 * i].key, addons::KeyOf(code + "stadium_big"));
    EXPECT_EQ(made[2 * i + 1].name, code + "_FIELD_BIG");
    EXPECT_EQ(made[2 * i + 1].flags, 0x10);
    EXPECT_EQ(made[2 * i + 1].tag, "BGFA");
  }
  // A stadium that keeps its code keeps its key.
  EXPECT_EQ(made[8].key, Named(vosk13, "HSMWMDstadium_big").key);
  const Archive installed = Installed();
  // The library is looked up by its key, since that and the name are what the rebuilt entry has to
  // take over; `at` throws if the synthetic archive lacks it.
  const addons::Entry& library = installed.entries.at(installed.keys.at(testkit::kTestStadiumLibraryKey));
  EXPECT_EQ(made[30].key, library.key);
  EXPECT_EQ(made[30].name, library.name);
  EXPECT_EQ(made[30].stored_size, made[30].payload.size());
}

// HSMWMD keeps its code: only the entry named HSMWMD is unpacked; its crowd
// is converted and it is compressed again; HSMWMD_FIELD travels as stored.
TEST(StadiumPackages, AStadiumThatKeepsItsCode) {
  const Archive vosk13 = Vosk13();
  const std::vector<addons::NewEntry> made = addons::MakeStadiums(Installed(), vosk13);
  // The disc's package is opened in place by its offset and stored size, to have the untouched
  // entries at hand for comparison.
  const Archive disc_package = vosk13.Part(Named(vosk13, "HSMWMDstadium_big").offset,
                                           Named(vosk13, "HSMWMDstadium_big").stored_size);
  const Archive package = Nested(made[8]);
  ASSERT_EQ(package.entries.size(), disc_package.entries.size());
  const addons::Entry& crowd = Named(package, "HSMWMD");
  EXPECT_EQ(crowd.name, "HSMWMD");
  // Bit 0 of the flags marks a compressed entry.
  EXPECT_EQ(crowd.flags & 1, 1);
  const std::string converted = addons::UnpackEntry(package, crowd);
  EXPECT_EQ(converted, addons::ConvertCrowd(testkit::CrowdContainer("HSMWMD")));
  // Without this check the one above would also pass if the conversion handed back its input
  // unchanged.
  EXPECT_NE(converted, testkit::CrowdContainer("HSMWMD"));
  // The small letters show that no prefix was replaced: ReplaceFieldPrefix writes the code as it
  // is given, so a pass with HSMWMD for HSMWMD would have left "HSMWMDfield_x".
  EXPECT_NE(converted.find("hsmwmdfield_x"), std::string::npos);
  for (const char* name : {"HSMWMD_field", "HSMWMD_seats"}) {
    const addons::Entry& kept = Named(package, name);
    EXPECT_EQ(kept.name, name);  // the disc's own spelling: copied, not made
    EXPECT_EQ(Stored(package, kept), Stored(disc_package, Named(disc_package, name)));
  }
  const Archive field = Nested(made[9]);
  EXPECT_EQ(Named(field, "HSMWMDFIELD_GRASS").name, "hsmwmdFIELD_GRASS");
  EXPECT_EQ(addons::UnpackEntry(field, Named(field, "HSMWMD_field")),
            testkit::PackageText("HSMWMD", "HSMWMD_FIELD") + "\n<!-- " + std::string(300, '~') + " -->\n");
}

// FAUXXX becomes FAUNEW: all three entries named after it, with every
// fauxxxfield_ in any case renamed; a 3-byte "RSF" isn't a crowd container.
TEST(StadiumPackages, AStadiumWithANewCode) {
  const std::vector<addons::NewEntry> made = addons::MakeStadiums(Installed(), Vosk13());
  const Archive package = Nested(made[26]);
  const Archive field = Nested(made[27]);
  EXPECT_EQ(Named(package, "FAUNEW").name, "FAUNEW");
  // The expected bytes take both steps in turn: first the crowd is converted, then the prefix is
  // replaced in the converted bytes.
  EXPECT_EQ(addons::UnpackEntry(package, Named(package, "FAUNEW")),
            addons::ReplaceFieldPrefix(addons::ConvertCrowd(testkit::CrowdContainer("FAUXXX")), "FAUXXX", "FAUNEW"));
  const addons::Entry& short_rsf = Named(package, "FAUNEW_FIELD");
  EXPECT_EQ(short_rsf.name, "FAUNEW_FIELD");
  // The entry gets its new name, while its three bytes come through as they were.
  EXPECT_EQ(addons::UnpackEntry(package, short_rsf), "RSF");
  EXPECT_EQ(Named(package, "FAUXXX_seats").name, "FAUXXX_seats");  // not named after the code
  // The rename replaces the entry and leaves no second one under the old code. The lookup wants
  // the whole name, so "FAUXXX_seats" doesn't count as a match.
  EXPECT_EQ(addons::FindEntry(package, "FAUXXX"), nullptr);

  const std::string text = addons::UnpackEntry(field, Named(field, "FAUNEW"));
  EXPECT_EQ(text.find("fauxxxfield_"), std::string::npos);
  EXPECT_EQ(text.find("FaUxXxFIELD_"), std::string::npos);
  // Whatever the case on the disc, the replacement is the new code followed by a small "field_".
  EXPECT_NE(text.find("FAUNEWfield_grass"), std::string::npos);
  EXPECT_NE(text.find("FAUNEWfield_lines"), std::string::npos);
  EXPECT_NE(text.find("FAUNEWfield_paint"), std::string::npos);
  EXPECT_NE(text.find("apart from FAUXXXfield"), std::string::npos);  // no underscore: kept
  EXPECT_EQ(Named(field, "FAUNEW").flags & 1, 1);
  EXPECT_EQ(Named(field, "FAUNEW_FIELD").flags & 1, 0);  // stored as it was
  EXPECT_EQ(Named(field, "FAUNEWFIELD_GRASS").name, "FAUNEWFIELD_GRASS");
  // Only the name of the grass changes; its content is still the texture made for FAUXXX.
  EXPECT_EQ(addons::UnpackEntry(field, Named(field, "FAUNEWFIELD_GRASS")), testkit::GrassTexture("FAUXXX"));
  EXPECT_EQ(Named(field, "FAUXXX_goalposts").name, "FAUXXX_goalposts");
}

TEST(StadiumPackages, TheLibraryGainsTheNewTextsAfterItsOwn) {
  const Archive installed = Installed();
  const std::vector<addons::NewEntry> made = addons::MakeStadiums(installed, Vosk13());
  const Archive own = Archive(BytesSource(testkit::InstalledStadiumLibrary()));
  const Archive library = Nested(made[30]);
  // 13 stadiums with six weathers each, one dome; practice fields too.
  ASSERT_EQ(library.entries.size(), own.entries.size() + 14 * 6 + 1);
  // The installed entries must keep their places and their stored bytes, so the new texts can only
  // be appended.
  for (size_t i = 0; i < own.entries.size(); ++i) {
    EXPECT_EQ(library.entries[i].name, own.entries[i].name);
    EXPECT_EQ(Stored(library, library.entries[i]), Stored(own, own.entries[i]));
  }
  // The new texts follow the order of the stadiums. The dome takes a single entry, so the next
  // stadium's first weather, clear, comes right after it.
  EXPECT_EQ(library.entries[own.entries.size()].name, "UTSAXX_DOME");
  EXPECT_EQ(library.entries[own.entries.size() + 1].name, "TEXAST_CLEAR");
  // TEXAST_clear was game A's already: both stand, the installed one first.
  EXPECT_EQ(addons::UnpackEntry(library, library.entries[7]).rfind("game A's own stadium", 0), 0u);
  EXPECT_NE(addons::FindEntry(library, "FAUNEW_overcastFog"), nullptr);
  EXPECT_NE(addons::FindEntry(library, "NTXNEW_clear"), nullptr);
  EXPECT_NE(addons::FindEntry(library, "HSNWMD_overcastSnow"), nullptr);  // from its overcast text
  EXPECT_EQ(addons::FindEntry(library, "FAUXXX_clear"), nullptr);
}

TEST(StadiumPackages, Failures) {
  // A readable archive with one unrelated entry. It serves below once as the installed archive and
  // once as the disc's, and either way the search for the library fails.
  auto without_library = [] {
    testkit::BgfaPlan plan;
    testkit::BgfaEntry e;
    e.name = "other";
    e.payload = "x";
    plan.entries = {e};
    return Archive(BytesSource(testkit::BgfaArchive(plan)));
  };
  testkit::Vosk13Plan no_ntexas;
  // The message names the package by the disc's code, NTEXAS, not by the new code NTXNEW.
  no_ntexas.left_out = {"NTEXAS_field_big"};
  EXPECT_EQ(FailureText([&] { addons::MakeStadiums(without_library(), Vosk13()); }),
            "the lighting settings are missing");
  EXPECT_EQ(FailureText([&] { addons::MakeStadiums(Installed(), without_library()); }),
            "the lighting settings are missing");
  EXPECT_EQ(FailureText([&] { addons::MakeStadiums(Installed(), Vosk13(no_ntexas)); }),
            "a file is missing: NTEXAS_field_big");
}

// The grass is reached in two steps, first the field package and then the texture inside it, and
// each step reports the name it was looking for.
TEST(PlainField, TheGrassOfHsmwmdsFieldPackage) {
  EXPECT_EQ(addons::PlainField(Vosk13()), testkit::GrassTexture("HSMWMD"));
  testkit::Vosk13Plan no_grass;
  no_grass.grass = false;
  EXPECT_EQ(FailureText([&] { addons::PlainField(Vosk13(no_grass)); }), "a file is missing: HSMWMDFIELD_GRASS");
  testkit::Vosk13Plan no_package;
  no_package.left_out = {"HSMWMD_field_big"};
  EXPECT_EQ(FailureText([&] { addons::PlainField(Vosk13(no_package)); }), "a file is missing: HSMWMD_field_big");
}

TEST(ReplaceFieldPrefix, CaseBlindAndNonOverlapping) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The match needs code, "field" and underscore in one piece, so "fauxxxfield" and
  // "fauxxx_field_" stay. It needs no word boundary, so the match inside "xfauxxxfield_" is
  // replaced. Both codes have six letters, which keeps the length of the text.
  const Case cases[] = {
      {"", ""},
      {"nothing here", "nothing here"},
      {"fauxxxfield_a FAUXXXfield_b FaUxXxFiElD_c", "FAUNEWfield_a FAUNEWfield_b FAUNEWfield_c"},
      {"fauxxxfield_fauxxxfield_", "FAUNEWfield_FAUNEWfield_"},
      {"fauxxxfield fauxxx_field_", "fauxxxfield fauxxx_field_"},
      {"xfauxxxfield_", "xFAUNEWfield_"},
  };
  for (const Case& c : cases) EXPECT_EQ(addons::ReplaceFieldPrefix(c.in, "FAUXXX", "FAUNEW"), c.out) << c.in;
}

}  // namespace
