/*
 * Tracks, per thread, how deeply scopes are nested and which resources of one group had no
 * references left when the outermost scope began. Entering at depth 0 walks guest memory from the
 * manager to the group to its entries and fills the list that the lookups then search. Leaving
 * keeps that list until the next outermost entry, so an answer from it counts only while
 * InResourceScope is true.
 */
#include "mods/fixes/resource_scope.h"

#include <algorithm>
#include <vector>

#include "services/game_fixes/guest_words.h"

namespace mods {
namespace {

constexpr uint32_t kGroups = 4;
constexpr uint32_t kGroupKeysOffset = 2208;  // four key words, 4 bytes apart
// Group 2, for example, has its list address at 2140 + 32 = 2172 and its count at 2180.
constexpr uint32_t kGroupListOffset = 2140;  // each group's entry list, 16 bytes apart
constexpr uint32_t kGroupCountOffset = 2148; // and its entry count

struct ResourceScope {
  uint32_t depth = 0;
  std::vector<uint32_t> invalid;
};
thread_local ResourceScope t_scope;

void RebuildInvalidList(uint32_t key) {
  t_scope.invalid.clear();
  const uint32_t manager = fixes::Read32OrZero(kResourceManagerGlobal);
  if (manager == 0) return;
  for (uint32_t k = 0; k < kGroups; ++k) {
    uint32_t group_key = 0;
    if (!fixes::Read32(manager + kGroupKeysOffset + 4 * k, group_key) || group_key != key) continue;
    const uint32_t list = fixes::Read32OrZero(manager + kGroupListOffset + 16 * k);
    const uint32_t count = fixes::Read32OrZero(manager + kGroupCountOffset + 16 * k);
    for (uint32_t i = 0; list != 0 && i < count; ++i) {
      uint32_t entry = 0, resource = 0, references = 0;
      if (!fixes::Read32(list + 4 * i, entry)) break;  // the list ends where guest memory does
      if (entry == 0 || !fixes::Read32(entry, resource) || !fixes::Read32(entry + 4, references)) continue;
      if (static_cast<int32_t>(references) <= 0) t_scope.invalid.push_back(resource + 4);
    }
    // Only the first group with the key is read; an unknown key leaves the list empty.
    return;
  }
}

}  // namespace

void EnterResourceScope(uint32_t key) {
  if (t_scope.depth++ == 0) RebuildInvalidList(key);
}

void LeaveResourceScope() {
  if (t_scope.depth > 0) --t_scope.depth;
}

bool InResourceScope() { return t_scope.depth != 0; }

bool ResourceListedInvalid(uint32_t resource) {
  return std::find(t_scope.invalid.begin(), t_scope.invalid.end(), resource) != t_scope.invalid.end();
}

}  // namespace mods
