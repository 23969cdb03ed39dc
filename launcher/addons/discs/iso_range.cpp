/*
 * Reads a byte range of an image after checking it against the image's size.
 */
#include "launcher/addons/discs/iso_range.h"

namespace addons {

bool ReadIsoRange(const IsoReader& reader, uint64_t offset, uint64_t length, std::string& out) {
  // Subtracting after the offset check avoids a sum that could wrap.
  if (!reader.stream || offset > reader.size || length > reader.size - offset || length > kMaxIsoRead) {
    return false;
  }
  out.resize(size_t(length));
  reader.stream->clear();
  reader.stream->seekg(std::streamoff(offset));
  reader.stream->read(out.data(), std::streamsize(length));
  return bool(*reader.stream);
}

}  // namespace addons
