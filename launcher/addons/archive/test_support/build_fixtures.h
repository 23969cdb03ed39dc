// Small fixtures of the builder's tests: archives parsed from bytes, plain
// templates, stored entries by name or by an explicit key.
#pragma once
#include <cstdint>
#include <string>

#include "launcher/addons/archive/archive_builder.h"
#include "tests/support/bgfa_writer.h"

namespace testkit {

inline addons::Archive Parse(const std::string& bytes) { return addons::Archive(addons::BytesSource(bytes)); }

// A template with one-byte size widths, four-byte offsets and `shift`.
inline BgfaPlan Plain(uint8_t shift = 0) {
  BgfaPlan plan;
  plan.shift = shift;
  plan.stored_width = plan.extra_width = 1;
  plan.offset_width = 4;
  return plan;
}

inline addons::NewEntry Stored(const std::string& name, const std::string& bytes,
                               const std::string& tag = "TEXT") {
  return addons::MakeEntry(bytes, name, tag, false);
}

// A stored entry holding `payload` under the 8-byte little-endian `key`.
inline addons::NewEntry Keyed(uint64_t key, const std::string& payload) {
  addons::NewEntry e = Stored("n" + payload, payload);
  e.key.clear();
  for (int i = 0; i < 8; ++i) e.key.push_back(char((key >> (8 * i)) & 0xFF));
  return e;
}

}  // namespace testkit
