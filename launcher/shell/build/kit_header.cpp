/*
 * Turns the first bytes of kit.pak into a map from game id to kit id. KitHeaderSize tells a caller
 * how many bytes to hold, and ParseKitHeader then repeats the length and count checks on its own.
 * It hands over its result only after the last entry has passed.
 */
#include "launcher/shell/build/kit_header.h"

#include <cstring>

namespace {

constexpr char kMagic[] = "GVKIT001";

uint32_t LoadLE32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Runs from the top byte down; the cast keeps bytes from 0x80 up from being sign-extended.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

}  // namespace

size_t KitHeaderSize(const std::string& prefix) {
  if (prefix.size() < kKitMagicSize + 4) return 0;
  const uint64_t count = LoadLE32(prefix, kKitMagicSize);
  // 12 bytes are enough for ParseKitHeader to see the count and refuse it.
  if (count > kKitMaxGames) return kKitMagicSize + 4;
  return kKitMagicSize + 4 + kKitEntrySize * count;
}

bool ParseKitHeader(const std::string& bytes, KitHeader* header) {
  *header = KitHeader{};
  if (bytes.size() < kKitMagicSize + 4) return false;
  if (std::memcmp(bytes.data(), kMagic, kKitMagicSize) != 0) return false;
  const uint32_t count = LoadLE32(bytes, kKitMagicSize);
  if (count > kKitMaxGames) return false;
  const size_t end = kKitMagicSize + 4 + kKitEntrySize * count;
  if (bytes.size() < end) return false;
  KitHeader parsed;
  for (uint32_t i = 0; i < count; ++i) {
    const char* entry = bytes.data() + kKitMagicSize + 4 + kKitEntrySize * i;
    // A 16-letter id fills its field and has no zero to end it.
    const std::string game_id(entry, strnlen(entry, 16));
    if (game_id.empty()) return false;
    // A later entry for the same game replaces an earlier one.
    parsed.kit_ids[game_id] = std::string(entry + 16, kKitIdSize);
  }
  parsed.payload_offset = end;
  *header = std::move(parsed);
  return true;
}
