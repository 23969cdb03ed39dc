#include "launcher/addons/disc_use/builders.h"

#include "launcher/addons/archive/addons_error.h"

namespace addons {
namespace {

// STAND-IN: addons::MakeAdditions and addons::MakeSchoolLogos (the picture
// libraries, school logos and base additions) aren't in this tree yet. Until
// they are, both entries fail with a sentence for the user; once they are,
// these two functions become calls of them.
void MakeAdditionsNotYet(const Archive*, const Archive*) {
  Fail("this launcher can't make them yet");
}

std::string MakeSchoolLogosNotYet(const Archive&) { Fail("this launcher can't make them yet"); }

}  // namespace

Builders& TheBuilders() {
  static Builders builders{&MakeAdditionsNotYet, &MakeSchoolLogosNotYet};
  return builders;
}

}  // namespace addons
