// Rebuilding archives: entries made from bytes, the layout after a template
// (alignment, widths, sorting, tags, names), and round trips of archives
// made by the test writer.
#include "launcher/addons/archive/archive_builder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/archive/test_support/build_fixtures.h"
#include "launcher/addons/archive/test_support/failure_text.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/run_program.h"

using testkit::BgfaArchive;
using testkit::BgfaEntry;
using testkit::BgfaPlan;
using testkit::FailureText;
using testkit::Parse;
using testkit::Plain;
using testkit::Stored;

namespace {

// Goes through the real parser, so the builder sees a template whose widths, tags and header bytes
// were read from an archive rather than set by hand.
addons::Archive Template(BgfaPlan plan) { return Parse(BgfaArchive(plan)); }

uint64_t HeaderNumber(const std::string& bytes, uint64_t at, unsigned width) {
  return addons::ReadNumber(bytes, at, width);
}

TEST(ArchiveBuilder, CompressAndMakeEntry) {
  const std::string bytes(5000, 'k');
  // 5000 equal bytes pack far below their length, so the stream passes MakeEntry's check that it
  // isn't longer than its input.
  const std::string stream = addons::Compress(bytes);
  std::string back(bytes.size(), '\0');
  uLongf n = uLongf(back.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &n,
                       reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size())),
            Z_OK);
  EXPECT_EQ(back, bytes);
  // The two bytes are the zlib header: 0x78 is deflate with a 32 KiB window, and the second byte
  // carries the level class and makes 0x78DA a multiple of 31 (31 * 998).
  EXPECT_EQ(uint8_t(stream[0]), 0x78);
  EXPECT_EQ(uint8_t(stream[1]), 0xDA);  // level 9

  const addons::NewEntry packed = addons::MakeEntry(bytes, "ion\\Art\\logo.dds", "PICT", true);
  EXPECT_EQ(packed.flags, 0x11);
  EXPECT_EQ(packed.tag, "PICT");
  EXPECT_EQ(packed.name, "ION\\ART\\LOGO.DDS");
  // The key is computed from the lower-case spelling while the entry's name is upper-cased; they
  // agree because KeyOf folds case itself.
  EXPECT_EQ(packed.key, addons::KeyOf("ion\\art\\logo.dds"));
  EXPECT_EQ(packed.payload, stream);
  EXPECT_EQ(packed.stored_size, stream.size());
  EXPECT_EQ(packed.extra_size, bytes.size() - stream.size());
  // MakeEntry leaves the offset at zero; it gets a value when the archive is laid out.
  EXPECT_EQ(packed.offset, 0u);

  const addons::NewEntry plain = Stored("a.txt", "text");
  EXPECT_EQ(plain.flags, 0x10);
  EXPECT_EQ(plain.payload, "text");
  EXPECT_EQ(plain.stored_size, 4u);
  EXPECT_EQ(plain.extra_size, 0u);
  // Empty bytes are fine as a plain entry, in contrast to the packed case below.
  EXPECT_EQ(addons::MakeEntry("", "e", "TEXT", false).stored_size, 0u);

  // Streams longer than their input can't be stored as packed entries.
  EXPECT_EQ(FailureText([] { addons::MakeEntry("", "e", "TEXT", true); }), "compression failed");
  // A zlib stream spends two bytes on its header and four on its checksum, so a single input byte
  // can't come out as short as it went in.
  EXPECT_EQ(FailureText([] { addons::MakeEntry("x", "e", "TEXT", true); }), "compression failed");
}

// The table ends at 64 + 4 + 3 * 49 = 215, so the first payload starts at 2048. It ends at 5048,
// which rounds up to 6144; two bytes more give 6146, which rounds up to 8192.
TEST(ArchiveBuilder, ShiftElevenAlignsEveryPayload) {
  const addons::Archive templ = Template(Plain(11));
  std::vector<addons::NewEntry> entries = {Stored("a", std::string(3000, 'a')), Stored("b", "bb"),
                                           Stored("c", std::string(2048, 'c'))};
  const std::string out = addons::BuildArchive(entries, templ);
  EXPECT_EQ(entries[0].offset, 2048u);
  EXPECT_EQ(entries[1].offset, 6144u);
  EXPECT_EQ(entries[2].offset, 8192u);
  EXPECT_EQ(out.size(), 8192u + 2048u);  // no padding after the last payload
  const addons::Archive back = Parse(out);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(back.entries[i].offset, entries[i].offset);
    EXPECT_EQ(addons::UnpackEntry(back, back.entries[i]), entries[i].payload);
  }
  // Looks at the first ten bytes after the table, positions 215 to 224, which belong to the gap
  // before the payload at 2048 and must be zero. The 2 in the sum is the stored-size width that
  // 3000 needs.
  EXPECT_EQ(out.substr(64 + 4 + 3 * (1 + 1 + 8 + 4 + 2 + 1 + 32), 10), std::string(10, '\0'));
}

