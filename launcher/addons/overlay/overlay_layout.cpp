/*
 * Plans an overlay in memory: base rows and tags are copied, new payloads get aligned places, rows
 * are replaced or appended by key, and then the table and header are made from the result.
 * Positions count from the start of the overlay area, while offsets count from the start of the
 * extended archive and are larger by aligned_base. The base's field widths are kept, so a value
 * that doesn't fit ends the plan with a failure.
 */
#include "launcher/addons/overlay/overlay_layout.h"

#include <algorithm>
#include <cstring>

#include "launcher/addons/archive/addons_error.h"

namespace addons {
namespace {

// Payload offsets are multiples of 2048 = 2^11, so a larger shift can't
// express them.
constexpr uint8_t kMaxOverlayShift = 11;

// A multiple stays as it is: 0 gives 0, 4096 gives 4096, and 5000 gives 6144.
uint64_t AlignUp(uint64_t value) { return (value + kOverlayAlign - 1) / kOverlayAlign * kOverlayAlign; }

// Overwrites bytes in place, lowest first, and never grows the string, so the caller sizes it
// beforehand. The value 0x0102 at width 4 becomes 02 01 00 00.
void PutLittle(std::string& bytes, size_t at, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

[[noreturn]] void CantHold() { Fail("an archive can't hold the additions"); }

// A base entry as a table row; its payload stays in the base bytes.
NewEntry RowOf(const Entry& entry) {
  NewEntry row;
  static_cast<Entry&>(row) = entry;
  return row;
}

// A new entry as a table row, without copying its payload.
NewEntry RowOf(const NewEntry& entry, uint64_t offset) {
  NewEntry row;
  static_cast<Entry&>(row) = static_cast<const Entry&>(entry);
  row.offset = offset;
  row.stored_size = entry.payload.size();
  return row;
}

}  // namespace

OverlayLayout PlanOverlay(const Archive& base, uint64_t base_size,
                          const std::vector<NewEntry>& entries) {
  if (base.shift() > kMaxOverlayShift) CantHold();
  OverlayLayout layout;
  layout.base_size = base_size;
  layout.aligned_base = AlignUp(base_size);
  const uint64_t a = layout.aligned_base;

  std::vector<std::string> tags = base.tags;
  std::vector<NewEntry> rows;
  rows.reserve(base.entries.size() + entries.size());
  std::map<std::string, size_t> index;  // key -> row; the last base entry of a key wins
  for (const Entry& entry : base.entries) {
    index[entry.key] = rows.size();
    rows.push_back(RowOf(entry));
  }

  uint64_t p = 0;
  for (const NewEntry& entry : entries) {
    if (!FitsWidth(entry.payload.size(), base.stored_width()) ||
        !FitsWidth(entry.extra_size, base.extra_width())) {
      CantHold();
    }
    // With a 5000-byte base, a is 6144. Payloads of 100 and 3000 bytes go to positions 0 and 2048,
    // offsets 6144 and 8192; p ends at 5048 and the table goes to 6144.
    p = AlignUp(p);
    layout.payload_positions.push_back(p);
    layout.offsets[entry.key] = a + p;
    NewEntry row = RowOf(entry, a + p);
    p += entry.payload.size();
    if (std::find(tags.begin(), tags.end(), entry.tag) == tags.end()) tags.push_back(entry.tag);
    // New rows are indexed as well, so a key given twice ends as one row for the later entry,
    // though both payloads keep their positions.
    auto at = index.find(entry.key);
    if (at != index.end()) {
      rows[at->second] = std::move(row);
    } else {
      index[entry.key] = rows.size();
      rows.push_back(std::move(row));
    }
  }
  if (tags.size() > base.tags.size() && !FitsWidth(tags.size() - 1, base.tag_index_width())) {
    CantHold();
  }
  // Sorting has to wait until the merge is done, because index holds row numbers that it would
  // make stale.
  if (base.sorted()) SortByKey(rows);

  TableWidths widths;
  widths.tag_index = base.tag_index_width();
  widths.key = kKeyWidth;
  widths.offset = base.offset_width();
  widths.stored = base.stored_width();
  widths.extra = base.extra_width();
  const uint8_t shift = base.shift();
  const uint64_t table_length = TableLength(tags.size(), rows.size(), widths, base.name_length);
  layout.table_position = AlignUp(p);
  layout.area_length = AlignUp(layout.table_position + table_length);
  const uint64_t extended_length = a + layout.area_length;
  // The first test catches a sum that wrapped around. Payloads and table start before the end, so
  // when the shifted end fits the offset width, their offsets do too.
  if (extended_length < a || !FitsWidth(extended_length >> shift, widths.offset)) CantHold();

  layout.table = WriteTable(tags, rows, widths, shift, base.name_length);

  std::string header = base.header;
  // Fields not set below keep the base's values; the resize makes room for the fixed positions
  // written next.
  header.resize(kHeaderSize, '\0');
  PutLittle(header, 8, rows.size() + 1, 4);
  PutLittle(header, 12, rows.size(), 4);
  PutLittle(header, 16, a + layout.table_position, 8);
  PutLittle(header, 24, layout.table.size(), 8);
  PutLittle(header, 40, tags.size(), 4);
  // 8 magic bytes and two 8-byte sizes make 24, and the 64-byte header brings the head to 88.
  layout.head.assign(kOverlayMagic, 8);
  layout.head.resize(24, '\0');
  PutLittle(layout.head, 8, base_size, 8);
  PutLittle(layout.head, 16, a, 8);
  layout.head += header;
  return layout;
}

}  // namespace addons
