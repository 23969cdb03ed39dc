// Long school names through the hook slots, with builder-made 'MTSH' rows in
// the stand-in game's table-database engine: the registry, the substitution
// and its buffers, the save and load of characters 31 and 32, and the hooks
// that learn names and substitute them. The registry is process-wide and
// only grows, so the test with the empty registry comes first and each test
// uses names of its own.
#include "mods/school_names/long_school_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "mods/tdb/tdb_layout.h"
#include "runtime/binding/host_table.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/standin_in_process.h"
#include "tests/support/tdb_builder.h"

namespace hooks {
// Declared here so that the last test can compare their addresses with the entries of the host
// table.
void LongSchoolNameSaveHook(PPCContext&, uint8_t*);
void SchoolNameHook315(PPCContext&, uint8_t*);
void SchoolNameHook317(PPCContext&, uint8_t*);
void SchoolNameHook325(PPCContext&, uint8_t*);
void SchoolNameHook380(PPCContext&, uint8_t*);
void EndZoneNameHook(PPCContext&, uint8_t*);
}  // namespace hooks

namespace {

using tdb::Tag;

constexpr uint32_t kSave = 0x8235C468, kLoad315 = 0x8235C668, kLoad317 = 0x8235C9C8,
                   kLoad325 = 0x823917B0, kField380 = 0x8304EA78, kEndZone = 0x881E86B0;

// Compares exactly, case included, although the registry's own key ignores case; this is how a
// test can tell a replaced spelling from the one before it.
bool Registered(const std::string& name) {
  const std::vector<std::string> names = mods::LongSchoolNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Text(uint32_t address) { return testkit::ReadGuestCString(address); }

// What a game body saw of r4 and r5 (as texts) when it ran.
struct Seen {
  std::string r4_text;
  uint64_t r4 = 0, r5 = 0;
  int runs = 0;
} g_seen;
// An r4 below 0x10000 is taken as a plain number and not read as a text. r3 is left alone, so a
// test that needs a certain answer from the body has to set it itself.
void SeeingBody(PPCContext& ctx, uint8_t*) {
  g_seen.r4 = ctx.r4;
  g_seen.r5 = ctx.r5;
  g_seen.r4_text = ctx.r4 >= 0x10000 ? Text(static_cast<uint32_t>(ctx.r4)) : "";
  ++g_seen.runs;
}

class LongSchoolNames : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_ = testkit::BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    standin_->use_tdb_engine(1);
    standin_->TdbErrors();
    builder_ = std::make_unique<testkit::TdbBuilder>(GuestBase(), standin::kTdbRegionAddress,
                                                     standin::kTdbRegionSize);
    const uint32_t db = builder_->AddDatabase(Tag("ELAC"));
    // Offsets and widths are in bits: 240 bits hold the 30 characters of 'CTSH', and the two
    // further characters follow at 248 and 256.
    schools_ = builder_->AddTable(db, {Tag("MTSH"), 36, 16, 16, 0,
                                       {{Tag("ITSH"), 0, 8}, {Tag("CTSH"), 8, 240},
                                        {Tag("G2BT"), 248, 8}, {Tag("B2BT"), 256, 8}}});
    // Each row's 'ITSH' is its own row number, so school 5 in a call is row 5 in the builder.
    for (uint32_t s = 0; s < 16; ++s) builder_->SetField(schools_, s, Tag("ITSH"), s);
    g_seen = {};
    ctx_ = testkit::MakeGuestContext();
  }
  void TearDown() override {
    if (!standin_) return;
    for (int n : {7, 8, 10, 18, 71, 186}) standin_->set_body(n, nullptr);
    EXPECT_EQ(standin_->TdbErrors(), "") << "the engine reported errors";
  }
  uint64_t Call(uint32_t function, std::initializer_list<uint64_t> args) {
    return GuestCall(ctx_, function, args);
  }
  const testkit::StandinInProcess* standin_ = nullptr;
  std::unique_ptr<testkit::TdbBuilder> builder_;
  uint32_t schools_ = 0;
  alignas(64) PPCContext ctx_{};
};

TEST_F(LongSchoolNames, EveryTextPassesWhileTheRegistryIsEmpty) {
  // Fatal on purpose: once another test has registered a name, the rest of this one would no
  // longer show the empty case.
  ASSERT_FALSE(mods::LongSchoolNamesSeen());
  const uint32_t text = testkit::GuestCString("at Northfield Regional Academy of Sc");
  EXPECT_EQ(mods::SubstituteLongSchoolName(text), text);
  standin_->set_body(186, &SeeingBody);
  const uint32_t value = testkit::GuestCString("Northfield Regional Aca");
  // The end zone field is the one whose value gets substituted, so an unchanged r5 here comes from
  // the empty registry and not from the field's name.
  Call(kEndZone, {0, testkit::GuestCString("EndZone1String"), value});
  EXPECT_EQ(g_seen.r5, value);
}

