/*
 * Turns shared decoding and wait counters, the game mixer's counters in guest memory and, on
 * request, each context's hardware record into log lines. The counters are loaded for both summary
 * lines first and set back to 0 afterwards, so a report covers the time since the one before. The
 * context lines come last, each written under that context's lock.
 */
#include "audio/xma_decoding/xma_report.h"

#include <cstdlib>

#include "audio/xma/xma_hardware_context.h"
#include "audio/xma_decoding/xma_decoding_statistics.h"
#include "audio/xma_decoding/xma_mixer_counters.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace xma {
namespace {
constexpr double kNsPerMs = 1e6;

// A counter of the game's mixer; 0 where its page isn't there (a build or
// a moment without the game's data).
uint32_t MixerCounter(uint32_t address) {
  return GuestRangeCommitted(address, 4) ? LoadBE32(GuestToHost(address)) : 0;
}

void LogContext(Context& c) {
  // A worker holds this lock during a context's step, so the line shows a state between steps, and
  // the report waits while a step runs.
  std::lock_guard<kernel::HostMutex> hold(c.lock);
  const bool enabled = c.enabled.load();
  if (c.packets_fed == 0 && !enabled) return;
  const HardwareContext r(GuestToHost(c.hardware_address));
  // The two valid bits print side by side: "10" means that only input buffer 0 is valid. Pending
  // counts single values, so 4096 in stereo is 2048 samples per channel.
  Log("xma:   context %u: %s, packets %llu, in %u%u (buffer %u, packet %u), out valid %u read %u "
      "write %u of %u, pending %zu",
      c.id, enabled ? "enabled" : "disabled", static_cast<unsigned long long>(c.packets_fed),
      r.Get(kInput0Valid), r.Get(kInput1Valid), r.Get(kCurrentInput), c.packet_index,
      r.Get(kOutputValid), r.Get(kOutputReadOffset), r.Get(kOutputWriteOffset),
      r.Get(kOutputBlocks), c.pending_samples.size());
}
}  // namespace

void ReportXmaStatistics(const std::vector<ContextRef>& contexts) {
  DecodingStatistics& s = XmaDecodingStatistics();
  WaitStatistics& w = XmaWaitStatistics();
  Log("xma: %zu contexts, %llu frames decoded so far; in the last 10 s: %u rings found empty, %u "
      "times out of input (%u went on, %u padded), longest pass %.1f ms",
      contexts.size(), static_cast<unsigned long long>(s.frames_decoded.load()),
      s.rings_found_empty.load(), s.times_out_of_input.load(), s.went_on.load(), s.padded.load(),
      s.longest_pass_ns.load() / kNsPerMs);
  const MixerCounterAddresses& mixer = GameMixerCounters();
  Log("xma: the game waited for a context %u times, %.1f ms, longest %.1f ms (thread %u); %u "
      "decoders opened late; its mixer has slept %u times for samples and given up %u times "
      "(after %u ms), %u errors",
      w.waits.load(), w.total_ns.load() / kNsPerMs, w.longest_ns.load() / kNsPerMs,
      w.longest_thread.load(), s.decoders_opened_late.load(), MixerCounter(mixer.slept),
      MixerCounter(mixer.given_up), MixerCounter(mixer.after_ms), MixerCounter(mixer.errors));
  // frames_decoded and longest_thread are left alone: the first is a running total, and the second
  // keeps its thread number even beside a longest wait of 0.0 ms.
  w.waits = 0;
  w.longest_ns = 0;
  w.total_ns = 0;
  s.decoders_opened_late = 0;
  s.padded = 0;
  s.went_on = 0;
  s.times_out_of_input = 0;
  s.rings_found_empty = 0;
  s.longest_pass_ns = 0;
  if (std::getenv("VOSK_XMALOG")) {
    for (const ContextRef& c : contexts) LogContext(*c);
  }
}

}  // namespace xma
