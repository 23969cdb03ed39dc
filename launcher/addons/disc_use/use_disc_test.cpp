// Using one disc image: identification, the message, the status sequence,
// logos07.bin and logos09.bin, the VOSK 13 disc through the base builders,
// images cut short and the sentences of every failure.
#include "launcher/addons/disc_use/use_disc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/disc_use/builders.h"
#include "launcher/addons/disc_use/logo_keys.h"
#include "launcher/addons/disc_use/test_support/status_log.h"
#include "launcher/addons/ps2_logos/terf_logos.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/addons_discs.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testkit::ReadWholeFile;
using testkit::StatusLog;
using Lines = std::vector<std::string>;

// Each test gets its own folder tree, with the game folder and the Addons output inside one
// temporary directory. The builders are global and several tests replace them, so SetUp keeps a
// copy that TearDown puts back; without that, a failing builder would carry over into the next
// test.
class UseDisc : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::UseAddonsFolders(temp_.path() / "base", game());
    saved_ = addons::TheBuilders();
  }
  void TearDown() override {
    addons::TheBuilders() = saved_;
    testkit::UseAddonsFolders({}, {});
  }

  fs::path game() const { return temp_.path() / "game"; }
  fs::path dir() const { return game() / "userdata" / "addons"; }
  fs::path image(const char* name) const { return temp_.path() / name; }
  std::string log() const { return fs::exists(dir() / "addons.log") ? ReadWholeFile(dir() / "addons.log") : ""; }
  // The kind is also the index into the table: 1 is the VOSK 13 disc, 2 the VOSK 07 disc, 3 the
  // Dravik KRL 09 disc.
  bool made(int kind) const { return addons::Discs()[size_t(kind)].made; }

  // Both library keys are overwritten here with the ones the addons code supplies, so a caller's
  // own keys have no effect; its other choices, such as leaving a library out, are kept.
  fs::path Dravik09(const char* name, testkit::Dravik09Disc disc = {}) {
    disc.team_library_key = addons::KrlTeamLogosKey();
    disc.create_team_library_key = addons::CreateTeamLogosKey();
    testkit::XdvdfsWriter writer;
    testkit::AddDravik09Files(writer, disc);
    writer.Write(image(name));
    return image(name);
  }
  // A cut of 0 leaves the image whole; any other value is handed to the writer to shorten it.
  fs::path Vosk13(const char* name, uint64_t cut = 0) {
    testkit::XdvdfsWriter writer;
    testkit::AddVosk13Files(writer);
    if (cut) writer.ShortenImage(cut);
    writer.Write(image(name));
    return image(name);
  }
  fs::path Vosk07(const char* name, const testkit::IsoPlan& plan = testkit::Vosk07Plan()) {
    testkit::WriteWholeFile(image(name), testkit::IsoImage(plan));
    return image(name);
  }

  testkit::TempFolder temp_;
  ScopedEnv no_override_{L"LAUNCHER_ADDONS", std::nullopt};
  addons::Builders saved_;
};

// Lowest byte first: 39 becomes the bytes 27 00 00 00 in hex.
std::string U32(uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
  return out;
}

TEST_F(UseDisc, Dravik09GivesLogos09) {
  StatusLog status;
  addons::UseDisc(Dravik09("krl09.iso"), false);
  EXPECT_EQ(status.lines(), (Lines{"3 0.1", "3 1.0"}));
  EXPECT_TRUE(made(3));
  // The file is an eight-byte head, the tag and the count 32 + 7 = 39, followed by one record per
  // logo: id, a number telling team logos (0) from created-team logos (1), picture size, picture
  // bytes.
  std::string expected = "LG09" + U32(32 + 7);
  for (uint32_t team = 0; team < 32; ++team) {
    const std::string picture = testkit::TeamLogoPicture(team);
    expected += U32(324 + team) + U32(0) + U32(uint32_t(picture.size())) + picture;
  }
  // Created-team ids carry on where the 32 team ids end: 324 + 32 = 356.
  const std::vector<std::string> created = testkit::DistinctCreateTeamPictures();
  for (uint32_t i = 0; i < created.size(); ++i) {
    expected += U32(356 + i) + U32(1) + U32(uint32_t(created[i].size())) + created[i];
  }
  // Comparing inside EXPECT_TRUE keeps the binary contents out of a failure's output.
  EXPECT_TRUE(ReadWholeFile(dir() / "logos09.bin") == expected);
  EXPECT_FALSE(fs::exists(dir() / "logos09.bin.tmp"));
  EXPECT_EQ(log(), "");
}

