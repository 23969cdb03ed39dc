// The eight render-driver clients the console's XAudio interface can hold.
// A slot is claimed by compare-exchange of its active flag; its argument
// word (a 4-byte block of the runtime heap holding the client's argument in
// guest byte order) is made the first time the slot is claimed and reused by
// later clients of the slot. Every claim and every release moves the slot's
// generation on, so a thread started for an earlier client stops at its next
// period even when the slot has been claimed again in the meantime.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int kRenderDriverSlots = 8;
constexpr uint32_t kDriverIdBase = 0x41550000;

struct RenderDriverSlot {
  std::atomic<bool> active{false};
  std::atomic<uint32_t> callback{0};       // guest address, host byte order
  std::atomic<uint32_t> argument_word{0};  // guest address, host byte order
  std::atomic<uint32_t> generation{0};
  std::atomic<int> threads{0};             // client threads of the slot still running
};

RenderDriverSlot& RenderDriverSlotAt(int index);

struct SlotClaim {
  int slot = -1;            // -1: none claimed
  uint32_t generation = 0;  // the claim's generation, handed to its thread
};

// Claims the first free slot for a client: stores its callback and, in the
// slot's argument word, its argument. No free slot, or no heap for the
// argument word (the slot is then freed again): slot -1.
SlotClaim ClaimRenderDriverSlot(uint32_t callback, uint32_t argument_be);

// Frees the slot of a driver id that was handed out (0x41550000 + 0..7);
// false for any other value.
bool ReleaseRenderDriverSlot(uint32_t driver_id);

// The claim is still the slot's current one.
bool RenderDriverClaimCurrent(int slot, uint32_t generation);
