/*
 * Turns the record's stadium choice into a picture number: the choice word picks an address, the
 * id read there is looked up among the addon stadiums, then in the one-entry cache, then in the
 * game's table. Only table answers enter the cache, so a zero record gets the last table answer,
 * or 0 before there was one.
 */
#include "mods/school_art/stadium_picture.h"

#include <mutex>

#include "mods/addon_stadiums/addon_stadiums.h"
#include "mods/hooks/guest_peek.h"
#include "mods/school_page/stadium_options.h"
#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_query.h"

namespace mods {

namespace {

// The last stadium asked for and its answer (the record stays the same
// while the menu redraws it every frame).
struct StadiumAnswerCache {
  std::mutex mutex;
  uint32_t id = 0xFFFFFFFF;
  uint32_t answer = 0;
};
StadiumAnswerCache& Cache() {
  static StadiumAnswerCache cache;
  return cache;
}

uint32_t PictureQuery() {
  static const uint32_t text =
      tdb::MakeGuestString("select 'DIUS' into \x82 from 'DATS' where 'DIGS' = \x82\n");
  return text;
}

}  // namespace

uint32_t StadiumIdWordOf(uint32_t record, uint32_t k, uint32_t ids, uint32_t m) {
  const uint32_t word = record + kStadiumIdsOffset + 4u * k;
  if (k < 4) return word;
  // A word at ids + 8 gives j = 2, an addon id if m is at least 3. A word below ids wraps to a
  // huge j and fails the test, as does every j when m is 0.
  const uint32_t j = (word - ids) >> 2;
  return j < m ? ids + 4u * j : record + kStadiumIdsOffset;
}

uint32_t StadiumPictureOf(PPCContext& ctx, uint32_t record) {
  const uint32_t text = PictureQuery();
  StadiumAnswerCache& cache = Cache();
  if (record == 0) {
    std::lock_guard<std::mutex> hold(cache.mutex);
    return cache.answer;
  }
  const std::vector<AddonStadium>& stadiums = AddonStadiums();
  const uint32_t ids = BuildAddonStadiumIds();
  const uint32_t m = ids == 0 ? 0 : static_cast<uint32_t>(stadiums.size());
  const uint32_t k = PeekGuestWord(record + kStadiumChoiceOffset);
  const uint32_t id = PeekGuestWord(StadiumIdWordOf(record, k, ids, m));
  for (const AddonStadium& s : stadiums) {
    if (s.id == id) return s.picture;
  }
  {
    std::lock_guard<std::mutex> hold(cache.mutex);
    if (id == cache.id) return cache.answer;
  }
  // No lock across the game's query routine.
  const uint32_t answer = tdb::RunTdbQuery(ctx, text, {id}, kNoStadiumPicture);
  // Two threads may both miss and query; storing id and answer under one lock keeps them a
  // matching pair.
  std::lock_guard<std::mutex> hold(cache.mutex);
  cache.id = id;
  cache.answer = answer;
  return answer;
}

}  // namespace mods
