/*
 * Lays out a thread's guest memory in one allocation, in the order PCR, TLS area, KTHREAD and
 * stack, and prepares its first register context. The block has to be built first, because the
 * context takes r1 and r13 from the addresses stored in the thread record. The builder in turn
 * needs the thread's id already set.
 */
#include "runtime/kernel/threads/thread_block.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"

namespace {
std::atomic<uint32_t> g_next_thread_id{1};
constexpr uint64_t kStackStep = 0x10000;
}  // namespace

uint32_t NextGuestThreadId() { return g_next_thread_id.fetch_add(1, std::memory_order_relaxed); }

TlsLayout TlsLayoutFrom(uint32_t info) {
  if (info == 0) return {256, 0, 0};
  const uint8_t* record = GuestToHost(info);
  const uint32_t template_address = LoadBE32(record + 4);
  const uint32_t data_size = LoadBE32(record + 8);
  const uint32_t template_size = LoadBE32(record + 12);
  // 64-bit so that a huge size in a damaged image can't wrap to a small area.
  const uint64_t area = ((uint64_t{data_size} + 511) / 256) * 256;
  // Data sizes 0, 1 and 257 give areas of 256, 512 and 768; the cap keeps the result within 32
  // bits.
  const uint32_t area_size = static_cast<uint32_t>(std::min<uint64_t>(area, 0x10000000));
  return {area_size, template_address, std::min(template_size, area_size)};
}

bool BuildGuestThreadBlock(kernel::GuestThread& thread, uint32_t stack_size) {
  const TlsLayout tls = TlsLayoutFrom(MainModuleTlsInfo());
  // 0x40001 rounds up to 0x50000, while 0x40000 stays as it is.
  const uint64_t stack = (uint64_t{stack_size} + kStackStep - 1) / kStackStep * kStackStep;
  const uint64_t total = kPcrSize + uint64_t{tls.area_size} + kKthreadSize + stack;
  if (total > 0xFFFFFFFFu) return false;
  const uint32_t block = RuntimeHeapAlloc(static_cast<uint32_t>(total), 4096);
  if (block == 0) return false;  // the runtime heap hands out zeroed memory

  const uint32_t tls_area = block + kPcrSize;
  const uint32_t kthread = tls_area + tls.area_size;
  thread.pcr = block;
  thread.kthread = kthread;
  thread.stack_base = kthread + kKthreadSize;
  thread.stack_size = static_cast<uint32_t>(stack);
  if (tls.template_size != 0 && tls.template_address != 0) {
    std::memcpy(GuestToHost(tls_area), GuestToHost(tls.template_address), tls.template_size);
  }
  uint8_t* pcr = GuestToHost(block);
  StoreBE32(pcr + kPcrTlsArea, tls_area);
  StoreBE32(pcr + kPcrKthread, kthread);
  // Ids 1 to 5 give their own number and 6 wraps to 0.
  StoreBE8(pcr + kPcrProcessorNumber, static_cast<uint8_t>(thread.id % 6));
  uint8_t* kt = GuestToHost(kthread);
  StoreBE8(kt + kernel::kHeaderType, kernel::kTypeThread);
  StoreBE32(kt + kKthreadId, thread.id);

  // Registered only now, so that a lookup can't find a thread whose block is half filled.
  RegisterDispatcher(&thread, kthread);
  EnterThreadTable(&thread);
  return true;
}

void InitThreadContext(PPCContext& ctx, const kernel::GuestThread& thread, bool rounded,
                       uint32_t below) {
  std::memset(static_cast<void*>(&ctx), 0, sizeof(ctx));
  uint32_t top = thread.stack_base + thread.stack_size - 256;
  // The block's start and the sizes of its parts are multiples of 256, so for a block built above
  // this changes nothing.
  if (rounded) top &= ~15u;
  ctx.r1 = top - below;
  ctx.r13 = thread.pcr;
  ctx.fpscr = _mm_getcsr();
}
