// The build step that writes the overlays of game A's two archives. From
// the installed game alone it makes "VOSK 12 school logos" (logos12.bin)
// and "Logo previews" (the eight placeholders 900..907 in the teamlogos
// library of both overlays, listed in previews.txt). Files, in this order:
// qkl_fe2ig.add, qkl_interface.add, previews.txt, logos12.bin; the data files
// go through WriteAddonFile, so a switched-off one is rewritten in off.
#pragma once
#include <cstdint>
#include <set>

#include "launcher/addons/archive/archive.h"

namespace addons {

constexpr uint32_t kFirstPreviewId = 900;
constexpr uint32_t kPreviewCount = 8;

// The placeholder ids 900..907.
std::set<uint32_t> PreviewIds();

// Builds and writes the files above from the game folder's installed
// archives (game\qkl_fe2ig.AST, game\qkl_interface.AST). The VOSK 13
// stadium additions are not made by this version: given either VOSK 13
// archive, it fails before anything is written. Everything that can fail
// before the first write (both archives, both libraries, the logos) is done
// first. Fails with a lower-case message (addons::Error).
void MakeAdditions(const Archive* vosk13_fe2ig = nullptr, const Archive* vosk13_boot = nullptr);

}  // namespace addons
