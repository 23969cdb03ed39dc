/*
 * Builds the list of logos once, under a lock; later calls find it filled and return. "None" comes
 * first, then names queried from the game's tables, the fixed 2007 names, and the logos found in
 * the 2009 index. LogoCatalogue hands out the list itself without the lock, so it is meant to be
 * read after the build.
 */
#include "mods/addon_logos/logo_catalogue.h"

#include <cstring>
#include <mutex>
#include <string_view>

#include "mods/addon_logos/logo_files.h"
#include "mods/addon_logos/logo_names.h"
#include "mods/hooks/context_copy.h"
#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_query.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace mods {
namespace {

constexpr uint32_t kNameBufferOffset = 128;  // below the caller's aligned frame
constexpr uint32_t kNameBufferBytes = 64;
constexpr uint32_t kNameQueryReserve = 640;

std::mutex g_catalogue_mutex;
std::vector<uint64_t> g_catalogue;

void Append(uint32_t logo, std::string_view name) {
  const uint32_t text = tdb::MakeGuestString(name);
  if (text == 0) return;
  // Name in the high half, logo in the low half: text 0x1000 with logo 5 gives 0x0000100000000005.
  g_catalogue.push_back(uint64_t{text} << 32 | logo);
}

}  // namespace

const std::vector<uint64_t>& LogoCatalogue() { return g_catalogue; }

void BuildLogoCatalogue(PPCContext& ctx) {
  std::lock_guard<std::mutex> lock(g_catalogue_mutex);
  if (!g_catalogue.empty()) return;
  Append(0, "None");

  static const uint32_t query = tdb::MakeGuestString("select 'ANDT' into \x88 from 'MAET' where 'LGLT' = \x82\n");
  const uint32_t buffer = AlignedFrame(ctx) - kNameBufferOffset;
  for (uint32_t i = 0; i < kTeamsAsked; ++i) {
    if (i == kTeamLeftOut || query == 0) continue;
    uint8_t* name = GuestToHost(buffer);
    // Cleared for each team, so a query that writes nothing leaves length 0 and not the name
    // before it.
    std::memset(name, 0, kNameBufferBytes);
    const uint32_t words[2] = {buffer, i};
    tdb::RunTdbQueryWords(ctx, query, words, 2, kNameQueryReserve);
    // Bounded, so a name that fills all 64 bytes without an end mark is still measured correctly.
    const size_t length = strnlen(reinterpret_cast<const char*>(name), kNameBufferBytes);
    // Logo 0 is "None", so team 0 becomes logo 1.
    if (length > 0) Append(i + 1, std::string_view(reinterpret_cast<const char*>(name), length));
  }

  for (const Logo2007Name& row : k2007LogoNames) Append(row.logo, row.name);

  for (const Logos09Entry& e : Logos09Index()) {
    // The distance from the first id of a range picks the name; an id outside both ranges is left
    // out.
    if (e.id >= kFirstProLogo && e.id < kFirstProLogo + kProLogoCount)
      Append(e.id, kProLogoNames[e.id - kFirstProLogo]);
    else if (e.id >= kFirst2009Logo && e.id < kFirst2009Logo + k2009LogoCount)
      Append(e.id, k2009LogoNames[e.id - kFirst2009Logo]);
  }
  // One less, as "None" is not a logo.
  Log("game mods: %zu logos", g_catalogue.size() - 1);
}

}  // namespace mods
