/*
 * Plans the whole overlay from the base archive first, then writes head, payloads, table and
 * padding to a side file that takes the overlay's place at the end. A plan or a write that fails
 * leaves the caller's `offsets` as they were.
 */
#include "launcher/addons/overlay/addition_overlay.h"

#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/overlay/overlay_layout.h"
#include "launcher/addons/overlay/side_file.h"

namespace addons {

void WriteAddition(const std::filesystem::path& overlay, const std::filesystem::path& base,
                   const std::vector<NewEntry>& entries, std::map<std::string, uint64_t>& offsets) {
  OverlayLayout layout;
  {
    const Archive archive(OpenFile(base));
    layout = PlanOverlay(archive, archive.source.length, entries);
  }

  // One pass: the head's place, the payloads, the table; then one seek back
  // to fill in the head.
  WriteThroughSideFile(
      overlay,
      [&](std::ofstream& out) {
        out.write(layout.head.data(), 8);
        uint64_t p = 0;
        PadTo(p, out, kOverlayHeadSize - 8);
        // From here `p` counts from the end of the head, as the layout's positions do.
        p = 0;
        for (size_t i = 0; i < entries.size() && out; ++i) {
          PadTo(p, out, layout.payload_positions[i]);
          out.write(entries[i].payload.data(), std::streamsize(entries[i].payload.size()));
          p += entries[i].payload.size();
        }
        PadTo(p, out, layout.table_position);
        out.write(layout.table.data(), std::streamsize(layout.table.size()));
        p += layout.table.size();
        PadTo(p, out, layout.area_length);
        out.seekp(8);
        out.write(layout.head.data() + 8, std::streamsize(layout.head.size() - 8));
      },
      "an addition couldn't be put in place (is the game running?)");
  // Reached once the overlay is in place; offsets of other keys already in the map stay.
  for (const auto& [key, offset] : layout.offsets) offsets[key] = offset;
}

}  // namespace addons