// With shift 0 the alignment unit is one byte, so there are no gaps. Two records of 16 bytes and
// one tag make a 36-byte table; the payloads start at 100 and 105.
TEST(ArchiveBuilder, ShiftZeroPacksPayloadsBackToBack) {
  BgfaPlan plan = Plain(0);
  plan.name_length = 0;
  const addons::Archive templ = Template(plan);
  std::vector<addons::NewEntry> entries = {Stored("a", "first"), Stored("b", "second")};
  const std::string out = addons::BuildArchive(entries, templ);
  const uint64_t table = 4 + 2 * (1 + 1 + 8 + 4 + 1 + 1);
  EXPECT_EQ(HeaderNumber(out, 24, 8), table);
  EXPECT_EQ(entries[0].offset, 64 + table);
  EXPECT_EQ(entries[1].offset, 64 + table + 5);
  EXPECT_EQ(out.substr(size_t(64 + table)), "firstsecond");
}

TEST(ArchiveBuilder, SizeWidthsFollowTheLargestSizeAndNeverShrink) {
  struct Case {
    size_t stored;
    uint8_t template_width;
    uint8_t width;
  };
  // The pairs cover an empty payload, which still takes one byte, both sides of the one-byte limit
  // at 255 and 256, and a template of width 3 that stays at 3 although 10 would fit in one byte.
  const Case cases[] = {{0, 0, 1}, {255, 0, 1}, {256, 0, 2}, {256, 1, 2}, {10, 3, 3}};
  for (const Case& c : cases) {
    BgfaPlan plan = Plain();
    plan.stored_width = c.template_width;
    plan.extra_width = c.template_width;
    std::vector<addons::NewEntry> entries = {Stored("a", std::string(c.stored, 's'))};
    const std::string out = addons::BuildArchive(entries, Template(plan));
    EXPECT_EQ(uint8_t(out[36]), c.width) << c.stored;
    // These entries aren't packed, so their extra size is 0 and the width is the template's,
    // raised to at least 1.
    EXPECT_EQ(uint8_t(out[37]), std::max<uint8_t>(c.template_width, 1)) << c.stored;
    EXPECT_EQ(addons::UnpackEntry(Parse(out), Parse(out).entries[0]), entries[0].payload);
  }
  EXPECT_EQ(addons::MinimalWidth(0), 1);
  EXPECT_EQ(addons::MinimalWidth(0xFFFFFFFFull), 4);
  EXPECT_EQ(addons::MinimalWidth(0x100000000ull), 5);
  // The largest 64-bit value ends the search at width 8, where FitsWidth no longer shifts.
  EXPECT_EQ(addons::MinimalWidth(~uint64_t(0)), 8);
}

