/*
 * Reads a whole file into host memory, checks it, then copies it to the guest heap; each failure
 * returns address 0.
 */
#include "mods/school_art/plain_field.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "mods/school_art/field_copy.h"
#include "runtime/memory/guest_memory.h"
#include "services/fs/guest_paths.h"

namespace mods {

PlainField LoadPlainFieldFrom(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The lower bound keeps the four-byte compare inside the buffer; the upper one lets the size fit
  // 32 bits.
  if (bytes.size() < kPlainFieldMinimumBytes || bytes.size() > 0xFFFFFFF0u) return {};
  if (std::memcmp(bytes.data(), "XPR2", 4) != 0) return {};
  const uint32_t length = static_cast<uint32_t>(bytes.size());
  const uint32_t copy = RuntimeHeapAlloc(length, 16);
  if (copy == 0) return {};
  std::memcpy(GuestToHost(copy), bytes.data(), length);
  return {copy, length};
}

const PlainField& LoadPlainField() {
  // A failed load is kept too, so a file added later goes unseen until restart.
  static const PlainField field = LoadPlainFieldFrom(AddonFilePath("plainfield.xpr"));
  return field;
}

}  // namespace mods
