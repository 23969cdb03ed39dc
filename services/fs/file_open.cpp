/*
 * Opens or creates host files and folders for the guest and hands back a handle. OpenFileWorker
 * builds the full guest path, translates it to a host path, lets either the folder or the file
 * branch do the host work, and then gives the new KFile a header in guest memory and a handle.
 * Both branches report through an OpenResult, so failures are cleaned up in one place. Objects on
 * the disc are never created or changed; only paths in the user data can be. WriteStatusBlock and
 * ObjectPath serve the other file imports too.
 */
#include "services/fs/file_open.h"

#include <windows.h>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/log/log.h"
#include "services/fs/archive_additions.h"
#include "services/fs/file_status.h"
#include "services/fs/guest_paths.h"
#include "services/fs/kfile.h"

namespace {

constexpr uint32_t kFileSupersede = 0, kFileOpen = 1, kFileCreate = 2, kFileOpenIf = 3,
                   kFileOverwrite = 4, kFileOverwriteIf = 5;
constexpr uint32_t kInfoOpened = 1, kInfoCreated = 2, kInfoOverwritten = 3;

DWORD HostCreation(uint32_t disposition) {
  static constexpr DWORD kByDisposition[] = {CREATE_ALWAYS, OPEN_EXISTING, CREATE_NEW,
                                             OPEN_ALWAYS, TRUNCATE_EXISTING};
  // The table ends before kFileOverwriteIf (5), which, like any larger value, becomes
  // CREATE_ALWAYS.
  return disposition < 5 ? kByDisposition[disposition] : CREATE_ALWAYS;
}

// `not_found` only adds a note to the log line; the guest sees the status and the information
// value.
struct OpenResult {
  uint32_t status = 0;
  uint32_t information = kInfoOpened;
  bool not_found = false;
};

// Opens no host handle for the folder: listing and removal work from its host path.
OpenResult OpenFolder(KFile& file, const TranslatedPath& t, DWORD attributes, uint32_t disposition,
                      uint32_t options) {
  OpenResult r;
  file.is_directory = true;
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // The guest asked for a folder, but the path names a file.
  if (exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    r.status = kStatusNotADirectory;
  } else if (exists) {
    if (options & kFileNonDirectoryFile) r.status = kStatusFileIsADirectory;
  } else if ((disposition != kFileCreate && disposition != kFileOpenIf) || !t.in_user_data) {
    // A missing folder is made only for create or open-if, and only in the user data.
    r.status = kStatusObjectNameNotFound;
    r.not_found = true;
  } else if (CreateDirectoryW(t.host_path.c_str(), nullptr)) {
    r.information = kInfoCreated;
  } else {
    r.status = Win32ToNtStatus(GetLastError());
    r.not_found = r.status == kStatusObjectNameNotFound;
  }
  return r;
}

OpenResult OpenHostFile(KFile& file, const TranslatedPath& t, bool exists, uint32_t access,
                        uint32_t disposition) {
  OpenResult r;
  // The other dispositions would create or replace the file, so they are refused before the host
  // is asked.
  if (t.on_disc && disposition != kFileOpen && disposition != kFileOpenIf) {
    r.status = kStatusAccessDenied;
    return r;
  }
  DWORD host_access = GENERIC_READ;
  // The mask holds generic write, generic all, write data and append data. Any disposition but
  // open also needs write access, since the host's TRUNCATE_EXISTING fails without it.
  if (t.in_user_data && (disposition != kFileOpen || (access & 0x50000006))) {
    host_access |= GENERIC_WRITE;
  }
  // Generic all or delete. Without this right on the handle, a later request to delete the file
  // fails.
  if (t.in_user_data && (access & 0x10010000)) host_access |= DELETE;
  // Open-if is let through for the disc, but there it must not create a missing file, so it
  // becomes a plain open.
  const DWORD creation = t.on_disc ? OPEN_EXISTING : HostCreation(disposition);
  file.host_handle = CreateFileW(t.host_path.c_str(), host_access,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file.host_handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    r.status = Win32ToNtStatus(error);
    r.not_found = error == ERROR_FILE_NOT_FOUND;
    return r;
  }
  if (t.on_disc) {
    file.addition = LookupAddition(t.host_path);
  } else if (!exists) {
    // `exists` was found out before CreateFileW ran; afterwards a new file could not be told from
    // an old one.
    r.information = kInfoCreated;
  } else if (disposition == kFileSupersede || disposition == kFileOverwrite ||
             disposition == kFileOverwriteIf) {
    r.information = kInfoOverwritten;
  }
  return r;
}

}  // namespace

