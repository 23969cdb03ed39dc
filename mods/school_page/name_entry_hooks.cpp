// The keyboard entries of the school pages: the Show Name's custom initial on
// the custom school page (the texts to start with, its title, its flag word
// and the typed text), and the school name typed into the game's own entries.
#include <cstring>
#include <string>

#include "mods/hooks/guest_peek.h"
#include "mods/hooks/guest_text.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_names/long_school_names.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/school_page/school_page_lists.h"
#include "mods/tdb/guest_string.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {

constexpr uint32_t kShowNameSetting = 88, kSchoolNameSetting = 76, kNicknameSetting = 77, kNameSetting = 9;
constexpr uint32_t kCustomInitialEntry = 4, kCustomInitialShowName = 3;
constexpr uint32_t kTypedTextMax = 32;
constexpr uint32_t kRecordNameDone = 48;
constexpr uint32_t kSavedInitialOffset = 16;

// Both conditions matter: setting 88 on another page goes to the game's body in the four hooks
// that ask this.
bool InitialEntry(PPCContext& ctx) {
  return mods::HookArg(ctx, 4) == kShowNameSetting &&
         mods::SchoolPageKind(mods::HookArg(ctx, 3)) == mods::kCustomSchoolPage;
}

// The 32-byte buffer of the initials: the current one at +0, the saved one at +16.
uint32_t InitialsBuffer() {
  // The buffer is made once and its address reused, so a later call overwrites the texts an
  // earlier caller was given.
  static const uint32_t buffer = tdb::MakeGuestString("", 32);
  if (buffer) {
    std::memcpy(GuestToHost(buffer), mods::PageState().initial, mods::kInitialLength + 1);
    // Both texts are copied afresh on each call, terminator included, so the guest sees the page
    // state as it is now.
    std::memcpy(GuestToHost(buffer + kSavedInitialOffset), mods::PageState().saved_initial, mods::kInitialLength + 1);
  }
  return buffer;
}

// Reads up to 32 characters and drops trailing spaces; a text of nothing but spaces becomes empty.
std::string TypedText(uint32_t address) {
  char text[kTypedTextMax + 1] = {};
  // One byte is read at a time, so a short text near the end of readable memory still works: the
  // loop ends at the terminator or at the first unreadable byte.
  for (uint32_t i = 0; i < kTypedTextMax; ++i) {
    if (!mods::PeekGuestBytes(address + i, &text[i], 1) || text[i] == 0) break;
  }
  std::string out(text);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Clears the byte at +48 of the record; without a record nothing is written.
void ClearNameDone(uint32_t record) {
  if (record) GuestToHost(record + kRecordNameDone)[0] = 0;
}

}  // namespace

GUEST_HOOK(SchoolSettingHook331, 0x825D6508) {
  if (!InitialEntry(ctx)) return CallOriginal<25>(ctx, base);
  ctx.r3 = InitialsBuffer();
}

GUEST_HOOK(SchoolSettingHook332, 0x825D6578) {
  if (!InitialEntry(ctx)) return CallOriginal<26>(ctx, base);
  const uint32_t buffer = InitialsBuffer();
  // A failed allocation must stay 0. Adding the offset to it would return 16, which is not a null
  // pointer.
  ctx.r3 = buffer ? buffer + kSavedInitialOffset : 0;
}

GUEST_HOOK(SchoolSettingHook336, 0x825D8AF0) {
  if (!InitialEntry(ctx)) return CallOriginal<30>(ctx, base);
  ctx.r3 = mods::GuestTextOf("Custom Initial");
}

// The entry's flag word: the custom initial asks for a short entry.
GUEST_HOOK(SchoolSettingHook335, 0x825D8A50) {
  if (!InitialEntry(ctx)) return CallOriginal<29>(ctx, base);
  // The address of the flag word is kept now, since the body may change r5.
  const uint32_t flags = mods::HookArg(ctx, 5);
  // The body runs as if for the school name, setting 76. Whatever it puts in the flag word is
  // replaced below.
  ctx.r4 = kSchoolNameSetting;
  CallOriginal<29>(ctx, base);
  const uint32_t record = mods::CustomSchoolRecord();
  // The focused setting comes from the focus hook, not from r4. The low two bits of Show Name must
  // be 3 for the word to become 4; otherwise it becomes 0.
  const bool initial = mods::PageState().current_setting == kShowNameSetting && record &&
                       (mods::PeekGuestWord(record + mods::kRecordShowName) & 3) == kCustomInitialShowName;
  if (GuestRangeCommitted(flags, 4)) StoreBE32(GuestToHost(flags), initial ? kCustomInitialEntry : 0);
}

GUEST_HOOK(SchoolSettingHook345, 0x825E0198) {
  const uint32_t page = mods::HookArg(ctx, 3), setting = mods::HookArg(ctx, 4);
  const uint32_t text = mods::HookArg(ctx, 5), result = mods::HookArg(ctx, 6);
  const uint32_t record = mods::CustomSchoolRecord();
  // This stands before the page test, so a name typed on any page is registered, and before the
  // game's body, so code the body reaches already finds the typed name.
  if (setting == kSchoolNameSetting || setting == kNameSetting) {
    const std::string name = TypedText(text);
    mods::SetTypedSchoolName(name);
    mods::RememberLongSchoolName(name);
  }
  if (mods::SchoolPageKind(page) != mods::kCustomSchoolPage) {
    CallOriginal<39>(ctx, base);
    // Other pages get the game's own handling and the cleared byte, with no jersey update.
    return ClearNameDone(record);
  }
  if (setting == kShowNameSetting) {
    // The array is zero-filled and one longer than the limit, so the copy below always ends in a
    // terminator. "WXYZQ" is kept as "WXYZ".
    char initial[mods::kInitialLength + 1] = {};
    for (uint32_t i = 0; i < mods::kInitialLength; ++i) {
      if (!mods::PeekGuestBytes(text + i, &initial[i], 1) || initial[i] == 0) break;
    }
    std::memcpy(mods::PageState().initial, initial, sizeof initial);
    // Typing an initial also selects it: Show Name becomes 3.
    if (record) StoreBE32(GuestToHost(record + mods::kRecordShowName), kCustomInitialShowName);
    // The game's body is not run for this setting, so the hook itself writes the result word, the
    // setting number 88.
    if (GuestRangeCommitted(result, 4)) StoreBE32(GuestToHost(result), kShowNameSetting);
  } else {
    CallOriginal<39>(ctx, base);
  }
  ClearNameDone(record);
  // Read after the store or the game's body above, so the decision uses the record as it stands
  // now.
  const uint32_t show = record ? mods::PeekGuestWord(record + mods::kRecordShowName) : 0;
  // The jersey text is applied when the typed text is the one shown: the initial always, the
  // school name while Show Name is 1, the nickname while it is 2.
  if (setting == kShowNameSetting || (setting == kSchoolNameSetting && show == 1) ||
      (setting == kNicknameSetting && show == 2)) {
    mods::ApplyShowName(ctx, page);
  }
}
