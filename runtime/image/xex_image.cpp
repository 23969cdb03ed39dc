/*
 * Picks the parser by the first four bytes of the file, and keeps the address-ordered section map
 * through which guest addresses become pointers into the image bytes.
 */
#include "runtime/image/xex_image.h"

ParsedImage ParseImage(const uint8_t* file, size_t length, const ExpectedImage* expected) {
  if (file && length >= 4) {
    if (file[0] == 'X' && file[1] == 'E' && file[2] == 'X' && file[3] == '2') {
      return ParseXex(file, length, expected);
    }
    if (file[0] == 0x7F && file[1] == 'E' && file[2] == 'L' && file[3] == 'F') {
      return ParseElf(file, length, expected);
    }
  }
  return {};
}

void AddSection(ParsedImage& image, const std::string& name, uint64_t offset, uint64_t size,
                uint8_t* data) {
  // The image's base and bytes must be set before this call; returning here also keeps the
  // subtraction below from wrapping.
  if (offset >= image.bytes.size()) return;
  const uint64_t room = image.bytes.size() - offset;
  const uint64_t address = image.base + offset;
  if (image.sections.count(address)) return;
  image.sections[address] = ImageSection{name, address, size < room ? size : room, data};
}

uint8_t* ImageAddressToData(ParsedImage& image, uint64_t guest_address, uint64_t length) {
  auto it = image.sections.upper_bound(guest_address);
  if (it == image.sections.begin()) return nullptr;
  --it;
  const ImageSection& s = it->second;
  const uint64_t inside = guest_address - s.address;
  // The first test keeps s.size - inside from wrapping: at offset 0x10 of a 0x20-byte section, up
  // to 0x10 bytes can be asked for.
  if (inside > s.size || length > s.size - inside) return nullptr;
  return s.data + inside;
}
