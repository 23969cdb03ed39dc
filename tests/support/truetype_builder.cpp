/*
 * Assembles a small font in memory, with numbers stored most significant byte first.
 * BuildTrueTypeFont fills 'glyf' and 'loca' together, because the offsets in one are the slot
 * positions in the other, then makes the requested tables in the order listed. The bodies are
 * appended behind a directory reserved beforehand, and their final positions are noted in the
 * result so that tests can find or patch them.
 */
#include "tests/support/truetype_builder.h"

#include <algorithm>
#include <cstring>

namespace testkit {

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}
void Set16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void Set32(Bytes& b, size_t at, uint32_t v) {
  Set16(b, at, v >> 16);
  Set16(b, at + 2, v & 0xFFFF);
}

Bytes Head(bool long_loca) {
  Bytes b(54, 0);
  Set32(b, 0, 0x00010000);
  Set32(b, 12, 0x5F0F3CF5);  // magic
  Set16(b, 18, 2048);        // units per em
  Set16(b, 50, long_loca ? 1 : 0);
  return b;
}

Bytes Hhea(uint32_t metrics) {
  Bytes b(36, 0);
  Set32(b, 0, 0x00010000);
  Set16(b, 34, metrics);
  return b;
}

// Glyphs below `metrics` get an advance width and a side bearing, later ones the bearing alone: 3
// glyphs with 2 metrics take 4 + 4 + 2 = 10 bytes.
Bytes Hmtx(uint32_t glyphs, uint32_t metrics) {
  Bytes b;
  for (uint32_t g = 0; g < glyphs; ++g) {
    if (g < metrics) Put16(b, 500 + g);
    Put16(b, g);
  }
  return b;
}

Bytes Format4(const TtSubtable& t) {
  Bytes b;
  const uint32_t n = static_cast<uint32_t>(t.segments.size());
  Put16(b, t.format);
  Put16(b, 0);  // length, set below
  Put16(b, 0);  // language
  // The length word stays 0 here; only format 4 gets its real length at the end.
  if (t.format != 4) {
    b.resize(32, 0);
    return b;
  }
  Put16(b, 2 * n);
  Put16(b, 0), Put16(b, 0), Put16(b, 0);  // search fields (not read)
  for (const TtSegment& s : t.segments) Put16(b, s.end);
  Put16(b, 0);  // reserved
  for (const TtSegment& s : t.segments) Put16(b, s.start);
  for (const TtSegment& s : t.segments) Put16(b, static_cast<uint16_t>(s.delta));
  // idRangeOffset i counts from its own word to its glyphs in glyphIdArray.
  const size_t ranges = b.size();
  size_t array_at = ranges + 2 * n;
  for (const TtSegment& s : t.segments) {
    // b.size() is the position of the word being written. With two segments, the first holding 3
    // glyph ids, the words are 4 and 8: the second starts 2 bytes later, but its glyphs lie 6
    // bytes further on.
    Put16(b, s.glyph_ids.empty() ? 0 : static_cast<uint32_t>(array_at - (b.size())));
    array_at += 2 * s.glyph_ids.size();
  }
  for (const TtSegment& s : t.segments) {
    for (uint16_t g : s.glyph_ids) Put16(b, g);
  }
  Set16(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

Bytes Cmap(const std::vector<TtSubtable>& subtables) {
  Bytes b;
  Put16(b, 0);
  Put16(b, static_cast<uint32_t>(subtables.size()));
  std::vector<Bytes> bodies;
  for (const TtSubtable& t : subtables) bodies.push_back(Format4(t));
  // Subtable offsets count from the start of 'cmap', past 4 bytes and 8 per record: with two
  // subtables the first body is at 20.
  uint32_t at = 4 + 8 * static_cast<uint32_t>(subtables.size());
  for (size_t i = 0; i < subtables.size(); ++i) {
    Put16(b, subtables[i].platform);
    Put16(b, subtables[i].encoding);
    Put32(b, at);
    at += static_cast<uint32_t>(bodies[i].size());
  }
  for (const Bytes& body : bodies) b.insert(b.end(), body.begin(), body.end());
  return b;
}

}  // namespace

TtFont BuildTrueTypeFont(const TtFontShape& shape) {
  const uint32_t glyphs = static_cast<uint32_t>(shape.slot_lengths.size());
  const uint32_t metrics = shape.number_of_hmetrics ? shape.number_of_hmetrics : glyphs;
  Bytes glyf, loca;
  std::vector<uint32_t> slot_in_glyf;
  // One round more than there are glyphs: 'loca' needs a closing offset, so that the last slot's
  // length can be computed too.
  for (uint32_t g = 0; g <= glyphs; ++g) {
    const uint32_t at = static_cast<uint32_t>(glyf.size());
    // Short offsets are stored halved, so an odd slot length would lose its last bit.
    if (shape.long_loca) Put32(loca, at); else Put16(loca, at / 2);
    if (g == glyphs) break;
    slot_in_glyf.push_back(at);
    Bytes slot(shape.slot_lengths[g], 0xA5);
    // The glyph header takes 10 bytes; a shorter H slot keeps its plain filling.
    if (g == shape.h_glyph && slot.size() >= 10) {
      Set16(slot, 0, 1);
      Set16(slot, 2, 0), Set16(slot, 4, 0), Set16(slot, 6, 600);
      Set16(slot, 8, static_cast<uint16_t>(shape.h_y_max));
    }
    glyf.insert(glyf.end(), slot.begin(), slot.end());
  }
  struct Table {
    std::string tag;
    Bytes body;
  };
  std::vector<Table> tables;
  // The list decides order and presence: an unknown tag adds nothing, a repeated one adds a second
  // table.
  for (const std::string& tag : shape.tables) {
    if (tag == "head") tables.push_back({tag, Head(shape.long_loca)});
    if (tag == "hhea") tables.push_back({tag, Hhea(metrics)});
    if (tag == "hmtx") tables.push_back({tag, Hmtx(glyphs, metrics)});
    if (tag == "cmap") tables.push_back({tag, Cmap(shape.cmap)});
    if (tag == "loca") tables.push_back({tag, loca});
    if (tag == "glyf") tables.push_back({tag, glyf});
  }
  TtFont font;
  Bytes& b = font.bytes;
  Put32(b, shape.signature);
  Put16(b, static_cast<uint32_t>(tables.size()));
  Put16(b, 0), Put16(b, 0), Put16(b, 0);
  const size_t directory = b.size();
  // The directory is reserved first because each body's offset is known only once it is appended.
  // Checksums stay 0.
  b.resize(directory + 16 * tables.size(), 0);
  for (size_t i = 0; i < tables.size(); ++i) {
    while (b.size() % 4) b.push_back(0);
    const uint32_t at = static_cast<uint32_t>(b.size());
    // The address is taken afresh in each round, since appending a body may move the buffer.
    std::memcpy(&b[directory + 16 * i], tables[i].tag.data(), 4);
    Set32(b, directory + 16 * i + 8, at);
    Set32(b, directory + 16 * i + 12, static_cast<uint32_t>(tables[i].body.size()));
    b.insert(b.end(), tables[i].body.begin(), tables[i].body.end());
    if (tables[i].tag == "glyf") {
      font.glyf = at;
      for (uint32_t s : slot_in_glyf) font.slot_at.push_back(at + s);
    }
    if (tables[i].tag == "hmtx") font.hmtx = at;
  }
  return font;
}

}  // namespace testkit
