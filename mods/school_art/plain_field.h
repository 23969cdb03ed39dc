// plainfield.xpr from the addons folder: the stadium field without any
// school's art, copied once into the runtime heap.
#pragma once
#include <cstdint>
#include <filesystem>

namespace mods {

struct PlainField {
  uint32_t address = 0;  // guest address of the copy; 0: no usable file
  uint32_t length = 0;
};

// The copy of `file`: none for a missing file, one shorter than 96 bytes,
// one not beginning with "XPR2" or when the heap has no room.
PlainField LoadPlainFieldFrom(const std::filesystem::path& file);
// The addons folder's file, loaded on the first call and kept.
const PlainField& LoadPlainField();

}  // namespace mods
