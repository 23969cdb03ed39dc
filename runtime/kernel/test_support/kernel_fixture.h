// Tests of the kernel: guest memory reserved once per process, guest records
// from the runtime heap, and a guest thread record for the calling host
// thread whose APCs are recorded instead of being run as guest code.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/objects/kernel_mutex.h"
#include "runtime/kernel/objects/kobject.h"
#include "runtime/startup_steps.h"

namespace kerneltest {

// APC entries as the recording runner saw them, in the order they ran.
inline std::mutex g_ran_mutex;
inline std::vector<kernel::ApcEntry> g_ran_apcs;

inline void RecordApc(PPCContext&, const kernel::ApcEntry& entry) {
  std::lock_guard<std::mutex> hold(g_ran_mutex);
  g_ran_apcs.push_back(entry);
}

inline std::vector<kernel::ApcEntry> TakeRanApcs() {
  std::lock_guard<std::mutex> hold(g_ran_mutex);
  std::vector<kernel::ApcEntry> out;
  out.swap(g_ran_apcs);
  return out;
}

// A zeroed guest dispatcher record of `size` bytes with its type byte and
// signal state.
inline uint32_t GuestRecord(uint8_t type, int32_t signal_state = 0, uint32_t size = 40) {
  const uint32_t address = RuntimeHeapAlloc(size, 16);
  EXPECT_NE(address, 0u);
  StoreBE8(GuestToHost(address), type);
  StoreBE32(GuestToHost(address + 4), static_cast<uint32_t>(signal_state));
  return address;
}

inline int32_t SignalState(uint32_t record) {
  return static_cast<int32_t>(LoadBE32(GuestToHost(record + 4)));
}

// A guest 64-bit timeout value in guest memory.
inline uint32_t GuestTimeout(int64_t value) {
  const uint32_t address = RuntimeHeapAlloc(8, 8);
  StoreBE64(GuestToHost(address), static_cast<uint64_t>(value));
  return address;
}

inline int64_t Ms(int64_t ms) { return -ms * 10000; }  // a relative guest timeout

// The calling host thread acts as a guest thread for the life of the object.
class AsGuestThread {
 public:
  AsGuestThread() : previous_(CurrentGuestThread()) {
    thread_ = new kernel::GuestThread();  // kernel objects are never freed
    SetCurrentGuestThread(thread_);
  }
  ~AsGuestThread() { SetCurrentGuestThread(previous_); }
  kernel::GuestThread* get() const { return thread_; }

 private:
  kernel::GuestThread* previous_;
  kernel::GuestThread* thread_;
};

class KernelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(ReserveGuestMemory());
    SetApcRunner(&RecordApc);
  }
  void SetUp() override {
    SetApcRunner(&RecordApc);  // other suites may run APCs as guest calls
    TakeRanApcs();
  }
  PPCContext ctx_{};
};

}  // namespace kerneltest
