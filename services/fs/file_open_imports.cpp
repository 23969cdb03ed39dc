// NtCreateFile and NtOpenFile: both go to OpenFileWorker.
#include "runtime/binding/guest_import.h"
#include "services/fs/file_open.h"
#include "services/fs/guest_call_args.h"

GUEST_IMPORT(NtCreateFile) {
  // The disposition is the eighth argument, in r10; the options are the ninth, which no longer
  // fits a register, so NinthGuestArgument fetches them.
  ctx.r3 = OpenFileWorker(GuestArg32(ctx.r3), GuestArg32(ctx.r4), GuestArg32(ctx.r5),
                          GuestArg32(ctx.r6), GuestArg32(ctx.r10), NinthGuestArgument(ctx));
}

GUEST_IMPORT(NtOpenFile) {
  // Disposition 1 opens only an existing name.
  ctx.r3 = OpenFileWorker(GuestArg32(ctx.r3), GuestArg32(ctx.r4), GuestArg32(ctx.r5),
                          GuestArg32(ctx.r6), 1, GuestArg32(ctx.r8));
}