// A null or unusable address is skipped silently, so callers can pass the guest's value unchecked.
void WriteStatusBlock(uint32_t status_block, uint32_t status, uint32_t information) {
  if (status_block == 0 || !GuestRangeValid(status_block, 8) ||
      !GuestRangeInSpace(status_block, 8)) {
    return;
  }
  StoreBE32(GuestToHost(status_block), status);
  StoreBE32(GuestToHost(status_block + 4), information);
}

std::string ObjectPath(uint32_t attributes_address) {
  if (attributes_address == 0 || !GuestRangeValid(attributes_address, 12)) return {};
  std::string name = ObjectAttributesName(attributes_address);
  const uint32_t root = LoadBE32(GuestToHost(attributes_address));
  if (root == 0) return name;
  KFile* parent = FileFromHandle(root);
  // A root handle that isn't a file's is ignored, and the name is used alone.
  if (parent == nullptr) return name;
  std::string path = parent->guest_path;
  // Root "game:\d" with the name "x" gives "game:\d\x"; a name that already starts with a
  // backslash gets no second one.
  if (!name.empty() && name[0] != '\\') path += '\\';
  return path + name;
}

uint32_t OpenFileWorker(uint32_t handle_address, uint32_t desired_access,
                        uint32_t attributes_address, uint32_t status_block, uint32_t disposition,
                        uint32_t options) {
  const std::string guest_path = ObjectPath(attributes_address);
  const TranslatedPath t = TranslatePath(guest_path);
  if (t.host_path.empty()) {
    WriteStatusBlock(status_block, kStatusObjectPathNotFound, 0);
    Log("fs: open \"%s\" -> unknown device", guest_path.c_str());
    return kStatusObjectPathNotFound;
  }
  const DWORD attributes = GetFileAttributesW(t.host_path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  auto* file = new KFile;
  file->guest_path = guest_path;
  file->host_path = t.host_path;
  file->on_disc = t.on_disc;
  // An existing folder is opened as one even if the guest didn't ask for a folder. For a missing
  // path the option decides.
  const bool folder = (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ||
                      (options & kFileDirectoryFile);
  OpenResult r = folder ? OpenFolder(*file, t, attributes, disposition, options)
                        : OpenHostFile(*file, t, exists, desired_access, disposition);
  // Checked before CreateHandle, so no handle is made that could not be given to the guest.
  if (r.status == 0 && !GuestRangeValid(handle_address, 4)) r.status = kStatusBadGuestBuffer;
  uint32_t header = 0;
  if (r.status == 0) {
    header = RuntimeHeapAlloc(64, 16);
    if (header == 0) r.status = kStatusNoMemory;
  }
  Log("fs: open \"%s\" (access %08X, disposition %u, options %X) -> %s%s", guest_path.c_str(),
      desired_access, disposition, options, r.status == 0 ? "ok" : "failed",
      r.not_found ? " (not found)" : "");
  if (r.status != 0) {
    // No handle refers to the object yet, so this function still owns it and must delete it.
    delete file;
    WriteStatusBlock(status_block, r.status, 0);
    return r.status;
  }
  *GuestToHost(header) = kernel::kTypeHostOnly;
  // The header must be in place before CreateHandle makes the object reachable for the guest.
  file->header = header;
  const uint32_t handle = CreateHandle(file);
  StoreBE32(GuestToHost(handle_address), handle);
  WriteStatusBlock(status_block, 0, r.information);
  return 0;
}
