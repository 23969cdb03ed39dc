// NtQueryDirectoryFile: one entry of a folder per call. The listing is made
// on the first call (or with RestartScan) and kept until the next restart.
#include <windows.h>

#include <mutex>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"
#include "runtime/log/text_convert.h"
#include "services/fs/directory_listing.h"
#include "services/fs/file_host_facts.h"
#include "services/fs/file_open.h"
#include "services/fs/file_status.h"
#include "services/fs/file_transfers.h"
#include "services/fs/guest_call_args.h"
#include "services/fs/kfile.h"

// The ".." test looks for the pair anywhere, so a name such as "a..b" is refused as well.
bool ListingPatternAllowed(const std::string& pattern) {
  return pattern.find_first_of("\\/:") == std::string::npos &&
         pattern.find("..") == std::string::npos;
}

namespace {

// The guest string is a big-endian record: a 16-bit byte length at offset 0 and the text's address
// at offset 4. A null address, an unreadable record or an empty text all give "*", which lists the
// whole folder.
std::string PatternOf(uint32_t string_address) {
  if (string_address == 0 || !GuestRangeValid(string_address, 8) ||
      !GuestRangeInSpace(string_address, 8)) {
    return "*";
  }
  const uint16_t length = LoadBE16(GuestToHost(string_address));
  const uint32_t text = LoadBE32(GuestToHost(string_address + 4));
  if (length == 0 || !GuestRangeValid(text, length)) return "*";
  // The text is taken by its length, so it needs no terminating zero.
  return std::string(reinterpret_cast<const char*>(GuestToHost(text)), length);
}

// Takes a snapshot of the matching entries and puts the cursor back to 0. NextEntry calls it with
// the folder's mutex held.
void MakeListing(KFile& folder, const std::string& pattern) {
  folder.listing.clear();
  folder.next_entry = 0;
  WIN32_FIND_DATAW entry{};
  const std::wstring search = folder.host_path + L"/" + Utf8ToWide(pattern);
  HANDLE find = FindFirstFileExW(search.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                 nullptr, 0);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // Without this skip an empty folder would still yield two entries, and NextEntry could not
      // answer kStatusNoSuchFile.
      if (wcscmp(entry.cFileName, L".") != 0 && wcscmp(entry.cFileName, L"..") != 0) {
        folder.listing.push_back(entry);
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  // Set even when nothing matched: the first call then answers kStatusNoSuchFile, and later ones
  // find the empty listing and answer kStatusNoMoreFiles.
  folder.listed = true;
  Log("fs: list \"%s\\%s\" -> %zu entries", folder.guest_path.c_str(), pattern.c_str(),
      folder.listing.size());
}

struct ListAnswer {
  uint32_t status;
  uint32_t information;
  bool complete;  // event and APC
};

ListAnswer NextEntry(KFile& folder, uint32_t buffer, uint32_t length, uint32_t pattern_address,
                     bool restart) {
  std::lock_guard<SrwMutex> hold(folder.mutex);
  // The pattern is read only when a listing is made; on the calls that continue it, the pattern
  // argument is ignored.
  if (restart || !folder.listed) {
    const std::string pattern = PatternOf(pattern_address);
    if (!ListingPatternAllowed(pattern)) {
      Log("fs: list \"%s\\%s\" -> refused: not a file-name pattern", folder.guest_path.c_str(),
          pattern.c_str());
      // Returning before MakeListing leaves an earlier listing and its cursor as they were.
      return {kStatusFileInvalidParameter, 0, false};
    }
    MakeListing(folder, pattern);
    if (folder.listing.empty()) return {kStatusNoSuchFile, 0, false};
  }
  if (folder.next_entry >= folder.listing.size()) return {kStatusNoMoreFiles, 0, false};
  const WIN32_FIND_DATAW& entry = folder.listing[folder.next_entry];
  const std::string name = WideToUtf8(entry.cFileName);
  const uint64_t size = kDirectoryInfoSize + name.size();
  // A 7-character name needs 64 + 7 = 71 bytes. With 70 the call fails before the cursor moves, so
  // a retry with a larger buffer gets the same entry.
  if (length < size) return {kStatusBufferOverflow, 0, false};
  if (!GuestRangeValid(buffer, size)) return {kStatusBadGuestBuffer, 0, false};
  // Moved on before the write, so the file index the guest sees starts at 1.
  ++folder.next_entry;
  WriteDirectoryInformation(GuestToHost(buffer), static_cast<uint32_t>(folder.next_entry),
                            FactsOf(entry), folder.on_disc, name.data(),
                            static_cast<uint32_t>(name.size()));
  return {0, static_cast<uint32_t>(size), true};
}

}  // namespace

GUEST_IMPORT(NtQueryDirectoryFile) {
  KFile* folder = FileFromHandle(GuestArg32(ctx.r3));
  if (folder == nullptr || !folder->is_directory) {
    ctx.r3 = kStatusFileInvalidHandle;
    return;
  }
  const bool restart = (NinthGuestArgument(ctx) & 0xFF) != 0;
  const ListAnswer a = NextEntry(*folder, GuestArg32(ctx.r8), GuestArg32(ctx.r9),
                                 GuestArg32(ctx.r10), restart);
  const uint32_t status_block = GuestArg32(ctx.r7);
  WriteStatusBlock(status_block, a.status, a.information);
  // The status block is already filled when FinishIo runs, and calls that deliver no entry skip
  // FinishIo.
  if (a.complete) FinishIo(GuestArg32(ctx.r4), GuestArg32(ctx.r5), GuestArg32(ctx.r6), status_block);
  ctx.r3 = a.status;
}