TEST_F(LongSchoolNames, NamesOver17CharactersAreRegisteredOncePerFirst17) {
  testkit::LogCapture log;
  // One character short of kLongNameFrom, so it is dropped before the registry is touched.
  mods::RememberLongSchoolName("Seventeen Letters");  // 17
  EXPECT_FALSE(Registered("Seventeen Letters"));
  mods::RememberLongSchoolName("Eighteen  Letters!");  // 18
  EXPECT_TRUE(Registered("Eighteen  Letters!"));
  EXPECT_TRUE(mods::LongSchoolNamesSeen());
  // 27 characters, then the same name in capitals with three more: one entry.
  mods::RememberLongSchoolName("Westbrook Valley Consolidat");
  const size_t count = mods::LongSchoolNames().size();
  // Both spellings share the key "westbrook valley ", 17 characters with the last blank, so the
  // second takes over the first one's entry and the count stays.
  mods::RememberLongSchoolName("WESTBROOK VALLEY CONSOLIDATED");
  EXPECT_EQ(mods::LongSchoolNames().size(), count);
  EXPECT_TRUE(Registered("WESTBROOK VALLEY CONSOLIDATED"));
  EXPECT_FALSE(Registered("Westbrook Valley Consolidat"));
  EXPECT_EQ(log.Count("game mods: long school name of 18 characters"), 1u);
  EXPECT_EQ(log.Count("game mods: long school name of 27 characters"), 1u);
  // A replacement returns ahead of the log call, which leaves one line each for the names of 18
  // and 27 characters.
  EXPECT_EQ(log.Count("game mods: long school name of"), 2u) << "no line for a replacement";
}

TEST_F(LongSchoolNames, CutOffNamesInTextsGetTheWholeName) {
  mods::RememberLongSchoolName("Riverside Heights Polytechnic");  // 29 characters
  const std::string whole = "Riverside Heights Polytechnic";
  // The text holds "Riverside Heights Poly" from position 3: 22 characters match, and the missing
  // seven are filled in.
  const uint32_t cut = testkit::GuestCString("at " + whole.substr(0, 22));
  EXPECT_EQ(Text(mods::SubstituteLongSchoolName(cut)), "at " + whole);
  const uint32_t capitals = testkit::GuestCString("AT RIVERSIDE HEIGHTS POLYT 21-14");
  EXPECT_EQ(Text(mods::SubstituteLongSchoolName(capitals)), "AT RIVERSIDE HEIGHTS POLYTECHNIC 21-14");
  const uint32_t already = testkit::GuestCString("vs " + whole + " Owls");
  // The match runs through all 29 characters, so the address itself comes back and no buffer is
  // used up.
  EXPECT_EQ(mods::SubstituteLongSchoolName(already), already);
  // Texts that are never looked at.
  EXPECT_EQ(mods::SubstituteLongSchoolName(0x0FFF), 0x0FFFu);
  // With 16 characters the text is shorter than the 17-character key and can't hold any registered
  // name.
  const uint32_t sixteen = testkit::GuestCString("Riverside Height");
  EXPECT_EQ(mods::SubstituteLongSchoolName(sixteen), sixteen);
  const uint32_t endless = testkit::GuestScratch(1024);
  std::memset(GuestToHost(endless), 'R', 1024);
  // The first 20 bytes would match the key, so only the missing NUL can be what keeps this text
  // unchanged.
  std::memcpy(GuestToHost(endless), whole.data(), 20);
  EXPECT_EQ(mods::SubstituteLongSchoolName(endless), endless) << "no NUL in 512 bytes";
  const uint32_t other = testkit::GuestCString("Lakeshore Community Schools");
  EXPECT_EQ(mods::SubstituteLongSchoolName(other), other);
}

