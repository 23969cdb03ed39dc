// Placeholder pictures inside an archive addition are zlib streams of stored
// (uncompressed) blocks: a 2-byte zlib header, blocks of at most 65535 data
// bytes each behind a 5-byte block header, and the Adler-32 of the data.
// PatchPreview writes a picture into the part of such a stream that a read
// just returned, keeping the framing bytes as stored.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/fs/archive_additions_format.h"

uint32_t Adler32(const uint8_t* data, size_t size);

// The largest picture a stored stream can hold (archive_additions_format.h).
constexpr uint64_t kMaxStoredPictureSize = kMaxPreviewPictureSize;

// The stream length of a picture of `picture_size` bytes in stored blocks;
// UINT64_MAX (no stream) above kMaxStoredPictureSize.
uint64_t StoredStreamLength(uint64_t picture_size);

// The first bytes of a preview's stream (at least 7: zlib header and the
// first block header) are a zlib header and a stored block whose LEN/NLEN
// agree with the picture size, and the preview's length is the stream
// length of that picture size.
bool StoredStreamMatches(const uint8_t* head, size_t size, const Preview& preview);

// [lo0, hi0) are combined offsets just read into `out` (out[0] is lo0).
void PatchPreview(const Preview& preview, const std::vector<uint8_t>& picture, uint32_t adler,
                  uint64_t lo0, uint64_t hi0, uint8_t* out);
