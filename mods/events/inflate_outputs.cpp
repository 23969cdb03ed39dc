/*
 * Finds what was written over in unpacked data by comparing saved host copies with guest memory
 * byte by byte. Keeping an output overwrites the oldest slot; a check walks the slots in array
 * order, not by age, and changes none of them, so a later check reports the same differences
 * again. One mutex covers the slots and the slot counter, and a check holds it while it logs.
 */
#include "mods/events/inflate_outputs.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace mods {
namespace {

constexpr uint32_t kSlots = 4;
constexpr size_t kRangeLines = 12;
constexpr size_t kBridge = 16;   // equal bytes a range spans to a later change
constexpr size_t kShownBytes = 32;

struct InflateOutput {
  uint32_t address = 0;
  std::vector<uint8_t> copy;
};

std::mutex g_mutex;  // the inflate-output mutex
InflateOutput g_slots[kSlots];
uint32_t g_next_slot = 0;

// Tested again at each check, because guest memory may have been decommitted since the copy was
// taken.
bool Readable(uint32_t address, size_t size) { return GuestBase() != nullptr && GuestRangeCommitted(address, size); }

std::string Hex(const uint8_t* p, size_t n) {
  std::string text;
  char byte[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(byte, sizeof byte, "%02X", p[i]);
    text += byte;
  }
  return text;
}

void CheckOne(const InflateOutput& slot) {
  const size_t n = slot.copy.size();
  const uint8_t* was = slot.copy.data();
  const uint8_t* now = GuestToHost(slot.address);
  auto differs = [&](size_t i) { return was[i] != now[i]; };
  // Whether a changed byte lies among k .. k + 15 (all inside the output).
  auto change_follows = [&](size_t k) {
    // Within the last 16 bytes of the output nothing is bridged, so the window never reads past
    // the end.
    if (k + kBridge >= n) return false;
    for (size_t j = k; j < k + kBridge; ++j) {
      if (differs(j)) return true;
    }
    return false;
  };
  size_t pos = 0, changed = 0, ranges = 0;
  while (true) {
    while (pos < n && !differs(pos)) ++pos;
    if (pos == n) break;
    const size_t start = pos;
    // Equal bytes join the range when a change follows closely. After a change at 100, one at 115
    // or 116 lies in the window 101 to 116 and extends the range; one at 117 starts a new range.
    size_t end = start + 1;
    while (end < n && (differs(end) || change_follows(end))) ++end;
    const size_t length = end - start;
    // Counts whole ranges, so the bridged equal bytes are in the sum.
    changed += length;
    // Only the printing stops after 12 ranges; the loop goes on so that the summary covers the
    // whole output.
    if (ranges < kRangeLines) {
      const size_t shown = length < kShownBytes ? length : kShownBytes;
      Log("alloc:   inflate output %08X changed at %08X, %zu bytes: was %s now %s", slot.address,
          slot.address + static_cast<uint32_t>(start), length, Hex(was + start, shown).c_str(),
          Hex(now + start, shown).c_str());
    }
    ++ranges;
    pos = end;
  }
  Log("alloc: inflate output %08X (%zu bytes): %zu bytes changed in %zu ranges since it was inflated", slot.address,
      n, changed, ranges);
}

}  // namespace

void KeepInflateOutput(uint32_t address, uint32_t size) {
  if (size == 0 || !Readable(address, size)) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  // The counter may wrap freely, since 2^32 is a multiple of 4.
  InflateOutput& slot = g_slots[g_next_slot++ % kSlots];
  slot.address = address;
  slot.copy.assign(GuestToHost(address), GuestToHost(address) + size);
}

void CheckInflateOutputs() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const InflateOutput& slot : g_slots) {
    if (!slot.copy.empty() && Readable(slot.address, slot.copy.size())) CheckOne(slot);
  }
}

}  // namespace mods