// Offset width 2 with shift 11 counts up to 2^27 bytes; an aligned end there
// or beyond needs a third byte and a longer table.
TEST(ArchiveBuilder, OffsetWidthGrowsAndTheLayoutIsRedone) {
  BgfaPlan plan = Plain(11);
  plan.offset_width = 2;
  plan.name_length = 0;
  const addons::Archive templ = Template(plan);
  // Each record takes 17 bytes, the stored size needing four of them, so the table is 38 bytes
  // long and ends at 102. The first payload then starts at 2048, and its single byte pushes the
  // second to 4096.
  const uint64_t table2 = 4 + 2 * (1 + 1 + 8 + 2 + 4 + 1);
  // 4096 + big is 2^27 - 2048, already a multiple of 2048. That is 65535 units, the largest number
  // two bytes hold.
  const uint64_t big = (uint64_t(1) << 27) - 4096 - 2048;  // the aligned end stays below 2^27
  std::vector<addons::NewEntry> fits = {Stored("a", "x"), Stored("b", std::string(big, 'b'))};
  const std::string small = addons::BuildArchive(fits, templ);
  EXPECT_EQ(uint8_t(small[35]), 2);
  EXPECT_EQ(HeaderNumber(small, 24, 8), table2);
  EXPECT_EQ(fits[1].offset, 4096u);
  EXPECT_EQ(small.size(), (uint64_t(1) << 27) - 2048);

  // One more byte rounds the end up to 2^27, or 65536 units. The offset 4096 would still fit in
  // two bytes; it is the aligned end that makes the field grow.
  std::vector<addons::NewEntry> grows = {Stored("a", "x"), Stored("b", std::string(big + 1, 'b'))};  // aligned end 2^27
  const std::string out = addons::BuildArchive(grows, templ);
  EXPECT_EQ(uint8_t(out[35]), 3);
  // The extra offset byte appears once in each of the two records, hence + 2. The longer table
  // still ends before 2048, so the offsets don't move.
  EXPECT_EQ(HeaderNumber(out, 24, 8), table2 + 2);
  const addons::Archive back = Parse(out);
  EXPECT_EQ(back.entries[1].offset, 4096u);
  EXPECT_EQ(back.entries[1].stored_size, big + 1);
  EXPECT_EQ(out.size(), 4096 + big + 1);
}

TEST(ArchiveBuilder, SortedTemplatesOrderByKeyKeepingEqualKeysInOrder) {
  BgfaPlan plan = Plain();
  plan.sorted = 1;
  const addons::Archive templ = Template(plan);
  // Keys are given as numbers here so that their order and duplicates can be chosen directly,
  // which hashing a name wouldn't allow.
  const auto keyed = testkit::Keyed;
  // Little-endian order: 0x0100 sorts after 0xFF although its first byte is 0.
  std::vector<addons::NewEntry> entries = {keyed(0x0100, "p"), keyed(0xFF, "q"), keyed(5, "first"),
                                           keyed(5, "second"), keyed(~uint64_t(0), "r"),
                                           keyed(5, "third")};
  const std::string out = addons::BuildArchive(entries, templ);
  std::vector<std::string> order;
  // BuildArchive sorts the caller's vector in place, so the order is read from it after the build.
  // The three entries with key 5 must come out as they went in, and the all-ones key last, which a
  // signed comparison would put first.
  for (const addons::NewEntry& e : entries) order.push_back(e.payload);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third", "q", "p", "r"}));
  const addons::Archive back = Parse(out);
  EXPECT_EQ(uint8_t(out[32]), 1);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(back.entries[i].key, entries[i].key);
    EXPECT_EQ(addons::UnpackEntry(back, back.entries[i]), entries[i].payload);
  }

  // Without the sorted flag, key 9 stays ahead of key 1.
  std::vector<addons::NewEntry> unsorted = {keyed(9, "a"), keyed(1, "b")};
  addons::BuildArchive(unsorted, Template(Plain()));
  EXPECT_EQ(unsorted[0].payload, "a");
}

