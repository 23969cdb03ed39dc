/*
 * Turns a team's logo choice into a picture number and into the logo switches of its uniform rows.
 * Under the map lock it gathers the pictures other teams show, then under the slot lock finds a
 * slot with the same key or fills one with new bytes, and records the result for the team. A
 * picture that can't be had still leaves the team mapped, to the fallback number. The uniform
 * queries run last, with both locks released.
 */
#include "mods/team_logos/team_logo_update.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include "mods/addon_logos/logo_files.h"
#include "mods/hooks/rate_limit.h"
#include "mods/team_logos/logo_pictures.h"
#include "mods/team_logos/uniform_rows.h"
#include "mods/xpr/xpr_picture.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

namespace {

constexpr uint32_t kLogos12Last = 199;  // logos 1..199 are the game's own, kept as they are
constexpr uint32_t kBlockAlignment = 16;

uint32_t RuntimeHeapBlock(uint32_t size, uint32_t alignment) { return RuntimeHeapAlloc(size, alignment); }
std::atomic<tdb::GuestAllocator> g_allocate{&RuntimeHeapBlock};

RateLimitedCounter g_no_picture_lines, g_picture_lines;

// The XPR2 bytes of a logo choice: a game logo without colours straight
// from logos12.bin, anything else recoloured and packed.
std::vector<uint8_t> LogoPictureBytes(const CustomLogoChoice& choice) {
  // The file's entries count from 0, so logo 150 is entry 149. Logo 0 would wrap here;
  // UpdateTeamLogo keeps it out.
  if (choice.logo <= kLogos12Last && choice.colour1 == 0 && choice.colour2 == 0) {
    return ReadLogos12Entry(choice.logo - 1);
  }
  const std::vector<uint8_t> pixels = MakeLogoPicture(choice);
  if (pixels.empty()) return {};
  return MakeXprPicture(pixels);
}

// The slot to fill with a new key: nullopt when every slot is shown by
// another team; the list's size for a new slot.
std::optional<size_t> ChooseSlot(const std::vector<LogoPictureSlot>& slots,
                                 const std::unordered_set<uint32_t>& in_use) {
  if (slots.size() < kLogoPictureSlots) return slots.size();
  std::optional<size_t> best;
  for (size_t i = 0; i < slots.size(); ++i) {
    // A team mapped to picture 125 blocks no slot, since slot numbers start at 402. Among the free
    // slots the smallest stamp wins.
    if (in_use.count(kFirstLogoPicture + static_cast<uint32_t>(i))) continue;
    if (!best || slots[i].stamp < slots[*best].stamp) best = i;
  }
  return best;
}

// Under the slot mutex: the picture number showing the choice.
uint32_t PictureFor(const CustomLogoChoice& choice, const std::unordered_set<uint32_t>& in_use) {
  std::vector<LogoPictureSlot>& slots = LogoPictureSlots();
  const uint32_t key = LogoPictureKey(choice.logo, choice.colour1, choice.colour2);
  // The key is looked up before any slot is chosen, so teams with the same choice share one slot,
  // even when the list is full.
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].key != key) continue;
    slots[i].stamp = ++LogoUseCounter();
    return kFirstLogoPicture + static_cast<uint32_t>(i);
  }
  const std::optional<size_t> index = ChooseSlot(slots, in_use);
  if (!index) return kNoLogoPicture;
  // The bytes are made and measured before a slot is touched, so a failure leaves the list as it
  // was.
  const std::vector<uint8_t> bytes = LogoPictureBytes(choice);
  if (bytes.empty()) {
    if (g_no_picture_lines.Allow(40)) Log("game mods: no picture for logo %u", choice.logo);
    return kNoLogoPicture;
  }
  if (bytes.size() > kLogoPictureBlockBytes) return kNoLogoPicture;
  const uint32_t picture = kFirstLogoPicture + static_cast<uint32_t>(*index);
  if (*index < slots.size()) {
    // The number now stands for another logo, so a texture made from the old bytes is marked out
    // of date. The block itself is kept and overwritten.
    StaleLogoPictures().insert(picture);
  } else {
    const uint32_t block = g_allocate.load()(kLogoPictureBlockBytes, kBlockAlignment);
    if (block == 0) return kNoLogoPicture;
    // The index equals the old size here, so the new entry is the one filled below.
    slots.push_back({key, block, 0, 0, 0});
  }
  LogoPictureSlot& slot = slots[*index];
  std::memcpy(GuestToHost(slot.picture), bytes.data(), bytes.size());
  slot.key = key;
  slot.bytes = static_cast<uint32_t>(bytes.size());
  slot.stamp = ++LogoUseCounter();
  if (g_picture_lines.Allow(40)) {
    Log("game mods: logo %u (colours %u %u) is picture %zu", choice.logo, choice.colour1, choice.colour2,
        static_cast<size_t>(picture));
  }
  return picture;
}

// Replaces the top byte of a tag: 'ALOJ' (0x414C4F4A) with 'B' becomes 0x424C4F4A, 'BLOJ'.
constexpr uint32_t WithFirstLetter(uint32_t tag, char letter) {
  return (tag & 0x00FFFFFFu) | uint32_t(uint8_t(letter)) << 24;
}

}  // namespace

tdb::GuestAllocator SetLogoBlockAllocator(tdb::GuestAllocator allocate) {
  return g_allocate.exchange(allocate ? allocate : &RuntimeHeapBlock);
}

void UpdateTeamLogo(PPCContext& ctx, uint32_t db, uint32_t team, const CustomLogoChoice& choice) {
  {
    std::lock_guard<std::mutex> map_lock(TeamLogoMapMutex());
    std::unordered_map<uint32_t, TeamLogo>& map = TeamLogoMap();
    if (choice.logo != 0) {
      std::unordered_set<uint32_t> in_use;
      // The team's own picture is left out, so with a full list its old slot can be refilled for
      // its new logo.
      for (const auto& [other, logo] : map) {
        if (other != team) in_use.insert(logo.picture);
      }
      uint32_t picture;
      {
        std::lock_guard<std::mutex> slot_lock(LogoSlotMutex());
        picture = PictureFor(choice, in_use);
      }
      map[team] = {picture, static_cast<uint8_t>(choice.midfield != 0)};
    } else {
      map.erase(team);
    }
  }
  const bool logo = choice.logo != 0;
  const uint32_t helmet = logo && choice.helmet != 0;
  for (uint32_t field : HelmetLogoTags) WriteTeamUniformField(ctx, db, field, helmet, team);
  for (uint32_t field : ShoulderLogoTags) {
    // Shoulder 1 sets the B fields, 2 and above the A fields too; the C fields are cleared in each
    // case. Logo 0 clears them all, whatever the choice's other members say.
    WriteTeamUniformField(ctx, db, WithFirstLetter(field, 'B'), logo && choice.shoulder >= 1, team);
    WriteTeamUniformField(ctx, db, WithFirstLetter(field, 'A'), logo && choice.shoulder >= 2, team);
    WriteTeamUniformField(ctx, db, WithFirstLetter(field, 'C'), 0, team);
  }
}

}  // namespace mods
