/*
 * Rebuilds the extended archive as one string by asking NextCombinedChunk for piece after piece
 * until it reports the end, copying each from the parsed head, the base, the overlay or zeros. An
 * overlay whose head doesn't parse, whose sizes disagree or which was made for a base of another
 * size gives nullopt.
 */
#include "launcher/addons/overlay/test_support/host_view.h"

namespace testkit {

std::optional<HostView> HostExtendedArchive(const std::string& base, const std::string& overlay) {
  HostView view;
  if (!ParseAdditionHead(reinterpret_cast<const uint8_t*>(overlay.data()), overlay.size(), view.head) ||
      !AdditionSizesConsistent(view.head, overlay.size()) || view.head.base_size != base.size()) {
    return std::nullopt;
  }
  const uint64_t size = CombinedSize(view.head, overlay.size());
  uint64_t pos = 0;
  // Bands of at most 1000 bytes, so that reads cross band borders too.
  for (;;) {
    const CombinedChunk chunk = NextCombinedChunk(view.head, size, pos, 1000);
    if (chunk.source == CombinedSource::kEnd) break;
    switch (chunk.source) {
      case CombinedSource::kHeader:
        view.combined.append(reinterpret_cast<const char*>(view.head.header) + chunk.source_offset,
                             chunk.length);
        break;
      case CombinedSource::kDisc:
        view.combined += base.substr(chunk.source_offset, chunk.length);
        break;
      case CombinedSource::kZeros:
        view.combined.append(chunk.length, '\0');
        break;
      default:
        view.combined += overlay.substr(chunk.source_offset, chunk.length);
        break;
    }
    // A chunk may be shorter than the 1000 asked for, so the position moves by what was delivered.
    pos += chunk.length;
  }
  return view;
}

}  // namespace testkit