TEST(ArchiveBuilder, TagsAreAppendedAndTheIndexWidthGrows) {
  BgfaPlan plan = Plain();
  plan.tags = {"TEXT"};
  // With a single tag the index can only be 0, which a field of width 0 represents, so building
  // with that tag alone must keep the width at 0.
  plan.tag_index_width = 0;
  const addons::Archive templ = Template(plan);
  std::vector<addons::NewEntry> one_tag = {Stored("a", "1"), Stored("b", "2")};
  EXPECT_EQ(uint8_t(addons::BuildArchive(one_tag, templ)[33]), 0);

  std::vector<addons::NewEntry> entries = {Stored("a", "1", "PICT"), Stored("b", "2"),
                                           Stored("c", "3", "SOND"), Stored("d", "4", "PICT")};
  const std::string out = addons::BuildArchive(entries, templ);
  // Two new tags bring the list to three, and the largest index, 2, needs a byte that the template
  // didn't have.
  EXPECT_EQ(uint8_t(out[33]), 1);
  const addons::Archive back = Parse(out);
  // New tags follow the template's in order of first use: PICT from the first entry, then SOND.
  // The second PICT finds the existing one and adds nothing.
  EXPECT_EQ(back.tags, (std::vector<std::string>{"TEXT", "PICT", "SOND"}));
  EXPECT_EQ(back.entries[0].tag, "PICT");
  EXPECT_EQ(back.entries[2].tag, "SOND");
  EXPECT_EQ(back.entries[3].tag, "PICT");

  // 257 tags don't fit an index of one byte: it becomes two.
  BgfaPlan narrow = Plain();
  narrow.tag_index_width = 1;
  std::vector<addons::NewEntry> many;
  for (int i = 0; i < 257; ++i) {
    // The number is split over the two middle bytes, so each of the 257 tags is distinct within
    // four bytes. Number 256 gives the bytes 0 and 1 there.
    many.push_back(Stored("e" + std::to_string(i), "x", std::string("T") + char(i & 0xFF) + char(i >> 8) + "Z"));
  }
  const std::string wide = addons::BuildArchive(many, Template(narrow));
  EXPECT_EQ(uint8_t(wide[33]), 2);
  const addons::Archive wide_back = Parse(wide);
  // The template's TEXT stays in front of the 257 new tags, so the last entry has index 257, which
  // doesn't fit in one byte.
  EXPECT_EQ(wide_back.tags.size(), 258u);
  EXPECT_EQ(wide_back.entries[256].tag, many[256].tag);
}

TEST(ArchiveBuilder, NamesAreCutToTheirFieldOrLeftOut) {
  BgfaPlan plan = Plain();
  plan.name_length = 4;
  std::vector<addons::NewEntry> entries = {Stored("longname", "x"), Stored("ab", "y")};
  const addons::Archive back = Parse(addons::BuildArchive(entries, Template(plan)));
  // A cut name fills its field to the end with no zero byte after it, so the reader must also stop
  // at the field's length.
  EXPECT_EQ(back.entries[0].name, "LONG");
  EXPECT_EQ(back.entries[1].name, "AB");
  // The key was made from the full name, so lookup still works after the stored name was cut to
  // four letters.
  EXPECT_EQ(addons::FindEntry(back, "longname"), &back.entries[0]);

  // The same entries are built a second time. That works because building leaves the payloads in
  // place and assigns every offset anew.
  plan.name_length = 0;
  const std::string out = addons::BuildArchive(entries, Template(plan));
  EXPECT_EQ(HeaderNumber(out, 24, 8), 4 + 2 * (1 + 1 + 8 + 4 + 1 + 1));
  EXPECT_EQ(Parse(out).entries[0].name, "");
}

TEST(ArchiveBuilder, HeaderKeepsTheTemplatesOtherBytes) {
  BgfaPlan plan = Plain(5);
  plan.byte39 = 0xC3;
  for (int i = 0; i < 16; ++i) plan.reserved[i] = uint8_t(0xA0 + i);
  // The template's table sits at 200, while a rebuilt archive puts it directly after the header;
  // the check for 64 below shows that this field isn't copied.
  plan.table_offset = 200;
  plan.entries = {BgfaEntry{.name = "old", .payload = "old"}};
  const addons::Archive templ = Template(plan);
  std::vector<addons::NewEntry> entries = {Stored("a", "1"), Stored("b", "2"), Stored("c", "3")};
  const std::string out = addons::BuildArchive(entries, templ);
  EXPECT_EQ(out.substr(0, 8), "BGFA1.05");
  // Bytes 8 to 11 hold the entry count plus one, so three entries give 4 here and 3 in the next
  // field.
  EXPECT_EQ(HeaderNumber(out, 8, 4), 4u);
  EXPECT_EQ(HeaderNumber(out, 12, 4), 3u);
  EXPECT_EQ(HeaderNumber(out, 16, 8), 64u);
  EXPECT_EQ(uint8_t(out[34]), 8);
  EXPECT_EQ(uint8_t(out[38]), 5);
  EXPECT_EQ(HeaderNumber(out, 40, 4), 1u);
  EXPECT_EQ(HeaderNumber(out, 44, 4), 32u);
  EXPECT_EQ(out[39], templ.header[39]);
  EXPECT_EQ(out.substr(48, 16), templ.header.substr(48, 16));
  // The template's own entry isn't carried over: the result holds the three entries passed in and
  // nothing else.
  EXPECT_EQ(Parse(out).entries.size(), 3u);

  std::vector<addons::NewEntry> none;
  const std::string empty = addons::BuildArchive(none, templ);
  // With no entries the archive is its 64-byte header and one four-byte tag, without padding even
  // at shift 5, since the end isn't aligned.
  EXPECT_EQ(empty.size(), 64u + 4u);
  EXPECT_TRUE(Parse(empty).entries.empty());
}

