// The logo library: the container, logo entries, pixel streams, palettes and
// logos07.bin, against libraries of the test writer.
#include "launcher/addons/ps2_logos/terf_logos.h"

#include <gtest/gtest.h>

#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/ps2_logos/pixel_stream.h"
#include "launcher/addons/ps2_logos/type5_decoder.h"
#include "tests/support/terf_writer.h"
#include "tests/support/type5_encoder.h"

using testkit::FailureText;
using testkit::LogoEntry;
using testkit::TerfEntry;
using testkit::TerfLibrary;

namespace {

std::string Packed(uint32_t seed) {
  std::string out;
  uint32_t x = seed;
  while (out.size() < 8192) {
    x = x * 1664525u + 1013904223u;
    const size_t run = 1 + (x >> 24) % 40;
    out.append(run, char(x >> 8));
  }
  out.resize(8192);
  return out;
}

std::array<uint8_t, 64> Palette(uint32_t seed) {
  std::array<uint8_t, 64> p{};
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(seed * 31 + i * 7);
  return p;
}

LogoEntry Logo(uint32_t seed) {
  LogoEntry logo;
  logo.pixel_stream = testkit::EncodePixelStream(Packed(seed), true);
  logo.palette = Palette(seed);
  return logo;
}

// A library of `count` entries; entries from 204 on are logos, stored.
TerfLibrary Library(size_t count) {
  TerfLibrary library;
  for (size_t i = 0; i < count; ++i) {
    TerfEntry e;
    if (i >= 204) e.stored = testkit::LogoEntryBytes(Logo(uint32_t(i)));
    library.entries.push_back(e);
  }
  return library;
}

TerfEntry Packed5(const std::string& bytes) {
  return TerfEntry{testkit::Type5Stream(bytes), 5, uint32_t(bytes.size())};
}

std::string Record(uint32_t id) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(char((id >> (8 * i)) & 0xFF));
  return out + testkit::ExpectedLogoRecord(Packed(id), Palette(id));
}

std::string Logos(const std::vector<uint32_t>& ids) {
  std::string out = "LOGO";
  addons::AppendBigEndian(out, 0);
  for (int i = 0; i < 4; ++i) out[4 + i] = char((ids.size() >> (8 * i)) & 0xFF);
  for (uint32_t id : ids) out += Record(id);
  return out;
}

TEST(TerfLogos, EntryCountsChooseTheLogos) {
  EXPECT_EQ(addons::ReadTerfLogos(testkit::TerfFile(Library(204))), std::string("LOGO\0\0\0\0", 8));
  EXPECT_EQ(addons::ReadTerfLogos(testkit::TerfFile(Library(0))), std::string("LOGO\0\0\0\0", 8));
  EXPECT_TRUE(addons::ReadTerfLogos(testkit::TerfFile(Library(206))) == Logos({204, 205}));
  // Entries from 324 on are never read, even when damaged.
  TerfLibrary many = Library(330);
  many.entries[324].stored = "garbage";
  many.entries[329].comp_type = 5;
  const std::string out = addons::ReadTerfLogos(testkit::TerfFile(many));
  EXPECT_EQ(addons::ReadNumber(out, 4, 4), 120u);
  EXPECT_EQ(out.size(), 8 + 120 * (4 + addons::kLogoRecordSize));
  EXPECT_EQ(addons::ReadNumber(out, 8 + 119 * (4 + addons::kLogoRecordSize), 4), 323u);
}

TEST(TerfLogos, ContainerChecksAndChunkScan) {
  EXPECT_EQ(FailureText([] { addons::ReadTerfLogos("TER"); }), "the logos aren't what was expected");
  EXPECT_EQ(FailureText([] { addons::ReadTerfLogos("FRET and more bytes"); }),
            "the logos aren't what was expected");
  EXPECT_EQ(FailureText([] { addons::ReadTerfLogos(std::string("TERF\x10\0\0", 7)); }),
            "a number past the end (4 of 7)");

  TerfLibrary zero = Library(206);
  zero.chunks = {{"JUNK", "xxxx", 0}, {"DIR1"}, {"DATA"}};
  EXPECT_EQ(FailureText([&] { addons::ReadTerfLogos(testkit::TerfFile(zero)); }),
            "the logos aren't what was expected");
  TerfLibrary after_data = Library(206);
  after_data.chunks = {{"DATA"}, {"DIR1"}};
  EXPECT_EQ(FailureText([&] { addons::ReadTerfLogos(testkit::TerfFile(after_data)); }),
            "the logos aren't what was expected");

  // Other chunks are passed over, a later DIR1 replaces an earlier one, and
  // the first chunk may sit anywhere.
  TerfLibrary later = Library(206);
  later.first_chunk = 100;
  later.chunks = {{"DIR1"}, {"JUNK", std::string(50, 'j')}, {"DIR1"}, {"DATA"}};
  EXPECT_TRUE(addons::ReadTerfLogos(testkit::TerfFile(later)) == Logos({204, 205}));
  // A wrong earlier directory is forgotten.
  TerfLibrary replaced = Library(206);
  replaced.chunks = {{"DIR1", std::string(206 * 8, '\xFF'), {}, true}, {"DIR1"}, {"DATA"}};
  EXPECT_TRUE(addons::ReadTerfLogos(testkit::TerfFile(replaced)) == Logos({204, 205}));
  replaced.chunks = {{"DIR1"}, {"DIR1", std::string(206 * 8, '\xFF'), {}, true}, {"DATA"}};
  EXPECT_EQ(FailureText([&] { addons::ReadTerfLogos(testkit::TerfFile(replaced)); }), "it is damaged");
}

