// The Show Name entry and the page's other per-setting hooks on a synthetic
// custom school page: the typed initial, the typed school name, the entry's
// texts and flag word, the focus, the shared game answers and the change
// reaction (a recorded fake of the game's function).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mods/school_names/long_school_names.h"
#include "mods/school_page/school_page_guest.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/standin_in_process.h"

namespace hooks {
// The tests call the hooks directly with a context and the guest base, so these declarations must
// match the signatures the hook macro produces.
void SchoolSettingHook331(PPCContext&, uint8_t*);
void SchoolSettingHook332(PPCContext&, uint8_t*);
void SchoolSettingHook333(PPCContext&, uint8_t*);
void SchoolSettingHook335(PPCContext&, uint8_t*);
void SchoolSettingHook336(PPCContext&, uint8_t*);
void SchoolSettingHook345(PPCContext&, uint8_t*);
void SchoolSettingHook346(PPCContext&, uint8_t*);
void SchoolSettingHook352(PPCContext&, uint8_t*);
}  // namespace hooks

namespace {

// One call to a faked game function, with its argument registers as they were on entry.
struct Call {
  uint32_t address, r3, r4, r5;
  std::string text;
};
std::vector<Call> g_calls;

// The address is a template argument, so each faked function has its own instance and the record
// tells which one was called. The answer 0x5151 marks a result that came from a fake.
template <uint32_t kAddress>
void Recorded(PPCContext& ctx, uint8_t*) {
  Call c{kAddress, static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5), {}};
  // The text is read during the call, because the guest buffer may be reused before the test looks
  // at it. It begins 16 bytes into the block r4 points to.
  if (kAddress == 0x8237F958) c.text = testkit::ReadGuestCString(c.r4 + 16);
  g_calls.push_back(c);
  ctx.r3 = 0x5151;
}

uint32_t g_seen_setting = 0;
// Stands for the game's bodies: it keeps the setting that arrived in r4, which shows any
// replacement a hook made, and answers 0x600D, which differs from the fakes' 0x5151.
void GameBody(PPCContext& ctx, uint8_t*) {
  g_seen_setting = static_cast<uint32_t>(ctx.r4);
  ctx.r3 = 0x600D;
}

// Gives each test a custom school page, a record and a career in guest memory, with clean page
// state and an empty call list.
class NameEntryHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_ = testkit::BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    // These are the body numbers behind hooks 333, 335, 345, 346 and 352. TearDown must reset the
    // same list so that later tests don't meet this fake.
    for (int n : {27, 29, 39, 40, 46}) standin_->set_body(n, &GameBody);
    // The fakes stay in place for the whole process, so they are placed for the first test only.
    static bool placed = false;
    if (!placed) {
      testkit::PlaceGuestFake(0x8237F958, &Recorded<0x8237F958>);
      testkit::PlaceGuestFake(0x8235FBA8, &Recorded<0x8235FBA8>);
      testkit::PlaceGuestFake(0x8236B420, &Recorded<0x8236B420>);
      testkit::PlaceGuestFake(0x825D67D0, &Recorded<0x825D67D0>);
      testkit::PlaceGuestFake(0x825D8938, &Recorded<0x825D8938>);
      placed = true;
    }
    // The address is rounded down to a 4096-byte boundary, and the whole page holding the word is
    // committed before anything is stored there.
    ASSERT_TRUE(CommitGuestMemory(mods::kCustomSchoolRecordWord & ~0xFFFu, 0x1000));
    ASSERT_TRUE(CommitGuestMemory(mods::kCareerWord & ~0xFFFu, 0x1000));
    record_ = testkit::GuestScratch(512);
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), record_);
    std::strcpy(reinterpret_cast<char*>(GuestToHost(record_ + 26)), "Riverside");
    std::strcpy(reinterpret_cast<char*>(GuestToHost(record_ + 49)), "Otters");
    // The byte starts at 1 so that a test can see the hook clear it.
    GuestToHost(record_ + 48)[0] = 1;
    // 901 comes back as r5 of the first recorded call.
    StoreBE32(GuestToHost(record_ + 88), 901);
    StoreBE32(GuestToHost(record_ + 96), 4);
    career_ = testkit::GuestScratch(64);
    StoreBE32(GuestToHost(mods::kCareerWord), career_);
    page_ = testkit::GuestScratch(1024);
    // The word at +4 is the page's kind; 8 is the custom school page and 5 the second one.
    StoreBE32(GuestToHost(page_ + 4), 8);
    ctx_ = testkit::MakeGuestContext();
    mods::PageState() = {};
    g_calls.clear();
  }
  void TearDown() override {
    for (int n : {27, 29, 39, 40, 46}) standin_->set_body(n, nullptr);
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), 0);
    StoreBE32(GuestToHost(mods::kCareerWord), 0);
  }
  // Loads the registers as the game would and returns r3. The context is kept between runs, but
  // the four arguments are set again each time.
  uint32_t Run(void (*hook)(PPCContext&, uint8_t*), uint32_t setting, uint32_t r5 = 0, uint32_t r6 = 0) {
    ctx_.r3 = page_;
    ctx_.r4 = setting;
    ctx_.r5 = r5;
    ctx_.r6 = r6;
    hook(ctx_, GuestBase());
    return static_cast<uint32_t>(ctx_.r3);
  }

  const testkit::StandinInProcess* standin_ = nullptr;
  uint32_t record_ = 0, career_ = 0, page_ = 0;
  PPCContext ctx_{};
};

