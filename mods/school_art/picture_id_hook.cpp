// The menu's picture numbers of the custom school lists (slot 371): the
// highlight script gives the custom stadium and logo the placeholder values
// 0x7A7E and 0x7A7F, and after the game's body turns the value into a
// picture number at the call from 0x829C8718, the placeholder is answered
// with the stadium's picture or the logo's preview picture (900-907).
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_art/preview_pictures.h"
#include "mods/school_art/stadium_picture.h"
#include "mods/school_page/school_page_guest.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {

constexpr uint32_t kMenuPictureCaller = 0x829C8718;
constexpr uint32_t kStadiumPlaceholder = 0x7A7E, kLogoPlaceholder = 0x7A7F;

}  // namespace

GUEST_HOOK(PictureIdHook, 0x82C9A158) {
  const uint32_t word = mods::HookArg(ctx, 5);
  const uint32_t lr = mods::HookLr(ctx);
  CallOriginal<62>(ctx, base);
  if (lr != kMenuPictureCaller || !GuestRangeCommitted(word, 4)) return;
  const uint32_t w = LoadBE32(GuestToHost(word));
  uint32_t answer;
  if (w == kStadiumPlaceholder) {
    answer = mods::StadiumPictureOf(ctx, mods::CustomSchoolRecord());
  } else if (w == kLogoPlaceholder) {
    answer = mods::PreviewPictureFor(mods::PageState().logo);
  } else {
    return;
  }
  StoreBE32(GuestToHost(word), answer);
}
