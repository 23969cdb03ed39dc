// Team logo pictures through UpdateTeamLogo and LogoPictureHook, with
// builder-made career and uniform style tables in the stand-in game's table
// engine and a logos12.bin in this program's addons folder: slots shared,
// filled up, refilled and refused; the bytes a slot holds; the helmet style
// in the team's colours; the logo switches of the uniform rows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mods/addon_logos/logo_files.h"
#include "mods/addon_logos/logo_picture.h"
#include "mods/champ/strength_word.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/team_logos/logo_pictures.h"
#include "mods/team_logos/team_logo_update.h"
#include "tests/support/addon_folders.h"
#include "tests/support/school_tables.h"
#include "mods/xpr/xpr_picture.h"
#include "runtime/log/text_convert.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "services/fs/guest_paths.h"
#include "tests/support/addon_files_writer.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_in_process.h"
#include "tests/support/xpr_writer.h"

namespace hooks {
// Declared by hand so that SetUpLook can call the hook directly, with the arguments in the
// registers of a context.
void LogoPictureHook(PPCContext&, uint8_t*);
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// logos12.bin with entry 149 (logo 150): a 128 x 128 red and white picture.
class AddonFiles : public ::testing::Environment {
 public:
  void SetUp() override {
    const fs::path root = folder_.path();
    testkit::StartAddonFolders(root);
    Bytes texels;
    // Four bytes a texel, row by row, 65536 bytes in all: the left 64 columns are red, the right
    // 64 white.
    for (uint32_t y = 0; y < 128; ++y) {
      for (uint32_t x = 0; x < 128; ++x) {
        const Bytes red = {0xFF, 0, 0, 0xFF}, white = {0xFF, 0xFF, 0xFF, 0xFF};
        const Bytes& t = x < 64 ? red : white;
        texels.insert(texels.end(), t.begin(), t.end());
      }
    }
    testkit::XprShape shape;
    shape.width = shape.height = 128;
    // No other entry is written, and the test of missing pictures relies on that: logo 7 asks for
    // entry 6 and gets nothing.
    ASSERT_TRUE(testkit::WriteAddonFile(AddonFilePath("logos12.bin").string(),
                                        testkit::WriteLogos12({{149, testkit::WriteXpr(shape, texels)}})));
  }

