/*
 * Turns a message into a thrown Error, so control never returns to the caller.
 */
#include "launcher/addons/archive/addons_error.h"

namespace addons {

void Fail(const std::string& message) { throw Error(message); }

}  // namespace addons
