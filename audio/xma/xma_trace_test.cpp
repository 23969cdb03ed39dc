// VOSK_XMATRACE, in a CTest process of its own that sets it
// (xma_trace.cmake): the variable is read once per process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/xma/xma_context.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/log_capture.h"

namespace {

// Calls the import as a guest would, with arguments in registers, and returns r3, which holds the
// result afterwards.
uint32_t TraceCall(const char* name, uint32_t r3, uint32_t r4 = 0x11, uint32_t r5 = 0x22) {
  PPCContext ctx{};
  ctx.r3 = r3;
  ctx.r4 = r4;
  ctx.r5 = r5;
  // The upper half is set so that the trace's cut to 32 bits shows: the line must read 8200ABCD.
  ctx.lr = 0xFFFFFFFF8200ABCDull;
  FindGuestImport(name)(ctx, GuestBase());
  return static_cast<uint32_t>(ctx.r3);
}

TEST(XmaTrace, LinesNameTheContextAndStopAfterTicket20000) {
  if (!std::getenv("VOSK_XMATRACE")) GTEST_SKIP() << "VOSK_XMATRACE is not set in this run";
  testkit::LogCapture log;
  const uint32_t out = RuntimeHeapAlloc(4, 16);
  ASSERT_EQ(TraceCall("XMACreateContext", out), 0u);
  const uint32_t address = LoadBE32(GuestToHost(out));
  // Taken before the release, after which the address no longer finds a Context and the trace
  // prints -1.
  const uint32_t id = xma::FindXmaContext(address)->id;
  TraceCall("XMASetInputBuffer0Valid", address);
  TraceCall("XMAReleaseContext", address);
  EXPECT_EQ(TraceCall("XMAIsInputBuffer0Valid", address), 0u);
  const std::vector<std::string> lines = log.Messages();
  // Four imports were called, but the creation adds no line.
  ASSERT_EQ(lines.size(), 3u) << log.Text();
  const std::string tail = " r4=00000011 r5=00000022 lr=8200ABCD";
  EXPECT_EQ(lines[0], "xmatrace XMASetInputBuffer0Valid ctx " + std::to_string(id) + tail);
  EXPECT_EQ(lines[1], "xmatrace XMAReleaseContext ctx " + std::to_string(id) + tail);
  EXPECT_EQ(lines[2], "xmatrace XMAIsInputBuffer0Valid ctx -1" + tail);

  // Three tickets are gone, so 19998 of these calls still log (tickets 3 to 20000) and the last
  // 102 are silent.
  for (int k = 0; k < 20100; ++k) TraceCall("XMAIsOutputBufferValid", address);
  EXPECT_EQ(log.Count("xmatrace "), 20001u);
}

}  // namespace
