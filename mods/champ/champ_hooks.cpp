// The CHAMP team's hooks: its place in the playoff set-up (323) and the
// swap of its id for that place (322), its wins in simulated playoff games
// (320), and its mark in matchup texts (311 opens the scope, 372 writes it).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "mods/champ/champ_queries.h"
#include "mods/champ/champ_state.h"
#include "mods/hooks/guest_text.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_names/long_school_names.h"
#include "mods/star_glyph/star_glyph_drawn.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace mods {
std::atomic<uint32_t> GameOpponentStrength{0};
std::atomic<uint32_t> ChampSchool{0};
std::atomic<uint32_t> ChampPlayoffId{0};
}  // namespace mods

namespace {

thread_local int MatchupTextScope = 0;

constexpr uint32_t kFirstPlayoffGame = 12, kLastPlayoffGame = 25;
constexpr int kMaxReruns = 1000;
constexpr size_t kContextRestored = 2640;
constexpr uint32_t kMatchupBuffers = 4, kMatchupBufferBytes = 320;
constexpr uint32_t kSubstitutedCallersBelow = 0x82C70000;

bool ChampSide(PPCContext& ctx, int32_t school) {
  return school >= 1 && school <= 15 && mods::SchoolStrengths(ctx, static_cast<uint32_t>(school)).Champ();
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
bool SameIgnoringCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

GUEST_HOOK(MatchupTextScopeHook, 0x822ABDE8) {
  MatchupTextScope = 1;
  CallOriginal<4>(ctx, base);
  MatchupTextScope = 0;
}

// A simulated playoff game of the CHAMP team against a school other than the
// player's is run again until the CHAMP side wins (r3: 0 home, 1 away).
GUEST_HOOK(ChampWinHook, 0x82373ED8) {
  alignas(64) PPCContext first = ctx;
  const uint32_t game = mods::HookArg(ctx, 4);
  CallOriginal<13>(ctx, base);
  if (game < kFirstPlayoffGame || game > kLastPlayoffGame) return;
  int wanted, other_side;
  if (ChampSide(ctx, mods::GameSide(ctx, game, 0))) {
    wanted = 0, other_side = 1;
  } else if (ChampSide(ctx, mods::GameSide(ctx, game, 1))) {
    wanted = 1, other_side = 0;
  } else {
    return;
  }
  if (mods::GameSide(ctx, game, other_side) == 0) return;
  for (int run = 0; run < kMaxReruns && static_cast<uint32_t>(ctx.r3) != static_cast<uint32_t>(wanted); ++run) {
    std::memcpy(static_cast<void*>(&ctx), &first, kContextRestored);
    CallOriginal<13>(ctx, base);
  }
  Log("game mods: the CHAMP team wins playoff game %u", game);
}

GUEST_HOOK(ChampSwapHook, 0x82381DA8) {
  const uint32_t champ = mods::ChampSchool.load(), place = mods::ChampPlayoffId.load();
  if (champ != place) {
    for (int r : {6, 7}) {
      const uint32_t v = mods::HookArg(ctx, r);
      if (v == champ) GuestRegister(ctx, r) = place;
      else if (v == place) GuestRegister(ctx, r) = champ;
    }
  }
  CallOriginal<15>(ctx, base);
}

// The playoff set-up: one CHAMP school is kept, and it takes a place among
// the school ids 4 to 11 while the game's body runs.
GUEST_HOOK(ChampPlayoffHook, 0x82384480) {
  const uint32_t champ = mods::FindChampSchool(ctx);
  mods::ChampSchool = champ;
  mods::DemoteOtherChamps(ctx, champ);
  const uint32_t place = champ == 0 ? 0 : champ >= 4 && champ <= 11 ? champ : (champ & 7) + 4;
  mods::ChampPlayoffId = place;
  if (champ != 0) Log("game mods: the CHAMP team, school %u, plays the playoffs as %u", champ, place);
  CallOriginal<16>(ctx, base);
  mods::ChampPlayoffId = 0;
  mods::ChampSchool = 0;
}

// "at " or "vs " and the CHAMP school's name and nickname: the mark goes in
// front of the name. Texts of callers below 0x82C70000 get whole long names.
GUEST_HOOK(MatchupTeamNameHook, 0x82C9DCE0) {
  const uint32_t text_at = mods::HookArg(ctx, 3);
  uint32_t result = text_at;
  std::string text;
  if (MatchupTextScope == 1 && text_at > 0xFFF && mods::ReadGuestText(text_at, 4096, text) &&
      (text.compare(0, 3, "at ") == 0 || text.compare(0, 3, "vs ") == 0)) {
    const uint32_t champ = mods::FindChampSchool(ctx);
    if (champ != 0) {
      std::string name, nickname;
      mods::ReadSchoolNames(ctx, champ, name, nickname);
      const std::string rest = text.substr(3, 256);
      const size_t head = std::min<size_t>(name.size(), 17);
      if (rest.size() >= nickname.size() && rest.size() >= head &&
          SameIgnoringCase(rest.data(), name.data(), head) &&
          SameIgnoringCase(rest.data() + rest.size() - nickname.size(), nickname.data(), nickname.size())) {
        static const uint32_t buffers = RuntimeHeapAlloc(kMatchupBuffers * kMatchupBufferBytes, 16);
        static std::atomic<uint32_t> next{0};
        if (buffers != 0) {
          const uint32_t buffer = buffers + (next++ % kMatchupBuffers) * kMatchupBufferBytes;
          const char* mark = mods::StarGlyphDrawn() ? "\xC2\xA4" : "*";
          std::snprintf(reinterpret_cast<char*>(GuestToHost(buffer)), kMatchupBufferBytes, "%.3s%s %s",
                        text.c_str(), mark, rest.c_str());
          result = buffer;
        }
      }
    }
  }
  if (static_cast<uint32_t>(ctx.lr) < kSubstitutedCallersBelow) result = mods::SubstituteLongSchoolName(result);
  if (result != text_at) ctx.r3 = result;
  CallOriginal<63>(ctx, base);
}
