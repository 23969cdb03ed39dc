// NtQueryInformationFile, NtSetInformationFile and NtQueryFullAttributesFile.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"
#include "services/fs/file_host_facts.h"
#include "services/fs/file_open.h"
#include "services/fs/file_status.h"
#include "services/fs/guest_paths.h"
#include "services/fs/kfile.h"

namespace {

// Serves as the list of supported query classes too: 0 means the class is refused. On success the
// same size is reported to the guest as the information value.
uint32_t InfoRecordSize(uint32_t info_class) {
  switch (info_class) {
    case 4: return kBasicInfoSize;
    case 5: return kStandardInfoSize;
    case 14: return kPositionInfoSize;
    case 34: return kNetworkOpenInfoSize;
    default: return 0;
  }
}

uint32_t QueryInformation(KFile& file, uint32_t buffer, uint32_t length, uint32_t info_class) {
  const uint32_t size = InfoRecordSize(info_class);
  if (size == 0) {
    Log("NtQueryInformationFile: class %u on \"%s\" not supported", info_class,
        file.guest_path.c_str());
    return kStatusFileInvalidParameter;
  }
  // The memset below clears `length` bytes and the record writer fills `size` bytes, so the range
  // is checked for the larger of the two.
  if (!GuestRangeValid(buffer, std::max(length, size))) return kStatusBadGuestBuffer;
  HostFileFacts facts;
  // If the host can't be asked, the facts stay zero and the query still succeeds. An addition
  // replaces only the size: a 3000-byte archive with one can report 65636.
  if (QueryHostFacts(file.host_path, facts) && file.addition != nullptr) {
    facts.size = file.addition->combined_size;
  }
  uint8_t* out = GuestToHost(buffer);
  std::memset(out, 0, length);
  switch (info_class) {
    case 4: WriteBasicInformation(out, facts, file.on_disc); break;
    case 5: WriteStandardInformation(out, facts, file.is_directory); break;
    // The position comes from the KFile itself and needs no host facts.
    case 14: StoreBE64(out, file.position); break;
    // Only class 34 gets here, since unsupported classes were refused by the size test.
    default: WriteNetworkOpenInformation(out, facts, file.on_disc); break;
  }
  return 0;
}

uint32_t LogDeleteFailure(KFile& file, uint32_t status) {
  Log("fs: delete \"%s\" -> failed (%08X)", file.guest_path.c_str(), status);
  return status;
}

// Folders and files go different ways: a folder is removed at once by its path, while a file is
// marked through its open handle and disappears when its handles are closed.
uint32_t SetDisposition(KFile& file, bool delete_file) {
  if (file.is_directory) {
    // Disc folders are refused here because they would otherwise be removed by path, with no
    // handle rights to stop it.
    if (file.on_disc) return LogDeleteFailure(file, kStatusAccessDenied);
    if (!delete_file) return 0;
    // RemoveDirectoryW removes a linked folder's link, never its target.
    if (!RemoveDirectoryW(file.host_path.c_str())) {
      return LogDeleteFailure(file, Win32ToNtStatus(GetLastError()));
    }
    return 0;
  }
  // The handle of a linked file is its target's: deleting through it would
  // remove a file outside the folder the guest sees.
  const DWORD attributes = GetFileAttributesW(file.host_path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the comparison a failed lookup would pass
  // for a link. Clearing the delete mark is still let through for linked files.
  if (delete_file && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return LogDeleteFailure(file, kStatusAccessDenied);
  }
  FILE_DISPOSITION_INFO info{};
  // FALSE takes back a delete mark set earlier on this handle.
  info.DeleteFile = delete_file ? TRUE : FALSE;
  if (file.host_handle == INVALID_HANDLE_VALUE ||
      !SetFileInformationByHandle(file.host_handle, FileDispositionInfo, &info, sizeof info)) {
    return LogDeleteFailure(file, Win32ToNtStatus(GetLastError()));
  }
  return 0;
}

uint32_t SetInformation(KFile& file, uint32_t buffer, uint32_t info_class) {
  std::lock_guard<SrwMutex> hold(file.mutex);
  // The number of bytes each class reads from the guest: one flag byte for 13, a 64-bit value for
  // 14 and 20. The other classes read nothing, so their buffer isn't checked.
  const uint32_t needs = info_class == 13 ? 1 : (info_class == 14 || info_class == 20) ? 8 : 0;
  if (needs != 0 && !GuestRangeValid(buffer, needs)) return kStatusBadGuestBuffer;
  switch (info_class) {
    // Classes 4 and 19 are accepted without any effect, so the guest sees success.
    case 4:
    case 19:
      return 0;
    case 13:
      return SetDisposition(file, *GuestToHost(buffer) != 0);
    case 14:
      // Only the stored position changes; the host handle's own file pointer is not moved.
      file.position = LoadBE64(GuestToHost(buffer));
      return 0;
    case 20: {
      if (file.host_handle == INVALID_HANDLE_VALUE) return kStatusUnsuccessful;
      FILE_END_OF_FILE_INFO info{};
      // The new end may cut or extend the file: setting 40 on a 100-byte file leaves 40 bytes.
      info.EndOfFile.QuadPart = static_cast<LONGLONG>(LoadBE64(GuestToHost(buffer)));
      if (!SetFileInformationByHandle(file.host_handle, FileEndOfFileInfo, &info, sizeof info)) {
        return Win32ToNtStatus(GetLastError());
      }
      return 0;
    }
    default:
      Log("NtSetInformationFile: class %u on \"%s\" not supported", info_class,
          file.guest_path.c_str());
      return kStatusFileInvalidParameter;
  }
}

}  // namespace

GUEST_IMPORT(NtQueryInformationFile) {
  KFile* file = FileFromHandle(GuestArg32(ctx.r3));
  if (file == nullptr) {
    // With no valid handle the call returns before the status block is touched; the error is in r3
    // only.
    ctx.r3 = kStatusFileInvalidHandle;
    return;
  }
  const uint32_t info_class = GuestArg32(ctx.r7);
  const uint32_t status = QueryInformation(*file, GuestArg32(ctx.r5), GuestArg32(ctx.r6), info_class);
  // Reports the record's size and not the buffer length: a class 5 query with a 64-byte buffer
  // gives 24.
  WriteStatusBlock(GuestArg32(ctx.r4), status, status == 0 ? InfoRecordSize(info_class) : 0);
  ctx.r3 = status;
}

GUEST_IMPORT(NtSetInformationFile) {
  KFile* file = FileFromHandle(GuestArg32(ctx.r3));
  if (file == nullptr) {
    ctx.r3 = kStatusFileInvalidHandle;
    return;
  }
  const uint32_t status = SetInformation(*file, GuestArg32(ctx.r5), GuestArg32(ctx.r7));
  WriteStatusBlock(GuestArg32(ctx.r4), status, 0);
  ctx.r3 = status;
}

GUEST_IMPORT(NtQueryFullAttributesFile) {
  // This query works from the path alone, with no KFile, so an archive's addition isn't counted
  // and the host file's own size is given.
  const std::string guest_path = ObjectPath(GuestArg32(ctx.r3));
  const TranslatedPath t = TranslatePath(guest_path);
  HostFileFacts facts;
  const bool found = QueryHostFacts(t.host_path, facts);
  Log("fs: attributes \"%s\" -> %s", guest_path.c_str(), found ? "ok" : "not found");
  if (!found) {
    // An empty host path means the guest path could not be translated, such as an unknown device.
    // Otherwise the device is known and the name is what wasn't found.
    ctx.r3 = t.host_path.empty() ? kStatusObjectPathNotFound : kStatusObjectNameNotFound;
    return;
  }
  const uint32_t buffer = GuestArg32(ctx.r4);
  // Checked after the lookup, so a missing file is reported as missing even when the buffer is
  // bad.
  if (!GuestRangeValid(buffer, kNetworkOpenInfoSize)) {
    ctx.r3 = kStatusBadGuestBuffer;
    return;
  }
  WriteNetworkOpenInformation(GuestToHost(buffer), facts, t.on_disc);
  ctx.r3 = 0;
}
