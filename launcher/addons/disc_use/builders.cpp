#include "launcher/addons/disc_use/builders.h"

#include "launcher/addons/base_additions/base_additions.h"
#include "launcher/addons/pictures/school_logos.h"

namespace addons {

Builders& TheBuilders() {
  static Builders builders{
      [](const Archive* vosk13_fe2ig, const Archive* vosk13_boot) { MakeAdditions(vosk13_fe2ig, vosk13_boot); },
      [](const Archive& installed_fe2ig) { return MakeSchoolLogos(installed_fe2ig); }};
  return builders;
}

}  // namespace addons
