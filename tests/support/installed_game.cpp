/*
 * Builds the fixture archives from the inside out: pictures made from their ids become entries of
 * a picture library, and the finished library's bytes become the payload of one entry in an outer
 * archive. Everything is computed from the plan, so a test can call the same functions to get the
 * bytes it should find. The teamlogos library is kept in memory after its first build, while the
 * rest is built again on each call.
 */
#include "tests/support/installed_game.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <stdexcept>

#include "tests/support/bgfa_writer.h"
#include "tests/support/run_program.h"

namespace testkit {

const char kLogoKeySuffix[5] = "\x5A\xC3\x01\x7E";

namespace {

const char kSwappables[] = "ion\\vosk\\art\\common\\swappables\\";

std::string PictureKey(uint32_t id) {
  std::string key;
  // Lowest byte first: id 205 starts the key with CD 00 00 00.
  for (int i = 0; i < 4; ++i) key.push_back(char((id >> (8 * i)) & 0xFF));
  return key + std::string(kLogoKeySuffix, 4);
}

// A picture entry of a library: compressed unless listed as stored.
BgfaEntry PictureEntry(uint32_t id, std::string picture, bool zlib) {
  BgfaEntry e;
  e.name = "logo";
  e.key = PictureKey(id);
  e.payload = std::move(picture);
  e.zlib = zlib;
  return e;
}

std::string MakeTeamLogos(const InstalledGamePlan& plan);

}  // namespace

const std::set<uint32_t>& StoredLogoIds() {
  static const std::set<uint32_t> ids = {0, 5, 100, 199, 203};
  return ids;
}

std::string LogoPicture(uint32_t id, bool second) {
  const uint32_t size = id == kOddSizedLogo ? 0x60000 : kLogoSize;
  std::string picture(size, '\0');
  // A header naming the picture, then texels with a short period, so the
  // compressed pictures stay small while every id differs.
  picture.replace(0, 4, "XPR2");
  for (int i = 0; i < 4; ++i) picture[8 + i] = char((id >> (8 * i)) & 0xFF);
  picture[12] = second ? 'B' : 'A';
  for (uint32_t i = 96; i < size; ++i) {
    // The value changes every 4 bytes and repeats after 1024. At i = 96, id 17 gives 24 + 51 = 75,
    // and its second version 176.
    picture[i] = char((i / 4 + id * 3 + (second ? 101 : 0)) & 0xFF);
  }
  return picture;
}

std::string TeamLogosLibrary(const InstalledGamePlan& plan) {
  // Compressing 200 pictures takes a while: each plan's library is made once.
  static std::map<std::tuple<bool, uint32_t>, std::string> made;
  // The key holds just the plan fields that change this library; a new field that changes it must
  // be added here, or plans would share the wrong bytes. An empty string means not made yet.
  std::string& bytes = made[{plan.damaged_logo, plan.logo_count}];
  if (bytes.empty()) bytes = MakeTeamLogos(plan);
  return bytes;
}

namespace {
std::string MakeTeamLogos(const InstalledGamePlan& plan) {
  BgfaPlan lib;
  lib.tags = {"XPR2"};
  lib.name_length = 16;
  lib.offset_width = 4;
  lib.stored_width = 4;
  lib.extra_width = 4;
  const uint32_t n = plan.logo_count;
  for (uint32_t i = 0; i < n; ++i) {
    // For 206 pictures the order starts 11, 48, 85. A logo_count above 1 must not be a multiple of
    // 37, or ids would repeat.
    const uint32_t id = n > 1 ? (i * 37 + 11) % n : 0;  // 37 is prime to 206: every id once
    BgfaEntry e = PictureEntry(id, LogoPicture(id), StoredLogoIds().count(id) == 0);
    if (plan.damaged_logo && id == 3) {
      // The stream is compressed here so that it can be cut, then entered with zlib off. The extra
      // size is the picture's size less the cut payload's, and has to be computed before the
      // resize, while half the length still refers to the full stream.
      e.payload = ZlibStream(e.payload);
      e.zlib = false;
      e.flags = 0x11;
      e.extra_size = kLogoSize - e.payload.size() / 2;
      e.payload.resize(e.payload.size() / 2);
    }
    lib.entries.push_back(std::move(e));
    // With 206 pictures, id 17 first comes at i = 28 and again after i = 203, with two more
    // pictures behind it. Smaller sets without id 17 get no second listing.
    if (i == n - 3 && n > kTwiceListedLogo) {
      lib.entries.push_back(PictureEntry(kTwiceListedLogo, LogoPicture(kTwiceListedLogo, true), true));
    }
  }
  return BgfaArchive(lib);
}
}  // namespace

std::string StadiumSelectLibrary() {
  BgfaPlan lib;
  lib.tags = {"XPR2"};
  lib.name_length = 16;
  lib.sorted = 1;
  // The ids must rise here: the library is flagged as sorted, and nothing sorts its entries later.
  for (uint32_t id : {1u, 2u, 3u}) {
    lib.entries.push_back(PictureEntry(id, std::string(5000, char('a' + id)), true));
  }
  return BgfaArchive(lib);
}

std::string InstalledArchive(const std::string& stem, const InstalledGamePlan& plan) {
  BgfaPlan outer;
  outer.tags = {"BGFA", "TEXT"};
  outer.sorted = 1;
  outer.shift = 11;
  outer.offset_width = 4;
  outer.stored_width = 4;
  outer.extra_width = 4;
  outer.name_length = 64;
  BgfaEntry text;
  text.name = "ion\\vosk\\" + stem + ".txt";
  text.tag_index = 1;
  text.payload = "the " + stem + " archive";
  outer.entries.push_back(text);
  if (stem != "qkl_interface" || plan.interface_teamlogos) {
    BgfaEntry logos;
    logos.name = std::string(kSwappables) + "teamlogos";
    logos.payload = TeamLogosLibrary(plan);
    outer.entries.push_back(std::move(logos));
  }
  BgfaEntry select;
  select.name = std::string(kSwappables) + "stadiumselect";
  select.payload = StadiumSelectLibrary();
  outer.entries.push_back(std::move(select));
  // A sorted archive lists its entries by key, read as a little-endian number.
  std::sort(outer.entries.begin(), outer.entries.end(), [](const BgfaEntry& a, const BgfaEntry& b) {
    const std::string ka = BgfaKey(a.name), kb = BgfaKey(b.name);
    // Going backwards compares the most significant byte first: key bytes 01 02 come after 02 01.
    // The bytes are compared as unsigned, since a signed char would put 0x80 and above first.
    return std::lexicographical_compare(ka.rbegin(), ka.rend(), kb.rbegin(), kb.rend(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
  });
  return BgfaArchive(outer);
}

void WriteInstalledGame(const std::filesystem::path& game_folder, const InstalledGamePlan& plan) {
  std::filesystem::create_directories(game_folder / "game");
  for (const char* stem : {"qkl_fe2ig", "qkl_interface"}) {
    WriteWholeFile(game_folder / "game" / (std::string(stem) + ".AST"), InstalledArchive(stem, plan));
  }
}

}  // namespace testkit
