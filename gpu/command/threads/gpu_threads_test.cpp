// The "gpu" and "vblank" threads as the video imports start them: the ring
// consumed by the real "gpu" thread, the interrupt callback called at the
// vblank rate and by interrupt packets. One process: the threads, once
// started, run until it ends.
#include "gpu/command/gpu_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "gpu/command/command_processor.h"
#include "gpu/command/gpu_register_file.h"
#include "tests/support/pm4_stream.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/image/guest_module.h"
#include "runtime/kernel/test_support/guest_functions.h"
#include "runtime/log/log.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"

namespace {
using namespace pm4test;

std::atomic<int> g_vblank_calls{0}, g_packet_calls{0};
std::atomic<uint32_t> g_last_context{0}, g_processors_seen{0};
void InterruptCallback(PPCContext& ctx, uint8_t*) {
  g_last_context = static_cast<uint32_t>(ctx.r4);
  if (ctx.r3 == 0) {
    ++g_vblank_calls;
  } else if (ctx.r3 == 1) {
    ++g_packet_calls;
    g_processors_seen |= 1u << *GuestToHost(static_cast<uint32_t>(ctx.r13) + 0x10C);
  }
}

template <typename F>
bool WaitFor(F done, int timeout_ms = 10000) {
  for (int waited = 0; waited < timeout_ms; waited += 5) {
    if (done()) return true;
    Sleep(5);
  }
  return done();
}

class GpuThreads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FreshGpuState();
    ring_ = AllocPhysical(0x8000);
    writeback_ = AllocPhysical(0x1000);
    testkit::LogCapture log;
    PPCContext ctx = testkit::MakeGuestContext();
    ctx.r3 = writeback_.physical;
    testkit::CallImport("VdEnableRingBufferRPtrWriteBack", ctx);
    ctx.r3 = ring_.physical;
    ctx.r4 = 12;
    testkit::CallImport("VdInitializeRingBuffer", ctx);
    char line[120];
    snprintf(line, sizeof line, "VdInitializeRingBuffer(phys %08X -> %08X, 32768 bytes)", ring_.physical,
             ring_.guest);
    init_line_seen_ = log.Count(line) == 1;
    // The vblank thread reports its rate when it starts.
    vblank_line_seen_ =
        WaitFor([&] { return log.Count("host video: vblank 120 Hz (60 fps in games)") == 1; });
  }
  // Writes the stream at the ring position `at` (wrapping) and moves the
  // write pointer behind it; answers the new write position.
  static uint32_t Submit(const Stream& s, uint32_t at) {
    const uint32_t size = 8192;
    for (uint32_t i = 0; i < s.size(); ++i) {
      StoreBE32(GuestToHost(ring_.guest + 4 * ((at + i) % size)), s.words()[i]);
    }
    const uint32_t end = (at + s.size()) % size;
    GpuRegisterFile::Store(kRegRingWritePointer, end);
    return end;
  }
  static bool Drained(uint32_t w) {
    return WaitFor([w] {
      return GpuRegisterFile::Read(kRegRingReadPointer) == w &&
             LoadBE32(GuestToHost(writeback_.guest)) == w;
    });
  }
  static inline PhysicalBlock ring_, writeback_;
  static inline bool init_line_seen_ = false;
  static inline bool vblank_line_seen_ = false;
};

TEST_F(GpuThreads, RingIsConsumedAndTheReadPointerPublished) {
  EXPECT_TRUE(init_line_seen_);
  EXPECT_EQ(TheCommandProcessor().ring_size.load(), 8192u);
  uint32_t w = Submit(Stream().Registers(0x300, {1, 2, 3}), TheCommandProcessor().read_pointer.load());
  ASSERT_TRUE(Drained(w));
  EXPECT_EQ(GpuRegisterFile::Read(0x302), 3u);
  // A stretch that wraps around the ring's end.
  GpuRegisterFile::Store(kRegRingWritePointer, 8190);
  ASSERT_TRUE(Drained(8190));
  w = Submit(Stream().Registers(0x310, {7, 8, 9, 10}), 8190);
  EXPECT_EQ(w, 3u);
  ASSERT_TRUE(Drained(w));
  EXPECT_EQ(GpuRegisterFile::Read(0x313), 10u);
  // A write pointer past the ring's size is taken modulo the size.
  Stream s = Stream().Registers(0x320, {0x55});
  Submit(s, w);
  GpuRegisterFile::Store(kRegRingWritePointer, 8192 + w + s.size());
  ASSERT_TRUE(Drained(w + s.size()));
  EXPECT_EQ(GpuRegisterFile::Read(0x320), 0x55u);
}

TEST_F(GpuThreads, VblankAndInterruptPacketsCallTheCallback) {
  testkit::LogCapture log;
  const uint32_t callback = kerneltest::InstallTestFunction(0x400, &InterruptCallback);
  PPCContext ctx = testkit::MakeGuestContext();
  ctx.r3 = callback;
  ctx.r4 = 0xC0C0;
  testkit::CallImport("VdSetGraphicsInterruptCallback", ctx);
  char line[80];
  snprintf(line, sizeof line, "VdSetGraphicsInterruptCallback(%08X, 0000C0C0)", callback);
  EXPECT_EQ(log.Count(line), 1u);
  // The rate is 120 Hz here (no VOSK_VBLANK, VOSK_FRAMERATE); loose bounds.
  // A loaded machine only slows the thread down, so wait for the calls
  // with a generous deadline, and bound them by the time that really passed.
  const int before = g_vblank_calls.load();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitFor([&] { return g_vblank_calls.load() - before >= 10; }));
  Sleep(500);
  const int ticks = g_vblank_calls.load() - before;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LE(ticks, 400 * seconds + 10) << seconds << " s";
  EXPECT_EQ(g_last_context.load(), 0xC0C0u);
  EXPECT_TRUE(vblank_line_seen_);

  const uint32_t w = Submit(Stream().Packet3(0x54, {0x05}), TheCommandProcessor().read_pointer.load());
  ASSERT_TRUE(Drained(w));
  EXPECT_EQ(g_packet_calls.load(), 2);
  // Each call saw the number of the processor its bit names.
  EXPECT_EQ(g_processors_seen.load(), 0x5u);

  // Callback 0 turns the calls off.
  ctx.r3 = 0;
  testkit::CallImport("VdSetGraphicsInterruptCallback", ctx);
  // A call already past its check finishes under the interrupt lock; once
  // the lock has been free, every later call sees the cleared callback.
  TheCommandProcessor().interrupt_mutex.lock();
  TheCommandProcessor().interrupt_mutex.unlock();
  const int stopped = g_vblank_calls.load();
  Sleep(300);
  EXPECT_EQ(g_vblank_calls.load(), stopped);
}

TEST_F(GpuThreads, TheThreadsStartOnce) {
  PPCContext ctx = testkit::MakeGuestContext();
  ctx.r3 = ring_.physical;
  ctx.r4 = 12;
  testkit::CallImport("VdInitializeRingBuffer", ctx);
  ctx.r3 = 0;
  testkit::CallImport("VdSetGraphicsInterruptCallback", ctx);
  int gpu = 0, vblank = 0;
  for (const RegisteredThread& t : RegisteredThreads()) {
    gpu += std::strcmp(t.name, "gpu") == 0;
    vblank += std::strcmp(t.name, "vblank") == 0;
  }
  EXPECT_EQ(gpu, 1);
  EXPECT_EQ(vblank, 1);
}

}  // namespace