TEST(TerfLogos, CompressionTypesPerEntry) {
  TerfLibrary library = Library(260);
  for (size_t i = 204; i < 260; ++i) {
    library.entries[i] = Packed5(testkit::LogoEntryBytes(Logo(uint32_t(i))));
  }
  // Type 4 is stored as it is, beside type-5 entries.
  library.entries[250] = TerfEntry{testkit::LogoEntryBytes(Logo(250)), 4, 12345};
  std::vector<uint32_t> ids;
  for (uint32_t i = 204; i < 260; ++i) ids.push_back(i);
  EXPECT_TRUE(addons::ReadTerfLogos(testkit::TerfFile(library)) == Logos(ids));

  // Without COMP every entry is stored.
  TerfLibrary plain = Library(210);
  plain.chunks = {{"DIR1"}, {"DATA"}};
  EXPECT_TRUE(addons::ReadTerfLogos(testkit::TerfFile(plain)) == Logos({204, 205, 206, 207, 208, 209}));

  // A stream that stops at once leaves an empty entry: its width can't be read.
  TerfLibrary stopped = Library(205);
  stopped.entries[204] = TerfEntry{testkit::Type5Stream("x", {.damage = testkit::Type5Damage::kFirstBitOne}), 5, 1};
  EXPECT_EQ(FailureText([&] { addons::ReadTerfLogos(testkit::TerfFile(stopped)); }),
            "a number past the end (40 of 0)");
}

TEST(TerfLogos, OtherSizesAreLeftOutAndAlphasDoubled) {
  TerfLibrary library = Library(208);
  LogoEntry wide = Logo(205);
  wide.width = 64;
  library.entries[205].stored = testkit::LogoEntryBytes(wide);
  LogoEntry tall = Logo(206);
  tall.height = 256;
  library.entries[206].stored = testkit::LogoEntryBytes(tall);
  EXPECT_TRUE(addons::ReadTerfLogos(testkit::TerfFile(library)) == Logos({204, 207}));

  LogoEntry alphas = Logo(204);
  alphas.palette[3] = 0x80;
  alphas.palette[7] = 0x7F;
  alphas.palette[11] = 0x40;
  alphas.palette[15] = 0xFF;
  alphas.palette[19] = 0;
  TerfLibrary one = Library(205);
  one.entries[204].stored = testkit::LogoEntryBytes(alphas);
  const std::string out = addons::ReadTerfLogos(testkit::TerfFile(one));
  const size_t palette = 8 + 4 + addons::kLogoIndexes;
  EXPECT_EQ(uint8_t(out[palette + 3]), 255);
  EXPECT_EQ(uint8_t(out[palette + 7]), 254);
  EXPECT_EQ(uint8_t(out[palette + 11]), 128);
  EXPECT_EQ(uint8_t(out[palette + 15]), 255);
  EXPECT_EQ(uint8_t(out[palette + 19]), 0);
  EXPECT_EQ(out.substr(palette, 3), std::string(reinterpret_cast<const char*>(alphas.palette.data()), 3));
}

