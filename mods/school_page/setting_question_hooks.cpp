// The setting questions of the school pages for the host's settings: value
// (343), value when the page was opened (347), option count (351), option
// text (344) and setting an option (349). Other settings, and pages that fail
// the page test, go to the game's body.
#include "mods/addon_logos/logo_catalogue.h"
#include "mods/addon_stadiums/addon_stadiums.h"
#include "mods/champ/champ_queries.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/school_page/school_page_lists.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {

// Colour texts for settings 81 and 82 are fetched by asking the game's text body about this
// setting instead.
constexpr uint32_t kColourSetting = 67;

// This is the first of three gates. The page test comes next, and after it an empty answer from
// the host can still send the question to the game. Setting 79 is not a host setting although its
// neighbours are.
bool HostSetting(uint32_t setting) {
  return setting == 12 || setting == 78 || (setting >= 80 && setting <= 88);
}

// The question a hook answers: what it needs to know differs.
enum class Question { kValue, kOpening, kCount, kText, kSet };

// What the answers of this setting need, read only for that setting (the
// colour count only where the answer depends on it: the text and the setter
// of a colour don't).
mods::PageFacts Gather(PPCContext& ctx, uint32_t page, uint32_t setting, Question question) {
  const bool opening = question == Question::kOpening;
  // Fields that are not filled below keep their defaults. The difficulty count is one of them,
  // because hook 351 answers the strengths' count before it would gather anything.
  mods::PageFacts f;
  f.kind = mods::SchoolPageKind(page);
  f.locked = mods::PageLocked(page);
  const uint32_t record = mods::CustomSchoolRecord();
  // Without a record there is no address to read from, so show name and strength are left at their
  // defaults and the flag tells the answers so.
  f.has_record = record != 0;
  if (record) {
    f.show_name = mods::PeekGuestWord(record + mods::kRecordShowName);
    f.strength = mods::PeekGuestWord(record + mods::kRecordStrength);
  }
  if (setting == 80) {
    // The catalogue is built before it is fetched, on each question about setting 80, so the
    // option positions and the names come from the same list.
    mods::BuildLogoCatalogue(ctx);
    f.catalogue = mods::LogoCatalogue();
  } else if ((setting == 81 || setting == 82) && !f.locked && question != Question::kText &&
             question != Question::kSet) {
    f.colour_count = mods::RefreshLogoColourList(ctx, page);
  } else if (setting == 12) {
    f.stadium_active = mods::StadiumExtensionActive(page, setting);
    f.addon_stadiums = static_cast<uint32_t>(mods::AddonStadiums().size());
    // The stadium option is read only while the extension is active; otherwise the value question
    // goes to the game.
    if (f.stadium_active) f.stadium_option = mods::StadiumOptionOfRecord(record);
  } else if ((setting == 78 || setting == 87) && opening && record) {
    // The opening strengths are looked up by the school id in the record. The current ones come
    // from the record's own strength word, which the setter changes.
    const mods::StrengthPair pair = mods::SchoolStrengths(ctx, mods::PeekGuestWord(record + mods::kRecordSchool));
    f.opening_offence = pair.offence;
    f.opening_defence = pair.defence;
  }
  return f;
}

// Page and setting are filled in before the test, so they are valid even when the result is false.
// Hook 351 relies on that.
bool Answers(PPCContext& ctx, uint32_t& page, uint32_t& setting) {
  page = mods::HookArg(ctx, 3);
  setting = mods::HookArg(ctx, 4);
  return HostSetting(setting) && mods::PageTestPasses(mods::SchoolPageKind(page), setting);
}

}  // namespace

GUEST_HOOK(SettingValueHook, 0x825DE968) {
  uint32_t page, setting;
  if (!Answers(ctx, page, setting)) return CallOriginal<37>(ctx, base);
  const auto value = mods::HostSettingValue(setting, mods::PageState(), Gather(ctx, page, setting, Question::kValue));
  // A setting that passed both gates can still have no host answer, such as the stadium setting on
  // a locked page.
  if (!value) return CallOriginal<37>(ctx, base);
  mods::SetHookAnswer(ctx, static_cast<int32_t>(*value));
}

