// Writing an archive of the format in archive.h to a stream as it is laid
// out, instead of assembling it in memory: the header and table first, then
// each payload, those named by a Source read through one small buffer.
#pragma once
#include <ostream>
#include <vector>

#include "launcher/addons/archive/archive_builder.h"

namespace addons {

// The bytes BuildArchive(entries, templ) returns, written to `out`; like it,
// it sets the entries' offsets and, after a sorted template, reorders them.
// Payloads named by a Source (StoredRange, SourceEntry) are read in chunks,
// so the archive is never held in memory. Every such range is checked before
// the first byte is written, failing as ReadRange ("a read past the end
// (...)"); a read that fails later fails "it couldn't be read" with part of
// the archive written. Returns false when a write to `out` failed: writing
// stops there and the stream stays failed (WriteArchiveFile, in
// ../overlay, turns that into a failure and removes the partial file).
[[nodiscard]] bool WriteArchive(std::vector<NewEntry>& entries, const Archive& templ,
                                std::ostream& out);

}  // namespace addons
