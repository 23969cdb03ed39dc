// Rebuilt picture libraries: kept entries as stored, pictures replacing or
// added, placeholder streams and where they end up.
#include "launcher/addons/pictures/picture_library.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/pictures/blank_xpr.h"
#include "launcher/addons/pictures/placeholder_stream.h"
#include "tests/support/addition_writer.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/installed_game.h"

namespace {

using addons::Archive;
using addons::BytesSource;
using addons::NewEntry;
using addons::StadiumPicture;
using testkit::FailureText;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A failed inflate is recorded as a test failure but doesn't stop the caller, which still gets
// whatever bytes were produced.
std::string Inflated(const std::string& stream) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(testkit::InflateZlib(Bytes(stream), out));
  return std::string(out.begin(), out.end());
}

// Made by hand, not with the archive's byte routines, so the tests check the key's byte order
// independently. Key(900) is 84 03 00 00 and then "SUFX".
std::string Key(uint32_t id) {
  std::string key;
  for (int i = 0; i < 4; ++i) key.push_back(char((id >> (8 * i)) & 0xFF));
  return key + "SUFX";
}

// An outer archive holding the library `short_name` made of `entries`.
Archive Outer(const std::string& short_name, std::vector<testkit::BgfaEntry> entries,
              uint8_t sorted = 0) {
  testkit::BgfaPlan lib;
  // Picture's default tag index 1 is "OTHR"; a test that gives its first entry index 0 can tell by
  // "XPR2" that new entries copied that one.
  lib.tags = {"XPR2", "OTHR"};
  lib.sorted = sorted;
  lib.entries = std::move(entries);
  testkit::BgfaPlan outer;
  outer.shift = 11;
  testkit::BgfaEntry library;
  library.name = addons::PictureLibraryName(short_name);
  library.payload = testkit::BgfaArchive(lib);
  // Differs from the flags 1 of a new picture, so a test can see that the outer entry's own flags
  // survive the rebuild.
  library.flags = 0x30;
  outer.entries.push_back(library);
  return Archive(BytesSource(testkit::BgfaArchive(outer)));
}

testkit::BgfaEntry Picture(uint32_t id, const std::string& bytes, bool zlib, uint64_t tag = 1) {
  testkit::BgfaEntry e;
  e.name = "pic" + std::to_string(id);
  e.key = Key(id);
  e.payload = bytes;
  e.zlib = zlib;
  e.tag_index = tag;
  return e;
}

// Parses the rebuilt payload as an archive of its own, so the checks see what a reader would find
// and not the builder's list.
Archive Library(const NewEntry& rebuilt) { return Archive(BytesSource(rebuilt.payload)); }

// The numbers follow from the picture's size: 0x100060 = 1,048,672 = 16 x 65,535 + 112, hence 16
// full blocks and one of 112 bytes. With 5 bytes before each block and 2 at the start, the tail
// begins at 2 + 17 x 5 + 1,048,672 = 1,048,759.
TEST(PlaceholderStream, TheBlankPictureIn17StoredBlocksThenTheTail) {
  const std::string blank = addons::BlankXpr();
  ASSERT_EQ(blank.size(), 0x100060u);
  const std::string stream = addons::PlaceholderStream(blank);
  ASSERT_EQ(stream.substr(0, 2), "\x78\x01");
  size_t at = 2;
  for (int k = 0; k < 17; ++k) {
    // Both lengths are little-endian. The casts to uint8_t matter where char is signed: a byte of
    // 0xFF would otherwise widen to -1 and spoil the sum of bits.
    const unsigned len = uint8_t(stream[at + 1]) | uint8_t(stream[at + 2]) << 8;
    const unsigned nlen = uint8_t(stream[at + 3]) | uint8_t(stream[at + 4]) << 8;
    EXPECT_EQ(stream[at], '\0') << k;  // stored, not final
    EXPECT_EQ(len, k < 16 ? 65535u : 112u) << k;
    EXPECT_EQ(nlen, len ^ 0xFFFF) << k;
    EXPECT_EQ(stream.compare(at + 5, len, blank, size_t(k) * 65535, len), 0) << k;
    at += 5 + len;
  }
  EXPECT_EQ(at, 1048759u);
  // The rest up to the checksum is one raw deflate stream of 65,536 zeros.
  z_stream z{};
  // Negative window bits make zlib expect raw deflate data, with no header or checksum around it.
  ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
  // Filled with 'x' and larger than needed: zeros found here must have been written by inflate,
  // and output beyond 65,536 bytes would show in total_out.
  std::string out(200000, 'x');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data() + at));
  // The four checksum bytes are held back, so avail_in reaching 0 shows that the tail ends exactly
  // where the checksum starts.
  z.avail_in = uInt(stream.size() - 4 - at);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);
  EXPECT_EQ(z.total_out, 65536u);
  inflateEnd(&z);
  EXPECT_EQ(out.substr(0, 65536), std::string(65536, '\0'));
  // The whole stream inflates to the picture and the zeros, checksum included.
  EXPECT_EQ(Inflated(stream), blank + std::string(65536, '\0'));
}

