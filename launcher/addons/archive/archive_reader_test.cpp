// Reading archives: the header and its limits, the table, entries and keys,
// windows and nested archives, range reads and unpacking.
#include <gtest/gtest.h>

#include <fstream>

#include "launcher/addons/archive/archive.h"
#include "launcher/addons/archive/test_support/failure_text.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/run_program.h"

using testkit::BgfaArchive;
using testkit::BgfaDamage;
using testkit::BgfaEntry;
using testkit::BgfaPlan;
using testkit::FailureText;

namespace {

// The Archive constructor does the parsing, so a bad archive fails here. The Source shares
// ownership of the bytes, which lets callers pass a temporary string.
addons::Archive Parse(const std::string& bytes) { return addons::Archive(addons::BytesSource(bytes)); }

// The parsed archive is thrown away; what counts is the failure's message, which the tests compare
// word for word.
std::string ParseFailure(const std::string& bytes) {
  return FailureText([&] { Parse(bytes); });
}

BgfaEntry Named(std::string name, std::string payload, uint64_t tag_index = 0) {
  BgfaEntry e;
  e.name = std::move(name);
  e.payload = std::move(payload);
  e.tag_index = tag_index;
  return e;
}

// The sound plan that the damage tests start from. Its entries differ in tag and in payload
// length, 5 and 13 bytes, so mixed-up records would show.
BgfaPlan TwoEntries() {
  BgfaPlan plan;
  plan.tags = {"TEXT", "PICT"};
  plan.entries = {Named("ion\\menu\\title.txt", "hello"), Named("logo.dds", "picture bytes", 1)};
  return plan;
}

TEST(ArchiveReader, ReadsHeaderTagsEntriesAndPayloads) {
  BgfaPlan plan = TwoEntries();
  // Values in bytes 39 and 48 must neither fail the parse nor get lost: the header is kept as its
  // raw 64 bytes.
  plan.byte39 = 0x5A;
  plan.reserved[0] = 0x77;
  // The writer picks the payload offsets, so the expected one is taken from the layout it fills
  // in.
  testkit::BgfaLayout layout;
  const addons::Archive archive = Parse(BgfaArchive(plan, &layout));
  EXPECT_EQ(archive.header.size(), 64u);
  EXPECT_EQ(uint8_t(archive.header[39]), 0x5A);
  EXPECT_EQ(uint8_t(archive.header[48]), 0x77);
  EXPECT_EQ(archive.tags, (std::vector<std::string>{"TEXT", "PICT"}));
  ASSERT_EQ(archive.entries.size(), 2u);
  const addons::Entry& logo = archive.entries[1];
  EXPECT_EQ(logo.flags, 0x10);
  EXPECT_EQ(logo.tag, "PICT");
  EXPECT_EQ(logo.key, testkit::BgfaKey("logo.dds"));
  EXPECT_EQ(logo.offset, layout.offsets[1]);
  EXPECT_EQ(logo.stored_size, 13u);
  EXPECT_EQ(logo.extra_size, 0u);
  EXPECT_EQ(logo.name, "logo.dds");
  EXPECT_EQ(addons::UnpackEntry(archive, logo), "picture bytes");
  EXPECT_EQ(addons::UnpackEntry(archive, archive.entries[0]), "hello");
}

TEST(ArchiveReader, ShortWindowAndOtherMagic) {
  // One byte short of the 64-byte header. The length fails before the magic is looked at, or this
  // would give the other message.
  EXPECT_EQ(ParseFailure(std::string(63, 'B')), "a read past the end (64 bytes at 0 of 63)");
  EXPECT_EQ(ParseFailure(""), "a read past the end (64 bytes at 0 of 0)");
  // Long enough for a header, so it gets past the length check and fails on its magic, 1.04 in
  // place of 1.05.
  std::string other(64, '\0');
  other.replace(0, 8, "BGFA1.04");
  EXPECT_EQ(ParseFailure(other), "an archive isn't what was expected");
  BgfaPlan plan = TwoEntries();
  plan.damage = BgfaDamage::kMagic;
  EXPECT_EQ(ParseFailure(BgfaArchive(plan)), "an archive isn't what was expected");
}

// Each limit one past its value is refused; the table's own damage too.
TEST(ArchiveReader, DamagedHeadersAndTables) {
  struct Case {
    BgfaDamage damage;
    const char* text;
  };
  const Case cases[] = {
      {BgfaDamage::kEntryCount, "an archive is damaged"},
      {BgfaDamage::kTagCount, "an archive is damaged"},
      {BgfaDamage::kShift, "an archive is damaged"},
      {BgfaDamage::kKeyWidth, "an archive is damaged"},
      {BgfaDamage::kTagIndexWidth, "an archive is damaged"},
      {BgfaDamage::kOffsetWidth, "an archive is damaged"},
      {BgfaDamage::kStoredWidth, "an archive is damaged"},
      {BgfaDamage::kExtraWidth, "an archive is damaged"},
      {BgfaDamage::kNameLength, "an archive is damaged"},
      {BgfaDamage::kTagIndex, "an archive is damaged"},
  };
  // A fresh plan for each case keeps one kind of damage from hiding another. The number printed on
  // failure tells the cases apart, as their texts are the same.
  for (const Case& c : cases) {
    BgfaPlan plan = TwoEntries();
    plan.damage = c.damage;
    EXPECT_EQ(ParseFailure(BgfaArchive(plan)), c.text) << int(c.damage);
  }
  // After the header there are size - 64 bytes, and this table claims size - 63, one too many. The
  // message is that of a read out of range, not that of a damaged table.
  BgfaPlan past = TwoEntries();
  past.damage = BgfaDamage::kTablePastEnd;
  testkit::BgfaLayout layout;
  const std::string bytes = BgfaArchive(past, &layout);
  EXPECT_EQ(ParseFailure(bytes), "a read past the end (" + std::to_string(layout.size - 63) +
                                     " bytes at 64 of " + std::to_string(layout.size) + ")");

  // The file ends 6 bytes into the table, at 70. The full table length is still asked for in one
  // read, so the message shows that length and not the 6 bytes left.
  BgfaPlan cut = TwoEntries();
  cut.damage = BgfaDamage::kCutShort;
  cut.cut_to = 70;
  const std::string cut_bytes = BgfaArchive(cut, &layout);
  EXPECT_EQ(ParseFailure(cut_bytes),
            "a read past the end (" + std::to_string(layout.table_length) + " bytes at 64 of 70)");
}

TEST(ArchiveReader, TableTooShortForTagsOrRecordsIsDamaged) {
  // A header whose table length can't hold what it counts.
  BgfaPlan plan = TwoEntries();
  std::string bytes = BgfaArchive(plan);
  // Two tags of 4 bytes take 8. Lengths 0 and 7 can't hold them; 9 can, but leaves 1 byte for two
  // records.
  for (uint64_t length : {uint64_t(0), uint64_t(7), uint64_t(8 + 1)}) {
    std::string damaged = bytes;
    // The table length is a little-endian 64-bit number in bytes 24 to 31. Nothing else changes,
    // so the table behind it is still a good one.
    for (int i = 0; i < 8; ++i) damaged[24 + i] = char((length >> (8 * i)) & 0xFF);
    EXPECT_EQ(ParseFailure(damaged), "an archive is damaged") << length;
  }
}

TEST(ArchiveReader, LimitsAreAcceptedAtTheirValues) {
  // Puts the tag count, field widths, shift and name length at their limits together, so a
  // comparison that is off by one refuses the whole archive.
  BgfaPlan wide;
  wide.tags.clear();
  // Tags are 4 characters. Adding 1000 and dropping the first digit pads the number: i = 7 gives
  // T007 and i = 999 gives T999.
  for (int i = 0; i < 1000; ++i) wide.tags.push_back("T" + std::to_string(1000 + i).substr(1));
  wide.tag_index_width = 4;
  wide.offset_width = wide.stored_width = wide.extra_width = 8;
  wide.shift = 20;
  wide.name_length = 256;
  wide.entries = {Named(std::string(256, 'N'), "payload at a megabyte", 999)};
  const addons::Archive archive = Parse(BgfaArchive(wide));
  ASSERT_EQ(archive.entries.size(), 1u);
  // A shift of 20 puts payloads on megabyte boundaries, and the first one past the table is 1 <<
  // 20.
  EXPECT_EQ(archive.entries[0].offset, 1u << 20);
  EXPECT_EQ(archive.entries[0].tag, wide.tags[999]);
  // A name filling its field has no terminating zero.
  EXPECT_EQ(archive.entries[0].name, std::string(256, 'N'));
  EXPECT_EQ(addons::UnpackEntry(archive, archive.entries[0]), "payload at a megabyte");

  BgfaPlan many;
  // Without these fields a record is 1 byte of flags and 8 of key, so two million of them take
  // 18,000,000 bytes.
  many.tag_index_width = many.offset_width = many.stored_width = many.extra_width = 0;
  many.name_length = 0;
  BgfaEntry e = Named("same", "");
  e.repeat = 2000000;
  many.entries = {e};
  const addons::Archive big = Parse(BgfaArchive(many));
  EXPECT_EQ(big.entries.size(), 2000000u);
  // The entries share one name and so one key, which is held once while the entries themselves
  // stay separate.
  EXPECT_EQ(big.keys.size(), 1u);
}

TEST(ArchiveReader, EmptyArchivesAndEntriesWithoutTags) {
  BgfaPlan empty;
  empty.tags.clear();
  const addons::Archive archive = Parse(BgfaArchive(empty));
  EXPECT_TRUE(archive.entries.empty());
  EXPECT_TRUE(archive.tags.empty());

  // An entry must point at an existing tag, and with no tags even index 0 is out of range.
  // Dropping the index field changes nothing, since a missing field reads as 0.
  BgfaPlan untagged;
  untagged.tags.clear();
  untagged.entries = {Named("a", "x")};
  EXPECT_EQ(ParseFailure(BgfaArchive(untagged)), "an archive is damaged");
  untagged.tag_index_width = 0;
  EXPECT_EQ(ParseFailure(BgfaArchive(untagged)), "an archive is damaged");
}

TEST(ArchiveReader, WidthsOfZeroReadAsZero) {
  BgfaPlan plan;
  plan.tags = {"TEXT", "PICT"};
  plan.tag_index_width = 0;
  plan.offset_width = plan.stored_width = plan.extra_width = 0;
  plan.name_length = 0;
  // Both ask for tag 1, but there is no index field to store it in, so they read back as tag 0,
  // TEXT. Their sizes are lost the same way, which is why unpacking gives an empty string and not
  // abc or defg.
  plan.entries = {Named("first", "abc", 1), Named("second", "defg", 1)};
  const addons::Archive archive = Parse(BgfaArchive(plan));
  ASSERT_EQ(archive.entries.size(), 2u);
  for (const addons::Entry& entry : archive.entries) {
    EXPECT_EQ(entry.tag, "TEXT");
    EXPECT_EQ(entry.offset, 0u);
    EXPECT_EQ(entry.stored_size, 0u);
    EXPECT_EQ(entry.extra_size, 0u);
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(addons::UnpackEntry(archive, entry), "");
  }
}

TEST(ArchiveReader, KeysLookupsAndDuplicates) {
  // Known FNV-1a 64 values: the empty name gives the offset basis.
  EXPECT_EQ(addons::KeyOf(""), std::string("\x25\x23\x22\x84\xe4\x9c\xf2\xcb", 8));
  EXPECT_EQ(addons::KeyOf("a"), addons::KeyOf("A"));
  EXPECT_EQ(addons::KeyOf("ion\\Vosk\\Art"), testkit::BgfaKey("ION\\VOSK\\ART"));
  EXPECT_NE(addons::KeyOf("\xe4"), addons::KeyOf("\xc4"));  // only ASCII letters fold

  BgfaPlan plan;
  // The first and third names differ in case alone and so have the same key. Both stay in entries,
  // but a lookup finds the first.
  plan.entries = {Named("Dup.bin", "first"), Named("other.bin", "other"), Named("dup.BIN", "second")};
  const addons::Archive archive = Parse(BgfaArchive(plan));
  EXPECT_EQ(archive.entries.size(), 3u);
  const addons::Entry* found = addons::FindEntry(archive, "DUP.bin");
  ASSERT_NE(found, nullptr);
  // Compares addresses, as FindEntry returns a pointer into archive.entries and not a copy. It is
  // good for as long as that vector is.
  EXPECT_EQ(found, &archive.entries[0]);
  EXPECT_EQ(addons::FindEntry(archive, "OTHER.BIN"), &archive.entries[1]);
  EXPECT_EQ(addons::FindEntry(archive, "missing"), nullptr);

  BgfaPlan keyed;
  // A key given outright, with an empty name, shows that the reader takes the key from the record
  // and doesn't work it out from the name.
  BgfaEntry by_key = Named("", "k");
  by_key.key = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  keyed.entries = {by_key};
  EXPECT_EQ(Parse(BgfaArchive(keyed)).entries[0].key, by_key.key);
}

TEST(ArchiveReader, ShiftedOffsetsAndTableSlack) {
  BgfaPlan plan;
  // Offsets are stored in units of 1 << shift: 6144 >> 11 is 3, and 3 << 11 is 6144 again.
  plan.shift = 11;
  plan.table_slack = 5000;
  BgfaEntry e = Named("far", "at 6144");
  e.offset = 6144;
  plan.entries = {e};
  const std::string bytes = BgfaArchive(plan);
  // Past the header come one 4-byte tag, then the record's flags (1), tag index (1) and key (8),
  // so the offset field starts at byte 78, lowest byte first.
  EXPECT_EQ(uint8_t(bytes[64 + 4 + 1 + 1 + 8]), 3);  // the offset as stored
  const addons::Archive archive = Parse(bytes);
  EXPECT_EQ(archive.entries[0].offset, 6144u);
  EXPECT_EQ(addons::UnpackEntry(archive, archive.entries[0]), "at 6144");
}

TEST(ArchiveReader, PayloadsAreCheckedOnlyWhenRead) {
  BgfaPlan plan = TwoEntries();
  plan.damage = BgfaDamage::kPayloadPastEnd;
  testkit::BgfaLayout layout;
  // Parsing doesn't hold payload ranges against the length; unpacking does, so one bad entry
  // leaves its neighbour readable.
  const addons::Archive archive = Parse(BgfaArchive(plan, &layout));
  const addons::Entry& e = archive.entries[0];
  EXPECT_EQ(FailureText([&] { addons::UnpackEntry(archive, e); }),
            "a read past the end (" + std::to_string(e.stored_size) + " bytes at " +
                std::to_string(e.offset) + " of " + std::to_string(layout.size) + ")");
  EXPECT_EQ(addons::UnpackEntry(archive, archive.entries[1]), "picture bytes");
}

TEST(ArchiveReader, OffsetsThatOverflowTheShiftAreReadPastTheEnd) {
  BgfaPlan plan;
  plan.shift = 20;
  plan.offset_width = 8;
  BgfaEntry e = Named("huge", "x");
  e.offset = 0xFFFFFFFFFFF00000ull;  // written as 2^44 - 1 units of 2^20
  plan.entries = {e};
  plan.damage = BgfaDamage::kCutShort;
  // Header, tag and one full record, 126 bytes in all. The table is whole and parses, while the
  // payload, which would lie near 2^64, is left out.
  plan.cut_to = 64 + 4 + 1 + 1 + 8 + 8 + 4 + 4 + 32;
  std::string bytes = BgfaArchive(plan);
  for (int i = 0; i < 8; ++i) bytes[64 + 4 + 1 + 1 + 8 + i] = char(0xFF);  // and beyond
  const addons::Archive archive = Parse(bytes);
  // The stored number is now 2^64 - 1 units. A shift by 20 that wrapped would give
  // 0xFFFFFFFFFFF00000; the reader gives the largest value instead, and the range check then
  // refuses it.
  EXPECT_EQ(archive.entries[0].offset, 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(FailureText([&] { addons::UnpackEntry(archive, archive.entries[0]); }),
            "a read past the end (1 bytes at 18446744073709551615 of " +
                std::to_string(bytes.size()) + ")");
}

TEST(ArchiveReader, ReadRangeBounds) {
  const addons::Source source = addons::BytesSource("0123456789");
  // An empty read exactly at the end is allowed; one byte further, at 11, it fails.
  EXPECT_EQ(addons::ReadRange(source, 10, 0), "");
  EXPECT_EQ(addons::ReadRange(source, 3, 4), "3456");
  struct Case {
    uint64_t offset, size;
    const char* text;
  };
  // The last case would slip through a test of offset + size, as 1 + (2^64 - 1) wraps to 0.
  // Comparing size with the 9 bytes left catches it.
  const Case cases[] = {
      {11, 0, "a read past the end (0 bytes at 11 of 10)"},
      {4, 7, "a read past the end (7 bytes at 4 of 10)"},
      {1, ~uint64_t(0), "a read past the end (18446744073709551615 bytes at 1 of 10)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureText([&] { addons::ReadRange(source, c.offset, c.size); }), c.text);
  }
  // A window that claims more than its string holds reads nothing.
  addons::Source lying = source;
  // 8 + 5 fits in the claimed 100, so the window check passes. The string has 2 bytes left after
  // 8, and the check against the real data fails with its own message.
  lying.length = 100;
  EXPECT_EQ(FailureText([&] { addons::ReadRange(lying, 8, 5); }), "it couldn't be read");
}

TEST(ArchiveReader, CompressedEntries) {
  BgfaPlan plan;
  BgfaEntry packed = Named("packed", std::string(100000, 'z'));
  // Flag bit 0 marks a zlib stream: this entry reads back as 0x11, where a plain one has 0x10. Its
  // unpacked size is the stored size plus the extra size.
  packed.zlib = true;
  BgfaEntry stored_with_extra = Named("stored", "plain");
  // Without that bit the extra size is ignored, and the 5 stored bytes come out as they are.
  stored_with_extra.extra_size = 1000;
  BgfaEntry short_stream = Named("short", std::string(300, 'q'));
  short_stream.zlib = true;
  short_stream.extra_size = 4000;  // claims more than the stream gives
  // This copy and the next get their extra sizes after parsing, because the values wanted depend
  // on the compressed size.
  BgfaEntry exactly = short_stream;
  exactly.name = "exactly";
  BgfaEntry above = short_stream;
  above.name = "above";
  BgfaEntry garbage = Named("garbage", "not a zlib stream at all");
  // Sets the bit by hand so that plain text goes to zlib. Its 24 stored bytes and 10 extra make
  // the 34 in the message, and -3 is Z_DATA_ERROR.
  garbage.flags = 0x11;
  garbage.extra_size = 10;
  plan.entries = {packed, stored_with_extra, short_stream, exactly, above, garbage};
  const std::string bytes = BgfaArchive(plan);
  addons::Archive archive = Parse(bytes);
  EXPECT_EQ(archive.entries[0].flags, 0x11);
  EXPECT_EQ(addons::UnpackEntry(archive, archive.entries[0]), std::string(100000, 'z'));
  EXPECT_EQ(addons::UnpackEntry(archive, archive.entries[1]), "plain");

  // The messages give zlib's result code, the bytes produced and the bytes expected. Here the code
  // is 0, no error, yet 300 bytes aren't the promised size, and that is enough to fail.
  const uint64_t stored = archive.entries[2].stored_size;
  EXPECT_EQ(FailureText([&] { addons::UnpackEntry(archive, archive.entries[2]); }),
            "a file couldn't be unpacked (0, 300 of " + std::to_string(stored + 4000) + " bytes)");
  // Exactly 2^31 is attempted (and comes out short); one byte more is damage.
  archive.entries[3].extra_size = (uint64_t(1) << 31) - stored;
  EXPECT_EQ(FailureText([&] { addons::UnpackEntry(archive, archive.entries[3]); }),
            "a file couldn't be unpacked (0, 300 of 2147483648 bytes)");
  archive.entries[4].extra_size = (uint64_t(1) << 31) - stored + 1;
  EXPECT_EQ(FailureText([&] { addons::UnpackEntry(archive, archive.entries[4]); }), "it is damaged");
  // Added to the stored size this wraps to stored - 1, a small and believable number, so the limit
  // must hold without relying on the plain sum.
  archive.entries[4].extra_size = ~uint64_t(0);
  EXPECT_EQ(FailureText([&] { addons::UnpackEntry(archive, archive.entries[4]); }), "it is damaged");
  EXPECT_EQ(FailureText([&] { addons::UnpackEntry(archive, archive.entries[5]); }),
            "a file couldn't be unpacked (-3, 0 of 34 bytes)");
  // A stream that gives more than it should fills the buffer and stops.
  archive.entries[0].extra_size -= 1;
  // Comes last because it changes the entry unpacked above. Z_BUF_ERROR (-5) means the 99999-byte
  // buffer was full before the stream had ended.
  EXPECT_EQ(FailureText([&] { addons::UnpackEntry(archive, archive.entries[0]); }),
            "a file couldn't be unpacked (-5, 99999 of 99999 bytes)");
}

TEST(ArchiveReader, NestedArchivesShareTheirParentsBytes) {
  BgfaPlan inner;
  inner.entries = {Named("inner.txt", "inside")};
  BgfaPlan outer;
  outer.shift = 4;
  outer.entries = {Named("first", "padding"), Named("library", BgfaArchive(inner))};
  const addons::Archive archive = Parse(BgfaArchive(outer));
  const addons::Entry* library = addons::FindEntry(archive, "library");
  ASSERT_NE(library, nullptr);
  // Part parses a window of the parent. Offsets inside the nested archive count from the start of
  // that window, not from the parent's.
  const addons::Archive nested = archive.Part(library->offset, library->stored_size);
  // The same pointer, so no bytes were copied, and the nested archive shares in keeping them
  // alive.
  EXPECT_EQ(nested.source.bytes, archive.source.bytes);
  EXPECT_EQ(nested.source.start, library->offset);
  EXPECT_EQ(addons::UnpackEntry(nested, *addons::FindEntry(nested, "INNER.TXT")), "inside");

  const uint64_t length = archive.source.length;
  // 10 bytes are left and 11 asked for. The case after it shows that even an empty part must begin
  // within the parent.
  EXPECT_EQ(FailureText([&] { archive.Part(length - 10, 11); }),
            "a part past the end (11 bytes at " + std::to_string(length - 10) + " of " +
                std::to_string(length) + ")");
  EXPECT_EQ(FailureText([&] { archive.Part(length + 1, 0); }),
            "a part past the end (0 bytes at " + std::to_string(length + 1) + " of " +
                std::to_string(length) + ")");
  // A part that is no archive fails as an archive does.
  EXPECT_EQ(FailureText([&] { archive.Part(0, 63); }), "a read past the end (64 bytes at 0 of 63)");
}

TEST(ArchiveReader, FilesAndWindowsOfFiles) {
  testkit::TempFolder folder;
  // The message has the file's name without its folders.
  EXPECT_EQ(FailureText([&] { addons::OpenFile(folder.path() / "sub" / "qkl_fe2ig.AST"); }),
            "a file can't be read: qkl_fe2ig.AST");
  // A disc image holding an archive at some place: a window of the file.
  BgfaPlan inner;
  inner.entries = {Named("inner.txt", "from the image")};
  const std::string archive_bytes = BgfaArchive(inner);
  const std::string image = std::string(5000, 'i') + archive_bytes + std::string(300, 'j');
  testkit::WriteWholeFile(folder.path() / "image.iso", image);
  addons::Source source = addons::OpenFile(folder.path() / "image.iso");
  EXPECT_EQ(source.length, image.size());
  // OpenFile covers the whole file. Setting start and length narrows that to the archive, and
  // offsets then count from byte 5000.
  source.start = 5000;
  source.length = archive_bytes.size();
  const addons::Archive archive(source);
  // Reads through another copy of the stream don't disturb this one.
  EXPECT_EQ(addons::ReadRange(source, 0, 8), "BGFA1.05");
  EXPECT_EQ(addons::UnpackEntry(archive, archive.entries[0]), "from the image");
  EXPECT_EQ(addons::ReadRange(archive.source, 1, 3), "GFA");
  // A window past the end of its file.
  addons::Source beyond = source;
  // The length still allows 10 bytes, so the window check passes and the failure comes from the
  // file, which has nothing there.
  beyond.start = image.size();
  EXPECT_EQ(FailureText([&] { addons::ReadRange(beyond, 0, 10); }), "it couldn't be read");
}

TEST(ArchiveReader, MemberBeyondFourGigabytesOfASparseFile) {
  testkit::TempFolder folder;
  BgfaPlan inner;
  inner.entries = {Named("deep.txt", "five gigabytes in")};
  BgfaPlan outer;
  outer.offset_width = 5;
  outer.shift = 11;
  BgfaEntry library = Named("library", BgfaArchive(inner));
  // 5 GiB is 2,621,440 units of 2048. The full offset needs 33 bits, so a 32-bit step on the way
  // would turn it into 1 GiB.
  library.offset = uint64_t(5) << 30;
  outer.entries = {library};
  const auto path = folder.path() / "sparse.ast";
  testkit::WriteBgfaFile(path, outer);
  const addons::Archive archive(addons::OpenFile(path));
  EXPECT_GT(archive.source.length, uint64_t(5) << 30);
  const addons::Entry& e = archive.entries[0];
  EXPECT_EQ(e.offset, uint64_t(5) << 30);
  const addons::Archive nested = archive.Part(e.offset, e.stored_size);
  EXPECT_EQ(addons::UnpackEntry(nested, nested.entries[0]), "five gigabytes in");
  // A single read above 2^31 is refused before anything is read.
  EXPECT_EQ(FailureText([&] { addons::ReadRange(archive.source, 0, (uint64_t(1) << 31) + 1); }),
            "a read past the end (2147483649 bytes at 0 of " +
                std::to_string(archive.source.length) + ")");
}

}  // namespace
