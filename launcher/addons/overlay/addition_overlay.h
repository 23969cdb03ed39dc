// Writing an archive overlay file (layout in overlay_layout.h) through a
// side file (side_file.h), as plain addition files are written
// (addon_file.h). Failures are raised as addons::Error.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "launcher/addons/archive/archive_builder.h"
#include "launcher/addons/overlay/side_file.h"

namespace addons {

// Writes the overlay at `overlay` for the archive file `base` with `entries`
// (payloads as stored). `offsets` receives, per new entry's key, its payload
// offset in the extended archive. The folder of `overlay` must exist.
// Fails with the reader's messages when the base can't be read, "an archive
// can't hold the additions" (nothing written), "an addition couldn't be
// written (is the drive full?)" and "an addition couldn't be put in place
// (is the game running?)".
void WriteAddition(const std::filesystem::path& overlay, const std::filesystem::path& base,
                   const std::vector<NewEntry>& entries, std::map<std::string, uint64_t>& offsets);

}  // namespace addons
