/*
 * Turns host file facts into the fixed-layout big-endian records that the guest reads. Each writer
 * first zeroes its record and then stores the fields at their offsets, so the bytes it doesn't set
 * read as zero. The writers check neither the pointer nor the room behind it: callers must have
 * validated the buffer for the whole record. Attributes and allocation sizes go through two shared
 * helpers, which keeps the records consistent with each other.
 */
#include "services/fs/file_information.h"

#include <cstring>

#include "runtime/memory/guest_bytes.h"

namespace {
void WriteTimes(uint8_t* out, const HostFileFacts& f) {
  StoreBE64(out, f.creation_time);
  StoreBE64(out + 8, f.access_time);
  StoreBE64(out + 16, f.write_time);
  StoreBE64(out + 24, f.write_time);  // change time: the last write
}
}  // namespace

uint32_t GuestFileAttributes(uint32_t host_attributes, bool on_disc) {
  // The mask drops host-only bits: 0x410 becomes 0x10, and 0x20 on the disc becomes 0x21.
  const uint32_t a = (host_attributes & 0x33) | (on_disc ? 1u : 0u);
  return a == 0 ? 0x80 : a;
}

// 70000 + 65535 = 135535, and clearing the low 16 bits gives 131072. An exact multiple stays as it
// is, and 0 stays 0.
uint64_t GuestAllocationSize(uint64_t size) { return (size + 0xFFFF) & ~uint64_t{0xFFFF}; }

void WriteBasicInformation(uint8_t* out, const HostFileFacts& f, bool on_disc) {
  std::memset(out, 0, kBasicInfoSize);
  WriteTimes(out, f);
  StoreBE32(out + 32, GuestFileAttributes(f.attributes, on_disc));
}

void WriteStandardInformation(uint8_t* out, const HostFileFacts& f, bool is_directory) {
  std::memset(out, 0, kStandardInfoSize);
  StoreBE64(out, GuestAllocationSize(f.size));
  StoreBE64(out + 8, f.size);
  StoreBE32(out + 16, 1);
  out[21] = is_directory ? 1 : 0;
}

void WriteNetworkOpenInformation(uint8_t* out, const HostFileFacts& f, bool on_disc) {
  std::memset(out, 0, kNetworkOpenInfoSize);
  WriteTimes(out, f);
  StoreBE64(out + 32, GuestAllocationSize(f.size));
  StoreBE64(out + 40, f.size);
  StoreBE32(out + 48, GuestFileAttributes(f.attributes, on_disc));
}

void WriteDirectoryInformation(uint8_t* out, uint32_t file_index, const HostFileFacts& f,
                               bool on_disc, const char* name, uint32_t name_length) {
  // Only the 64 fixed bytes are cleared. The name follows without a terminator, so the reader has
  // to use the length at offset 60.
  std::memset(out, 0, kDirectoryInfoSize);
  StoreBE32(out + 4, file_index);
  StoreBE64(out + 8, f.creation_time);
  StoreBE64(out + 16, f.access_time);
  StoreBE64(out + 24, f.write_time);
  StoreBE64(out + 32, f.write_time);
  StoreBE64(out + 40, f.size);
  StoreBE64(out + 48, GuestAllocationSize(f.size));
  StoreBE32(out + 56, GuestFileAttributes(f.attributes, on_disc));
  StoreBE32(out + 60, name_length);
  std::memcpy(out + 64, name, name_length);
}

uint32_t VolumeRecordSize(uint32_t volume_class) {
  switch (volume_class) {
    case 1: return 20;
    case 3: return 24;
    case 4: return 8;
    case 5: return 16;
    default: return 0;
  }
}

void WriteVolumeInformation(uint8_t* out, uint32_t volume_class, bool on_disc, uint32_t length) {
  // For an unknown class the size is 0, so nothing is cleared and the switch writes nothing.
  std::memset(out, 0, VolumeRecordSize(volume_class));
  switch (volume_class) {
    case 1:
      std::memcpy(out + 8, "VOSK", 4);
      break;
    case 3:
      StoreBE64(out, on_disc ? 110592 : 262144);
      StoreBE64(out + 8, on_disc ? 0 : 196608);
      StoreBE32(out + 16, 128);
      StoreBE32(out + 20, 512);
      break;
    case 4:
      StoreBE32(out, on_disc ? 2 : 7);
      StoreBE32(out + 4, on_disc ? 1 : 0);
      break;
    case 5:
      StoreBE32(out + 4, 255);
      StoreBE32(out + 8, 4);
      if (length > 15) std::memcpy(out + 12, on_disc ? "GDFX" : "FATX", 4);
      break;
    default:
      break;
  }
}
