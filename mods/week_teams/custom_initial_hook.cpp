// CustomInitialHook: the game's jersey-text function. The custom school
// page's own calls get the custom initial being edited when the school shows
// it; every text too long for the jersey front is ended at a blank.
#include <cstring>

#include "mods/hooks/guest_peek.h"
#include "mods/hooks/guest_text.h"
#include "mods/hooks/guest_text_object.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/tdb/guest_string.h"
#include "mods/week_teams/jersey_text.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/memory/guest_memory.h"

namespace {

constexpr uint32_t kPageCallers[] = {0x825EFBB0, 0x825EECD8};
constexpr uint32_t kInitialBufferBytes = 32, kInitialTextAt = 16;
constexpr uint32_t kTextMax = 256;

bool FromThePage(uint32_t lr) {
  for (uint32_t caller : kPageCallers) {
    if (lr == caller) return true;
  }
  return false;
}

// The buffer holding the object and the text of the page's custom initial.
uint32_t PageInitialText() {
  static const uint32_t buffer = tdb::MakeGuestString("", kInitialBufferBytes);
  if (buffer == 0) return 0;
  const char* initial = mods::PageState().initial;
  std::memcpy(GuestToHost(buffer + kInitialTextAt), initial, mods::kInitialLength + 1);
  mods::WriteGuestTextObject(buffer, buffer + kInitialTextAt, static_cast<uint32_t>(strnlen(initial, mods::kInitialLength)));
  return buffer;
}

void CutJerseyText(uint32_t object) {
  mods::GuestTextObject o;
  if (!mods::ReadGuestTextObject(object, o)) return;
  size_t length = 0;
  const char* text = mods::FindGuestText(o.start, kTextMax, length);
  if (text == nullptr) return;
  if (const auto cut = mods::JerseyTextCut({text, length})) GuestToHost(o.start + static_cast<uint32_t>(*cut))[0] = 0;
}

}  // namespace

GUEST_HOOK(CustomInitialHook, 0x8237F958) {
  const uint32_t record = mods::CustomSchoolRecord();
  if (FromThePage(mods::HookLr(ctx)) && record != 0 && (mods::PeekGuestWord(record + mods::kRecordShowName) & 3) == 3) {
    if (const uint32_t buffer = PageInitialText()) ctx.r4 = buffer;
  }
  CutJerseyText(mods::HookArg(ctx, 4));
  CallOriginal<14>(ctx, base);
}
