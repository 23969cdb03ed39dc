/*
 * Carries guest reads and writes to host files and completes them before returning. TransferFile
 * resolves the handle, takes the file's mutex, works out the start offset and moves the segments
 * one after another; each segment adds to a shared TransferState, whose ended flag stops the loop.
 * Reads of a file with an addition go through ReadCombinedArchive, the rest straight to the host
 * handle. After the mutex is released come the optional delay, the status block and last the event
 * and APC. PageListSegments turns a guest page list into the segments that TransferFile takes.
 */
#include "services/fs/file_transfers.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/kernel_mutex.h"
#include "runtime/log/log.h"
#include "services/fs/addition_reads.h"
#include "services/fs/archive_additions.h"
#include "services/fs/file_mod_hooks.h"
#include "services/fs/file_open.h"
#include "services/fs/file_status.h"
#include "services/fs/kfile.h"
#include "services/fs/preview_patch.h"
#include "services/fs/transfers_in_progress.h"

namespace {

const ReadDelayRule& DelayRule() {
  static const ReadDelayRule rule = ParseReadDelay(std::getenv("VOSK_READDELAY"));
  return rule;
}

bool LogEveryTransfer() {
  static const bool every = std::getenv("VOSK_FSLOG") != nullptr;
  return every;
}

struct TransferState {
  KFile& file;
  bool write;
  uint64_t transferred = 0;
  uint32_t status = 0;
  bool ended = false;  // short transfer or failure: no further segments
};

void Fail(TransferState& s, uint64_t offset, const TransferSegment& seg, DWORD error) {
  Log("fs: %s \"%s\" at %llX (%X bytes to %08X) failed: Win32 error %lu",
      s.write ? "write" : "read", s.file.guest_path.c_str(),
      static_cast<unsigned long long>(offset), seg.length, seg.address, error);
  s.status = kStatusUnsuccessful;
  s.ended = true;
}

void PatchPreviews(const ArchiveAddition& addition, uint64_t lo0, uint64_t hi0, uint8_t* out) {
  std::vector<uint8_t> picture;
  for (const Preview& p : addition.previews) {
    // Ranges are half open: a read of [100, 200) does not touch a preview that starts at 200,
    // since max(100, 200) >= min(200, end).
    if (std::max(lo0, p.offset) >= std::min(hi0, p.offset + p.length)) continue;
    if (!GetPreviewPicture(p.picture_id, picture) || picture.size() != p.picture_size) continue;
    PatchPreview(p, picture,
                 Adler32WithZeros(Adler32(picture.data(), picture.size()), p.tail_zeros), lo0,
                 hi0, out);
  }
}

// One segment of a read over the combined archive.
void ReadCombined(TransferState& s, uint64_t offset, const TransferSegment& seg) {
  const ArchiveAddition& a = *s.file.addition;
  HostFileReader disc(s.file.host_handle);
  HostFileReader add_file(a.file);
  const CombinedRead r = ReadCombinedArchive(
      a.head, a.combined_size, disc, add_file, offset, GuestToHost(seg.address), seg.length,
      [&](uint64_t lo, uint64_t hi, uint8_t* bytes) { PatchPreviews(a, lo, hi, bytes); });
  // r.done counts even when the read failed, so a failure part way reports both an error status
  // and the bytes before it.
  if (r.failed) Fail(s, offset, seg, r.error);
  s.transferred += r.done;
  if (r.done < seg.length) s.ended = true;
}

void TransferSegmentAt(TransferState& s, uint64_t offset, const TransferSegment& seg) {
  if (!GuestRangeValid(seg.address, seg.length)) {
    Log("fs: %s \"%s\" at %llX (%X bytes to %08X) failed: buffer outside guest memory",
        s.write ? "write" : "read", s.file.guest_path.c_str(),
        static_cast<unsigned long long>(offset), seg.length, seg.address);
    s.status = kStatusBadGuestBuffer;
    s.ended = true;
    return;
  }
  if (!s.write && s.file.addition != nullptr) {
    if (seg.length != 0) ReadCombined(s, offset, seg);
    return;
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  const BOOL ok = s.write ? WriteFile(s.file.host_handle, GuestToHost(seg.address), seg.length,
                                      &done, &at)
                          : ReadFile(s.file.host_handle, GuestToHost(seg.address), seg.length,
                                     &done, &at);
  if (!ok) {
    const DWORD error = GetLastError();
    // A read at or past the end fails with ERROR_HANDLE_EOF on the host. That is no error here:
    // status stays 0 and TransferFile decides whether the whole call answers end of file.
    if (error != ERROR_HANDLE_EOF) Fail(s, offset, seg, error);
    s.ended = true;
    done = 0;
  }
  s.transferred += done;
  if (done < seg.length) s.ended = true;
}

}  // namespace

ReadDelayRule ParseReadDelay(const char* value) {
  ReadDelayRule rule;
  if (value == nullptr) return rule;
  const std::string text = value;
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return rule;
  rule.substring = text.substr(0, colon);
  // strtoll stops at the first character that is no digit: "12ms" gives 12 and "abc" gives 0.
  const long long ms = std::strtoll(text.c_str() + colon + 1, nullptr, 10);
  // A negative delay would sleep for ever as an unsigned wait: no delay.
  rule.milliseconds = ms <= 0 ? 0 : static_cast<uint32_t>(std::min<long long>(ms, 0x7FFFFFFF));
  return rule;
}

bool PageListSegments(uint32_t list_address, uint32_t total_length,
                      std::vector<TransferSegment>& out) {
  out.clear();
  // Rounded up in 64 bits so that a length near 4 GB cannot wrap. 10000 bytes give 14095 / 4096 =
  // 3 pages, of 4096, 4096 and 1808 bytes; 0 bytes give no pages, and the list address is not
  // looked at.
  const uint64_t pages = (uint64_t{total_length} + kPageListPageSize - 1) / kPageListPageSize;
  if (pages > 0 && !GuestRangeValid(list_address, pages * 8)) return false;
  uint32_t rest = total_length;
  for (uint64_t k = 0; k < pages; ++k) {
    const uint32_t address = LoadBE32(GuestToHost(static_cast<uint32_t>(list_address + k * 8 + 4)));
    const uint32_t length = std::min(rest, kPageListPageSize);
    out.push_back({address, length});
    rest -= length;
  }
  return true;
}

void FinishIo(uint32_t event_handle, uint32_t apc_routine, uint32_t apc_context,
              uint32_t status_block) {
  if (event_handle != 0) SetEventState(ObjectFromHandle(event_handle), true);
  if (apc_routine == 0) return;
  kernel::GuestThread* thread = CurrentGuestThread();
  if (thread == nullptr) return;
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  QueueApc(*thread, kernel::ApcEntry{0, apc_routine, apc_context, status_block, 0});
}

uint32_t TransferFile(bool write, uint32_t file_handle, uint32_t event_handle, uint32_t apc_routine,
                      uint32_t apc_context, uint32_t status_block,
                      const std::vector<TransferSegment>& segments, uint32_t total_length,
                      uint32_t offset_address) {
  KFile* file = FileFromHandle(file_handle);
  if (file == nullptr || file->is_directory) return kStatusFileInvalidHandle;
  FileTransferScope in_progress;
  TransferState s{*file, write};
  uint64_t start = 0;
  {
    // Held from reading the position to storing the new one, so two threads reading at the current
    // position get consecutive ranges instead of the same one.
    std::lock_guard<SrwMutex> hold(file->mutex);
    if (file->host_handle == INVALID_HANDLE_VALUE) return kStatusFileInvalidHandle;
    uint64_t asked = kOffsetCurrent;
    if (offset_address != 0) {
      if (GuestRangeValid(offset_address, 8)) {
        asked = LoadBE64(GuestToHost(offset_address));
      } else {
        // The call does not return here: with ended set no segment runs, and the failure still
        // reaches the status block, event and APC.
        s.status = kStatusBadGuestBuffer;
        s.ended = true;
      }
    }
    start = asked == kOffsetEndOfFile ? GuestFileSize(*file)
            : asked == kOffsetCurrent ? file->position
                                      : asked;
    // An empty segment list, as from a page list of length 0, has no segments[0] to record.
    const bool record = !write && !segments.empty();
    if (record) RecordFileReadEvent(segments[0].address, total_length, static_cast<uint32_t>(start), 0);
    for (const TransferSegment& seg : segments) {
      if (s.ended) break;
      TransferSegmentAt(s, start + s.transferred, seg);
    }
    if (record) {
      RecordFileReadEvent(segments[0].address, static_cast<uint32_t>(s.transferred),
                          static_cast<uint32_t>(start), 1);
    }
    const int32_t count = file->transfers_logged++;
    if (count < 4 || LogEveryTransfer()) {
      Log("fs: %s \"%s\" at %llX, %X bytes -> %X%s (tid %lu)", write ? "write" : "read",
          file->guest_path.c_str(), static_cast<unsigned long long>(start), total_length,
          static_cast<uint32_t>(s.transferred),
          count == 3 && !LogEveryTransfer() ? " (further transfers not logged)" : "",
          GetCurrentThreadId());
    }
    // Stored after explicit offsets and failures too: 100 bytes at 1000 leave the position at
    // 1100.
    file->position = start + s.transferred;
  }
  const ReadDelayRule& delay = DelayRule();
  if (delay.milliseconds != 0 &&
      (delay.substring.empty() || file->guest_path.find(delay.substring) != std::string::npos)) {
    // Sleeps outside the mutex, so other transfers on the file go on, and before completion, so
    // the status block, event and APC come late as well.
    Sleep(delay.milliseconds);
  }
  uint32_t status = s.status;
  // Only a read that asked for bytes and got none is end of file. In a 5000-byte file, 100 bytes
  // at 4950 give 50 and status 0, while 1 byte at 5000 gives kStatusEndOfFile.
  if (status == 0 && !write && s.transferred == 0 && total_length != 0) status = kStatusEndOfFile;
  // Written before the event is set, so a thread woken by the event finds the result in place.
  WriteStatusBlock(status_block, status, static_cast<uint32_t>(s.transferred));
  FinishIo(event_handle, apc_routine, apc_context, status_block);
  return status;
}
