#include "audio/xma/xma_trace.h"

#include <atomic>
#include <cstdlib>

#include "audio/xma/xma_context.h"
#include "runtime/log/log.h"

namespace xma {
namespace {
constexpr uint32_t kLastTracedTicket = 20000;
std::atomic<uint32_t> g_tickets{0};
}  // namespace

void TraceXmaCall(const char* import, const PPCContext& ctx) {
  static const bool on = std::getenv("VOSK_XMATRACE") != nullptr;
  if (!on) return;
  // Checked first so the counter stops moving (and never wraps) once the trace is over.
  if (g_tickets.load(std::memory_order_relaxed) > kLastTracedTicket) return;
  const uint32_t ticket = g_tickets.fetch_add(1);
  if (ticket > kLastTracedTicket) return;
  const ContextRef context = FindXmaContext(static_cast<uint32_t>(ctx.r3));
  Log("xmatrace %s ctx %d r4=%08X r5=%08X lr=%08X", import,
      context ? static_cast<int>(context->id) : -1, static_cast<uint32_t>(ctx.r4),
      static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.lr));
}

}  // namespace xma
