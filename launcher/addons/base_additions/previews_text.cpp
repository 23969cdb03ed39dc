/*
 * Builds the text of previews.txt for one archive; the map's own ordering puts the ids in
 * ascending order.
 */
#include "launcher/addons/base_additions/previews_text.h"

namespace addons {

std::string PreviewLines(const std::string& stem, const std::map<uint32_t, PreviewPlace>& places,
                         uint64_t library_offset, uint64_t datalen) {
  std::string text;
  for (const auto& [id, place] : places) {
    // A place at 100 in a library at 5000 is written as 5100.
    text += stem + " " + std::to_string(id) + " " + std::to_string(library_offset + place.offset) +
            " " + std::to_string(place.stored_size) + " " + std::to_string(datalen) + "\n";
  }
  return text;
}

}  // namespace addons
