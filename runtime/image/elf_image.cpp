// Plain big-endian ELF32 modules: the whole file is the image.
#include "runtime/memory/guest_bytes.h"
#include "runtime/image/xex_header.h"
#include "runtime/image/xex_image.h"

namespace {
constexpr size_t kEntryOffset = 24;
constexpr size_t kProgramHeaderOffset = 28;
constexpr size_t kProgramHeaderCount = 44;
constexpr size_t kProgramHeaderSize = 32;
constexpr uint32_t kLoadable = 1;
constexpr uint64_t kGuestSpace = 0x100000000ull;
}  // namespace

ParsedImage ParseElf(const uint8_t* file, size_t length, const ExpectedImage* expected) {
  ParsedImage image;
  if (!file || !RangeInside(0, kProgramHeaderCount + 2, length)) return image;
  const uint64_t entry = LoadBE32(file + kEntryOffset);
  const uint64_t table = LoadBE32(file + kProgramHeaderOffset);
  const uint64_t count = LoadBE16(file + kProgramHeaderCount);
  uint64_t base = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = table + kProgramHeaderSize * i;
    if (!RangeInside(at, 12, length)) break;
    if (LoadBE32(file + at) == kLoadable) {
      base = LoadBE32(file + at + 8);
      break;
    }
  }
  // The image (the whole file) must fit the 32-bit guest address space.
  if (!RangeInside(base, length, kGuestSpace)) return image;
  if (expected && (expected->base != base || expected->size != length)) {
    image.base = base;  // no bytes: only what the file declares, for the caller's message
    image.size = length;
    return image;
  }
  image.bytes.assign(file, file + length);
  image.size = length;
  image.entry = entry;
  image.base = base;
  return image;
}
