// NtReadFile, NtWriteFile and the page-list forms NtReadFileScatter and
// NtWriteFileGather: all go to TransferFile.
#include "runtime/binding/guest_arg.h"
#include "runtime/binding/guest_import.h"
#include "services/fs/file_open.h"
#include "services/fs/file_status.h"
#include "services/fs/file_transfers.h"
#include "services/fs/kfile.h"

namespace {

void Transfer(PPCContext& ctx, bool write) {
  const std::vector<TransferSegment> one{{GuestArg32(ctx.r8), GuestArg32(ctx.r9)}};
  ctx.r3 = TransferFile(write, GuestArg32(ctx.r3), GuestArg32(ctx.r4), GuestArg32(ctx.r5),
                        GuestArg32(ctx.r6), GuestArg32(ctx.r7), one, GuestArg32(ctx.r9),
                        GuestArg32(ctx.r10));
}

void TransferPages(PPCContext& ctx, bool write) {
  std::vector<TransferSegment> pages;
  // A handle that names no file (or a folder) is refused before anything
  // else happens, whatever the page list is.
  const KFile* file = FileFromHandle(GuestArg32(ctx.r3));
  if (file == nullptr || file->is_directory) {
    ctx.r3 = kStatusFileInvalidHandle;
    return;
  }
  if (!PageListSegments(GuestArg32(ctx.r8), GuestArg32(ctx.r9), pages)) {
    // A page list outside guest memory: nothing is transferred; the call
    // completes as a failed transfer.
    WriteStatusBlock(GuestArg32(ctx.r7), kStatusBadGuestBuffer, 0);
    FinishIo(GuestArg32(ctx.r4), GuestArg32(ctx.r5), GuestArg32(ctx.r6), GuestArg32(ctx.r7));
    ctx.r3 = kStatusBadGuestBuffer;
    return;
  }
  ctx.r3 = TransferFile(write, GuestArg32(ctx.r3), GuestArg32(ctx.r4), GuestArg32(ctx.r5),
                        GuestArg32(ctx.r6), GuestArg32(ctx.r7), pages, GuestArg32(ctx.r9),
                        GuestArg32(ctx.r10));
}

}  // namespace

GUEST_IMPORT(NtReadFile) { Transfer(ctx, false); }
GUEST_IMPORT(NtWriteFile) { Transfer(ctx, true); }
GUEST_IMPORT(NtReadFileScatter) { TransferPages(ctx, false); }
GUEST_IMPORT(NtWriteFileGather) { TransferPages(ctx, true); }
