// NtQueryVolumeInformationFile, NtFlushBuffersFile, NtDeviceIoControlFile and
// the volume calls that have nothing to do on this host.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <cstring>

#include "runtime/binding/guest_arg.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"
#include "services/fs/file_information.h"
#include "services/fs/file_open.h"
#include "services/fs/file_status.h"
#include "services/fs/kfile.h"

GUEST_IMPORT(NtQueryVolumeInformationFile) {
  KFile* file = FileFromHandle(GuestArg32(ctx.r3));
  if (file == nullptr) {
    // A bad handle returns before the status block is written, so only r3 carries the failure.
    ctx.r3 = kStatusFileInvalidHandle;
    return;
  }
  const uint32_t buffer = GuestArg32(ctx.r5), length = GuestArg32(ctx.r6);
  const uint32_t volume_class = GuestArg32(ctx.r7);
  const uint32_t size = VolumeRecordSize(volume_class);
  uint32_t status = 0;
  if (size == 0) {
    Log("NtQueryVolumeInformationFile: class %u on \"%s\" not supported", volume_class,
        file->guest_path.c_str());
    status = kStatusFileInvalidParameter;
  } else if (!GuestRangeValid(buffer, std::max(size, length))) {
    // The range checked is the larger of record and buffer length: with a 24-byte record and
    // length 8, all 24 bytes must be valid.
    status = kStatusBadGuestBuffer;
  } else {
    // Cleared first, so bytes of the buffer that the record doesn't fill read as zero.
    std::memset(GuestToHost(buffer), 0, length);
    WriteVolumeInformation(GuestToHost(buffer), volume_class, file->on_disc, length);
  }
  WriteStatusBlock(GuestArg32(ctx.r4), status, status == 0 ? size : 0);
  ctx.r3 = status;
}

GUEST_IMPORT(NtFlushBuffersFile) {
  KFile* file = FileFromHandle(GuestArg32(ctx.r3));
  if (file == nullptr) {
    ctx.r3 = kStatusFileInvalidHandle;
    return;
  }
  {
    // Held over both the test and the flush, so code that changes the handle under this mutex
    // can't step in between.
    std::lock_guard<SrwMutex> hold(file->mutex);
    if (file->host_handle != INVALID_HANDLE_VALUE) FlushFileBuffers(file->host_handle);
  }
  WriteStatusBlock(GuestArg32(ctx.r4), 0, 0);
  ctx.r3 = 0;
}

GUEST_IMPORT(NtDeviceIoControlFile) {
  // The lookup serves only the log line; an unknown handle is shown as "?" and gets the same
  // answer.
  KFile* file = FileFromHandle(GuestArg32(ctx.r3));
  Log("NtDeviceIoControlFile(\"%s\", code %08X) not supported (lr %08X)",
      file != nullptr ? file->guest_path.c_str() : "?", GuestArg32(ctx.r8), GuestArg32(ctx.lr));
  // The status block's address comes in r7 here, not in r4 as in the two calls above.
  WriteStatusBlock(GuestArg32(ctx.r7), kStatusInvalidDeviceRequest, 0);
  ctx.r3 = kStatusInvalidDeviceRequest;
}

GUEST_IMPORT(IoDismountVolume) { ctx.r3 = 0; }
GUEST_IMPORT(IoDismountVolumeByFileHandle) { ctx.r3 = 0; }
GUEST_IMPORT(FscSetCacheElementCount) { ctx.r3 = 0; }
