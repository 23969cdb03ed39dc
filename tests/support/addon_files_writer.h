// The launcher's addon files for tests of their readers in the game host,
// written from their layouts on their own (little-endian):
//   logos12.bin  "LG12", u32 count, count x {u32 id, 0x60060-byte XPR2 file}
//   logos09.bin  "LG09", u32 count, count x {u32 id, u32 kind, u32 size, size bytes}
//   logos07.bin  "LOGO", u32 count, count x {u32 id, 16384 indices, 64 palette bytes}
//   stadiums.txt "stadium ID NAME" lines, each followed by "L TAG VALUE" lines
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

using AddonBytes = std::vector<uint8_t>;

struct Logos12Entry {
  uint32_t id;
  AddonBytes xpr;  // padded with zeros (or cut) to 0x60060 bytes
};
AddonBytes WriteLogos12(const std::vector<Logos12Entry>& entries, uint32_t count_written = ~0u);

struct Logos09Record {
  uint32_t id;
  uint32_t kind;
  AddonBytes bytes;
};
AddonBytes WriteLogos09(const std::vector<Logos09Record>& records);

struct Logos07Logo {
  uint32_t id;
  AddonBytes indices;  // 16384
  AddonBytes palette;  // 64
};
AddonBytes WriteLogos07(const std::vector<Logos07Logo>& logos);

struct StadiumFieldLine {
  char type;
  std::string tag;
  std::string value;
};
struct StadiumText {
  uint32_t id;
  std::string name;
  std::vector<StadiumFieldLine> fields;
};
std::string WriteStadiumsText(const std::vector<StadiumText>& stadiums);

// Writes bytes to a file (replacing it); false on failure.
bool WriteAddonFile(const std::string& path, const AddonBytes& bytes);

}  // namespace testkit
