/*
 * Serialises logo and stadium records into addon file layouts, so tests can give readers known
 * input. The logo writers append a four-character magic, a count and then the records to one
 * buffer through the Put helpers, so the order of the calls is the file layout. Only
 * WriteAddonFile touches the disk.
 */
#include "tests/support/addon_files_writer.h"

#include <fstream>

namespace testkit {
namespace {

// Least significant byte first, whatever the host's byte order: 0x60060 becomes 60 00 06 00.
void PutU32(AddonBytes& out, uint32_t v) {
  const size_t at = out.size();
  out.resize(at + 4);
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Appends exactly `exact` bytes whatever the size of `b`: a short one is followed by zeros and a
// long one is cut, so the fields after it keep their place.
void PutBytes(AddonBytes& out, const AddonBytes& b, size_t exact) {
  const size_t at = out.size();
  out.resize(at + exact, 0);
  for (size_t i = 0; i < exact && i < b.size(); ++i) out[at + i] = b[i];
}
void PutMagic(AddonBytes& out, const char* magic) {
  const size_t at = out.size();
  out.resize(at + 4);
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(magic[i]);
}

}  // namespace

AddonBytes WriteLogos12(const std::vector<Logos12Entry>& entries, uint32_t count_written) {
  AddonBytes out;
  PutMagic(out, "LG12");
  // ~0u stands for the real number of entries; another value is written as it is, so the header
  // can disagree with the entries that follow.
  PutU32(out, count_written == ~0u ? static_cast<uint32_t>(entries.size()) : count_written);
  for (const Logos12Entry& e : entries) {
    PutU32(out, e.id);
    PutBytes(out, e.xpr, 0x60060);
  }
  return out;
}

AddonBytes WriteLogos09(const std::vector<Logos09Record>& records) {
  AddonBytes out;
  PutMagic(out, "LG09");
  PutU32(out, static_cast<uint32_t>(records.size()));
  for (const Logos09Record& r : records) {
    PutU32(out, r.id);
    PutU32(out, r.kind);
    PutU32(out, static_cast<uint32_t>(r.bytes.size()));
    PutBytes(out, r.bytes, r.bytes.size());
  }
  return out;
}

AddonBytes WriteLogos07(const std::vector<Logos07Logo>& logos) {
  AddonBytes out;
  PutMagic(out, "LOGO");
  PutU32(out, static_cast<uint32_t>(logos.size()));
  for (const Logos07Logo& l : logos) {
    PutU32(out, l.id);
    PutBytes(out, l.indices, 16384);
    PutBytes(out, l.palette, 64);
  }
  return out;
}

std::string WriteStadiumsText(const std::vector<StadiumText>& stadiums) {
  std::string out;
  for (const StadiumText& s : stadiums) {
    out += "stadium " + std::to_string(s.id) + " " + s.name + "\n";
    for (const StadiumFieldLine& f : s.fields) out += std::string(1, f.type) + " " + f.tag + " " + f.value + "\n";
  }
  return out;
}

// A failed open leaves the stream failed, so the write does nothing and the check at the end
// reports it too.
bool WriteAddonFile(const std::string& path, const AddonBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace testkit