TEST_F(LongSchoolNames, SubstitutionsRotateThroughSixteenBuffers) {
  mods::RememberLongSchoolName("Harborview Technical Institute");
  const uint32_t cut = testkit::GuestCString("Harborview Technical I");
  const uint32_t first = mods::SubstituteLongSchoolName(cut);
  ASSERT_NE(first, cut);
  std::vector<uint32_t> seen = {first};
  for (int i = 1; i < 16; ++i) seen.push_back(mods::SubstituteLongSchoolName(cut));
  // Sorted because the rotation goes on from earlier tests: the first buffer handed out here may
  // lie anywhere in the block. Sixteen distinct addresses spanning 15 x 640 = 9600 bytes then
  // prove that the buffers are adjacent.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "16 different buffers";
  EXPECT_EQ(seen.back() - seen.front(), 15u * mods::kSubstitutionBufferBytes);
  EXPECT_EQ(mods::SubstituteLongSchoolName(cut), first) << "the 17th reuses the first";
  EXPECT_EQ(Text(first), "Harborview Technical Institute");
}

TEST_F(LongSchoolNames, ASavedTypedNameKeepsCharacter31AndLoadsBackWhole) {
  const std::string typed = "Saint Bartholomew Catholic Prep!";  // 32 characters
  const std::string name31 = typed.substr(0, 31);
  // With the three blanks this is 34 characters; the cut to 32 leaves one blank, and trimming it
  // gives back the 31.
  mods::SetTypedSchoolName(name31 + "   ");
  ASSERT_EQ(mods::TypedSchoolName(), name31);
  // The game's body stores what it is given as the school's 'CTSH'.
  standin_->set_body(7, +[](PPCContext& ctx, uint8_t*) {
    SeeingBody(ctx, nullptr);
    ctx.r3 = 0;
  });
  // A leftover character 32 from an earlier name. The save must clear it, or the loaded name would
  // end in a 'Z' that nobody typed.
  builder_->SetField(schools_, 5, Tag("B2BT"), 'Z');
  // The game hands over only the first 24 characters; the hook has to complete them from the typed
  // name.
  const uint32_t game_text = testkit::GuestCString(name31.substr(0, 24));
  Call(kSave, {5, game_text});
  EXPECT_EQ(g_seen.runs, 1);
  EXPECT_EQ(g_seen.r4_text, name31.substr(0, 30));
  // The replaced body only records its text, so the test stores the 30 characters in 'CTSH' itself
  // before loading.
  builder_->SetText(schools_, 5, Tag("CTSH"), g_seen.r4_text);
  // typed[30] is 'p', the last letter of "Prep" and the one character that doesn't fit into
  // 'CTSH'.
  EXPECT_EQ(builder_->GetField(schools_, 5, Tag("G2BT")), uint32_t(uint8_t(typed[30])));
  EXPECT_EQ(builder_->GetField(schools_, 5, Tag("B2BT")), 0u);
  // Not registered up to here, so the load alone must put the name together: 30 stored characters,
  // then 'p', then a stop at the zero in 'B2BT'.
  EXPECT_FALSE(Registered(name31));
  Call(kLoad315, {5});
  EXPECT_TRUE(Registered(name31));
}

TEST_F(LongSchoolNames, ATypedNameOf22CharactersNeverTakesTheSavePath) {
  mods::SetTypedSchoolName("Maple Grove Lutheran S");  // 22
  standin_->set_body(7, &SeeingBody);
  const uint32_t game_text = testkit::GuestCString("Maple Grove Lutheran S");
  // A marker: if the save wrote the extra characters, the 'q' would be gone.
  builder_->SetField(schools_, 6, Tag("G2BT"), 'q');
  Call(kSave, {6, game_text});
  // Compares the address and not just the text, so even an equal copy passed to the body would
  // fail.
  EXPECT_EQ(g_seen.r4, game_text);
  EXPECT_EQ(builder_->GetField(schools_, 6, Tag("G2BT")), uint32_t('q'));
  // A longer typed name the saved text doesn't begin with: the same.
  mods::SetTypedSchoolName("Maple Grove Lutheran School of Arts");
  Call(kSave, {6, testkit::GuestCString("Oak Grove Lutheran School")});
  EXPECT_EQ(g_seen.runs, 2);
  EXPECT_EQ(g_seen.r4_text, "Oak Grove Lutheran School");
  EXPECT_EQ(builder_->GetField(schools_, 6, Tag("G2BT")), uint32_t('q'));
}

