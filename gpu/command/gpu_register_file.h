// The GPU register file: 0x8000 registers of 32 bits kept big-endian in
// guest memory at 0x7FC80000, where the game's own code reads and writes them
// as ordinary memory. Host code reads and writes each register as one
// aligned word with an atomic access, because the game's threads and the
// "gpu" thread share several of them (ring pointers, scratch registers).
#pragma once
#include <cstdint>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

constexpr uint32_t kGpuRegisterBase = 0x7FC80000;
constexpr uint32_t kGpuRegisterCount = 0x8000;
// The 16 MB region that holds the register file, committed at start-up.
constexpr uint32_t kGpuRegionBase = 0x7F000000;
constexpr uint32_t kGpuRegionSize = 0x01000000;

// Registers this system gives a meaning of its own.
constexpr uint32_t kRegRingReadPointer = 0x01C4;
constexpr uint32_t kRegRingWritePointer = 0x01C5;
constexpr uint32_t kRegScratchMask = 0x01DC;
constexpr uint32_t kRegScratchAddress = 0x01DD;
constexpr uint32_t kRegScratchFirst = 0x0578;
constexpr uint32_t kRegScratchLast = 0x057F;
constexpr uint32_t kRegHighBitCleared = 0x0A2F;
constexpr uint32_t kRegAluConstants = 0x4000;
constexpr uint32_t kRegPixelAluConstants = 0x4400;
constexpr uint32_t kRegFetchConstants = 0x4800;
constexpr uint32_t kRegBoolConstants = 0x4900;
constexpr uint32_t kRegLoopConstants = 0x4908;

class GpuRegisterFile {
 public:
  // The big-endian words of the file in guest memory.
  static uint32_t* Words() {
    return reinterpret_cast<uint32_t*>(GuestToHost(kGpuRegisterBase));
  }
  // index < kGpuRegisterCount.
  static uint32_t Read(uint32_t index) {
    return ByteSwap32(__atomic_load_n(Words() + index, __ATOMIC_ACQUIRE));
  }
  static void Store(uint32_t index, uint32_t value) {
    __atomic_store_n(Words() + index, ByteSwap32(value), __ATOMIC_RELEASE);
  }
  // Stores `count` words that are already big-endian (copied from a guest
  // command stream), each as one aligned word. index + count <= kGpuRegisterCount.
  static void StoreBigEndianBlock(uint32_t index, const uint8_t* source, uint32_t count) {
    uint32_t* to = Words() + index;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t word;
      __builtin_memcpy(&word, source + 4 * i, 4);
      __atomic_store_n(to + i, word, __ATOMIC_RELAXED);
    }
  }
};
