// The build step that writes the overlays of game A's two archives. From
// the installed game alone it makes "VOSK 12 school logos" (logos12.bin)
// and "Logo previews" (the eight placeholders 900..907 in the teamlogos
// library of both overlays, listed in previews.txt); with the VOSK 13 disc's
// archives also "VOSK 13 stadiums" (the stadium packages and the stadium
// library in qkl_fe2ig.add, the stadium-select pictures in both overlays,
// stadiums.txt) and "Plain high school field" (plainfield.xpr). Files, in
// this order: qkl_fe2ig.add, qkl_interface.add, previews.txt, stadiums.txt,
// plainfield.xpr, logos12.bin; the data files go through WriteAddonFile, so a
// switched-off one is rewritten in off. An overlay replaces the last one
// whole: a build without VOSK 13 data leaves only the teamlogos libraries.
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
// archives (game\qkl_fe2ig.AST, game\qkl_interface.AST) and, when given
// (both or neither), the VOSK 13 disc's qkl_fe2ig.AST and qkl_boot.AST.
// Everything that reads an input (the archives, the libraries, the stadiums,
// the plain field, the logos) is done before the first write, so a failed
// read writes nothing. Fails with a lower-case message (addons::Error).
void MakeAdditions(const Archive* vosk13_fe2ig = nullptr, const Archive* vosk13_boot = nullptr);

}  // namespace addons