TEST(PlaceholderStream, AnEmptyPictureIsHeaderTailAndChecksum) {
  const std::string stream = addons::PlaceholderStream("");
  // For "abc" the tail comes after 2 header bytes, 5 bytes of block header and 3 of data, and
  // before 4 bytes of checksum; the substrings below cut away just these.
  const std::string tail_of_other = addons::PlaceholderStream("abc");
  // No stored block: the tail starts at byte 2, the same tail as any other.
  EXPECT_EQ(stream.substr(2, stream.size() - 6),
            tail_of_other.substr(2 + 5 + 3, tail_of_other.size() - 2 - 5 - 3 - 4));
  EXPECT_EQ(Inflated(stream), std::string(65536, '\0'));
  // Adler-32 of 65,536 zeros: a = 1, b = 65536 mod 65521 = 15.
  EXPECT_EQ(stream.substr(stream.size() - 4), std::string("\x00\x0F\x00\x01", 4));
}

TEST(BlankXpr, HeaderWordsThenZeroTexels) {
  const std::string x = addons::BlankXpr();
  // Spelled out a second time on purpose of comparison: a changed word in the builder's table
  // fails here with its index.
  const uint32_t words[24] = {0x58505232, 0x54,       0x00100000, 1,          0x54583244, 0x20,
                              0x34,       0x18,       0,          0x7374724E, 0x616D6500, 3,
                              1,          0,          0,          0,          0xFFFF0000, 0xFFFF0000,
                              0x04000002, 0x00000086, 0x003FE1FF, 0x00000D10, 0,          0x200};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(addons::ReadBigEndian(x, 4 * i), words[i]) << i;
  // Byte 36 is 12 + 0x18, the name offset held in word 7; the name fills words 9 and 10.
  EXPECT_EQ(x.substr(36, 8), std::string("strName\0", 8));
  // The header ends at 24 x 4 = 96, and npos means that no byte from there on is other than zero.
  EXPECT_EQ(x.find_first_not_of('\0', 96), std::string::npos);
}

