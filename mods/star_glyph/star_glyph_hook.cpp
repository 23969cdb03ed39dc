// StarGlyphHook: the game's font loader gets each TrueType font (r4 its
// guest address, r5 its length) with the star drawn in at code 164, when the
// whole font lies in committed guest memory and qualifies. The game's body
// then runs with the registers as they came.
#include <atomic>

#include "mods/hooks/hook_registers.h"
#include "mods/star_glyph/star_glyph.h"
#include "mods/star_glyph/star_glyph_drawn.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

namespace {
std::atomic<bool> g_star_glyph_drawn{false};
}

bool StarGlyphDrawn() { return g_star_glyph_drawn.load(); }

}  // namespace mods

GUEST_HOOK(StarGlyphHook, 0x827CDE50) {
  const uint32_t font = mods::HookArg(ctx, 4), length = mods::HookArg(ctx, 5);
  if (length != 0 && GuestBase() != nullptr && GuestRangeCommitted(font, length) &&
      mods::DrawStarGlyph(GuestToHost(font), length)) {
    mods::g_star_glyph_drawn.exchange(true);
  }
  CallOriginal<49>(ctx, base);
}
