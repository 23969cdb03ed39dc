// Game B's imports that answer a fixed value, without logging or counting.
#include "runtime/binding/guest_import.h"

GUEST_IMPORT(XGetLanguage) { ctx.r3 = 1; }
GUEST_IMPORT(XGetGameRegion) { ctx.r3 = 0xFF; }
GUEST_IMPORT(NetDll_inet_addr) { ctx.r3 = 0xFFFFFFFFull; }  // INADDR_NONE for any text