 private:
  testkit::TempFolder folder_;
};
// Registered while the program's statics are built, so the file is there before the first test
// runs. GoogleTest owns the object and deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new AddonFiles);

// Blocks for slots: a few real ones, then (for the full list) one shared
// block, or none at all.
enum class Blocks { kEach, kShared, kNone };
Blocks g_blocks = Blocks::kEach;
// Counts requests, refused ones included, so a test can tell a reused slot from a new one.
uint32_t g_block_calls = 0;
uint32_t TestBlock(uint32_t size, uint32_t alignment) {
  ++g_block_calls;
  // Taken once, on the first call in whichever mode, and kept for the process. With it the full
  // list needs one block instead of 110 of about 1 MB. Each slot then overwrites the same bytes,
  // so a test in this mode can compare keys but not contents.
  static const uint32_t shared = RuntimeHeapAlloc(mods::kLogoPictureBlockBytes, 16);
  if (g_blocks == Blocks::kNone) return 0;
  if (g_blocks == Blocks::kShared) return shared;
  return RuntimeHeapAlloc(size, alignment);
}

// The argument registers and the return address as the game's own function received them from the
// hook.
struct BodyCall {
  uint64_t r3, r4, r5, r6, lr;
};
std::vector<BodyCall> g_bodies;
// Stands in for the game's function behind the hook. Its answer 0x600D lets a test see that the
// hook hands the game's result back unchanged.
void LookBody(PPCContext& ctx, uint8_t*) {
  g_bodies.push_back({ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.lr});
  ctx.r3 = 0x600D;
}

// The arguments follow the order of the choice's members: Logo(150, 0, 0, 1, 2) is logo 150
// without colours, helmet switch on, shoulder 2.
mods::CustomLogoChoice Logo(uint32_t logo, uint32_t c1 = 0, uint32_t c2 = 0, uint32_t helmet = 0,
                            uint32_t shoulder = 0, uint32_t midfield = 0) {
  return {logo, c1, c2, helmet, shoulder, midfield};
}

// Starts each test with an empty map, slot list and stale set, so that the first choice of a test
// gets picture 402. The use counter runs on from test to test, which does no harm because only the
// order of the stamps matters.
class TeamLogos : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_ = testkit::BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    standin_->use_tdb_engine(1);
    standin_->TdbErrors();
    standin_->set_body(12, &LookBody);
    tables_.Build();
    // The mask rounds the word's address down to its 4 KB page, which has to be committed before
    // the store below. Zero stands for no school being edited; one test points the word at a
    // record.
    ASSERT_TRUE(CommitGuestMemory(mods::kCustomSchoolRecordWord & ~0xFFFu, 0x1000));
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), 0);
    {
      // Map first, then slots, the same order as in UpdateTeamLogo. Clearing the list frees no
      // block, since a slot holds only an address.
      std::lock_guard<std::mutex> map_lock(mods::TeamLogoMapMutex());
      mods::TeamLogoMap().clear();
      std::lock_guard<std::mutex> slot_lock(mods::LogoSlotMutex());
      mods::LogoPictureSlots().clear();
      mods::StaleLogoPictures().clear();
    }
    g_blocks = Blocks::kEach;
    g_block_calls = 0;
    mods::SetLogoBlockAllocator(&TestBlock);
    g_bodies.clear();
    mods::PageState() = {};
    ctx_ = testkit::MakeGuestContext();
  }
  void TearDown() override {
    // Comes before the early return because GoogleTest runs TearDown even after a failed assertion
    // in SetUp. Null puts the runtime heap back.
    mods::SetLogoBlockAllocator(nullptr);
    if (!standin_) return;
    standin_->set_body(12, nullptr);
    EXPECT_EQ(standin_->TdbErrors(), "") << "the engine reported errors";
  }
  uint32_t PictureOf(uint32_t team) {
    std::lock_guard<std::mutex> lock(mods::TeamLogoMapMutex());
    // Looks up with find, since the map's index operator would add an entry for the team asked
    // about. The answer 0 can't be mistaken for a picture: numbers are 125 or start at 402.
    const auto it = mods::TeamLogoMap().find(team);
    return it == mods::TeamLogoMap().end() ? 0 : it->second.picture;
  }
  bool Mapped(uint32_t team) {
    std::lock_guard<std::mutex> lock(mods::TeamLogoMapMutex());
    return mods::TeamLogoMap().count(team) != 0;
  }
  // Answers a copy made under the lock, so a test can hold the list as it was and compare it with
  // a later one.
  std::vector<mods::LogoPictureSlot> Slots() {
    std::lock_guard<std::mutex> lock(mods::LogoSlotMutex());
    return mods::LogoPictureSlots();
  }
  std::unordered_set<uint32_t> Stale() {
    std::lock_guard<std::mutex> lock(mods::LogoSlotMutex());
    return mods::StaleLogoPictures();
  }
  // Copies what the block holds now, so the slot must not have been refilled since it was read,
  // nor share its block with another.
  Bytes SlotBytes(const mods::LogoPictureSlot& slot) {
    const uint8_t* p = GuestToHost(slot.picture);
    return Bytes(p, p + slot.bytes);
  }
  // The look hook for team `team` of school `school` on the object.
  void SetUpLook(uint32_t object, uint32_t team, uint32_t school, uint32_t lr = 0) {
    // The hook finds its arguments in r3 to r6 as a guest function would. The return address in lr
    // tells it who called: the tests pass one address for the page's preview, one for the week
    // set-up and 0 for any other caller.
    ctx_.r3 = object;
    ctx_.r4 = tdb::Tag("ELAC");
    ctx_.r5 = team;
    ctx_.r6 = school;
    ctx_.lr = lr;
    hooks::LogoPictureHook(ctx_, GuestBase());
  }

  const testkit::StandinInProcess* standin_ = nullptr;
  testkit::SchoolTables tables_;
  alignas(64) PPCContext ctx_{};
};