TEST(PictureLibrary, KeptEntriesTravelAsStoredAndPicturesReplaceOrAppend) {
  // Picture 7 comes first, so its tag and name are the ones that new entries must show, whatever
  // their ids.
  const Archive outer = Outer("stadiumselect", {Picture(7, std::string(3000, 'a'), true, 0),
                                                Picture(3, std::string(2000, 'b'), false),
                                                Picture(9, std::string(2500, 'c'), true)});
  // The library as it was, kept to compare the stored bytes of entries that no picture replaces.
  const Archive before = outer.Part(outer.entries[0].offset, outer.entries[0].stored_size);
  // Covers three cases at once: 3 is in the library already, 5 and 12 are new, and 12 comes twice
  // with different bytes.
  const std::vector<StadiumPicture> pictures = {{12, std::string(4000, 'd')},
                                                {3, std::string(1000, 'e')},
                                                {5, std::string(1500, 'f')},
                                                {12, std::string(4100, 'g')}};
  const NewEntry rebuilt = addons::MakePictureLibrary(outer, "stadiumselect", pictures, {});
  EXPECT_EQ(rebuilt.key, outer.entries[0].key);
  EXPECT_EQ(rebuilt.name, outer.entries[0].name);
  EXPECT_EQ(rebuilt.flags, 0x30);
  EXPECT_EQ(rebuilt.stored_size, rebuilt.payload.size());

  const Archive lib = Library(rebuilt);
  // The library isn't sorted: 3 replaced in place, 12 and 5 appended in list
  // order, the later 12 replacing the earlier.
  std::vector<uint32_t> ids;
  for (const addons::Entry& e : lib.entries) ids.push_back(addons::PictureId(e));
  EXPECT_EQ(ids, (std::vector<uint32_t>{7, 3, 9, 12, 5}));
  // Indexes 0 and 2 are pictures 7 and 9, which nothing replaced. Their stored bytes are compared
  // without unpacking, so packing them again with another result would fail even if the pictures
  // stayed equal.
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(lib.entries[i].flags, before.entries[i].flags);
    EXPECT_EQ(addons::ReadRange(lib.source, lib.entries[i].offset, lib.entries[i].stored_size),
              addons::ReadRange(before.source, before.entries[i].offset,
                                before.entries[i].stored_size));
  }
  const std::map<uint32_t, std::string> want = {
      {3, std::string(1000, 'e')}, {12, std::string(4100, 'g')}, {5, std::string(1500, 'f')}};
  for (const addons::Entry& e : lib.entries) {
    const auto w = want.find(addons::PictureId(e));
    // Skips 7 and 9, checked above as kept entries.
    if (w == want.end()) continue;
    // A copy of the first entry (tag, name), flags exactly 1, key id + suffix.
    EXPECT_EQ(e.flags, 1);
    EXPECT_EQ(e.tag, "XPR2");
    EXPECT_EQ(e.name, "pic7");
    EXPECT_EQ(e.key, Key(w->first));
    EXPECT_EQ(addons::UnpackEntry(lib, e), w->second);
    // For a compressed entry, extra_size is what packing saved, so the two sizes add up to the
    // unpacked size.
    EXPECT_EQ(e.stored_size + e.extra_size, w->second.size());
  }
}

// The pictures join the list as 2, 8, 9, 1, 5, yet the built archive holds 1, 2, 5, 8, 9. An
// entry's index in the list therefore doesn't tell its place in a sorted library.
TEST(PictureLibrary, NewIdsAreAppendedBeforeASortedLibraryIsSorted) {
  const Archive outer = Outer("teamlogos", {Picture(2, "x", false), Picture(8, "y", false)}, 1);
  const NewEntry rebuilt = addons::MakePictureLibrary(
      outer, "teamlogos", {{9, std::string(900, 'p')}, {1, std::string(900, 'q')}, {5, std::string(900, 'r')}}, {});
  std::vector<uint32_t> ids;
  for (const addons::Entry& e : Library(rebuilt).entries) ids.push_back(addons::PictureId(e));
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 5, 8, 9}));
}

