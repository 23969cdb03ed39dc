// The archive additions read through any OffsetReader: the .add head, the
// previews kept for an addition, and reads over the combined archive (its
// header, the disc archive, zeros up to the aligned base, the payload).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "services/fs/archive_additions_format.h"
#include "services/fs/offset_reader.h"

// The 88-byte head of a .add file, read and parsed.
bool ReadAdditionHead(OffsetReader& add_file, AdditionHead& head);

// The previews whose stream lies inside the payload and is a placeholder
// stream of the picture size (preview_patch.h: every block header, the tail,
// the length), so a stale previews.txt never overwrites other data; the kept
// ones carry their tail's count of zeros. `refused` hears of each one left
// out.
std::vector<Preview> KeepMatchingPreviews(const AdditionHead& head, uint64_t combined_size,
                                          OffsetReader& add_file,
                                          const std::vector<Preview>& previews,
                                          const std::function<void(const Preview&)>& refused);

struct CombinedRead {
  uint64_t done = 0;    // bytes read into the buffer
  bool failed = false;  // a read of the disc or .add file failed (error set)
  uint32_t error = 0;
};

// Reads at most `length` combined bytes from `offset` into `out`: a short
// count at the end of the archive or of a file. `patch` is called for each
// piece of payload read, with its combined range [lo, hi) and its bytes.
CombinedRead ReadCombinedArchive(
    const AdditionHead& head, uint64_t combined_size, OffsetReader& disc, OffsetReader& add_file,
    uint64_t offset, uint8_t* out, uint64_t length,
    const std::function<void(uint64_t lo, uint64_t hi, uint8_t* bytes)>& patch);