TEST_F(TeamLogos, TwoTeamsShowingOneChoiceShareItsSlot) {
  testkit::LogCapture log;
  mods::UpdateTeamLogo(ctx_, 0, 10, Logo(150, 0, 0, 0, 0, 1));
  // The same key, 150, is found in slot 0, so no second block is asked for and no second line is
  // logged.
  mods::UpdateTeamLogo(ctx_, 0, 11, Logo(150));
  EXPECT_EQ(PictureOf(10), 402u);
  EXPECT_EQ(PictureOf(11), 402u);
  ASSERT_EQ(Slots().size(), 1u);
  EXPECT_EQ(g_block_calls, 1u);
  EXPECT_EQ(Slots()[0].key, 150u);
  EXPECT_EQ(log.Count("game mods: logo 150 (colours 0 0) is picture 402"), 1u);
  {
    // Midfield is kept per team and not per slot, so two teams sharing a picture can differ in it.
    std::lock_guard<std::mutex> lock(mods::TeamLogoMapMutex());
    EXPECT_EQ(mods::TeamLogoMap()[10].midfield, 1);
    EXPECT_EQ(mods::TeamLogoMap()[11].midfield, 0);
  }
  // Another colour is another slot; no logo removes the team's entry.
  mods::UpdateTeamLogo(ctx_, 0, 11, Logo(150, 3, 0));
  // Colour 3 makes the key 150 + 3 * 512 = 1686, which no slot has, so slot 1 is added: 402 + 1 =
  // 403.
  EXPECT_EQ(PictureOf(11), 403u);
  mods::UpdateTeamLogo(ctx_, 0, 10, Logo(0));
  EXPECT_FALSE(Mapped(10));
  EXPECT_EQ(Slots().size(), 2u) << "slots stay";
}

TEST_F(TeamLogos, GameLogosWithoutColoursKeepTheirFileOthersAreRecoloured) {
  mods::UpdateTeamLogo(ctx_, 0, 10, Logo(150));
  mods::UpdateTeamLogo(ctx_, 0, 11, Logo(150, 3, 0));
  const std::vector<mods::LogoPictureSlot> slots = Slots();
  ASSERT_EQ(slots.size(), 2u);
  // Entry 149 is logo 150, read again here to compare with the slot byte for byte.
  const Bytes file = mods::ReadLogos12Entry(149);
  ASSERT_EQ(file.size(), mods::kLogos12EntryBytes);
  EXPECT_EQ(slots[0].bytes, mods::kLogos12EntryBytes);
  EXPECT_TRUE(SlotBytes(slots[0]) == file) << "the logos12 bytes unchanged";
  // A packed picture of 0x100060 bytes fits the block of 0x101000 with 4000 bytes to spare.
  EXPECT_EQ(slots[1].bytes, 0x100060u);
  EXPECT_EQ(slots[1].key, 150u | 3u << 9);
  EXPECT_TRUE(SlotBytes(slots[1]) == mods::MakeXprPicture(mods::MakeLogoPicture(Logo(150, 3, 0))));
  EXPECT_EQ(slots[0].picture % 16, 0u);
}

TEST_F(TeamLogos, AFullListRefusesNewLogosUntilATeamDropsOne) {
  g_blocks = Blocks::kShared;
  // 110 teams each showing another colour of logo 150.
  for (uint32_t i = 0; i < mods::kLogoPictureSlots; ++i) {
    // Gives 110 different keys: i from 0 to 59 takes first colours 1 to 60 with second colour 0,
    // and i from 60 to 109 takes 1 to 50 with second colour 1. Colour 1 has six bits in the key,
    // so it must stay below 64.
    mods::UpdateTeamLogo(ctx_, 0, 200 + i, Logo(150, 1 + i % 60, i / 60));
    ASSERT_EQ(PictureOf(200 + i), 402 + i);
  }
  const std::vector<mods::LogoPictureSlot> full = Slots();
  ASSERT_EQ(full.size(), 110u);
  // A shown choice is still found; a new one gets picture 125 and no slot changes.
  mods::UpdateTeamLogo(ctx_, 0, 400, Logo(150, 1 + 7 % 60, 0));
  // First colour 8 is what team 207 shows from slot 7, hence 402 + 7 = 409.
  EXPECT_EQ(PictureOf(400), 409u);
  // Colours 61 and 5 are in no slot, and pictures 402 to 511 are all shown by other teams, so
  // ChooseSlot finds nothing to refill.
  mods::UpdateTeamLogo(ctx_, 0, 401, Logo(150, 61, 5));
  EXPECT_EQ(PictureOf(401), mods::kNoLogoPicture);
  EXPECT_EQ(Slots().size(), 110u);
  for (size_t i = 0; i < 110; ++i) EXPECT_EQ(Slots()[i].key, full[i].key) << i;
  // The refusal comes before any picture is marked stale.
  EXPECT_TRUE(Stale().empty());

  // Teams 205 and 203 drop their logos: the least recently used of the free
  // slots (203's, made earlier) is refilled first, then 205's.
  mods::UpdateTeamLogo(ctx_, 0, 205, Logo(0));
  mods::UpdateTeamLogo(ctx_, 0, 203, Logo(0));
  mods::UpdateTeamLogo(ctx_, 0, 401, Logo(150, 61, 5));
  // Slot 3 is refilled: 402 + 3 = 405. Team 401 was mapped to 125 until now.
  EXPECT_EQ(PictureOf(401), 405u);
  EXPECT_EQ(Slots()[3].key, 150u | 61u << 9 | 5u << 15);
  EXPECT_EQ(Stale(), (std::unordered_set<uint32_t>{405}));
  mods::UpdateTeamLogo(ctx_, 0, 402, Logo(150, 62, 5));
  // Picture 405 is shown again by team 401, which leaves slot 5 as the only free one: 402 + 5 =
  // 407.
  EXPECT_EQ(PictureOf(402), 407u);
  EXPECT_EQ(Stale(), (std::unordered_set<uint32_t>{405, 407}));
  EXPECT_EQ(Slots().size(), 110u);
}

