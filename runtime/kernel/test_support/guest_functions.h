// Host functions standing in for recompiled guest functions in kernel tests:
// each is entered in the main module's function table at a guest code
// address of its own, so that FindGuestFunction, GuestCall and thread
// start-up find it. Only the table pages of these addresses are committed.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/binding/call_indirect.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/image/guest_module.h"
#include "runtime/kernel/threads/thread_block.h"

namespace kerneltest {

// The guest address of test function slot n (n < 4096).
inline uint32_t TestFunctionAddress(uint32_t n) {
  return MainGuestModule().code_base + 0x40 + 4 * n;
}

inline uint32_t InstallTestFunction(uint32_t n, PPCFunc* body) {
  GuestModule& main = MainGuestModule();
  const uint32_t address = TestFunctionAddress(n);
  const uint32_t entry = main.FunctionTable() + (address - main.code_base) * 2;
  EXPECT_TRUE(CommitGuestMemory(entry & ~0xFFFu, 0x1000));
  std::memcpy(GuestToHost(entry), &body, sizeof(body));
  main.loaded.store(true, std::memory_order_release);
  return address;
}

// The calling host thread as a guest thread with a real guest block (PCR,
// TLS, KTHREAD, stack) while the object lives; ctx gets its r1 and r13.
class AsBuiltGuestThread {
 public:
  explicit AsBuiltGuestThread(PPCContext& ctx, const char* name = "test")
      : previous_(CurrentGuestThread()) {
    thread_ = new kernel::GuestThread();  // kernel objects are never freed
    thread_->id = NextGuestThreadId();
    thread_->log_name = name;
    EXPECT_TRUE(BuildGuestThreadBlock(*thread_, kMinimumGuestStack));
    SetCurrentGuestThread(thread_);
    InitThreadContext(ctx, *thread_, true, 256);
  }
  ~AsBuiltGuestThread() { SetCurrentGuestThread(previous_); }
  kernel::GuestThread* get() const { return thread_; }

 private:
  kernel::GuestThread* previous_;
  kernel::GuestThread* thread_;
};

}  // namespace kerneltest
