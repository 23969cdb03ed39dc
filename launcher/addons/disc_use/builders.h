// The builders of the installed game's own additions and of the VOSK 13
// disc's stadium additions, as the worker and the use of a disc call them.
// They are reached through this table so that tests can put builders of
// their own in their place.
#pragma once
#include <functional>
#include <string>

#include "launcher/addons/archive/archive.h"

namespace addons {

struct Builders {
  // addons::MakeAdditions: both archive overlays, previews.txt and
  // logos12.bin from the installed game, and with the VOSK 13 disc's
  // qkl_fe2ig.AST and qkl_boot.AST (both or neither) also stadiums.txt and
  // plainfield.xpr. Fails with the Addons' error.
  std::function<void(const Archive* vosk13_fe2ig, const Archive* vosk13_boot)> make_additions;
  // addons::MakeSchoolLogos: the bytes of logos12.bin from the installed
  // qkl_fe2ig.AST. Fails with the Addons' error.
  std::function<std::string(const Archive& installed_fe2ig)> make_school_logos;
};

// The table in use. Change it only while the worker is stopped.
Builders& TheBuilders();

}  // namespace addons