TEST_F(UseDisc, Dravik09WithoutItsTeamLibraryOrAnyLibrary) {
  StatusLog status;
  addons::UseDisc(Dravik09("no-teams.iso", {.with_team_library = false}), true);
  const std::string bytes = ReadWholeFile(dir() / "logos09.bin");
  // The count sits at byte 4 and the first record's id at byte 8. With the team logos absent the
  // count falls from 39 to 7, but the ids still start at 356 and aren't renumbered.
  EXPECT_EQ(addons::ReadNumber(bytes, 4, 4), 7u);
  EXPECT_EQ(addons::ReadNumber(bytes, 8, 4), 356u);

  status.clear();
  addons::UseDisc(Dravik09("none.iso", {.with_team_library = false, .with_create_team_library = false}), true);
  EXPECT_EQ(status.lines(), (Lines{"3 0.1", "3 0.0 Couldn't use it: its logos weren't found."}));
  EXPECT_EQ(ReadWholeFile(dir() / "logos09.bin"), bytes);  // the earlier file stays
  // The whole log is compared, so this also shows that the successful run before it logged
  // nothing.
  EXPECT_EQ(log(), "Dravik KRL 09: Couldn't use it: its logos weren't found.\n");
}

TEST_F(UseDisc, Vosk07GivesLogos07) {
  StatusLog status;
  addons::UseDisc(Vosk07("vosk07.iso"), false);
  EXPECT_EQ(status.lines(), (Lines{"2 0.1", "2 1.0"}));
  EXPECT_TRUE(made(2));
  // The expected bytes come from ReadTerfLogos itself, so this checks that the right disc file
  // reaches it and its result is written unchanged, not the decoding.
  EXPECT_TRUE(ReadWholeFile(dir() / "logos07.bin") == addons::ReadTerfLogos(testkit::Vosk07LogoFile()));
}

TEST_F(UseDisc, Vosk13ThroughTheBaseBuilders) {
  StatusLog status;
  std::vector<std::string> seen;
  // Unpacking an entry from each archive shows that both can be read while the builder runs. A
  // failed ASSERT leaves only this lambda, not the test, which is why the size of seen is asserted
  // before it is indexed.
  addons::TheBuilders().make_additions = [&](const addons::Archive* fe2ig, const addons::Archive* boot) {
    ASSERT_TRUE(fe2ig && boot);
    seen.push_back(addons::UnpackEntry(*fe2ig, *addons::FindEntry(*fe2ig, testkit::kVosk13Fe2igEntry)));
    seen.push_back(addons::UnpackEntry(*boot, *addons::FindEntry(*boot, testkit::kVosk13BootEntry)));
  };
  addons::UseDisc(Vosk13("vosk13.iso"), true);
  EXPECT_EQ(status.lines(), (Lines{"1 0.1", "1 0.3", "1 1.0"}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].size(), 20000u);
  EXPECT_EQ(seen[1].size(), 3000u);
  EXPECT_TRUE(made(1));

  // A failing build: the status at 0 with the builder's text, made unchanged.
  addons::TheBuilders().make_additions = [](const addons::Archive*, const addons::Archive*) {
    addons::Fail("a file is missing: HSMWMD_field_big");
  };
  status.clear();
  addons::UseDisc(image("vosk13.iso"), true);
  EXPECT_EQ(status.lines(), (Lines{"1 0.1", "1 0.3", "1 0.0 Couldn't use it: a file is missing: HSMWMD_field_big."}));
  // Still set by the successful run above: a failed rebuild doesn't take it back.
  EXPECT_TRUE(made(1));
}

