// OpponentStrengthHook: after the game builds the opponent's roster (team
// 611 + level) for a game, the roster's defence takes the ratings of the
// roster of the wanted defence level, position by position, and CHAMP sides
// are raised.
#include <algorithm>
#include <array>

#include "mods/champ/champ_queries.h"
#include "mods/champ/champ_state.h"
#include "mods/hooks/hook_registers.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/log/log.h"

namespace {

constexpr uint32_t kCaller = 0x830FC750;
constexpr uint32_t kRosterKind = 7;
constexpr uint32_t kFirstLevelTeam = 611, kLastLevelTeam = 619;
constexpr uint32_t kBuildRoster = 0x830E4BA8;  // the game's roster builder (team, kind)
constexpr int kPositions = 21;
constexpr size_t kBest = 11;

// Copies every rating of the source roster's player of the same position,
// the k-th player of a position taking the source's k-th (or its last).
void CopyRatings(PPCContext& ctx, uint32_t team, uint32_t source_team) {
  const std::vector<mods::PlayerRecord> from = mods::TeamPlayersBySide(ctx, source_team, 1);
  const std::vector<mods::PlayerRecord> to = mods::TeamPlayersBySide(ctx, team, 1);
  std::array<size_t, kPositions> taken{};
  for (const mods::PlayerRecord& p : to) {
    std::vector<uint32_t> same;
    for (const mods::PlayerRecord& s : from) {
      if (s.position == p.position) same.push_back(s.id);
    }
    const size_t k = taken[p.position]++;
    if (same.empty()) continue;
    const uint32_t source = same[k < same.size() ? k : same.size() - 1];
    for (int f = 0; f < mods::kRatingFields; ++f) {
      const uint32_t tag = mods::RatingFieldTag(f);
      const int32_t x = mods::ReadPlayerField(ctx, source, tag);
      // A field the source lacks reads as -1 and is not written (ratings are 0..99).
      if (x != -1) mods::WritePlayerField(ctx, p.id, tag, static_cast<uint32_t>(x));
    }
  }
}

void RaiseSide(PPCContext& ctx, uint32_t team, int side) {
  for (const mods::PlayerRecord& p : mods::TeamPlayersBySide(ctx, team, side)) {
    for (int f = 0; f < mods::kRatingFields; ++f) {
      const uint32_t tag = mods::RatingFieldTag(f);
      const int32_t x = mods::ReadPlayerField(ctx, p.id, tag);
      if (x >= 50 && x <= 98) mods::WritePlayerField(ctx, p.id, tag, mods::RaisedRating(static_cast<uint32_t>(x)));
    }
  }
}

uint32_t BestAverage(PPCContext& ctx, uint32_t team, int side) {
  const std::vector<mods::PlayerRecord> players = mods::TeamPlayersBySide(ctx, team, side);
  const size_t n = std::min(players.size(), kBest);
  if (n == 0) return 0;
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += players[i].overall;
  return static_cast<uint32_t>(sum / n);
}

}  // namespace

GUEST_HOOK(OpponentStrengthHook, 0x830E4CD0) {
  const uint32_t team = mods::HookArg(ctx, 3), kind = mods::HookArg(ctx, 4), lr = mods::HookLr(ctx);
  CallOriginal<75>(ctx, base);
  if (lr != kCaller || kind != kRosterKind || team < kFirstLevelTeam || team > kLastLevelTeam) return;
  const mods::StrengthPair wanted = mods::DecodeStrength(mods::GameOpponentStrength.load());
  const uint32_t defence = std::min(wanted.defence, 3u);
  if (defence != mods::StrengthLevelTable[team - kFirstLevelTeam].defence) {
    const uint32_t source_team = kFirstLevelTeam + mods::DefenceLevels[defence];
    GuestCall(ctx, kBuildRoster, {source_team, kRosterKind});
    CopyRatings(ctx, team, source_team);
    mods::DeleteTeamPlayers(ctx, source_team);
  }
  if (wanted.offence == mods::kChamp) RaiseSide(ctx, team, 0);
  if (wanted.defence == mods::kChamp) RaiseSide(ctx, team, 1);
  const mods::StrengthPair logged = mods::DecodeStrength(mods::GameOpponentStrength.load());
  Log("game mods: opponent of strength %u/%u from team %u, the best 11 average %u/%u", logged.offence,
      logged.defence, team, BestAverage(ctx, team, 0), BestAverage(ctx, team, 1));
}
