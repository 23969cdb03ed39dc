// The header of kit.pak: which games the kit can build, and the kit id of
// each. Little-endian: "GVKIT001", a u32 count of at most 16 games, then
// 32 bytes a game (16 of game id padded with zero bytes, 16 of kit id),
// then the payload, one zstd stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

constexpr size_t kKitMagicSize = 8;
constexpr uint32_t kKitMaxGames = 16;
constexpr size_t kKitEntrySize = 32;
constexpr size_t kKitIdSize = 16;

struct KitHeader {
  std::map<std::string, std::string> kit_ids;  // game id -> kit id (16 bytes, zeros kept)
  uint64_t payload_offset = 0;
};

// Bytes needed to hold the whole header when the file begins with prefix
// (at least the magic and the count); 0 when prefix is too short to say.
size_t KitHeaderSize(const std::string& prefix);

// Parses a whole header. A short, oversized or inconsistent header (wrong
// magic, more than 16 games, a short entry table, an entry without a game
// id) is refused whole: false, and *header is left empty.
bool ParseKitHeader(const std::string& bytes, KitHeader* header);
