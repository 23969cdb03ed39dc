// Tests of game A's hooks: the stand-in game library bound in the test
// process, its game bodies replaced per test, the hooks called through their
// host-table slots, and synthetic guest records in scratch memory.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "runtime/binding/host_table.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/standin_in_process.h"

namespace testkit {

constexpr uint32_t kUncommitted = 0x7FC10000;  // just past the tests' scratch range

inline uint32_t R32(uint32_t a) { return LoadBE32(GuestToHost(a)); }
inline void W32(uint32_t a, uint32_t v) { StoreBE32(GuestToHost(a), v); }
inline uint32_t Bytes(std::initializer_list<uint8_t> bytes, uint32_t size = 32) {
  const uint32_t at = GuestScratch(size);
  std::memcpy(GuestToHost(at), bytes.begin(), bytes.size());
  return at;
}
// The page of a guest global the fixes read (inside a module image).
inline void CommitGlobal(uint32_t address) { ASSERT_TRUE(CommitGuestMemory(address & ~0xFFFu, 0x1000)); }

// Binds the stand-in, and puts its game bodies back after each test.
class HookSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_ = BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    ASSERT_FALSE(GuestRangeCommitted(kUncommitted, 1));
    ctx_ = MakeGuestContext();
  }
  void TearDown() override {
    for (int n : replaced_) standin_->set_body(n, nullptr);
  }
  void SetBody(int n, PPCFunc* fn) {
    replaced_[replaced_count_++] = n;
    standin_->set_body(n, fn);
  }
  uint64_t Runs(int n) const { return standin_->body_calls(n); }
  // The hook in `slot` on the test's context with these arguments; r3 after it.
  uint64_t Call(size_t slot, uint64_t r3, uint64_t r4 = 0, uint64_t r5 = 0) {
    ctx_.r3 = r3;
    ctx_.r4 = r4;
    ctx_.r5 = r5;
    ctx_.lr = 0x82001234;
    reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[slot]))(ctx_, GuestBase());
    return ctx_.r3;
  }

  const StandinInProcess* standin_ = nullptr;
  alignas(64) PPCContext ctx_{};
  int replaced_[8] = {};
  int replaced_count_ = 0;
};

}  // namespace testkit
