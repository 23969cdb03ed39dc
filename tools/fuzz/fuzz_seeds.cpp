// Writes the seed inputs of every fuzz target into FOLDER/TARGET/, made by
// the fixture writers of the tests, in each target's input layout (the
// fields its *_fuzz.cpp reads before the file).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/addition_writer.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/kit_writer.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/truetype_builder.h"
#include "tests/support/resource_writer.h"
#include "tests/support/tdb_file_writer.h"
#include "tests/support/xdvdfs_writer.h"
#include "tests/support/xex_writer.h"
#include "tests/support/xpr_writer.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Writes one seed file. A file of the same name is replaced, so seeds can be made again over an
// old folder.
void Put(const fs::path& folder, const std::string& target, const std::string& name,
         const Bytes& bytes) {
  fs::create_directories(folder / target);
  std::ofstream out(folder / target / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends the word high byte first: 0x8000 becomes 00 00 80 00.
void PutU32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// The head is taken by value, so the caller's copy stays as it was and a temporary can be extended
// in place.
Bytes Join(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The eight bytes put in front of a module file: the image base, then the image size, which here
// match the file that follows.
Bytes Expect(uint32_t base, uint32_t size) {
  Bytes b;
  PutU32(b, base);
  PutU32(b, size);
  return b;
}

void Images(const fs::path& folder) {
  using testkit::XexCompression;
  // One seed per way of storing the image, named after the enum value: xex_0 plain, xex_1 basic,
  // xex_2 LZX.
  for (XexCompression c : {XexCompression::kPlain, XexCompression::kBasic, XexCompression::kLzx}) {
    testkit::XexOptions o;
    o.image_size = 0x4000;
    o.compression = c;
    o.entry_point = o.image_base + 0x1000;
    // Small chunks make a long chain: two of 0x400 bytes give 0x800 bytes of stream per block, so
    // the 0x4000-byte image needs at least eight blocks.
    o.lzx_chunk_size = 0x400;
    o.lzx_chunks_per_block = 2;
    o.import_libraries = {{"xboxkrnl.exe", {o.image_base + 0x2000, o.image_base + 0x2010}}};
    Bytes image = testkit::MakePeImage(o.image_size);
    // The two words sit at the record addresses listed for the library above, so keep them in
    // step. They must be stored before WriteXex takes the image.
    testkit::PutImageWord(image, o.image_base, o.image_base + 0x2000, 0x01000010);
    testkit::PutImageWord(image, o.image_base, o.image_base + 0x2010, 0x00000020);
    const Bytes xex = testkit::WriteXex(o, image);
    Put(folder, "xex_fuzz", "xex_" + std::to_string(static_cast<int>(c)),
        Join(Expect(o.image_base, o.image_size), xex));
  }
  // The entry point is 0x100 bytes into the 0x400-byte range that Expect announces.
  const Bytes elf = testkit::MakeElf(0x400, 0x82000000, 0x82000100);
  Put(folder, "elf_fuzz", "elf", Join(Expect(0x82000000, 0x400), elf));
  // LZX: the stored stream the XEX writer makes, with and without reference data.
  Bytes data(0x3000);
  // The shifted term adds one every 128 bytes. With i * 31 alone the data would repeat every 256
  // bytes.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + (i >> 7));
  const Bytes stream = testkit::LzxStoredStream(data);
  Bytes plain;
  // Three words come before the stream: 0x8000, the decoded size, and the number of reference
  // bytes, here none.
  PutU32(plain, 0x8000);
  PutU32(plain, static_cast<uint32_t>(data.size()));
  PutU32(plain, 0);
  Put(folder, "lzx_fuzz", "stored", Join(plain, stream));
  Bytes with_reference;
  PutU32(with_reference, 0x10000);
  PutU32(with_reference, static_cast<uint32_t>(data.size()));
  PutU32(with_reference, 0x100);
  // The length of this run must equal the count written just before it, or the stream would no
  // longer start where the fields say.
  with_reference.insert(with_reference.end(), 0x100, 0x5A);
  Put(folder, "lzx_fuzz", "reference", Join(with_reference, stream));
}

void Kits(const fs::path& folder) {
  const std::vector<testkit::KitGame> games = {{"vosk12", "5a17c0de0000000a"},
                                               {"dravik12", "5a17c0de0000000b"}};
  // The first member belongs to no game; the other two carry a game's name as their folder.
  const std::vector<testkit::KitMember> members = {
      {"tovarin.exe", "MZ tool"}, {"vosk12/version.txt", "1\n"}, {"dravik12/game_code.dll", "MZ"}};
  const std::string pak = testkit::MakeKitPak(games, members);
  // The braces make a vector of one zero byte. That byte goes with the finished pak, and 1 with
  // the bare header and payload joined below.
  Put(folder, "kit_fuzz", "kit", Join({0}, Bytes(pak.begin(), pak.end())));
  const std::string raw = testkit::MakeKitHeader(games) + testkit::MakeKitPayload(members);
  Put(folder, "kit_fuzz", "kit_raw", Join({1}, Bytes(raw.begin(), raw.end())));
}

// An addition of one preview placeholder, and the previews.txt line for it:
// stored blocks alone, and stored blocks followed by a deflate tail of zeros
// (the launcher's form).
void Addition(const fs::path& folder, const char* name, const Bytes& stream) {
  testkit::AdditionSpec addition;
  // The payload starts with 0x40 zero bytes, so the stream begins at 0x1800 + 0x40, which the text
  // line below gives as 6208.
  addition.base_size = 0x1000;
  addition.aligned_base = 0x1800;
  addition.payload.assign(0x40, 0);
  addition.payload.insert(addition.payload.end(), stream.begin(), stream.end());
  const fs::path file = fs::temp_directory_path() / "gv_fuzz_seed.add";
  testkit::WriteAdditionFile(file, addition);
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them this would declare a
  // function instead of reading the file.
  const Bytes add((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  const std::string text = "data 7 " + std::to_string(0x1800 + 0x40) + " " +
                           std::to_string(stream.size()) + " 300\n";
  // The text's length goes first as two bytes, high byte first. With a three-digit stream size the
  // line has 20 bytes, stored as 00 14.
  Bytes input = {static_cast<uint8_t>(text.size() >> 8), static_cast<uint8_t>(text.size())};
  input.insert(input.end(), text.begin(), text.end());
  // Repeats aligned_base, and the 300 further down repeats the last number of the text line;
  // change them together. The addition file itself comes last.
  PutU32(input, 0x1800);
  input.push_back(0x02);
  input.push_back(0x00);
  PutU32(input, 300);
  Put(folder, "addition_fuzz", name, Join(input, add));
}

void Additions(const fs::path& folder) {
  // The 300 bytes match the picture size written as a fixed number in Addition.
  const Bytes picture(300, 0x11);
  Addition(folder, "one_preview", testkit::StoredZlibStream(picture));
  Addition(folder, "one_tailed_preview", testkit::TailedZlibStream(picture, 65536));
}

// An installed archive whose teamlogos library holds a compressed and a
// stored picture, one of them of the school logos' size.
void PictureLibraries(const fs::path& folder) {
  testkit::BgfaPlan library;
  library.tags = {"XPR2"};
  library.name_length = 8;
  const std::string logo(0x60060, '\0');
  // Both entries are called "logo" and differ by key. The keys contain zero bytes, so each string
  // is built with its length of 8; otherwise it would end after the first byte.
  library.entries = {
      testkit::BgfaEntry{.name = "logo", .key = std::string("\x03\0\0\0SUFX", 8), .payload = logo,
                         .zlib = true},
      testkit::BgfaEntry{.name = "logo", .key = std::string("\xC8\0\0\0SUFX", 8),
                         .payload = "small"},
  };
  testkit::BgfaPlan outer;
  outer.shift = 11;
  outer.sorted = 1;
  // The whole library archive becomes the payload of the single entry in the outer archive.
  outer.entries = {testkit::BgfaEntry{.name = "ion\\vosk\\art\\common\\swappables\\teamlogos",
                                      .payload = testkit::BgfaArchive(library)}};
  const std::string archive = testkit::BgfaArchive(outer);
  Put(folder, "picture_library_fuzz", "teamlogos", Bytes(archive.begin(), archive.end()));
}

// A resource file with a crowd chunk of the VOSK 13 layout, a stadiums'
// table of two columns and one row, and a settings text with a size and a
// shadow value, each behind the byte that picks its converter.
void StadiumData(const fs::path& folder) {
  testkit::CrowdRecord record;
  record.items = {{7, std::string(56, 'a')}, {9, std::string(56, 'b')}};
  const std::string crowd = testkit::RsfFile(
      {{"TEXT", 1, "text"}, {"CRWD", 0x40000, testkit::CrowdBody({record}, 0x40000, 8)}});
  Put(folder, "stadium_data_fuzz", "crowd", Join({0}, Bytes(crowd.begin(), crowd.end())));
  testkit::TdbFileTable table;
  table.row_size = 12;
  // The columns fill the row exactly: 64 + 16 + 16 bits are 96, the 12 bytes of row_size. Moving
  // or widening one means changing the others and the row size.
  table.columns = {{"AATS", 0, 0, 64}, {"DIGS", 3, 64, 16}, {"SZFL", 4, 80, 16}};
  // The first cell gives text; the numeric cells leave the text empty and give their value second.
  table.rows = {{{"HSNESM"}, {"", 200}, {"", 0x4120}}};
  testkit::TdbFilePlan plan;
  plan.tables = {table};
  const std::string database = testkit::TdbFile(plan);
  Put(folder, "stadium_data_fuzz", "table", Join({1}, Bytes(database.begin(), database.end())));
  const std::string text =
      "<Parent name=\"smallStadium\"/>\n<Param name=\"StadiumShadowBoundingBox__X__Y__Z\" "
      "value=\"1 2 3\"/>\n";
  Put(folder, "stadium_data_fuzz", "text", Join({2}, Bytes(text.begin(), text.end())));
}

// Textures of the common formats, tiled and linear, with their memory.
void Textures(const fs::path& folder) {
  struct Texture {
    uint8_t format, flags;
    uint16_t width, height;
    uint8_t pitch;
  };
  const Texture textures[] = {{6, 1, 64, 64, 2},  {6, 0, 100, 20, 4}, {4, 1, 70, 33, 3},
                              {26, 1, 80, 40, 3}, {26, 9, 80, 40, 3}, {18, 1, 128, 64, 4},
                              {20, 0, 64, 64, 2}, {6, 0x15, 32, 32, 1}};
  // The seeds are numbered by their place in the table, so a row added in the middle renames those
  // after it.
  int n = 0;
  for (const Texture& t : textures) {
    // Width and height are stored minus one, high byte first: a width of 100 becomes 00 63. With
    // the zero word below, 14 bytes come before the memory.
    Bytes b = {t.format, t.flags, static_cast<uint8_t>((t.width - 1) >> 8),
               static_cast<uint8_t>(t.width - 1), static_cast<uint8_t>((t.height - 1) >> 8),
               static_cast<uint8_t>(t.height - 1), 0, t.pitch, 2, 0};
    PutU32(b, 0);
    // Each texture gets the same 49152 bytes of memory, whatever its size.
    for (uint32_t i = 0; i < 96 * 64 * 8; ++i) b.push_back(static_cast<uint8_t>(i * 7 + 3));
    Put(folder, "texture_upload_fuzz", "texture_" + std::to_string(n++), b);
  }
}

// Disc images: a small game disc, and one with a folder tree and a damaged
// size, both read back from the writer's file.
void Discs(const fs::path& folder) {
  const fs::path file = fs::temp_directory_path() / "gv_fuzz_seed.iso";
  // Writes the image to the shared temporary file and reads it back as the seed. The input stream
  // closes when the lambda returns, so the file is free for the next image and for the removal at
  // the end.
  auto put_image = [&](const testkit::XdvdfsWriter& w, const std::string& name) {
    w.Write(file);
    std::ifstream in(file, std::ios::binary);
    Put(folder, "xbox_image_fuzz", name,
        Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  };
  testkit::XdvdfsWriter game;
  game.AddDefaultXex(0x4D5307E6);
  game.AddFile("media/data.bin", std::string(600, 'd'));
  game.AddFile("readme.txt", "hello");
  put_image(game, "game");
  testkit::XdvdfsWriter tree;
  tree.AddDefaultXex(std::nullopt);
  // Each file holds its own path as content, and the paths nest up to three folders deep.
  for (const char* path : {"a/b/c.txt", "a/d.txt", "E/f", "g.bin", "h/i/j/k"}) {
    tree.AddFile(path, path);
  }
  // The content of g.bin is the five letters of its path, while the listing claims 65536 bytes.
  tree.SetListedSize("g.bin", 0x10000);
  put_image(tree, "tree");
  fs::remove(file);
}

// PM4 streams of the packets the executor knows, as big-endian words.
void Pm4Streams(const fs::path& folder) {
  using pm4test::Stream;
  // Each entry is one input. Some packets in a stream share an operand, such as 0x00100002 in 0x3D
  // and 0x3E, so keep them together and in order.
  const Stream streams[] = {
      Stream().Registers(0x2000, {1, 2, 3}).Registers(0x0578, {7}, true).Add({pm4test::kType2}),
      Stream()
          .Packet3(0x2D, {0x00000004, 10, 11})
          .Packet3(0x2D, {0x00010006, 20})
          .Packet3(0x55, {0x0500, 40, 41})
          .Packet3(0x56, {0xA000, 50}),
      Stream()
          .Packet3(0x21, {0x300, 0xFFFF0000, 0x00000001})
          .Packet3(0x45, {0x3, 0x300, 0x01, 0x000000FF, 0x310, 0x77})
          .Packet3(0x3C, {0x3, 0x300, 0, 0xFFFFFFFF, 10}),
      Stream()
          .Packet3(0x3D, {0x00100002, 0x11223344, 0x55667788})
          .Packet3(0x3E, {0x400, 0x00100002})
          .Packet3(0x58, {0, 0x00100006, 0x1234})
          .Packet3(0x5A, {0, 0x00100013}),
      Stream().Packet3(0x3F, {0x00100000, 16}).Packet3(0x2F, {0x00100000, 0x3FE, 3}),
      Stream().Packet3(0x22, {0, 3, 0}).Packet3(0x36, {0, 3}).Packet3(0x27, {0x1000, 4}),
  };
  int n = 0;
  for (const Stream& stream : streams) {
    // The input is the packet words alone, with no leading fields.
    Bytes b;
    for (uint32_t w : stream.words()) PutU32(b, w);
    Put(folder, "pm4_fuzz", "stream_" + std::to_string(n++), b);
  }
}

// Small XPR2 pictures of each format, linear and tiled, in the byte orders.
void Pictures(const fs::path& folder) {
  struct Seed {
    uint32_t format, width, height;
    bool tiled;
    uint32_t endian;
  } seeds[] = {{6, 8, 8, false, 2}, {6, 40, 33, true, 0}, {18, 12, 8, true, 1},
               {19, 4, 4, false, 2}, {20, 40, 36, true, 1}, {18, 6, 6, false, 3}};
  int n = 0;
  for (const Seed& s : seeds) {
    testkit::XprShape shape;
    shape.format = s.format;
    shape.width = s.width;
    shape.height = s.height;
    shape.tiled = s.tiled;
    shape.endian = s.endian;
    // Counts units, not texels: 12 x 8 texels of format 18 are 3 x 2 blocks of 8 bytes, so 48
    // bytes. A smaller buffer would leave the last units of the picture zero.
    const uint32_t units = testkit::XprUnitsPerRow(shape) * testkit::XprRows(shape);
    Bytes texels(size_t{units} * testkit::XprUnitBytes(s.format));
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 37 + (i >> 5));
    Put(folder, "xpr_picture_fuzz", "picture_" + std::to_string(n++), testkit::WriteXpr(shape, texels));
  }
}

// Small TrueType fonts that get the star: long and short loca, a
// glyphIdArray segment, a platform-1 subtable before the used one.
void Fonts(const fs::path& folder) {
  // Variant 0 is the plain font with long loca, 1 has short loca, and 2 has long loca with a
  // changed character map.
  for (int variant = 0; variant < 3; ++variant) {
    testkit::TtFontShape s;
    // Short loca stores offsets divided by two, so the glyph lengths have to be even.
    s.slot_lengths = {12, 20, 60, 16};
    s.long_loca = variant != 1;
    // Each segment covers one character, and its delta leads to the glyph: 72 + (1 - 72) is glyph
    // 1, and 164 likewise gives glyph 2.
    s.cmap = {testkit::TtSubtable{3, 1, 4, {testkit::TtSegment{72, 72, int16_t(1 - 72)},
                                            testkit::TtSegment{164, 164, int16_t(2 - 164)}}}};
    if (variant == 2) {
      // Six characters from 160 to 165 take their glyphs from the array: 164 still gives 2, 165
      // gives 3, the others 0. This must come before the insertion below, which moves the subtable
      // away from index 0.
      s.cmap[0].segments[1] = testkit::TtSegment{160, 165, 0, {0, 0, 0, 0, 2, 3}};
      s.cmap.insert(s.cmap.begin(), testkit::TtSubtable{1, 0, 4, {testkit::TtSegment{0, 0xFFFF, 1}}});
    }
    Put(folder, "star_glyph_fuzz", "font_" + std::to_string(variant), testkit::BuildTrueTypeFont(s).bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The output folder is the one argument; with any other count nothing is written and the exit
  // code is 2. The writers below fill separate target folders, so none depends on the seeds of
  // another.
  if (argc != 2) return 2;
  const fs::path folder = argv[1];
  Images(folder);
  Kits(folder);
  Additions(folder);
  PictureLibraries(folder);
  StadiumData(folder);
  Textures(folder);
  Discs(folder);
  Pm4Streams(folder);
  Pictures(folder);
  Fonts(folder);
  return 0;
}
