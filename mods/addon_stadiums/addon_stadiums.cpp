/*
 * Turns the parsed stadium file into a list whose texts lie in guest memory, and into a zero-ended
 * id array for the guest. Load fills the list once per process; AddonStadiums and
 * BuildAddonStadiumIds both pass through LoadAddonStadiums first. The list does not change after
 * that, so the references handed out can be read without a lock.
 */
#include "mods/addon_stadiums/addon_stadiums.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "mods/addon_stadiums/stadium_lines.h"
#include "mods/hooks/mod_switches.h"
#include "mods/tdb/guest_string.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "services/fs/guest_paths.h"

namespace mods {
namespace {

std::once_flag g_load_once;
std::vector<AddonStadium>& List() {
  static std::vector<AddonStadium> list;
  return list;
}

std::string ReadWholeFile() {
  std::ifstream in(AddonFilePath("stadiums.txt"), std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Load() {
  std::vector<AddonStadium>& list = List();
  list.clear();
  // The list is then empty for the rest of the process, as Load does not run again.
  if (ModSwitchOn(ModSwitch::kNoAddons)) return;
  for (const StadiumEntry& e : ParseStadiumLines(ReadWholeFile())) {
    AddonStadium s;
    s.id = e.id;
    s.name = tdb::MakeGuestString(e.name);
    s.picture = e.picture;
    for (const StadiumLine& line : e.fields) {
      StadiumField f;
      f.type = static_cast<uint8_t>(line.type);
      f.query = tdb::MakeGuestString(line.query);
      if (f.query == 0) continue;  // no room: an update that can't run is left out
      if (line.type == 's') f.text = tdb::MakeGuestString(line.text);
      else f.number = line.number;
      s.fields.push_back(f);
    }
    list.push_back(std::move(s));
  }
  if (!list.empty()) Log("game mods: %zu stadiums of VOSK 13", list.size());
}

}  // namespace

void LoadAddonStadiums() {
  // Every question about the stadium setting passes here: once loaded, no lock.
  static std::atomic<bool> loaded{false};
  if (loaded.load(std::memory_order_acquire)) return;
  std::call_once(g_load_once, &Load);
  // Pairs with the acquire load above: a thread that sees true also sees the finished list.
  loaded.store(true, std::memory_order_release);
}

const std::vector<AddonStadium>& AddonStadiums() {
  LoadAddonStadiums();
  return List();
}

uint32_t BuildAddonStadiumIds() {
  // The static initialiser runs once even with several threads calling, and a 0 from a full heap
  // is kept as well: there is no second try.
  static const uint32_t ids = [] {
    const std::vector<AddonStadium>& list = AddonStadiums();
    // One word more than there are stadiums, for the closing 0: two stadiums take 12 bytes.
    const uint32_t address = RuntimeHeapAlloc(4 * static_cast<uint32_t>(list.size() + 1), 16);
    if (address == 0) return 0u;
    for (size_t i = 0; i < list.size(); ++i) StoreBE32(GuestToHost(address + 4 * static_cast<uint32_t>(i)), list[i].id);
    StoreBE32(GuestToHost(address + 4 * static_cast<uint32_t>(list.size())), 0);
    return address;
  }();
  return ids;
}

}  // namespace mods
