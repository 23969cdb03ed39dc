/*
 * Hands out texture descriptor slots per heap and parses the setting that sizes the first heap.
 * Allocation prefers the oldest freed slot once it is due, then a slot not used before, and
 * otherwise gives 0. Frees join the back of a queue, so looking only at its front relies on
 * callers passing frame numbers that do not decrease.
 */
#include "gpu/shaders/descriptor_slots.h"

#include <cctype>
#include <cstdlib>

#include "gpu/log_once.h"

uint32_t ParseTextureSlotCount(const char* text) {
  if (text == nullptr) return 4096;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  uint64_t value = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    value = value * 10 + static_cast<uint64_t>(*p++ - '0');
    if (value > 4096) value = 4097;  // saturates: any larger value gives 4096
  }
  // A minus sign before zero does not count as negative: "-0" gives 64.
  if (negative && value != 0) return 4096;
  if (value <= 64) return 64;
  if (value > 4096) return 4096;
  return static_cast<uint32_t>(value);
}

uint32_t TextureSlotCount() {
  static const uint32_t count = ParseTextureSlotCount(std::getenv("VOSK_TEXTURE_SLOTS"));
  return count;
}

DescriptorSlots::DescriptorSlots(uint32_t heap0_capacity) {
  heaps_[0].capacity = heap0_capacity;
  heaps_[0].next_new = 2;  // 0 white, 1 transparent black
  heaps_[1].capacity = 256;
  heaps_[1].next_new = 1;  // 0 white 3D
  heaps_[2].capacity = 256;
  heaps_[2].next_new = 1;  // 0 transparent black cube
}

uint32_t DescriptorSlots::AllocDescriptorSlot(uint32_t heap, uint32_t frame) {
  if (heap >= kDescriptorHeapCount) return 0;
  Heap& h = heaps_[heap];
  // Summed in 64 bits so a large frame number cannot wrap. A slot freed in frame 10 is due from
  // frame 13.
  if (!h.free_queue.empty() && uint64_t{h.free_queue.front().frame} + 3 <= frame) {
    const uint32_t slot = h.free_queue.front().slot;
    h.free_queue.pop_front();
    return slot;
  }
  if (h.next_new < h.capacity) return h.next_new++;
  // Adding the heap number gives each heap its own log key.
  LogOncePerKey(768 + heap, "host render: texture heap %u full", heap);
  return 0;
}

void DescriptorSlots::FreeDescriptorSlot(uint32_t heap, uint32_t& slot, uint32_t frame) {
  if (slot != 0 && heap < kDescriptorHeapCount) heaps_[heap].free_queue.push_back({slot, frame});
  // Clearing the caller's variable makes a second free through it a no-op.
  slot = 0;
}

uint32_t DescriptorSlots::Occupancy(uint32_t heap) const {
  const Heap& h = heaps_[heap];
  // Default slots count as used: heap 0 after one allocation and its free gives 3 - 1 = 2.
  return h.next_new - static_cast<uint32_t>(h.free_queue.size());
}

uint32_t DescriptorSlots::Capacity(uint32_t heap) const { return heaps_[heap].capacity; }