TEST(PictureLibrary, PlaceholdersInTheInstalledTeamLogos) {
  const Archive outer(BytesSource(testkit::InstalledArchive("qkl_fe2ig", {})));
  std::vector<StadiumPicture> previews;
  std::set<uint32_t> ids;
  for (uint32_t id = 900; id < 908; ++id) {
    previews.push_back({id, addons::BlankXpr()});
    ids.insert(id);
  }
  const NewEntry rebuilt = addons::MakePictureLibrary(outer, "teamlogos", previews, ids);
  const Archive lib = Library(rebuilt);
  // Ids 0 to 205 make 206 entries, the logo listed twice adds one, and the eight placeholders
  // bring the total to 215.
  ASSERT_EQ(lib.entries.size(), 206u + 1 + 8);
  const std::string stream = addons::PlaceholderStream(addons::BlankXpr());
  const std::map<uint32_t, addons::PreviewPlace> places = addons::MapPreviewOffsets(rebuilt.payload, ids);
  ASSERT_EQ(places.size(), 8u);
  for (uint32_t id = 900; id < 908; ++id) {
    // The 207 kept entries come first, so id 900 is at index 207 and id 907 at 214.
    const addons::Entry& e = lib.entries[206 + 1 + (id - 900)];
    EXPECT_EQ(addons::PictureId(e), id);
    EXPECT_EQ(e.key.substr(4), std::string(testkit::kLogoKeySuffix, 4));
    EXPECT_EQ(e.flags, 1);
    EXPECT_EQ(e.stored_size, stream.size());
    // 1,048,672 picture bytes and 65,536 zeros make 1,114,208, the size a placeholder entry
    // unpacks to.
    EXPECT_EQ(e.stored_size + e.extra_size, 0x100060u + 65536);
    ASSERT_TRUE(places.count(id));
    EXPECT_EQ(places.at(id).offset, e.offset);
    EXPECT_EQ(places.at(id).stored_size, stream.size());
    // Compares at the mapped place in the payload itself, since these offsets count from the
    // library's first byte and not from the outer archive's.
    EXPECT_EQ(rebuilt.payload.compare(size_t(e.offset), stream.size(), stream), 0);
  }
  // The kept pictures are still what they were.
  for (const addons::Entry& e : lib.entries) {
    const uint32_t id = addons::PictureId(e);
    if (id == 5 || id == 6) {
      EXPECT_EQ(addons::UnpackEntry(lib, e), testkit::LogoPicture(id));
    }
  }
  // Only ids asked for are mapped; a later entry of an id wins.
  EXPECT_EQ(addons::MapPreviewOffsets(rebuilt.payload, {}).size(), 0u);
  const auto seventeen = addons::MapPreviewOffsets(rebuilt.payload, {testkit::kTwiceListedLogo});
  ASSERT_EQ(seventeen.size(), 1u);
  // Each match overwrites the offset, so the loop ends with that of the later listing, the one
  // MapPreviewOffsets must give.
  uint64_t last = 0;
  for (const addons::Entry& e : lib.entries) {
    if (addons::PictureId(e) == testkit::kTwiceListedLogo) last = e.offset;
  }
  EXPECT_EQ(seventeen.begin()->second.offset, last);
}

TEST(PictureLibrary, Failures) {
  const Archive outer = Outer("teamlogos", {Picture(1, std::string(100, 'a'), true)});
  // The outer archive holds only teamlogos. The message carries the full entry name with its
  // prefix, not the short name passed in.
  EXPECT_EQ(FailureText([&] { addons::MakePictureLibrary(outer, "stadiumselect", {}, {}); }),
            "a file is missing: ion\\vosk\\art\\common\\swappables\\stadiumselect");
  // The library is found but has no first entry to copy a tag, name and key suffix from, so it
  // fails even with no pictures to add.
  EXPECT_EQ(FailureText([&] { addons::MakePictureLibrary(Outer("teamlogos", {}), "teamlogos", {}, {}); }),
            "a picture library is empty");
  // A picture that compresses to more than itself.
  EXPECT_EQ(FailureText([&] { addons::MakePictureLibrary(outer, "teamlogos", {{4, "z"}}, {}); }),
            "compression failed");
  // The prefix has 31 characters, each doubled backslash in the source counting as one, and
  // "teamlogos" has 9.
  EXPECT_EQ(addons::PictureLibraryName("teamlogos").size(), 31u + 9);
}

}  // namespace
