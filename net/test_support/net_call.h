// Tests of the network imports: calls made the way game code makes them
// (the caller-layer word in r3, the arguments from r4 on, later ones on the
// guest stack) and guest memory that is known not to be committed.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"

namespace nettest {

constexpr uint64_t kFailed = ~0ull;  // -1 in all 64 bits

struct NetCall {
  PPCContext ctx = testkit::MakeGuestContext();
  // Arguments r4 .. r10, then the n-th argument words (n >= 9) on the stack.
  uint64_t operator()(const char* name, std::initializer_list<uint64_t> args,
                      std::initializer_list<std::pair<int, uint32_t>> stack_args = {}) {
    uint64_t* regs[] = {&ctx.r4, &ctx.r5, &ctx.r6, &ctx.r7, &ctx.r8, &ctx.r9, &ctx.r10};
    for (uint64_t* r : regs) *r = 0;
    ctx.r3 = 0;
    size_t i = 0;
    for (uint64_t a : args) *regs[i++] = a;
    for (const auto& [n, value] : stack_args) {
      StoreBE32(GuestToHost(static_cast<uint32_t>(ctx.r1) + 0x54 + 8 * static_cast<uint32_t>(n - 9)), value);
    }
    testkit::CallImport(name, ctx);
    return ctx.r3;
  }
  int64_t LastError() { return static_cast<int64_t>((*this)("NetDll_WSAGetLastError", {})); }
};

inline uint32_t Word(uint32_t address) { return LoadBE32(GuestToHost(address)); }
inline std::vector<uint8_t> Bytes(uint32_t address, size_t n) {
  const uint8_t* p = GuestToHost(address);
  return std::vector<uint8_t>(p, p + n);
}
inline uint32_t Filled(uint32_t size, uint8_t value) {
  const uint32_t a = testkit::GuestScratch(size);
  std::memset(GuestToHost(a), value, size);
  return a;
}

// A guest address whose first page isn't committed.
inline uint32_t UncommittedAddress() {
  testkit::GuestScratch(16);  // makes sure the guest space is reserved
  for (uint32_t a : {0x00001000u, 0x10000000u, 0x30000000u, 0x60000000u, 0xF0000000u}) {
    if (!GuestRangeCommitted(a, 1)) return a;
  }
  ADD_FAILURE() << "every candidate guest address is committed";
  return 0;
}

}  // namespace nettest