TEST_F(TeamLogos, NoMemoryOrNoPictureShowsPicture125WithoutASlot) {
  testkit::LogCapture log;
  g_blocks = Blocks::kNone;
  // A coloured choice has its bytes made first; only then is the block refused, before anything is
  // added to the list.
  mods::UpdateTeamLogo(ctx_, 0, 10, Logo(150, 3, 0));
  EXPECT_EQ(PictureOf(10), mods::kNoLogoPicture);
  EXPECT_TRUE(Slots().empty());
  g_blocks = Blocks::kEach;
  // The team still gets a map entry, with picture 125, although no slot was made.
  mods::UpdateTeamLogo(ctx_, 0, 11, Logo(7));  // no entry 6 in logos12.bin
  EXPECT_EQ(PictureOf(11), mods::kNoLogoPicture);
  EXPECT_TRUE(Slots().empty());
  EXPECT_EQ(log.Count("game mods: no picture for logo 7"), 1u);
  EXPECT_EQ(log.Count("no picture for logo 150"), 0u) << "a refused block is not a missing picture";
}

TEST_F(TeamLogos, LogoSwitchesOfEveryUniformRowOfTheTeam) {
  // Team 40 has a row for each of two schools and both must change, while team 41's row shows that
  // the query picks by team.
  const uint32_t rows[2] = {tables_.AddUniform(40, 5), tables_.AddUniform(40, 6)};
  const uint32_t other = tables_.AddUniform(41, 5);
  for (uint32_t row : {rows[0], rows[1], other}) {
    // The switches start at 1, so a 0 found later was really written. The first case clears the
    // helmet and A fields and the second has to set them again.
    for (const std::string& f : testkit::ShoulderFields()) tables_.SetUniform(row, f, 1);
    for (const std::string& f : testkit::HelmetLogoFields()) tables_.SetUniform(row, f, 1);
  }
  const struct {
    mods::CustomLogoChoice choice;
    uint32_t helmet, b, a;
  } cases[] = {
      {Logo(150, 0, 0, 0, 1), 0, 1, 0},
      {Logo(150, 0, 0, 1, 2), 1, 1, 1},
      {Logo(150, 0, 0, 1, 3), 1, 1, 1},
      {Logo(0, 0, 0, 1, 2), 0, 0, 0},
  };
  for (const auto& c : cases) {
    mods::UpdateTeamLogo(ctx_, tdb::Tag("ELAC"), 40, c.choice);
    for (uint32_t row : rows) {
      for (const std::string& f : testkit::HelmetLogoFields()) EXPECT_EQ(tables_.Uniform(row, f), c.helmet) << f;
      for (const std::string& f : testkit::ShoulderFields()) {
        // The first letter decides the expected value: B from shoulder 1, A from shoulder 2, C
        // stays 0.
        const uint32_t want = f[0] == 'B' ? c.b : f[0] == 'A' ? c.a : 0;
        EXPECT_EQ(tables_.Uniform(row, f), want) << f << " shoulder " << c.choice.shoulder;
      }
    }
  }
  EXPECT_EQ(tables_.Uniform(other, "CLOJ"), 1u) << "another team's row is left";
}