TEST(ArchiveBuilder, WriteTableRefusesNumbersItCantHold) {
  const std::vector<std::string> tags = {"TEXT"};
  std::vector<addons::NewEntry> entries = {Stored("a", std::string(300, 'x'))};
  // The offset is set by hand because WriteTable is called directly here, without the layout step
  // that would assign it.
  entries[0].offset = 4096;
  addons::TableWidths widths;
  widths.tag_index = 1;
  widths.offset = 1;
  widths.stored = 2;
  widths.extra = 1;
  const std::string table = addons::WriteTable(tags, entries, widths, 8, 0);
  // After the tag come flags 10 and index 00, then the eight key bytes. The offset is 4096 >> 8 =
  // 0x10, the size 300 is 2C 01, and the extra size is 00. The explicit lengths keep the zero
  // bytes inside the strings.
  EXPECT_EQ(table, std::string("TEXT\x10\x00", 6) + entries[0].key + std::string("\x10\x2c\x01\x00", 4));
  widths.stored = 1;
  EXPECT_EQ(FailureText([&] { addons::WriteTable(tags, entries, widths, 8, 0); }),
            "a table field is too narrow");
  widths.stored = 2;
  // 4096 isn't a multiple of 2^13 = 8192. Alignment is tested before the number is written;
  // shifted first, the offset would become 0 and pass as valid.
  EXPECT_EQ(FailureText([&] { addons::WriteTable(tags, entries, widths, 13, 0); }),
            "an entry's offset isn't aligned");
  EXPECT_EQ(FailureText([&] { addons::WriteTable(tags, entries, widths, 4, 0); }),
            "a table field is too narrow");  // 256 units of 16 bytes
  entries[0].tag = "NONE";
  // The tag is looked up before anything of the record is written, so this error comes ahead of
  // the alignment and width checks.
  EXPECT_EQ(FailureText([&] { addons::WriteTable(tags, entries, widths, 8, 0); }),
            "an entry's tag isn't in the tag list");
}