TEST_F(UseDisc, NotAnAddonsDiscOnlySetsTheMessageWhenGiven) {
  StatusLog status;
  // At 70000 bytes the file reaches past the PlayStation 2 volume descriptor, which ends at 32768
  // + 2048 = 34816, so it is turned down for its contents and not for being short.
  testkit::WriteWholeFile(image("holiday photos.iso"), std::string(70000, 'p'));
  addons::UseDisc(image("holiday photos.iso"), false);
  EXPECT_EQ(addons::Message(), "");
  addons::UseDisc(image("holiday photos.iso"), true);
  EXPECT_EQ(addons::Message(), "holiday photos.iso isn't one of the discs the Addons use.");
  addons::UseDisc(temp_.path() / L"missing \u00e9.iso", true);
  EXPECT_EQ(addons::Message(), "missing \xc3\xa9.iso isn't one of the discs the Addons use.");
  EXPECT_TRUE(status.lines().empty());
  EXPECT_EQ(log(), "");
  // A scanned Addons disc leaves the message; a given one clears it.
  addons::UseDisc(Dravik09("krl09.iso"), false);
  EXPECT_NE(addons::Message(), "");
  // Kind 3 is made by now, but an image handed over isn't passed over, so this call gets far
  // enough to clear the message.
  addons::UseDisc(image("krl09.iso"), true);
  EXPECT_EQ(addons::Message(), "");
}

TEST_F(UseDisc, AScannedDiscWhoseKindIsMadeIsPassedOver) {
  StatusLog status;
  const fs::path krl = Dravik09("krl09.iso");
  addons::UseDisc(krl, false);
  // The marker text shows whether a later call wrote the file again.
  testkit::WriteWholeFile(dir() / "logos09.bin", "old");
  status.clear();
  addons::UseDisc(krl, false);
  EXPECT_TRUE(status.lines().empty());
  EXPECT_EQ(ReadWholeFile(dir() / "logos09.bin"), "old");
  addons::UseDisc(krl, true);  // given again: made again
  EXPECT_EQ(status.lines(), (Lines{"3 0.1", "3 1.0"}));
  EXPECT_NE(ReadWholeFile(dir() / "logos09.bin"), "old");
}

TEST_F(UseDisc, ImagesCutShort) {
  StatusLog status;
  // The VOSK 13 disc's last archive lies past the image's end.
  addons::UseDisc(Vosk13("vosk13-cut.iso", 2048), true);
  // There is no 0.3 step: the cut is noticed before the builder's stage begins.
  EXPECT_EQ(status.lines(), (Lines{"1 0.1", "1 0.0 Couldn't use it: the ISO isn't complete."}));
  EXPECT_EQ(log(), "VOSK Zevezira 13: Couldn't use it: the ISO isn't complete.\n");
  EXPECT_FALSE(made(1));

  // A PlayStation 2 disc whose logo file was left out of the listing (it
  // ends past the image), and one whose logo file isn't there at all.
  testkit::IsoPlan cut = testkit::Vosk07Plan();
  const std::string whole = testkit::IsoImage(cut);
  // Two 2048-byte blocks are dropped from the end, so the logo file's extent passes the image's
  // size. The walk then leaves it out and sets left_out, which is what separates this sentence
  // from the missing-file one below.
  cut.cut_to = whole.size() - 4096;
  status.clear();
  addons::UseDisc(Vosk07("vosk07-cut.iso", cut), true);
  EXPECT_EQ(status.lines(), (Lines{"2 0.1", "2 0.0 Couldn't use it: the ISO isn't complete."}));
  testkit::IsoPlan without = testkit::Vosk07Plan();
  // Removes the logo file from the DATA folder. The serial file stays in the root, so the disc is
  // still identified as kind 2.
  without.root.children[1].children.erase(without.root.children[1].children.begin());
  status.clear();
  addons::UseDisc(Vosk07("vosk07-without.iso", without), true);
  EXPECT_EQ(status.lines(),
            (Lines{"2 0.1", "2 0.0 Couldn't use it: a file is missing on the disc: DATA/UIS_TMLO.DAT."}));
  EXPECT_FALSE(fs::exists(dir() / "logos07.bin"));
}

