// Start-up step: the renderer's hooks on the game's own D3D entry points.
// Until the device-backed renderer exists, device creation only records the
// game's device and logs it; the game's CreateDevice runs as always.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "gpu/d3d_hooks/d3d_hooks.h"
#include "runtime/binding/game_binding.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"
#include "runtime/startup_steps.h"

namespace {
std::atomic<uint32_t> g_guest_device{0};

void CreateDeviceHook(PPCContext& ctx, uint8_t* base, PPCFunc* own_body) {
  const uint32_t device_slot = static_cast<uint32_t>(ctx.r8);
  own_body(ctx, base);
  if (device_slot != 0) g_guest_device.exchange(LoadBE32(GuestToHost(device_slot)));
  Log("host video: CreateDevice -> device %08X", g_guest_device.load());
}

uint32_t CreateDeviceEntry() {
  return std::strcmp(ThisGameBinding().game, "dravik12") == 0 ? 0x82380510u : 0x880A71E0u;
}
}  // namespace

void InstallD3dHooks() {
  if (std::getenv("VOSK_NOWINDOW") != nullptr) return;
  RegisterD3dHook(CreateDeviceEntry(), &CreateDeviceHook);
}
