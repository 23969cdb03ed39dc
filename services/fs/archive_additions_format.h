// The archive additions as this reader sees them: the fixed 88-byte start of
// a ".add" file ("VOSKADD1", base size, aligned base, 64-byte header), the
// preview lines of previews.txt, and the layout of the combined archive that
// reads are served from. Bytes in, structures out; no host calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

constexpr size_t kAdditionHeadSize = 88;
constexpr size_t kArchiveHeaderSize = 64;

struct AdditionHead {
  uint64_t base_size = 0;     // size of the disc archive it was made for
  uint64_t aligned_base = 0;  // combined offset where the payload begins
  uint8_t header[kArchiveHeaderSize] = {};
};

// False unless the 88 bytes start with "VOSKADD1".
bool ParseAdditionHead(const uint8_t* bytes, size_t size, AdditionHead& out);

// The sizes fit together: the payload starts at or after the end of the
// disc archive, the archive is at least a header long, the .add file holds
// at least its own head, and the combined size does not overflow.
bool AdditionSizesConsistent(const AdditionHead& head, uint64_t add_file_size);
inline uint64_t CombinedSize(const AdditionHead& head, uint64_t add_file_size) {
  return head.aligned_base + add_file_size - kAdditionHeadSize;
}

struct Preview {
  uint32_t picture_id = 0;
  uint64_t offset = 0;  // of the stored-block zlib stream in the combined archive
  uint64_t length = 0;  // of that stream
  uint64_t picture_size = 0;
  // Zeros packed after the picture by the stream's deflate tail (0 for a
  // stream of stored blocks alone); set when the stream is checked.
  uint64_t tail_zeros = 0;
};

// The largest picture size a preview line may give: what a stored-block
// stream can hold, whole blocks of 65535 data bytes (65540 stream bytes
// each) and 6 bytes of framing within 2^64 - 1.
constexpr uint64_t kMaxPreviewPictureSize = (UINT64_MAX - 6) / 65540 * 65535;

// The lines of previews.txt ("stem id offset length size", whitespace
// separated) whose stem equals `stem`, in file order; reading stops at the
// first line that does not give all five fields (or a larger picture size).
std::vector<Preview> ParsePreviewsText(std::string_view text, std::string_view stem);

// The preview's stream lies inside the payload part of the combined archive.
bool PreviewInPayload(const AdditionHead& head, uint64_t combined_size, const Preview& preview);
// The .add file offset of a combined offset in the payload part.
inline uint64_t AdditionFileOffset(const AdditionHead& head, uint64_t combined_offset) {
  return combined_offset - head.aligned_base + kAdditionHeadSize;
}

// Where combined bytes come from.
enum class CombinedSource { kHeader, kDisc, kZeros, kAddition, kEnd };
struct CombinedChunk {
  CombinedSource source = CombinedSource::kEnd;
  uint64_t length = 0;         // bytes of this chunk (0 for kEnd)
  uint64_t source_offset = 0;  // offset in the header, disc file or .add file
};
// The chunk that serves combined offset `pos`, at most `rest` bytes long.
CombinedChunk NextCombinedChunk(const AdditionHead& head, uint64_t combined_size, uint64_t pos,
                                uint64_t rest);
