/*
 * Ends the life of an open file's host handle, finds the file behind a guest handle and answers
 * the size the guest sees.
 */
#include "services/fs/kfile.h"

#include <mutex>

#include "runtime/kernel/objects/handle_table.h"

KFile::~KFile() {
  if (host_handle != INVALID_HANDLE_VALUE) CloseHandle(host_handle);
}

void KFile::OnClose() {
  std::lock_guard<SrwMutex> hold(mutex);
  if (host_handle != INVALID_HANDLE_VALUE) {
    CloseHandle(host_handle);
    // Keeps the destructor or a second OnClose from closing the handle again; GuestFileSize then
    // answers 0 unless an addition is set.
    host_handle = INVALID_HANDLE_VALUE;
  }
  // Closed objects stay allocated; a folder's listing is not needed any more.
  std::vector<WIN32_FIND_DATAW>().swap(listing);
  next_entry = 0;
  listed = false;
}

KFile* FileFromHandle(uint32_t handle) { return dynamic_cast<KFile*>(ObjectFromHandle(handle)); }

uint64_t GuestFileSize(KFile& file) {
  if (file.addition != nullptr) return file.addition->combined_size;
  LARGE_INTEGER size{};
  if (file.host_handle != INVALID_HANDLE_VALUE && GetFileSizeEx(file.host_handle, &size)) {
    return static_cast<uint64_t>(size.QuadPart);
  }
  return 0;
}
