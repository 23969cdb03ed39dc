// The six XAudio imports of the console's render-driver interface. Every
// address comes from the game, so each range is checked before the host
// reads or writes it; a bad one is logged once per import and changes
// nothing.
#include <atomic>

#include "audio/output/audio_output.h"
#include "audio/render_driver/render_driver_clients.h"
#include "audio/render_driver/render_driver_thread.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/binding/guest_import.h"
#include "runtime/binding/guest_status.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"

namespace {
constexpr uint32_t kSpeakerConfig = 0x00010001;
constexpr uint32_t kUnitVolume = 0x3F800000;  // 1.0f

// Logs "audio: <import>: <what> %08X is not guest memory" the first time.
void LogBadAddressOnce(std::atomic<bool>& logged, const char* import, const char* what,
                       uint32_t address) {
  // exchange tests and sets in one step, so two threads with bad addresses at the same moment
  // still give one line.
  if (!logged.exchange(true)) {
    Log("audio: %s: %s %08X is not guest memory; ignored", import, what, address);
  }
}

// Writes a word for the Get imports: address 0 asks for nothing.
void WriteAnswerWord(uint32_t address, uint32_t value, std::atomic<bool>& logged,
                     const char* import) {
  if (address == 0) return;
  if (!GuestRangeCommitted(address, 4)) return LogBadAddressOnce(logged, import, "answer word", address);
  StoreBE32(GuestToHost(address), value);
}
}  // namespace

// Takes the address in r3 and overwrites r3 with 0, whether or not the word was written.
GUEST_IMPORT(XAudioGetSpeakerConfig) {
  static std::atomic<bool> logged{false};
  WriteAnswerWord(GuestArg32(ctx.r3), kSpeakerConfig, logged, "XAudioGetSpeakerConfig");
  ctx.r3 = 0;
}

// The address comes in r4 here; r3 goes unread, so the answer is 1.0 whatever it holds.
GUEST_IMPORT(XAudioGetVoiceCategoryVolume) {
  static std::atomic<bool> logged{false};
  WriteAnswerWord(GuestArg32(ctx.r4), kUnitVolume, logged, "XAudioGetVoiceCategoryVolume");
  ctx.r3 = 0;
}

GUEST_IMPORT(XAudioGetDuckerLevel) {
  static std::atomic<bool> logged{false};
  WriteAnswerWord(GuestArg32(ctx.r3), 0, logged, "XAudioGetDuckerLevel");
  ctx.r3 = 0;
}

// Checks both addresses, claims a slot, writes the id and starts the thread, in that order. The
// claim has stored the callback and argument before the thread exists to use them.
GUEST_IMPORT(XAudioRegisterRenderDriverClient) {
  static std::atomic<bool> logged{false};
  const uint32_t record = GuestArg32(ctx.r3), id_word = GuestArg32(ctx.r4);
  if (!GuestRangeCommitted(record, 8) || !GuestRangeCommitted(id_word, 4)) {
    LogBadAddressOnce(logged, "XAudioRegisterRenderDriverClient", "client record or id word",
                      GuestRangeCommitted(record, 8) ? id_word : record);
    ctx.r3 = kHresultInvalidArg;
    return;
  }
  // The callback is swapped to host order for the host's own use. The argument is copied as raw
  // bytes because it goes back into guest memory unchanged.
  const uint32_t callback = LoadBE32(GuestToHost(record));
  uint32_t argument_be;
  __builtin_memcpy(&argument_be, GuestToHost(record + 4), 4);
  const SlotClaim claim = ClaimRenderDriverSlot(callback, argument_be);
  // No free slot and no heap for the argument word end alike, with the id word untouched.
  if (claim.slot < 0) {
    ctx.r3 = kHresultOutOfMemory;
    return;
  }
  // Slot 3, for example, gives 0x41550003.
  StoreBE32(GuestToHost(id_word), kDriverIdBase + static_cast<uint32_t>(claim.slot));
  Log("XAudioRegisterRenderDriverClient(callback %08X, arg %08X) -> driver %d", callback,
      ByteSwap32(argument_be), claim.slot);
  if (!StartRenderDriverThread(claim.slot, claim.generation)) {
    Log("audio: no thread for render driver %d", claim.slot);
    // Without this the slot would stay taken with no thread to serve it.
    ReleaseRenderDriverSlot(kDriverIdBase + static_cast<uint32_t>(claim.slot));
    ctx.r3 = kHresultOutOfMemory;
    return;
  }
  ctx.r3 = 0;
}

// The result is dropped, so an id that was never handed out also gets 0. It returns without
// waiting for the client's thread, which ends when it next checks its claim.
GUEST_IMPORT(XAudioUnregisterRenderDriverClient) {
  ReleaseRenderDriverSlot(GuestArg32(ctx.r3));
  ctx.r3 = 0;
}

GUEST_IMPORT(XAudioSubmitRenderDriverFrame) {
  static std::atomic<bool> logged{false};
  const uint32_t frame = GuestArg32(ctx.r4);
  // Set ahead of the checks, so that each way out answers 0.
  ctx.r3 = 0;
  if (frame == 0) return;
  // The whole frame must be committed, not just its first word, because it is passed on as a bare
  // host pointer.
  if (!GuestRangeCommitted(frame, kRenderFrameBytes)) {
    return LogBadAddressOnce(logged, "XAudioSubmitRenderDriverFrame", "frame", frame);
  }
  SubmitAudioFrame(GuestToHost(frame));
}
