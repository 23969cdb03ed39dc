// The archive additions as the file calls use them, through the same code
// over readers in memory: the .add head and its sizes, the preview lines of
// previews.txt and the ones the loader keeps, then one read over the
// combined archive (header, disc archive, zeros, payload) into an exact-size
// buffer with the previews patched in. Input = u16 length of previews.txt,
// its text, u32 read offset, u16 read length, u32 preview picture size (cut
// to 256 KB), then the .add file; the disc archive is base size bytes of a
// pattern.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "services/fs/addition_reads.h"
#include "services/fs/archive_additions_format.h"
#include "services/fs/preview_patch.h"
#include "services/fs/test_support/bytes_reader.h"
#include "tests/support/fuzz_input.h"

namespace {

// The disc archive: `size` bytes of a pattern, none of it stored.
class PatternReader final : public OffsetReader {
 public:
  explicit PatternReader(uint64_t size) : size_(size) {}
  int64_t ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t*) override {
    if (offset >= size_) return 0;
    const uint64_t n = std::min<uint64_t>(size, size_ - offset);
    for (uint64_t i = 0; i < n; ++i) static_cast<uint8_t*>(out)[i] = static_cast<uint8_t>(offset + i);
    return static_cast<int64_t>(n);
  }

 private:
  uint64_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testkit::FuzzInput in(data, size);
  const std::vector<uint8_t> text = in.Bytes(in.U16());
  const uint64_t read_at = in.U32();
  const uint64_t read_length = in.U16();
  const uint32_t picture_size = in.U32() & 0x3FFFF;
  const std::vector<uint8_t> add = in.Rest();

  fstest::BytesReader add_file(add);
  AdditionHead head;
  if (!ReadAdditionHead(add_file, head) || !AdditionSizesConsistent(head, add.size())) return 0;
  const uint64_t combined = CombinedSize(head, add.size());

  const std::vector<Preview> previews = ParsePreviewsText(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), "data");
  for (const Preview& p : previews) {
    if (StoredStreamLength(p.picture_size) < p.picture_size) __builtin_trap();  // wrapped
  }
  const std::vector<Preview> kept =
      KeepMatchingPreviews(head, combined, add_file, previews, [](const Preview&) {});

  std::vector<uint8_t> picture(picture_size);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 13);
  const uint32_t adler = Adler32(picture.data(), picture.size());
  // The read buffer is exactly what the read may fill.
  const uint64_t length =
      read_at < combined ? std::min<uint64_t>(read_length, combined - read_at) : 0;
  std::vector<uint8_t> out(length);
  PatternReader disc(head.base_size);
  const CombinedRead r = ReadCombinedArchive(
      head, combined, disc, add_file, read_at, out.data(), length,
      [&](uint64_t lo, uint64_t hi, uint8_t* bytes) {
        if (lo < read_at || hi > read_at + length || bytes != out.data() + (lo - read_at)) {
          __builtin_trap();
        }
        for (const Preview& p : kept) {
          if (p.picture_size == picture.size()) {
            PatchPreview(p, picture, Adler32WithZeros(adler, p.tail_zeros), lo, hi, bytes);
          }
        }
      });
  // Readers in memory never fail, and every byte up to the end is served.
  if (r.failed || r.done != length) __builtin_trap();
  return 0;
}
