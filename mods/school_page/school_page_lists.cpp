/*
 * Reads a page's kind from guest memory and returns that kind's item list, built on first use, or
 * null for other kinds.
 */
#include "mods/school_page/school_page_lists.h"

#include <vector>

#include "mods/hooks/guest_peek.h"

namespace mods {

uint32_t SchoolPageKind(uint32_t page) { return PeekGuestWord(page + kPageKindOffset); }

const SettingsItemList* SettingsItemLists(uint32_t kind) {
  if (kind == kCustomSchoolPage) {
    static const SettingsItemList list = CustomPageItems();
    return &list;
  }
  if (kind == kSecondSchoolPage) {
    static const SettingsItemList list = [] {
      std::vector<uint32_t> settings(kSecondPageItems);
      // The setting ids are consecutive 4-byte words, read once; later changes there don't reach
      // the list.
      for (uint32_t a = 0; a < kSecondPageItems; ++a) settings[a] = PeekGuestWord(kSecondPageItemSettings + 4 * a);
      return SecondPageItems(settings);
    }();
    return &list;
  }
  return nullptr;
}

}  // namespace mods
