/*
 * Copies a whole guest context, then moves only the copy's stack pointer down.
 */
#include "mods/hooks/context_copy.h"

#include <cstring>

namespace mods {

void CopyContextBelow(const PPCContext& caller, uint32_t reserve, PPCContext& to) {
  std::memcpy(static_cast<void*>(&to), &caller, sizeof(PPCContext));
  to.r1 = AlignedFrame(caller) - reserve;
}

}  // namespace mods
