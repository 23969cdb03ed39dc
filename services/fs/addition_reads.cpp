/*
 * Fetches the head of an addition, checks previews against its payload and answers reads of the
 * combined archive. The head has to be read first, since the other two functions place their
 * offsets by it. A combined read loops over NextCombinedChunk, takes one source at a time and
 * hands payload bytes to `patch` as they arrive.
 */
#include "services/fs/addition_reads.h"

#include <algorithm>
#include <cstring>

#include "services/fs/preview_patch.h"

bool ReadAdditionHead(OffsetReader& add_file, AdditionHead& head) {
  uint8_t bytes[kAdditionHeadSize];
  return add_file.ReadFull(0, bytes, 8) && add_file.ReadFull(8, bytes + 8, 16) &&
         add_file.ReadFull(24, bytes + 24, 64) && ParseAdditionHead(bytes, sizeof bytes, head);
}

std::vector<Preview> KeepMatchingPreviews(const AdditionHead& head, uint64_t combined_size,
                                          OffsetReader& add_file,
                                          const std::vector<Preview>& previews,
                                          const std::function<void(const Preview&)>& refused) {
  std::vector<Preview> kept;
  for (const Preview& p : previews) {
    Preview checked = p;
    // The range check must come first: for an offset below aligned_base, AdditionFileOffset would
    // wrap.
    const bool ok = PreviewInPayload(head, combined_size, p) &&
                    StoredStreamMatches(add_file, AdditionFileOffset(head, p.offset), checked);
    if (ok) {
      kept.push_back(checked);
    } else {
      refused(p);
    }
  }
  return kept;
}

CombinedRead ReadCombinedArchive(
    const AdditionHead& head, uint64_t combined_size, OffsetReader& disc, OffsetReader& add_file,
    uint64_t offset, uint8_t* out, uint64_t length,
    const std::function<void(uint64_t lo, uint64_t hi, uint8_t* bytes)>& patch) {
  CombinedRead r;
  uint64_t pos = offset;
  while (r.done < length) {
    const CombinedChunk c = NextCombinedChunk(head, combined_size, pos, length - r.done);
    if (c.source == CombinedSource::kEnd) break;
    uint64_t got = c.length;
    if (c.source == CombinedSource::kHeader) {
      std::memcpy(out + r.done, head.header + c.source_offset, c.length);
    } else if (c.source == CombinedSource::kZeros) {
      std::memset(out + r.done, 0, c.length);
    } else {
      OffsetReader& from = c.source == CombinedSource::kDisc ? disc : add_file;
      // ReadAt takes a 32-bit count, so a longer chunk is read in pieces, the loop resuming at the
      // new `pos`.
      const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(c.length, UINT32_MAX));
      const int64_t n = from.ReadAt(c.source_offset, out + r.done, piece, &r.error);
      // Zero ends the read as a short count; only a negative result sets `failed`. Bytes already
      // in `done` stay valid either way.
      if (n <= 0) {
        r.failed = n < 0;
        break;
      }
      got = static_cast<uint64_t>(n);
      if (c.source == CombinedSource::kAddition) patch(pos, pos + got, out + r.done);
    }
    pos += got;
    r.done += got;
  }
  return r;
}