// Archives of the test writer, rebuilt from their own entries, read back
// with the same entries and payloads.
TEST(ArchiveBuilder, RoundTripsOfWriterMadeArchives) {
  BgfaPlan inner;
  inner.shift = 4;
  inner.entries = {BgfaEntry{.name = "pic01.dds", .payload = std::string(700, 'p'), .zlib = true},
                   BgfaEntry{.name = "pic02.dds", .payload = "tiny"}};
  struct Case {
    uint8_t tag_width, offset_width, stored_width, extra_width, shift;
    uint32_t name_length;
    uint8_t sorted;
  };
  // Between them the rows reach the ends of the header's ranges: tag index widths 0 and 4, number
  // widths 0 and 8, shifts 0 and 20, and name lengths 0 and 256, with and without sorting.
  const Case cases[] = {{1, 4, 4, 4, 0, 32, 0}, {0, 0, 0, 0, 11, 0, 0}, {2, 8, 8, 8, 20, 256, 1},
                        {1, 2, 2, 2, 11, 64, 1}, {4, 3, 3, 2, 7, 5, 0}};
  for (const Case& c : cases) {
    BgfaPlan plan;
    plan.tags = {"TEXT", "PICT", "LIBR"};
    plan.tag_index_width = c.tag_width;
    plan.offset_width = c.offset_width;
    plan.stored_width = c.stored_width;
    plan.extra_width = c.extra_width;
    plan.shift = c.shift;
    plan.name_length = c.name_length;
    plan.sorted = c.sorted;
    plan.byte39 = 0x39;
    for (int i = 0; i < 16; ++i) plan.reserved[i] = uint8_t(i * 7 + 1);
    // Fields of width 0 can't hold a real offset or size, so the row with zero widths tests an
    // archive that has tags but no entries.
    if (c.offset_width > 0 && c.stored_width > 0 && c.extra_width > 0) {
      plan.entries = {
          BgfaEntry{.name = "ion\\vosk\\art\\common\\swappables\\lib.big", .tag_index = 2,
                    .payload = BgfaArchive(inner)},
          BgfaEntry{.name = "readme.txt", .payload = std::string(5000, 'r'), .zlib = true},
          BgfaEntry{.name = "empty", .tag_index = 1, .payload = ""},
      };
      if (c.tag_width == 0) {
        for (BgfaEntry& e : plan.entries) e.tag_index = 0;
      }
    }
    const addons::Archive original = Parse(BgfaArchive(plan));
    std::vector<addons::NewEntry> entries;
    for (const addons::Entry& e : original.entries) {
      addons::NewEntry n;
      static_cast<addons::Entry&>(n) = e;
      // The stored bytes are taken as they are, so a packed entry goes back as the same zlib
      // stream with its flags and sizes still true.
      n.payload = addons::ReadRange(original.source, e.offset, e.stored_size);
      entries.push_back(n);
    }
    const addons::Archive rebuilt = Parse(addons::BuildArchive(entries, original));
    EXPECT_EQ(rebuilt.header[39], original.header[39]);
    EXPECT_EQ(rebuilt.header.substr(48), original.header.substr(48));
    EXPECT_EQ(rebuilt.tags, original.tags);
    EXPECT_EQ(rebuilt.shift(), original.shift());
    ASSERT_EQ(rebuilt.entries.size(), original.entries.size());
    for (const addons::Entry& e : original.entries) {
      // Entries are matched by key instead of position, because a sorted template puts them in a
      // different order. It also works where names are cut to five letters.
      const auto found = rebuilt.keys.find(e.key);
      ASSERT_NE(found, rebuilt.keys.end()) << e.name;
      const addons::Entry* r = &rebuilt.entries[found->second];
      EXPECT_EQ(r->flags, e.flags);
      EXPECT_EQ(r->tag, e.tag);
      EXPECT_EQ(r->key, e.key);
      EXPECT_EQ(r->stored_size, e.stored_size);
      // Stored and extra sizes are compared separately, since their sum alone wouldn't show a
      // payload that had been packed again with a different result.
      EXPECT_EQ(r->extra_size, e.extra_size);
      EXPECT_EQ(r->name, e.name);
      EXPECT_EQ(addons::UnpackEntry(rebuilt, *r), addons::UnpackEntry(original, e));
    }
    // The path was written in lower case and is looked up in upper case. In the row without
    // entries the result is null, which is why the checks below are conditional.
    const addons::Entry* lib = addons::FindEntry(rebuilt, "ION\\VOSK\\ART\\COMMON\\SWAPPABLES\\LIB.BIG");
    if (!plan.entries.empty()) {
      ASSERT_NE(lib, nullptr);
      // The library is a stored entry, so its payload is itself a complete archive and can be
      // opened as a window over the rebuilt one.
      const addons::Archive nested = rebuilt.Part(lib->offset, lib->stored_size);
      EXPECT_EQ(addons::UnpackEntry(nested, *addons::FindEntry(nested, "pic01.dds")), std::string(700, 'p'));
      // The nested library rebuilt too, and put back in its place.
      std::vector<addons::NewEntry> pictures;
      for (const addons::Entry& e : nested.entries) {
        addons::NewEntry n;
        static_cast<addons::Entry&>(n) = e;
        n.payload = addons::ReadRange(nested.source, e.offset, e.stored_size);
        pictures.push_back(n);
      }
      // A packed picture joins entries carried over as stored bytes, so one build mixes new and
      // old payloads. 900 equal bytes are enough for the stream to come out shorter.
      pictures.push_back(addons::MakeEntry(std::string(900, 'n'), "pic03.dds", "TEXT", true));
      const std::string library = addons::BuildArchive(pictures, nested);
      const addons::Archive again = Parse(library);
      EXPECT_EQ(addons::UnpackEntry(again, *addons::FindEntry(again, "PIC03.DDS")), std::string(900, 'n'));
      // The picture that was already there must survive the addition, found through its key in the
      // new table.
      EXPECT_EQ(addons::UnpackEntry(again, *addons::FindEntry(again, "pic02.dds")), "tiny");
    }
  }
}

