// Descriptor slots of the three texture sets (2D, 3D, cube). A freed slot
// is handed out again only three frames later, when no frame in flight can
// still read its old descriptor. Slot 0 is never handed out: 0 = no slot.
#pragma once
#include <cstdint>
#include <deque>

constexpr uint32_t kDescriptorHeapCount = 3;

// VOSK_TEXTURE_SLOTS, read once: unset 4096; else its leading decimal
// number (0 when none), 0..64 giving 64, negative or above 4096 giving 4096.
uint32_t TextureSlotCount();
uint32_t ParseTextureSlotCount(const char* text);  // null = unset

class DescriptorSlots {
 public:
  // heap 0 holds heap0_capacity slots (TextureSlotCount), heaps 1 and 2 256.
  explicit DescriptorSlots(uint32_t heap0_capacity = TextureSlotCount());

  // 0 when the heap is full ("host render: texture heap %u full", once per heap).
  uint32_t AllocDescriptorSlot(uint32_t heap, uint32_t frame);
  // Queues a non-zero slot with the frame it was freed in; slot becomes 0.
  void FreeDescriptorSlot(uint32_t heap, uint32_t& slot, uint32_t frame);

  // Slots in use: handed out and not queued.
  uint32_t Occupancy(uint32_t heap) const;
  uint32_t Capacity(uint32_t heap) const;

 private:
  struct Freed {
    uint32_t slot;
    uint32_t frame;
  };
  struct Heap {
    uint32_t capacity = 0;
    uint32_t next_new = 0;
    std::deque<Freed> free_queue;
  };
  Heap heaps_[kDescriptorHeapCount];
};
