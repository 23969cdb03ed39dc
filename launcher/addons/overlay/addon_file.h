// Writing a plain addition file (logos12.bin, stadiums.txt, ...) through a
// side file moved into place, as overlays are written.
#pragma once
#include <string>

namespace addons {

// Puts a file with exactly `bytes` into the addons folder (created when
// missing), or into its off folder when the file is there (the addition is
// switched off and stays so). `name` is a plain file name. Fails "there is
// no addons folder", "an addition couldn't be written (is the drive full?)"
// and "an addition couldn't be put in place"; the old file then stays as it
// was and no side file is left.
void WriteAddonFile(const std::string& name, const std::string& bytes);

}  // namespace addons
