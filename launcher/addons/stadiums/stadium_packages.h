// The VOSK 13 stadiums as entries of game A's qkl_fe2ig.AST: each stadium's
// two packages (nested archives code + "stadium_big" and code + "_field_big")
// copied from the VOSK 13 disc's qkl_fe2ig.AST, with the entries named after
// the stadium converted for game A, and game A's stadium library (the
// lighting and weather settings texts, found by StadiumLibraryKey()) rebuilt
// with the new stadiums' texts. Also the plain field: the grass texture of
// HSMWMD's field package as plainfield.xpr holds it.
#pragma once
#include <string>
#include <vector>

#include "launcher/addons/archive/archive.h"
#include "launcher/addons/archive/archive_builder.h"

namespace addons {

// Thirty packages in StadiumCodes order (per stadium its "stadium_big"
// package, then its "_field_big" one), then the rebuilt stadium library (a
// copy of the installed library's entry with the new bytes). Inside a
// package the entries named code, code + "_FIELD" and code + "FIELD_GRASS"
// (any case) are unpacked and converted (crowd data; for a new code its name
// and every code + "field_" in the content) when the stadium gets a new code
// or the name is the code itself; every other entry travels as stored.
// Fails "the lighting settings are missing", "a file is missing: NAME" and
// with the converters', the entry maker's and the reader's messages.
std::vector<NewEntry> MakeStadiums(const Archive& installed_fe2ig, const Archive& vosk13_fe2ig);

// The bytes of plainfield.xpr: the unpacked HSMWMDFIELD_GRASS of the VOSK 13
// package HSMWMD_field_big. Fails "a file is missing: NAME".
std::string PlainField(const Archive& vosk13_fe2ig);

// `bytes` with every `from` + "field_" (found without regard to ASCII case)
// replaced by `to` + "field_"; the text between matches stays as it is.
std::string ReplaceFieldPrefix(const std::string& bytes, const std::string& from, const std::string& to);

}  // namespace addons
