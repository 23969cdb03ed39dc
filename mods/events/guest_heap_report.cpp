// Every 30 seconds the present reports the game's main heaps: the manager at
// a fixed guest address, when it is named "Main", with up to four of its heaps.
#include "gpu/video/guest_heap_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "mods/hooks/guest_log_text.h"
#include "mods/hooks/guest_peek.h"
#include "runtime/log/log.h"

namespace {

constexpr uint32_t kMainHeapCount = 0x83337AC0;
constexpr uint32_t kMainHeaps = 0x83337AC4;
constexpr uint32_t kMainName = 0x83337C94;
constexpr uint32_t kReportedHeaps = 4;

// One heap's part of the line; its words read 0 where they can't be read.
std::string HeapPart(uint32_t index, uint32_t heap) {
  const uint32_t start = mods::PeekGuestWord(heap + 40), end = mods::PeekGuestWord(heap + 44);
  char part[200];
  std::snprintf(part, sizeof part, " | heap %u of %u KB: %u blocks, %u KB now, %u KB peak, %u KB lowest free", index,
                (end - start) / 1024, mods::PeekGuestWord(heap + 64), mods::PeekGuestWord(heap + 68) / 1024,
                mods::PeekGuestWord(heap + 72) / 1024, mods::PeekGuestWord(heap + 76) / 1024);
  return part;
}

}  // namespace

void ReportGuestHeaps(const char* why) {
  if (mods::GuestLogText(kMainName) != "Main") return;
  std::string parts;
  const uint32_t count = std::min(mods::PeekGuestWord(kMainHeapCount), kReportedHeaps);
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t heap = mods::PeekGuestWord(kMainHeaps + 4 * j);
    if (heap != 0) parts += HeapPart(j, heap);
  }
  Log("alloc: Main heap (%s)%s", why, parts.c_str());
}
