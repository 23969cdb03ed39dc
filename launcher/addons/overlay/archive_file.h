// Writing a whole archive to a file through a side file moved into place,
// its payloads streamed from their sources (WriteArchive) rather than
// assembled in memory first.
#pragma once
#include <filesystem>
#include <vector>

#include "launcher/addons/archive/archive_builder.h"

namespace addons {

// Writes the archive BuildArchive(entries, templ) would return to `target`.
// Fails "an addition couldn't be written (is the drive full?)" when a write
// or the close fails, "an addition couldn't be put in place" when the move
// over `target` fails (as it does while `target` is open, so it can't be one
// of the files the entries or the template are read from), and as
// WriteArchive when a source can't be read. On any failure the old file
// stays as it was and no side file is left.
void WriteArchiveFile(const std::filesystem::path& target, std::vector<NewEntry>& entries,
                      const Archive& templ);

}  // namespace addons