TEST(TerfLogos, DamagedLibraries) {
  auto failure = [](TerfLibrary library, const std::function<void(std::string&)>& damage) {
    std::string bytes = testkit::TerfFile(library);
    damage(bytes);
    return FailureText([&] { addons::ReadTerfLogos(bytes); });
  };
  // DIR1 is the first chunk at 16: entry 204 at 16 + 8 + 8 x 204.
  const size_t dir204 = 16 + 8 + 8 * 204;
  auto set32 = [](std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  TerfLibrary plain = Library(205);
  plain.chunks = {{"DIR1"}, {"DATA"}};
  EXPECT_EQ(failure(plain, [&](std::string& b) { set32(b, dir204 + 4, uint32_t(b.size())); }),
            "it is damaged");
  // Sums of u32 fields don't wrap: an offset of 2^32 - 1 lies past the end.
  EXPECT_EQ(failure(plain, [&](std::string& b) { set32(b, dir204, 0xFFFFFFFFu); }), "it is damaged");
  // A directory that ends before entry 204.
  TerfLibrary tiny;
  tiny.entry_count = 205;
  tiny.chunks = {{"DIR1", std::string(100, '\0'), {}, true}, {"DATA"}};
  const std::string dir_text = FailureText([&] { addons::ReadTerfLogos(testkit::TerfFile(tiny)); });
  EXPECT_EQ(dir_text.rfind("a number past the end (", 0), 0u) << dir_text;

  // Entry-level damage: the pixel stream, the palette head and the palette.
  LogoEntry logo = Logo(204);
  std::string entry = testkit::LogoEntryBytes(logo);
  struct Case {
    size_t at;
    uint32_t value;
    std::string text;
  };
  const Case cases[] = {
      {48, uint32_t(entry.size()), "it is damaged"},               // stream count past the entry
      {52, 0xFFFFFFF0u, "it is damaged"},                          // stream offset past it
      {28, uint32_t(entry.size()), "a number past the end (" + std::to_string(entry.size() + 8) + " of " +
                                       std::to_string(entry.size()) + ")"},
      {uint32_t(entry.size() - 64 - 4), 0xFFFFFFFEu, "it is damaged"},  // Q near 2^32
      {uint32_t(entry.size() - 64 - 4), uint32_t(entry.size() - 63), "it is damaged"},
  };
  for (const Case& c : cases) {
    std::string damaged = entry;
    set32(damaged, c.at, c.value);
    TerfLibrary library = Library(205);
    library.entries[204].stored = damaged;
    EXPECT_EQ(FailureText([&] { addons::ReadTerfLogos(testkit::TerfFile(library)); }), c.text) << c.at;
  }
  // A type-5 entry whose unpacked size is beyond any logo.
  TerfLibrary huge = Library(205);
  huge.entries[204] = Packed5(entry);
  huge.entries[204].unpacked_size = uint32_t(addons::kMaxType5Size + 1);
  EXPECT_EQ(FailureText([&] { addons::ReadTerfLogos(testkit::TerfFile(huge)); }), "it is damaged");
  huge.entries[204].unpacked_size = 0xFFFFFFFFu;
  EXPECT_EQ(FailureText([&] { addons::ReadTerfLogos(testkit::TerfFile(huge)); }), "it is damaged");
}

TEST(PixelStream, RunsCopiesAndTheirEnds) {
  struct Case {
    std::string stream;
    std::string start;  // the first bytes of the 8192
  };
  const Case cases[] = {
      {std::string("\xFF\x83" "abc", 5), "abc"},                      // first byte skipped
      {std::string("\x00\x82" "ab\x05\x02\x00", 7), "abababa"},        // overlapping copy
      {std::string("\x00\x81" "a\x03\x01\x00\x02\x01", 8), "aaaa"},    // too few bytes left
      {std::string("\x00\x81" "a\x03\x00\x00\x81" "b", 8), "a"},       // distance 0 ends
      {std::string("\x00\x85" "ab", 4), "ab"},                          // run past the end
      {std::string("\x00\x81" "z\x00\x01\x00\x81" "y", 8), "zy"},       // copy of 0 bytes
      {std::string("\x00", 1), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string out = addons::DecodePixelStream(c.stream);
    ASSERT_EQ(out.size(), addons::kPackedPixels);
    EXPECT_EQ(out.substr(0, c.start.size()), c.start);
    EXPECT_EQ(out.substr(c.start.size()), std::string(addons::kPackedPixels - c.start.size(), '\0'));
  }
  EXPECT_EQ(FailureText([] { addons::DecodePixelStream(std::string("\x00\x81" "a\x03\x02\x00", 6)); }),
            "it is damaged");
  // A copy that passes 8192 is made whole and then cut.
  std::string stream = std::string("\x00\x82" "pq", 4);
  for (int i = 0; i < 65; ++i) stream += std::string("\x7F\x02\x00", 3);  // the last ends at 8257
  stream += "\x81r";
  const std::string out = addons::DecodePixelStream(stream);
  std::string expect;
  while (expect.size() < 8192) expect += "pq";
  EXPECT_TRUE(out == expect.substr(0, 8192));
}

// 120 logos, stored and type 5, with matches reaching back 32 KiB and
// entries of several sizes: logos07.bin equals the records made here.
TEST(TerfLogos, RoundTripOfAFullLibrary) {
  TerfLibrary library;
  library.entry_count = 340;
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 340; ++i) {
    if (i < 204 || i >= 324) {
      library.entries.push_back(TerfEntry{"x", 5, 1});
      continue;
    }
    LogoEntry logo = Logo(i);
    if (i % 3 == 0) {
      // Random filler seen again 32700 bytes later: matches reach 32 KiB back.
      std::string random(32700, '\0');
      uint32_t x = i;
      for (char& c : random) c = char((x = x * 1103515245u + 12345u) >> 23);
      logo.filler = random + random.substr(0, 500);
    }
    if (i % 5 == 1) logo.filler = std::string(i, 'f');  // entries of other sizes
    const std::string bytes = testkit::LogoEntryBytes(logo);
    library.entries.push_back(i % 2 ? Packed5(bytes) : TerfEntry{bytes});
    ids.push_back(i);
  }
  ASSERT_EQ(ids.size(), 120u);
  library.chunks = {{"COMP"}, {"JUNK", "ignored"}, {"DIR1"}, {"DATA"}};
  EXPECT_TRUE(addons::ReadTerfLogos(testkit::TerfFile(library)) == Logos(ids));
}

}  // namespace
