// Placeholder pictures inside an archive addition are zlib streams whose
// picture sits in stored (uncompressed) blocks: a 2-byte zlib header, blocks
// of at most 65535 data bytes each behind a 5-byte block header, then either
// nothing (the last block is final) or a raw deflate tail that packs some
// zero bytes and ends the stream, and the Adler-32 of everything unpacked.
// PatchPreview writes a picture into the part of such a stream that a read
// just returned, keeping the framing bytes and the tail as stored.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/fs/archive_additions_format.h"
#include "services/fs/offset_reader.h"

uint32_t Adler32(const uint8_t* data, size_t size);

// The Adler-32 of some data followed by `zeros` zero bytes, from the
// data's own: a stays, b grows by zeros x a (modulo 65521).
uint32_t Adler32WithZeros(uint32_t adler, uint64_t zeros);

// The largest picture a stored stream can hold (archive_additions_format.h).
constexpr uint64_t kMaxStoredPictureSize = kMaxPreviewPictureSize;

// The stream length of a picture of `picture_size` bytes in stored blocks
// alone; UINT64_MAX (no stream) above kMaxStoredPictureSize.
uint64_t StoredStreamLength(uint64_t picture_size);

// The preview's stream, `preview.length` bytes at `at` of the .add file, is
// one such stream for a picture of `preview.picture_size` bytes: a zlib
// header, every stored block header with its LEN/NLEN (none final before a
// tail), and either a final last block ending 4 bytes before the stream's
// end or a tail that inflates to zero bytes only and ends there. Sets
// `preview.tail_zeros` to the tail's count of zeros.
bool StoredStreamMatches(OffsetReader& add_file, uint64_t at, Preview& preview);

// [lo0, hi0) are combined offsets just read into `out` (out[0] is lo0);
// `adler` is the checksum of the picture followed by the tail's zeros.
void PatchPreview(const Preview& preview, const std::vector<uint8_t>& picture, uint32_t adler,
                  uint64_t lo0, uint64_t hi0, uint8_t* out);