TEST_F(NameEntryHooks, TypedInitialKeepsFourCharactersAndShowsIt) {
  // Five characters, one more than an initial holds, so the cut is tested too.
  const uint32_t text = testkit::GuestCString("WXYZQ"), result = testkit::GuestScratch(16);
  Run(hooks::SchoolSettingHook345, 88, text, result);
  EXPECT_STREQ(mods::PageState().initial, "WXYZ");
  EXPECT_EQ(LoadBE32(GuestToHost(record_ + 192)), 3u) << "Show Name is Custom Initial";
  EXPECT_EQ(LoadBE32(GuestToHost(result)), 88u);
  EXPECT_EQ(GuestToHost(record_ + 48)[0], 0);
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls[0].address, 0x8237F958u);
  // The jersey text goes to the career block 4 bytes in, not to its start.
  EXPECT_EQ(g_calls[0].r3, career_ + 4);
  EXPECT_EQ(g_calls[0].text, "WXYZ");
  EXPECT_EQ(g_calls[0].r5, 901u);
  ASSERT_EQ(g_calls.size(), 4u) << "then the preview is redrawn";
  EXPECT_EQ(g_calls[3].address, 0x825D67D0u);
  EXPECT_EQ(g_calls[3].r3, page_);
  // The keyboard starts from the current initial; the title is fixed.
  EXPECT_EQ(testkit::ReadGuestCString(Run(hooks::SchoolSettingHook331, 88)), "WXYZ");
  // Typing changes the current initial alone; the saved one is still empty from SetUp.
  EXPECT_EQ(testkit::ReadGuestCString(Run(hooks::SchoolSettingHook332, 88)), "");
  EXPECT_EQ(testkit::ReadGuestCString(Run(hooks::SchoolSettingHook336, 88)), "Custom Initial");
}

TEST_F(NameEntryHooks, TypedSchoolNameIsRegistered) {
  // Show Name 1 means the school name is on the jersey, so typing that name must also refresh it.
  StoreBE32(GuestToHost(record_ + 192), 1);
  // The two trailing spaces must be gone from the registered name, which is then 29 characters
  // long.
  const uint32_t text = testkit::GuestCString("Riverside Academy of the Arts  ");
  Run(hooks::SchoolSettingHook345, 76, text, testkit::GuestScratch(16));
  EXPECT_EQ(mods::TypedSchoolName(), "Riverside Academy of the Arts");
  const std::vector<std::string> names = mods::LongSchoolNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Riverside Academy of the Arts"), names.end());
  EXPECT_EQ(g_seen_setting, 76u) << "the game's body stores the name";
  EXPECT_EQ(GuestToHost(record_ + 48)[0], 0);
  ASSERT_FALSE(g_calls.empty()) << "Show Name School: the jersey text follows";
  // The fake body stores nothing, so the jersey still gets "Riverside" from the record. The text
  // comes from the record, not from the typed name.
  EXPECT_EQ(g_calls[0].text, "Riverside");
}