// Entries naming their stored bytes give the same archive, byte for byte,
// as entries holding a copy of them: from a string and from a file, for the
// outer archive and for a library nested in it, mixed with made entries.
TEST(ArchiveBuilder, StoredRangesBuildWhatCopiesBuild) {
  BgfaPlan inner = Plain(4);
  inner.stored_width = inner.extra_width = 2;
  inner.entries = {BgfaEntry{.name = "pic01.dds", .payload = std::string(700, 'p'), .zlib = true},
                   BgfaEntry{.name = "pic02.dds", .payload = "tiny"}, BgfaEntry{.name = "none", .payload = ""}};
  BgfaPlan outer = Plain(11);
  // Sorting covers one more case: copies and ranges have the same keys, so the stable sort has to
  // arrange both lists alike before their bytes can match.
  outer.sorted = 1;
  outer.stored_width = outer.extra_width = 4;
  outer.entries = {BgfaEntry{.name = "readme.txt", .payload = std::string(5000, 'r'), .zlib = true},
                   BgfaEntry{.name = "lib.big", .payload = BgfaArchive(inner)},
                   BgfaEntry{.name = "empty", .payload = ""}};
  const std::string bytes = BgfaArchive(outer);
  testkit::TempFolder folder;
  testkit::WriteWholeFile(folder.path() / "outer.big", bytes);
  const addons::Archive from_string = Parse(bytes);
  const addons::Archive from_file(addons::OpenFile(folder.path() / "outer.big"));
  // The same checks run over an archive held in a string and one read from a file, since a range
  // is read back through whichever source it came from.
  for (const addons::Archive* archive : {&from_string, &from_file}) {
    const addons::Entry* lib = addons::FindEntry(*archive, "lib.big");
    ASSERT_NE(lib, nullptr);
    const addons::Archive nested = archive->Part(lib->offset, lib->stored_size);
    // For the nested library the offsets count from its own start, so this also checks that a
    // range taken through a window reads from the right place.
    for (const addons::Archive* source : {archive, &nested}) {
      std::vector<addons::NewEntry> copies, ranges;
      for (const addons::Entry& e : source->entries) {
        copies.push_back(addons::CopyStored(*source, e));
        ranges.push_back(addons::StoredRange(*source, e));
        // An empty payload shows that the bytes weren't copied when the entry was made, so the
        // match below must come from reading them during the build.
        EXPECT_TRUE(ranges.back().payload.empty());
      }
      // The same new entry joins both lists, so each build also handles a payload in memory beside
      // the stored ones.
      copies.push_back(Stored("added.txt", "added"));
      ranges.push_back(Stored("added.txt", "added"));
      const std::string copied = addons::BuildArchive(copies, *source);
      EXPECT_EQ(addons::BuildArchive(ranges, *source), copied);
      const addons::Archive rebuilt = Parse(copied);
      EXPECT_EQ(rebuilt.entries.size(), source->entries.size() + 1);
    }
  }
}

TEST(ArchiveBuilder, StoredRangesOutsideTheirArchiveFail) {
  BgfaPlan plan = Plain();
  plan.entries = {BgfaEntry{.name = "a.txt", .payload = "abc"}};
  const addons::Archive archive = Template(plan);
  addons::Entry past = archive.entries[0];
  // The payload starts after the header and table, so a size equal to the whole source must run
  // past its end.
  past.stored_size = archive.source.length;
  // Both ways of taking an entry over must report a bad range with the same text, though only one
  // of them reads the bytes.
  EXPECT_EQ(FailureText([&] { addons::StoredRange(archive, past); }),
            FailureText([&] { addons::CopyStored(archive, past); }));
  EXPECT_NE(FailureText([&] { addons::StoredRange(archive, past); }).find("a read past the end"), std::string::npos);

  // A file that can't be read any more when the archive is built fails then.
  testkit::TempFolder folder;
  testkit::WriteWholeFile(folder.path() / "a.big", BgfaArchive(plan));
  const addons::Archive from_file(addons::OpenFile(folder.path() / "a.big"));
  std::vector<addons::NewEntry> entries = {addons::StoredRange(from_file, from_file.entries[0])};
  // The entry shares the open file with the archive it came from. Closing it after the range was
  // accepted leaves the failure to the moment the build reads the bytes.
  entries[0].stored_in->file->close();
  EXPECT_EQ(FailureText([&] { addons::BuildArchive(entries, archive); }), "it couldn't be read");
}

}  // namespace