// The look hook on a presentation object whose colour tables give the team
// colours 0x11AA22 (first) and 0x33BB44 (second).
class LogoPictureHookTest : public TeamLogos {
 protected:
  // Builds the path the hook follows to a colour: the object points to a holder, the holder to a
  // table of 20-byte entries, and the object's index picks the entry. Index 2 puts the first
  // colour at 20 * 2 + 16 = 56, index 5 the second at 116.
  void SetUp() override {
    TeamLogos::SetUp();
    object_ = testkit::GuestScratch(0x500);
    const uint32_t table1 = testkit::GuestScratch(200), table2 = testkit::GuestScratch(200);
    const uint32_t holder1 = testkit::GuestScratch(16), holder2 = testkit::GuestScratch(16);
    StoreBE32(GuestToHost(holder1), table1);
    StoreBE32(GuestToHost(holder2), table2);
    StoreBE32(GuestToHost(object_ + 4), holder1);
    StoreBE32(GuestToHost(object_ + 8), holder2);
    StoreBE32(GuestToHost(object_ + 0x480), 2);
    StoreBE32(GuestToHost(object_ + 0x484), 5);
    // The top bytes 0xFF and 0xEE must not turn up in a helmet field, since only the lower three
    // bytes are the colour.
    StoreBE32(GuestToHost(table1 + 20 * 2 + 16), 0xFF11AA22);
    StoreBE32(GuestToHost(table2 + 20 * 5 + 16), 0xEE33BB44);
    // Uniform styles 0, 1, 3 and 7 with their helmet fields.
    for (uint32_t style : {0u, 1u, 3u, 7u}) {
      std::vector<uint32_t> values;
      // Each value tells its style and its place: 0x304 is field 4 of style 3.
      for (uint32_t i = 0; i < 8; ++i) values.push_back(style * 0x100 + i);
      if (style == 3) {
        values[0] = 0x01000007;  // the team's first colour
        values[1] = 0x02000009;  // the second
        values[2] = 0x03000011;  // neither
      }
      tables_.AddStyle(style, values);
    }
    row_ = tables_.AddUniform(40, 5);
    // 0x77 occurs in none of the styles, so finding it later means the hook left the field alone.
    for (const std::string& f : testkit::HelmetFields()) tables_.SetUniform(row_, f, 0x77);
  }
  std::vector<uint32_t> Helmet() {
    std::vector<uint32_t> v;
    for (const std::string& f : testkit::HelmetFields()) v.push_back(tables_.Uniform(row_, f));
    return v;
  }
  uint32_t object_ = 0, row_ = 0;
};

TEST_F(LogoPictureHookTest, HelmetStyleOfTheSchoolInTheTeamsColours) {
  // The top byte of the word is the helmet style, here 3, beside the strength in the lower bits.
  tables_.Set(5, "KNRT", 3u << 24 | mods::EncodeStrength(2, 2));
  SetUpLook(object_, 40, 5);
  ASSERT_EQ(g_bodies.size(), 1u);
  EXPECT_EQ(g_bodies[0].r6, 5u);
  EXPECT_EQ(ctx_.r3, 0x600Du) << "the game's answer stands";
  // Top byte 1 takes the team's first colour and 2 the second, each keeping its own top byte:
  // 0x01000007 becomes 0x0111AA22. The other values are copied as they are.
  EXPECT_EQ(Helmet(), (std::vector<uint32_t>{0x0111AA22, 0x0233BB44, 0x03000011, 0x303, 0x304, 0x305, 0x306, 0x307}));
  EXPECT_EQ(mods::HighSchoolGame.load(), 1);

  // Style 0, or a word above 0x0EFFFFFF, leaves the helmet as the game set it.
  for (const uint32_t word : {mods::EncodeStrength(2, 2), 0x0F000000u | 3u << 24}) {
    // The calls before have written these fields, so the marker is put back for each word.
    for (const std::string& f : testkit::HelmetFields()) tables_.SetUniform(row_, f, 0x77);
    tables_.Set(5, "KNRT", word);
    SetUpLook(object_, 40, 5);
    EXPECT_EQ(Helmet(), std::vector<uint32_t>(8, 0x77)) << std::hex << word;
  }
}

