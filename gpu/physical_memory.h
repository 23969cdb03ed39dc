// How the renderer's CPU-side arithmetic reaches guest memory: by GPU
// (physical) address, one contiguous range at a time. The renderer passes
// GuestPhysicalMemory; tests pass a plain buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/memory/guest_memory.h"

class PhysicalMemory {
 public:
  virtual ~PhysicalMemory() = default;
  // Host pointer of [physical, physical + size) when the whole range maps to
  // one contiguous, committed guest range; null otherwise (and for size 0).
  virtual uint8_t* Map(uint32_t physical, uint32_t size) const = 0;
};

// The real guest address space: PhysicalToGuest of the first and of the last
// byte must be consecutive, and the pages committed.
class GuestPhysicalMemory final : public PhysicalMemory {
 public:
  uint8_t* Map(uint32_t physical, uint32_t size) const override {
    if (size == 0 || uint64_t{physical} + size - 1 > 0xFFFFFFFFull) return nullptr;
    const uint32_t first = PhysicalToGuest(physical);
    if (first == 0) return nullptr;
    const uint32_t last = PhysicalToGuest(physical + size - 1);
    if (uint64_t{last} != uint64_t{first} + size - 1) return nullptr;
    if (!GuestRangeCommitted(first, size)) return nullptr;
    return GuestToHost(first);
  }
};

// A flat buffer standing for physical memory from a base address (tests,
// benchmarks, tools).
class BufferPhysicalMemory final : public PhysicalMemory {
 public:
  BufferPhysicalMemory(uint32_t base, size_t size) : base_(base), bytes_(size, 0) {}
  uint8_t* Map(uint32_t physical, uint32_t size) const override {
    if (size == 0 || physical < base_) return nullptr;
    const uint64_t offset = uint64_t{physical} - base_;
    if (offset + size > bytes_.size()) return nullptr;
    return const_cast<uint8_t*>(bytes_.data()) + offset;
  }
  uint32_t base() const { return base_; }
  std::vector<uint8_t>& bytes() { return bytes_; }
  uint8_t* at(uint32_t physical) { return bytes_.data() + (physical - base_); }

 private:
  uint32_t base_;
  std::vector<uint8_t> bytes_;
};
