/*
 * Builds resource files and crowd chunk bodies as strings in memory, writing numbers big-endian
 * through one helper. CrowdBody's result can serve as the body of a chunk for RsfFile, which adds
 * the heads.
 */
#include "tests/support/resource_writer.h"

#include <cstring>

namespace testkit {
namespace {

void Put(std::string& out, uint32_t value) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(char((value >> s) & 0xFF));
}

}  // namespace

std::string RsfFile(const std::vector<RsfChunk>& chunks) {
  std::string out("RSF\0", 4);
  out.append(12, '\x11');
  for (const RsfChunk& c : chunks) {
    out += (c.tag + std::string(4, '\0')).substr(0, 4);
    Put(out, c.version);
    // A given size is written as it is, even if it disagrees with the body; without one, a 20-byte
    // body records 36.
    Put(out, c.size.value_or(uint32_t(16 + c.body.size())));
    Put(out, 16);
    out += c.body;
  }
  return out;
}

std::string CrowdBody(const std::vector<CrowdRecord>& records, uint32_t version, size_t padding) {
  std::string out;
  Put(out, uint32_t(records.size()));
  for (const CrowdRecord& r : records) {
    out += r.head.substr(0, 60);
    Put(out, uint32_t(r.items.size()));
    for (uint32_t j = 0; j < r.items.size(); ++j) {
      const CrowdItem& item = r.items[j];
      Put(out, item.word);
      if (version == 0x30000) {
        // The older layout repeats the word as a float: 3 is followed by 0x40400000.
        const float single = float(item.word);
        uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        Put(out, bits);
      }
      out += item.rest.substr(0, 56);
      if (version == 0x30000) {
        Put(out, 0);
        Put(out, j);
      }
    }
    Put(out, r.terminator);
  }
  out.append(padding, '\0');
  return out;
}

}  // namespace testkit