GUEST_HOOK(SchoolSettingHook347, 0x825E3F48) {
  uint32_t page, setting;
  if (!Answers(ctx, page, setting)) return CallOriginal<41>(ctx, base);
  const auto value = mods::HostSettingOpeningValue(setting, mods::PageState(), Gather(ctx, page, setting, Question::kOpening));
  if (!value) return CallOriginal<41>(ctx, base);
  mods::SetHookAnswer(ctx, static_cast<int32_t>(*value));
}

GUEST_HOOK(SchoolSettingHook351, 0x825F0EC0) {
  uint32_t page, setting;
  const bool answers = Answers(ctx, page, setting);
  // The strengths' count is also answered when the page test fails, provided that the return
  // address is this one caller. That is why the result of Answers is kept instead of returning at
  // once.
  if ((setting == 78 || setting == 87) && (answers || mods::HookLr(ctx) == mods::kRememberedDifficultyCaller)) {
    return mods::SetHookAnswer(ctx, static_cast<int32_t>(mods::DifficultyCount(ctx, mods::CustomSchoolRecord())));
  }
  if (!answers) return CallOriginal<45>(ctx, base);
  const auto count = mods::HostOptionCount(setting, Gather(ctx, page, setting, Question::kCount));
  if (!count) return CallOriginal<45>(ctx, base);
  mods::SetHookAnswer(ctx, static_cast<int32_t>(*count));
}

GUEST_HOOK(SettingOptionTextHook, 0x825DF778) {
  uint32_t page, setting;
  if (!Answers(ctx, page, setting)) return CallOriginal<38>(ctx, base);
  // The facts are kept because a logo answer is an index into this same catalogue, which is read
  // again below.
  const mods::PageFacts f = Gather(ctx, page, setting, Question::kText);
  const auto text = mods::HostOptionText(setting, mods::HookArg(ctx, 5), f);
  if (!text) return CallOriginal<38>(ctx, base);
  uint32_t answer = 0;
  switch (text->kind) {
    // The answer is a guest address, so a host string needs a copy that the guest can reach.
    case mods::OptionText::kHost: answer = mods::GuestTextOf(text->text); break;
    // The registers are rewritten so that the game answers for its own colour setting. Option 4 of
    // setting 81, for example, becomes option 3 of setting 67.
    case mods::OptionText::kGameColour:
      ctx.r4 = kColourSetting;
      ctx.r5 = text->index;
      return CallOriginal<38>(ctx, base);
    // A catalogue entry holds the guest address of the name in its upper 32 bits, with the logo id
    // below.
    case mods::OptionText::kLogoName: answer = static_cast<uint32_t>(f.catalogue[text->index] >> 32); break;
    case mods::OptionText::kStadiumName: answer = mods::AddonStadiums()[text->index].name; break;
    case mods::OptionText::kHelmetText: answer = mods::HelmetStyleGuestTexts(ctx, page)[text->index]; break;
  }
  mods::SetHookAnswer(ctx, static_cast<int32_t>(answer));
}

GUEST_HOOK(SchoolSettingHook349, 0x825EE218) {
  uint32_t page, setting;
  if (!Answers(ctx, page, setting)) return CallOriginal<43>(ctx, base);
  // The setter writes the logo and helmet choices straight into the page state. What belongs in
  // the record comes back in the result and is stored below.
  const auto out = mods::SetHostSetting(setting, mods::HookArg(ctx, 5), mods::PageState(), Gather(ctx, page, setting, Question::kSet));
  if (!out) return CallOriginal<43>(ctx, base);
  const uint32_t record = mods::CustomSchoolRecord();
  if (record) {
    // Guest words are big-endian, so the whole word goes through StoreBE32. The setter has already
    // merged in whatever must be kept.
    if (out->show_name) StoreBE32(GuestToHost(record + mods::kRecordShowName), *out->show_name);
    if (out->strength) StoreBE32(GuestToHost(record + mods::kRecordStrength), *out->strength);
    if (out->stadium_option) mods::SetStadiumOption(record, *out->stadium_option);
  }
  // Both calls come after the stores, so anything they read from the record is already new. They
  // run even when there is no record.
  if (out->apply_show_name) mods::ApplyShowName(ctx, page);
  if (out->refresh_preview) mods::RefreshSchoolPreview(ctx, page);
}