TEST_F(LongSchoolNames, LoadingHooksLearnTheSchoolsTheyAreGiven) {
  // Exactly 30 characters with printable 'G2BT' and a 'B2BT' that ends it;
  // a name shorter than 30 takes neither.
  builder_->SetText(schools_, 2, Tag("CTSH"), "Eastwood Metropolitan Academy ");
  builder_->SetField(schools_, 2, Tag("G2BT"), 'X');
  // 7 isn't printable, so reading stops after character 31.
  builder_->SetField(schools_, 2, Tag("B2BT"), 7);
  builder_->SetText(schools_, 3, Tag("CTSH"), "Glenbrook North Collegiate");
  // This name has 26 characters, so the 'Y' must not turn up in it.
  builder_->SetField(schools_, 3, Tag("G2BT"), 'Y');
  builder_->SetText(schools_, 4, Tag("CTSH"), "Fairhaven Union Free District");
  builder_->SetText(schools_, 9, Tag("CTSH"), "Copperfield Springs Magnet");
  builder_->SetText(schools_, 11, Tag("CTSH"), "Brightwater Christian Academy");
  Call(kLoad325, {2});
  EXPECT_TRUE(Registered("Eastwood Metropolitan Academy X"));
  Call(kLoad315, {3});
  EXPECT_TRUE(Registered("Glenbrook North Collegiate"));
  // 317: the two words at r5, the negative one skipped.
  const uint32_t pair = testkit::GuestScratch(8);
  // As a signed number this word is -1, which stands for no school; the 4 after it must still be
  // read.
  StoreBE32(GuestToHost(pair), 0xFFFFFFFF);
  StoreBE32(GuestToHost(pair + 4), 4);
  Call(kLoad317, {0, 0, pair});
  EXPECT_TRUE(Registered("Fairhaven Union Free District"));
  // 380: a name field the registry can't place reads all sixteen schools.
  standin_->set_body(71, &SeeingBody);
  // Cut after 18 characters: long enough to be looked up, but no registered name begins this way
  // yet.
  const uint32_t field = testkit::GuestCString("Copperfield Spring");
  EXPECT_FALSE(Registered("Copperfield Springs Magnet"));
  Call(kField380, {0x414E4454 | 0x800, field});
  EXPECT_TRUE(Registered("Copperfield Springs Magnet"));
  // School 11 has nothing to do with the field's text, so its name can only come from reading the
  // whole table.
  EXPECT_TRUE(Registered("Brightwater Christian Academy"));
  // Another tag reads nothing.
  builder_->SetText(schools_, 12, Tag("CTSH"), "Stonebridge Preparatory");
  Call(kField380, {0x414E4453, field});
  EXPECT_FALSE(Registered("Stonebridge Preparatory"));
}

TEST_F(LongSchoolNames, OnlyEndZone1StringHasItsValueSubstituted) {
  mods::RememberLongSchoolName("Silverlake Regional Magnet School");
  standin_->set_body(186, &SeeingBody);
  const uint32_t value = testkit::GuestCString("Silverlake Regional Ma");
  Call(kEndZone, {0, testkit::GuestCString("EndZone1String"), value});
  EXPECT_EQ(Text(static_cast<uint32_t>(g_seen.r5)), "Silverlake Regional Magnet School");
  // Another number, one character more, one fewer, and other case: the field's name has to match
  // exactly, and otherwise r5 keeps the very address it came with.
  for (const char* other : {"EndZone2String", "EndZone1String2", "EndZone1Strin", "endzone1string"}) {
    Call(kEndZone, {0, testkit::GuestCString(other), value});
    EXPECT_EQ(g_seen.r5, value) << other;
  }
}

TEST_F(LongSchoolNames, EachHookSitsInItsSlotAndRunsTheGamesBodyOnce) {
  struct Row {
    size_t slot;
    uint32_t guest;
    PPCFunc* hook;
    // The number of the game's body that the hook must run, which differs from the slot number:
    // slot 314 runs body 7.
    int body;
  } rows[] = {{314, kSave, &hooks::LongSchoolNameSaveHook, 7},   {315, kLoad315, &hooks::SchoolNameHook315, 8},
              {317, kLoad317, &hooks::SchoolNameHook317, 10},    {325, kLoad325, &hooks::SchoolNameHook325, 18},
              {380, kField380, &hooks::SchoolNameHook380, 71},   {495, kEndZone, &hooks::EndZoneNameHook, 186}};
  for (const Row& r : rows) {
    EXPECT_EQ(HostTable()[r.slot], reinterpret_cast<const void*>(r.hook)) << r.slot;
    const uint64_t before = standin_->body_calls(r.body);
    EXPECT_EQ(Call(r.guest, {0, 0, 0}), standin::kBodyAnswer + r.body) << r.slot;
    EXPECT_EQ(standin_->body_calls(r.body), before + 1) << r.slot;
  }
}

}  // namespace
