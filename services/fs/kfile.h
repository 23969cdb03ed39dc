// An open guest file or folder: a host-only kernel object (type byte 127)
// behind a guest handle. The host handle is synchronous; every transfer
// passes its offset, so one handle serves all guest threads.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/kernel/objects/kobject.h"
#include "runtime/memory/srw_lock.h"
#include "services/fs/addition_reads.h"

class KFile : public kernel::KObject {
 public:
  KFile() : KObject(kernel::kTypeHostOnly) {}
  ~KFile() override;
  bool IsSignaled(kernel::GuestThread*) override { return true; }
  // Closes the host handle under the file's mutex, so a transfer running on
  // another thread finishes with the handle before it goes; frees the listing.
  void OnClose() override;

  ArchiveAddition* addition = nullptr;
  HANDLE host_handle = INVALID_HANDLE_VALUE;
  std::string guest_path;
  std::wstring host_path;
  bool is_directory = false;
  bool on_disc = false;
  uint64_t position = 0;
  SrwMutex mutex;  // position, transfers, listing, set-information
  std::vector<WIN32_FIND_DATAW> listing;
  uint64_t next_entry = 0;
  bool listed = false;
  int32_t transfers_logged = 0;
};

// The KFile a guest handle names, or null.
KFile* FileFromHandle(uint32_t handle);

// The size the guest sees: the combined size with an addition, else the
// host file's size (0 when it can't be asked). Caller holds the mutex or
// accepts a racing answer.
uint64_t GuestFileSize(KFile& file);
