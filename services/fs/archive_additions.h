// Finding the addition of a disc archive: a disc file whose stem begins
// "qkl_" may have "<stem>.add" in the addons folder of the user data, with
// preview placeholders listed in addons/previews.txt. Each archive is looked
// up once per process (by its full host path); a missing, refused or
// switched-off (VOSK_NOADDONS) addition is remembered as none.
#pragma once
#include <string>

#include "services/fs/kfile.h"
#include "services/fs/offset_reader.h"

ArchiveAddition* LookupAddition(const std::wstring& archive_host_path);

// Reads at most `size` bytes at `offset` of a host file; the count read, or
// -1 with the error in *error.
int64_t ReadHostAt(HANDLE file, uint64_t offset, void* out, uint32_t size, DWORD* error);

// A host file as an OffsetReader (the handle stays the caller's).
class HostFileReader final : public OffsetReader {
 public:
  explicit HostFileReader(HANDLE file) : file_(file) {}
  int64_t ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t* error) override {
    DWORD e = 0;
    const int64_t n = ReadHostAt(file_, offset, out, size, &e);
    *error = e;
    return n;
  }

 private:
  HANDLE file_;
};

// Closes every addition file and forgets every lookup. For tests that remove
// their folders: no open file may use an addition afterwards.
void ReleaseAdditionsForTests();
