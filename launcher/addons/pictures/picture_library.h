// Rebuilding one of game A's picture libraries (nested archives inside
// qkl_fe2ig.AST and qkl_interface.AST) with pictures added or replaced, some
// of them as preview placeholders (placeholder_stream.h). Picture entries
// are found by key, not name: bytes 0..3 are the picture id (little-endian),
// bytes 4..7 the same in every entry of a library.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "launcher/addons/archive/archive.h"
#include "launcher/addons/archive/archive_builder.h"

namespace addons {

// The 31 characters before every library's short name.
constexpr char kPictureLibraryPrefix[] = "ion\\vosk\\art\\common\\swappables\\";

// The full entry name of the library "stadiumselect" or "teamlogos".
std::string PictureLibraryName(const std::string& short_name);

// A picture to add: its id and its bytes (the unpacked content of an entry).
struct StadiumPicture {
  uint32_t id = 0;
  std::string bytes;
};

// The library `short_name` of `outer`, rebuilt: its entries copied as
// stored, then each picture in list order replacing the entry of its key in
// place or appended; pictures whose id is in `placeholders` are stored as
// placeholder streams, the others compressed. Every new entry copies the
// library's first entry (tag, name) with flags 1. The result replaces the
// library's entry in `outer` (same flags, tag, key, name and extra size).
// Fails "a file is missing: NAME", "a picture library is empty",
// "compression failed" and with the archive reader's messages.
NewEntry MakePictureLibrary(const Archive& outer, const std::string& short_name,
                            const std::vector<StadiumPicture>& pictures,
                            const std::set<uint32_t>& placeholders);

// Where a placeholder lies inside a rebuilt library's bytes.
struct PreviewPlace {
  uint64_t offset = 0;  // from the library's first byte
  uint64_t stored_size = 0;
};

// The places of the entries of `library` (a rebuilt library's bytes) whose
// id is in `ids`; a later entry of an id wins.
std::map<uint32_t, PreviewPlace> MapPreviewOffsets(const std::string& library,
                                                   const std::set<uint32_t>& ids);

// The picture id of a library entry: its key's first four bytes.
uint32_t PictureId(const Entry& entry);

}  // namespace addons
