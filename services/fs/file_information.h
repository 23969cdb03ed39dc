// The console's big-endian information records of files, folders and
// volumes, filled from the host's facts about an object. Disc objects are
// read-only on a CD-ROM-like volume ("GDFX"), the rest on a disk ("FATX").
#pragma once
#include <cstdint>

struct HostFileFacts {
  uint64_t creation_time = 0;  // 100-ns units since 1601, as the host gives them
  uint64_t access_time = 0;
  uint64_t write_time = 0;
  uint64_t size = 0;
  uint32_t attributes = 0;  // host attributes
};

constexpr uint32_t kBasicInfoSize = 40;
constexpr uint32_t kStandardInfoSize = 24;
constexpr uint32_t kPositionInfoSize = 8;
constexpr uint32_t kNetworkOpenInfoSize = 56;
constexpr uint32_t kDirectoryInfoSize = 64;  // before the name

// (host AND 0x33) OR 1 on the disc; 0 becomes 0x80 (normal).
uint32_t GuestFileAttributes(uint32_t host_attributes, bool on_disc);
// The size rounded up to 64 KiB.
uint64_t GuestAllocationSize(uint64_t size);

void WriteBasicInformation(uint8_t* out, const HostFileFacts& f, bool on_disc);
void WriteStandardInformation(uint8_t* out, const HostFileFacts& f, bool is_directory);
void WriteNetworkOpenInformation(uint8_t* out, const HostFileFacts& f, bool on_disc);
// FileIndex, facts and the 8-bit name; 64 + name length bytes.
void WriteDirectoryInformation(uint8_t* out, uint32_t file_index, const HostFileFacts& f,
                               bool on_disc, const char* name, uint32_t name_length);

// The record size of a volume class (1, 3, 4, 5), 0 for others; Write...
// writes it (the file-system name only when `length` exceeds 15).
uint32_t VolumeRecordSize(uint32_t volume_class);
void WriteVolumeInformation(uint8_t* out, uint32_t volume_class, bool on_disc, uint32_t length);
