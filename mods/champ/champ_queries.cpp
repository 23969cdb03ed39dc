/*
 * Builds its query texts once in guest memory and runs them for the hooks on stack below the
 * calling frame. Reads and writes ask CanQuery first; when it refuses, reads give their default
 * and writes do nothing, so callers see no error. FindChampSchool and DemoteOtherChamps loop over
 * strength reads, and TeamPlayersBySide is built from single field reads, so one call of these can
 * run many queries.
 */
#include "mods/champ/champ_queries.h"

#include <algorithm>
#include <cstring>

#include "mods/hooks/context_copy.h"
#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_query.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

const char RatingFieldTags[] =
    "RTSPIGAPDPSPCCAPRWAPHTCPRACPPHTPAHTPRPKPCAKPTRKPKTBPKATPKBPPKBRPJNIPATSPPMIPPMJPKRTPVSEP"
    "VCBPRASPVMSPVMJPLBIPSBRPWFBPSBPPFBPPVMPPVMFPHSBPSRPPCRPPVCMPVCZPTCPSFARTRTRPTIHPSRYPSLER"
    "RVOP";
static_assert(sizeof(RatingFieldTags) == 4 * kRatingFields + 1);

// RTSP at index 0 gives 0x52545350. The index must stay within 0 .. 44, as nothing checks it here.
uint32_t RatingFieldTag(int i) { return LoadBE32(RatingFieldTags + 4 * i); }

namespace {

// Each letter passes through uint8_t first, so a negative char cannot spread its sign bits over
// the other letters.
constexpr uint32_t Letters(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
         uint8_t(t[3]);
}

// The query texts, made once.
struct Queries {
  // Places are filled from left to right, and the word lists below follow that order. The blank
  // after each byte escape is needed: a hex digit there would become part of the escape.
  uint32_t strength = tdb::MakeGuestString("select 'KNRT' into \x82 from 'MTSH' where 'ITSH' = \x82\n");
  uint32_t set_strength = tdb::MakeGuestString("update 'MTSH' set 'KNRT' = \x82 where 'ITSH' = \x82\n");
  uint32_t home = tdb::MakeGuestString("select 'HPSH' into \x82 from 'GPSH' where 'IPSH' = \x82\n");
  uint32_t away = tdb::MakeGuestString("select 'APSH' into \x82 from 'GPSH' where 'IPSH' = \x82\n");
  uint32_t home_game = tdb::MakeGuestString("select 'IPSH' into \x82 from 'GPSH' where 'HPSH' = \x82\n");
  uint32_t away_game = tdb::MakeGuestString("select 'IPSH' into \x82 from 'GPSH' where 'APSH' = \x82\n");
  // The 0x8D place takes a column tag, which lets one text serve any player field.
  uint32_t field = tdb::MakeGuestString("select \x8D into \x85 from 'AGLP' where 'DIGP' = \x85\n");
  uint32_t set_field = tdb::MakeGuestString("update 'AGLP' set \x8D = \x85 where 'DIGP' = \x85\n");
  uint32_t delete_team = tdb::MakeGuestString("delete from 'AGLP' where 'DIGT' = \x85\n");
  uint32_t names = tdb::MakeGuestString(
      "select 'CTSH' into \x88 and 'CNMT' into \x88 from 'MTSH' where 'ITSH' = \x82\n");
};
const Queries& Q() {
  // A text that came out as 0 here stays 0, and CanQuery then refuses for the rest of the run.
  static const Queries q;
  return q;
}

// Queries need their texts and, below the caller's frame, committed stack
// for the copy's frame and the result words; without them every read gives
// its default and nothing is written.
bool CanQuery(const PPCContext& ctx) {
  const Queries& q = Q();
  const uint32_t texts[] = {q.strength, q.set_strength, q.home, q.away, q.home_game, q.away_game,
                            q.field, q.set_field, q.delete_team, q.names};
  for (uint32_t t : texts) {
    if (t == 0) return false;
  }
  const uint32_t frame = AlignedFrame(ctx);
  // The size test comes first, since a frame below the reserve would wrap the subtraction round to
  // a high address.
  return frame >= tdb::kQueryReserve && GuestRangeCommitted(frame - tdb::kQueryReserve, tdb::kQueryReserve);
}

}  // namespace

StrengthWord ReadStrengthWord(PPCContext& ctx, uint32_t school) { return ReadStrengthWordOr(ctx, school, 0); }

StrengthWord ReadStrengthWordOr(PPCContext& ctx, uint32_t school, StrengthWord fallback) {
  if (!CanQuery(ctx)) return fallback;
  return tdb::RunTdbQuery(ctx, Q().strength, {school}, fallback);
}

void WriteStrengthWord(PPCContext& ctx, uint32_t school, StrengthWord word) {
  if (!CanQuery(ctx)) return;
  const uint32_t words[2] = {word, school};
  tdb::RunTdbQueryWords(ctx, Q().set_strength, words, 2);
}

