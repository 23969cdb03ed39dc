/*
 * Gives tests zeroed guest memory by moving one address forward through a fixed range; no block is
 * ever given back. The first request commits the whole range, after reserving the guest address
 * space if it has no base yet. Strings and stacks are taken from the same range.
 */
#include "tests/support/guest_scratch.h"

#include <cstring>
#include <mutex>
#include <stdexcept>

#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"

namespace testkit {
namespace {
// Scratch blocks live between the virtual heap (up to 0x7F000000) and the
// GPU register page (0x7FC80000), a range the guest heaps never use.
constexpr uint32_t kScratchBase = 0x7F000000;
constexpr uint32_t kScratchSize = 0x00C00000;
std::mutex g_mutex;
uint32_t g_next = kScratchBase;

void EnsureReserved() {
  // Runs once per program; a failure is kept, so later requests throw too without trying again.
  static const bool ok = [] {
    if (!GuestBase() && !ReserveGuestMemory()) return false;
    return CommitGuestMemory(kScratchBase, kScratchSize);
  }();
  if (!ok) throw std::runtime_error("guest memory for tests can't be set up");
}
}  // namespace

uint32_t GuestScratch(uint32_t size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  EnsureReserved();
  const uint32_t address = g_next;
  // Rounds up to 16 bytes: a size of 20 moves the next block 32 further.
  g_next += (size + 15u) & ~15u;
  if (g_next > kScratchBase + kScratchSize) throw std::runtime_error("guest scratch exhausted");
  std::memset(GuestToHost(address), 0, size);
  return address;
}

uint32_t GuestCString(const std::string& text) {
  const uint32_t a = GuestScratch(static_cast<uint32_t>(text.size() + 1));
  std::memcpy(GuestToHost(a), text.c_str(), text.size() + 1);
  return a;
}

uint32_t GuestWideString(const std::u16string& text) {
  const uint32_t a = GuestScratch(static_cast<uint32_t>(2 * (text.size() + 1)));
  // The closing 0 unit needs no write: the block has room for it and is already zeroed.
  for (size_t i = 0; i < text.size(); ++i) StoreBE16(GuestToHost(a + 2 * static_cast<uint32_t>(i)), text[i]);
  return a;
}

std::string ReadGuestCString(uint32_t address) {
  return reinterpret_cast<const char*>(GuestToHost(address));
}

PPCContext MakeGuestContext() {
  PPCContext ctx{};
  const uint32_t stack = GuestScratch(0x10000);
  // The stack grows down; 0x100 bytes stay above r1 for stores at positive offsets from it.
  ctx.r1 = stack + 0x10000 - 0x100;
  return ctx;
}

void CallImport(const char* name, PPCContext& ctx) {
  PPCFunc* fn = FindGuestImport(name);
  if (!fn) throw std::runtime_error(std::string("no import ") + name);
  fn(ctx, GuestBase());
}

}  // namespace testkit
