/*
 * Lays the archive out in memory, then copies it to a stream in offset order. The layout step
 * fixes each entry's offset, the ranges are checked, and the head, padding and payloads follow.
 */
#include "launcher/addons/archive/archive_stream.h"

#include <algorithm>
#include <memory>

#include "launcher/addons/archive/byte_routines.h"

namespace addons {
namespace {

// Bytes read from a Source at a time.
constexpr uint64_t kChunk = uint64_t(1) << 20;

bool Put(std::ostream& out, const char* bytes, uint64_t size) {
  if (size > 0) out.write(bytes, std::streamsize(size));
  return bool(out);
}

}  // namespace

bool WriteArchive(std::vector<NewEntry>& entries, const Archive& templ, std::ostream& out) {
  const ArchiveLayout layout = LayOutArchive(entries, templ);
  // Checked in a pass of its own, so a bad range in the last entry fails before the head goes out.
  for (const NewEntry& entry : entries) {
    if (entry.stored_in) CheckRange(*entry.stored_in, entry.stored_at, entry.stored_size);
  }
  if (!Put(out, layout.head.data(), layout.head.size())) return false;
  uint64_t position = layout.head.size();
  std::unique_ptr<char[]> chunk;
  for (const NewEntry& entry : entries) {
    PadTo(position, out, entry.offset);
    if (!out) return false;
    if (!entry.stored_in) {
      if (!Put(out, entry.payload.data(), entry.payload.size())) return false;
    } else {
      // Allocated at the first entry that needs it and reused for the rest.
      if (!chunk) chunk.reset(new char[kChunk]);
      for (uint64_t done = 0; done < entry.stored_size;) {
        const uint64_t n = std::min(kChunk, entry.stored_size - done);
        ReadInto(*entry.stored_in, entry.stored_at + done, n, chunk.get());
        if (!Put(out, chunk.get(), n)) return false;
        done += n;
      }
    }
    // PadTo counts from here, so this must match the bytes just written.
    position = entry.offset + entry.stored_size;
  }
  return bool(out.flush());
}

}  // namespace addons
