// The archive additions as the file calls use them: the .add head and its
// sizes, the preview lines of previews.txt kept as the loader keeps them,
// the combined layout walked as a read walks it (every chunk checked against
// the part it comes from) and the preview patch into an exact-size read
// buffer. Input = u16 length of previews.txt, its text, u32 read offset,
// u16 read length, u32 preview picture size (cut to 256 KB), then the .add file.
#include <algorithm>
#include <string_view>
#include <vector>

#include "services/fs/archive_additions_format.h"
#include "services/fs/preview_patch.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testkit::FuzzInput in(data, size);
  const std::vector<uint8_t> text = in.Bytes(in.U16());
  const uint64_t read_at = in.U32();
  const uint64_t read_length = in.U16();
  const uint32_t picture_size = in.U32() & 0x3FFFF;
  const std::vector<uint8_t> add = in.Rest();

  AdditionHead head;
  if (add.size() < kAdditionHeadSize || !ParseAdditionHead(add.data(), add.size(), head)) return 0;
  if (!AdditionSizesConsistent(head, add.size())) return 0;
  const uint64_t combined = CombinedSize(head, add.size());

  std::vector<Preview> previews = ParsePreviewsText(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), "data");
  std::vector<Preview> kept;
  for (const Preview& p : previews) {
    if (StoredStreamLength(p.picture_size) < p.picture_size) __builtin_trap();  // wrapped
    // As the loader keeps them: inside the payload, the stream's first
    // bytes read from the .add file and matching the picture size.
    if (!PreviewInPayload(head, combined, p)) continue;
    const uint64_t at = AdditionFileOffset(head, p.offset);
    if (at > add.size() || add.size() - at < 7) {
      if (p.length >= 7) __builtin_trap();  // inside the payload, yet past the file
      continue;                             // the loader's read fails: not kept
    }
    if (StoredStreamMatches(add.data() + at, 7, p)) kept.push_back(p);
  }

  // One read: every chunk lies inside its source and the chunks add up.
  const uint64_t lo = read_at;
  const uint64_t length = lo < combined ? std::min<uint64_t>(read_length, combined - lo) : 0;
  std::vector<uint8_t> out(length);
  uint64_t done = 0;
  while (done < length) {
    const CombinedChunk c = NextCombinedChunk(head, combined, lo + done, length - done);
    if (c.source == CombinedSource::kEnd || c.length == 0 || c.length > length - done) {
      __builtin_trap();
    }
    if (c.source == CombinedSource::kHeader) {
      if (c.source_offset + c.length > kArchiveHeaderSize) __builtin_trap();
      std::copy_n(head.header + c.source_offset, c.length, out.data() + done);
    } else if (c.source == CombinedSource::kAddition) {
      if (c.source_offset > add.size() || c.length > add.size() - c.source_offset) __builtin_trap();
      std::copy_n(add.data() + c.source_offset, c.length, out.data() + done);
    } else if (c.source == CombinedSource::kDisc && c.source_offset + c.length > head.base_size) {
      __builtin_trap();
    }
    done += c.length;
  }
  std::vector<uint8_t> picture(picture_size);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 13);
  for (const Preview& p : kept) {
    if (p.picture_size != picture.size()) continue;
    PatchPreview(p, picture, Adler32(picture.data(), picture.size()), lo, lo + length, out.data());
  }
  return 0;
}
