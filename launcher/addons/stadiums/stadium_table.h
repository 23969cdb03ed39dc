// The stadiums of the VOSK 13 disc for game A: stadiums.txt (stadiums_text.h)
// from the database in qkl_boot.AST, and the stadium-select pictures.
#pragma once
#include <string>
#include <vector>

#include "launcher/addons/archive/archive.h"
#include "launcher/addons/pictures/picture_library.h"

namespace addons {

// stadiums.txt from the database in `qkl_boot` (found by DatabaseKey()),
// and the stadium-select pictures of the thirteen stadiums that aren't
// practice fields, from `qkl_fe2ig`, appended to `pictures` (keyed by the
// disc's own DIUS, listed under the new id where there is one). Fails "the
// database is missing", the table's and the text's messages, "a file is
// missing: NAME", "a picture library is empty" and "a stadium's picture is
// missing"; `pictures` is then unchanged.
std::string MakeStadiumTable(const Archive& qkl_boot, const Archive& qkl_fe2ig,
                             std::vector<StadiumPicture>& pictures);

}  // namespace addons