TEST_F(LogoPictureHookTest, TheEditedSchoolTakesThePagesChoices) {
  const uint32_t record = testkit::GuestScratch(512);
  StoreBE32(GuestToHost(record + mods::kRecordSchool), 5);
  StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), record);
  // The stored style 3 differs from the page's choice, so the 0x700 values below prove that the
  // page's choice wins.
  tables_.Set(5, "KNRT", 3u << 24);
  mods::PageState().helmet_style = 4;  // uniform style 7
  mods::PageState().logo = Logo(150, 0, 0, 1, 1, 1);
  SetUpLook(object_, 40, 5);
  EXPECT_EQ(Helmet(), (std::vector<uint32_t>{0x700, 0x701, 0x702, 0x703, 0x704, 0x705, 0x706, 0x707}));
  EXPECT_EQ(PictureOf(40), 402u);
  EXPECT_EQ(tables_.Uniform(row_, "OLOH"), 1u);
  EXPECT_EQ(tables_.Uniform(row_, "BLTJ"), 1u);
  // With the record word at zero, school 5 no longer counts as the edited one, and the next call
  // has to read stored values.
  StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), 0);

  // Another school reads its logo choice from its uniform row (team 1000 + school).
  tables_.AddUniform(1005, 0, 150 | 1u << 22);
  SetUpLook(object_, 41, 5);
  // The row's logo has the key 150 too, so team 41 shares the slot made for team 40.
  EXPECT_EQ(PictureOf(41), 402u);
}

TEST_F(LogoPictureHookTest, ThePagesPreviewAndOtherTeamsKeepTheGamesLook) {
  // School 5 has both a helmet style and a logo stored, so only the return address can be what
  // keeps them from being applied.
  tables_.Set(5, "KNRT", 3u << 24);
  tables_.AddUniform(1005, 0, 150);
  SetUpLook(object_, 40, 5, 0x825EFD6C);
  // The game's own function still runs for the preview.
  EXPECT_EQ(g_bodies.size(), 1u);
  EXPECT_EQ(Helmet(), std::vector<uint32_t>(8, 0x77));
  EXPECT_FALSE(Mapped(40));

  // 16 is the first school id past the high schools.
  SetUpLook(object_, 40, 16);
  EXPECT_EQ(mods::HighSchoolGame.load(), 0) << "school 16 is no high school";
  EXPECT_FALSE(Mapped(40));
  EXPECT_EQ(Helmet(), std::vector<uint32_t>(8, 0x77));
}

// The week set-up's call puts the school's custom initial on the jersey first.
std::vector<std::string> g_jersey_texts;
// Takes the place of the guest function that sets the jersey text. r4 points to a string object
// whose first two big-endian words are the start and the end of the text, so the length is their
// difference.
void JerseyText(PPCContext& ctx, uint8_t*) {
  const uint32_t object = static_cast<uint32_t>(ctx.r4);
  const uint32_t start = LoadBE32(GuestToHost(object)), end = LoadBE32(GuestToHost(object + 4));
  g_jersey_texts.push_back(std::string(reinterpret_cast<const char*>(GuestToHost(start)), end - start));
  EXPECT_EQ(LoadBE32(GuestToHost(object + 8)), start + 1);
  EXPECT_EQ(ctx.r3, 0x1234u);
  EXPECT_EQ(ctx.r5, 40u);
}

TEST_F(LogoPictureHookTest, TheWeekSetUpsCallShowsTheCustomInitial) {
  // The fake is placed once per process, even when the test is repeated.
  static bool placed = false;
  if (!placed) testkit::PlaceGuestFake(0x8237F958, &JerseyText);
  placed = true;
  g_jersey_texts.clear();
  // A number to recognise in r3, not an allocated object.
  const uint32_t object = 0x1234;
  tables_.Set(5, "XTSH", 3);
  // The three letters come from three fields and are joined in this order.
  tables_.Set(5, "RCBT", 'W');
  tables_.Set(5, "GCBT", 'X');
  tables_.Set(5, "BCBT", 'Y');
  SetUpLook(object, 40, 5, 0x82391C78);
  EXPECT_EQ(g_jersey_texts, (std::vector<std::string>{"WXY"}));
  // With Show Name 1 even the week set-up's call must add no text, so the count stays at 1.
  tables_.Set(5, "XTSH", 1);
  SetUpLook(object, 40, 5, 0x82391C78);
  SetUpLook(object, 40, 5, 0);
  EXPECT_EQ(g_jersey_texts.size(), 1u) << "only Show Name 3 and only for the week set-up";
}

}  // namespace