StrengthPair SchoolStrengths(PPCContext& ctx, uint32_t school) {
  return DecodeStrength(ReadStrengthWord(ctx, school));
}

int32_t GameSide(PPCContext& ctx, uint32_t game, int side) {
  if (!CanQuery(ctx)) return -1;
  // The cast turns the no-row answer 0xFFFFFFFF into -1, which keeps it apart from school 0.
  return static_cast<int32_t>(tdb::RunTdbQuery(ctx, side == 0 ? Q().home : Q().away, {game}, 0xFFFFFFFFu));
}

uint32_t FindChampSchool(PPCContext& ctx) {
  if (!CanQuery(ctx)) return 0;
  for (uint32_t school = 1; school < kSchools; ++school) {
    if (!SchoolStrengths(ctx, school).Champ()) continue;
    // A game id of 0 still counts as a game; only 0xFFFFFFFF means that the school has none on
    // that side.
    if (tdb::RunTdbQuery(ctx, Q().home_game, {school}, 0xFFFFFFFFu) != 0xFFFFFFFFu ||
        tdb::RunTdbQuery(ctx, Q().away_game, {school}, 0xFFFFFFFFu) != 0xFFFFFFFFu) {
      return school;
    }
  }
  return 0;
}

void DemoteOtherChamps(PPCContext& ctx, uint32_t keep) {
  for (uint32_t school = 1; school < kSchools; ++school) {
    if (school == keep) continue;
    const StrengthWord word = ReadStrengthWord(ctx, school);
    const StrengthPair pair = DecodeStrength(word);
    if (!pair.Champ()) continue;
    // A level of 4 drops to 3 and lower ones stay, so 2/4 becomes 2/3. The helmet bits come from
    // the word as read, because the encoded pair alone would replace them.
    WriteStrengthWord(ctx, school,
                      EncodeStrength(std::min(pair.offence, 3u), std::min(pair.defence, 3u)) | (word & kHelmetBits));
  }
}

void ReadSchoolNames(PPCContext& ctx, uint32_t school, std::string& name, std::string& nickname) {
  constexpr uint32_t kArea = 128, kBuffer = 64;
  name.clear();
  nickname.clear();
  if (!CanQuery(ctx)) return;
  const uint32_t area = AlignedFrame(ctx) - kArea;
  std::memset(GuestToHost(area), 0, kArea);
  const uint32_t words[3] = {area, area + kBuffer, school};
  tdb::RunTdbQueryWords(ctx, Q().names, words, 3);
  const char* text = reinterpret_cast<const char*>(GuestToHost(area));
  // At most 63 bytes are taken from each half, and the copies outlive the stack area.
  name.assign(text, strnlen(text, kBuffer - 1));
  nickname.assign(text + kBuffer, strnlen(text + kBuffer, kBuffer - 1));
}

int32_t ReadPlayerField(PPCContext& ctx, uint32_t player, uint32_t tag) {
  if (!CanQuery(ctx)) return -1;
  const uint32_t out = AlignedFrame(ctx) - tdb::kResultWordOffset;
  // Stays in place when no row matches, and so becomes the -1 answer.
  StoreBE32(GuestToHost(out), 0xFFFFFFFFu);
  const uint32_t words[3] = {tag, out, player};
  tdb::RunTdbQueryWords(ctx, Q().field, words, 3);
  return static_cast<int32_t>(LoadBE32(GuestToHost(out)));
}

void WritePlayerField(PPCContext& ctx, uint32_t player, uint32_t tag, uint32_t value) {
  if (!CanQuery(ctx)) return;
  const uint32_t words[3] = {tag, value, player};
  tdb::RunTdbQueryWords(ctx, Q().set_field, words, 3);
}

// Goes by the team column, while TeamPlayersBySide goes by the id range.
void DeleteTeamPlayers(PPCContext& ctx, uint32_t team) {
  if (!CanQuery(ctx)) return;
  const uint32_t words[1] = {team};
  tdb::RunTdbQueryWords(ctx, Q().delete_team, words, 1);
}

std::vector<PlayerRecord> TeamPlayersBySide(PPCContext& ctx, uint32_t team, int side) {
  std::vector<PlayerRecord> players;
  for (uint32_t id = kPlayersPerTeam * team; id < kPlayersPerTeam * (team + 1); ++id) {
    const uint32_t position = static_cast<uint32_t>(ReadPlayerField(ctx, id, Letters("SOPP")));
    // A missing player reads as -1, which is above 20 once unsigned, so this also skips gaps in
    // the id range.
    if (position > 20) continue;
    const bool defence = position >= 10 && position <= 18;
    if (defence != (side == 1)) continue;
    players.push_back({id, position, static_cast<uint32_t>(ReadPlayerField(ctx, id, Letters("RVOP")))});
  }
  // The signed comparison puts an overall of -1 last.
  std::stable_sort(players.begin(), players.end(), [](const PlayerRecord& a, const PlayerRecord& b) {
    return static_cast<int32_t>(a.overall) > static_cast<int32_t>(b.overall);
  });
  return players;
}

}  // namespace mods
