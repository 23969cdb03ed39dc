// VOSK_XMATRACE: a line for each of the first 20,001 XMA import calls of the
// process ("xmatrace %s ctx %d r4=%08X r5=%08X lr=%08X", ctx -1 for a record
// that has no Context).
#pragma once
#include "runtime/binding/ppc_context.h"

namespace xma {
void TraceXmaCall(const char* import, const PPCContext& ctx);
}  // namespace xma
