// Game A's counted stubs whose answer differs in the game-B build.
#include "runtime/binding/guest_import.h"
#include "runtime/binding/unimplemented_imports.h"

GUEST_IMPORT(HidReadKeys) { ReportUnimplementedImport(ctx, "HidReadKeys"); }
GUEST_IMPORT(XGetGameRegion) { ReportUnimplementedImport(ctx, "XGetGameRegion"); }
GUEST_IMPORT(XGetLanguage) { ReportUnimplementedImport(ctx, "XGetLanguage"); }