TEST_F(NameEntryHooks, LockedPageOrNoCareerLeavesTheJerseyAlone) {
  // The lock stops the calls that change the jersey, while the typed initial is still kept in the
  // page state.
  GuestToHost(page_ + mods::kPageLockOffset)[0] = 1;
  Run(hooks::SchoolSettingHook345, 88, testkit::GuestCString("AB"), testkit::GuestScratch(16));
  EXPECT_STREQ(mods::PageState().initial, "AB");
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(NameEntryHooks, EntryFlagWordFocusAndSharedAnswers) {
  const uint32_t flags = testkit::GuestScratch(16);
  // 77 is a marker: it stays unless the hook writes its zero.
  StoreBE32(GuestToHost(page_ + 864), 77);
  // This run also sets the current setting to 88, which the flag word checks below depend on.
  Run(hooks::SchoolSettingHook346, 88);
  EXPECT_EQ(LoadBE32(GuestToHost(page_ + 864)), 0u) << "a host setting's focus clears the word";
  StoreBE32(GuestToHost(record_ + 192), 3);
  Run(hooks::SchoolSettingHook335, 88, flags);
  // The body saw 76 although the hook was asked about 88.
  EXPECT_EQ(g_seen_setting, 76u);
  EXPECT_EQ(LoadBE32(GuestToHost(flags)), 4u);
  // With Show Name no longer 3, the same entry must replace the earlier 4 with 0.
  StoreBE32(GuestToHost(record_ + 192), 1);
  Run(hooks::SchoolSettingHook335, 88, flags);
  EXPECT_EQ(LoadBE32(GuestToHost(flags)), 0u);

  StoreBE32(GuestToHost(page_ + 864), 77);
  // Setting 25 lies outside the host range, so the marker survives, but the focus is still
  // recorded.
  Run(hooks::SchoolSettingHook346, 25);
  EXPECT_EQ(LoadBE32(GuestToHost(page_ + 864)), 77u);
  EXPECT_EQ(mods::PageState().current_setting, 25u);

  // Pairs of the setting asked and the setting the body must see. The last two, 88 and 9, have no
  // game setting beside them and pass unchanged.
  const uint32_t shared[][2] = {{83, 26}, {86, 26}, {85, 12}, {80, 25}, {84, 25}, {88, 88}, {9, 9}};
  for (const auto& c : shared) {
    Run(hooks::SchoolSettingHook333, c[0]);
    EXPECT_EQ(g_seen_setting, c[1]) << c[0];
  }
}

TEST_F(NameEntryHooks, ChangesOfHostSettingsGoToTheChangeFunction) {
  EXPECT_EQ(Run(hooks::SchoolSettingHook352, 78, 3, 4), 0x5151u);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].address, 0x825D8938u);
  EXPECT_EQ(g_calls[0].r3, page_);
  // The 3 and 4 were passed in r5 and r6 and arrive one register lower, because the setting number
  // is left out.
  EXPECT_EQ(g_calls[0].r4, 3u);
  EXPECT_EQ(g_calls[0].r5, 4u);
  // 87 is above the 80 to 85 range, so the game's body answers.
  EXPECT_EQ(Run(hooks::SchoolSettingHook352, 87, 3, 4), 0x600Du);
  EXPECT_EQ(Run(hooks::SchoolSettingHook352, 83, 3, 4), 0x5151u);
  // Kind 5 turns the page into the second school page. There 78 goes back to the game, while 84 is
  // still a host setting.
  StoreBE32(GuestToHost(page_ + 4), 5);
  EXPECT_EQ(Run(hooks::SchoolSettingHook352, 78, 3, 4), 0x600Du) << "the strengths are the custom page's";
  EXPECT_EQ(Run(hooks::SchoolSettingHook352, 84, 3, 4), 0x5151u);
}

}  // namespace