// A logo file above 64 MiB isn't read whole: the image says it is damaged.
TEST_F(UseDisc, AnOversizedLogoFileIsDamaged) {
  testkit::IsoPlan plan = testkit::Vosk07Plan();
  plan.root.children[1].children[0].size = uint32_t(64 << 20) + 1;
  const fs::path path = Vosk07("vosk07-big.iso", plan);
  // Only the recorded size was raised, to 67108865 bytes. The image has to grow as well, or the
  // file would end past it, be left out of the listing and give the "isn't complete" sentence
  // instead.
  fs::resize_file(path, fs::file_size(path) + (uint64_t(65) << 20));
  StatusLog status;
  addons::UseDisc(path, true);
  EXPECT_EQ(status.lines(), (Lines{"2 0.1", "2 0.0 Couldn't use it: it is damaged."}));
}

// The disc cut while its archives are read (at status 0.3): the build reads
// no more, its files stay as they were, no side file is left.
TEST_F(UseDisc, ADiscCutWhileItIsRead) {
  const fs::path path = Vosk13("vosk13.iso");
  testkit::WriteWholeFile(dir() / "stadiums.txt", "earlier stadiums");
  StatusLog status([&](int kind, const addons::Disc& row) {
    // The limit lies between the steps 0.1 and 0.3, so the cut comes after identification and
    // before the builder unpacks anything.
    if (kind == 1 && row.busy && row.progress > 0.25f) fs::resize_file(path, 64 * 1024);
  });
  addons::TheBuilders().make_additions = [](const addons::Archive* fe2ig, const addons::Archive*) {
    // This call has to throw; if it returned, the status would carry the "not reached" text.
    const std::string stadium = addons::UnpackEntry(*fe2ig, fe2ig->entries[0]);
    addons::Fail("not reached: " + std::to_string(stadium.size()));
  };
  addons::UseDisc(path, true);
  EXPECT_EQ(status.lines(), (Lines{"1 0.1", "1 0.3", "1 0.0 Couldn't use it: it couldn't be read."}));
  EXPECT_EQ(ReadWholeFile(dir() / "stadiums.txt"), "earlier stadiums");
  EXPECT_FALSE(fs::exists(dir() / "stadiums.txt.tmp"));
}

// Whatever a job throws becomes a sentence; the call itself doesn't throw.
TEST_F(UseDisc, EveryFailureBecomesASentence) {
  const fs::path path = Vosk13("vosk13.iso");
  struct Case {
    std::function<void()> fail;
    const char* sentence;
  };
  // The last two share a sentence: a standard exception without wording of its own, and a thrown
  // int, which no handler for std::exception would catch.
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, "Couldn't use it: there isn't enough memory."},
      {[] { throw fs::filesystem_error("copy", std::make_error_code(std::errc::no_space_on_device)); },
       "Couldn't use it: an addition couldn't be written (is the drive full?)."},
      {[] { throw std::out_of_range("vector"); }, "Couldn't use it: something unexpected went wrong."},
      {[] { throw 7; }, "Couldn't use it: something unexpected went wrong."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    addons::TheBuilders().make_additions = [&](const addons::Archive*, const addons::Archive*) { c.fail(); };
    StatusLog status;
    // Even running out of memory stays inside the call here, because the image has been identified
    // by the time the builder throws.
    EXPECT_NO_THROW(addons::UseDisc(path, true));
    EXPECT_EQ(status.lines().back(), std::string("1 0.0 ") + c.sentence);
  }
}

// Until the base builders are in the tree, the VOSK 13 disc says so.
TEST_F(UseDisc, TheStandInBaseBuildersSaySo) {
  StatusLog status;
  // No builder is set in this test, so it runs the ones that TearDown restores after the others.
  addons::UseDisc(Vosk13("vosk13.iso"), true);
  EXPECT_EQ(status.lines().back(), "1 0.0 Couldn't use it: this launcher can't make them yet.");
}

}  // namespace
