/*
 * Supplies the clock, pads, keyboard and foreground check behind the InputDevices interface.
 * Devices() hands out the installed object if there is one and otherwise the single host object.
 * The host object loads xinput1_4.dll at the first pad access; without it, pads read as not
 * connected and vibration is dropped. Installed objects aren't owned here, so they must live until
 * another one or null is installed.
 */
#include "services/xam/input/input_devices.h"

#include <windows.h>

#include <atomic>

#include "runtime/kernel/time/guest_time.h"

namespace {

// The host layouts of XInput 1.4's records.
struct HostXInputState {
  DWORD packet_number;
  XINPUT_GAMEPAD gamepad;
};
struct HostXInputVibration {
  WORD left_motor;
  WORD right_motor;
};
// The DLL fills these records through a pointer, so their sizes must match its own: 4 bytes of
// packet number plus 12 of gamepad make 16.
static_assert(sizeof(XINPUT_GAMEPAD) == 12);
static_assert(sizeof(HostXInputState) == 16);

using XInputGetStateFn = DWORD(WINAPI*)(DWORD, HostXInputState*);
using XInputSetStateFn = DWORD(WINAPI*)(DWORD, HostXInputVibration*);

// XInput 1.4 exports XInputGetState as ordinal 2 and XInputSetState as 3.
struct XInputLibrary {
  XInputGetStateFn get_state = nullptr;
  XInputSetStateFn set_state = nullptr;
  XInputLibrary() {
    // The library is never freed, so the two function pointers stay valid until the process ends.
    HMODULE dll = LoadLibraryW(L"xinput1_4.dll");
    if (!dll) return;
    get_state = reinterpret_cast<XInputGetStateFn>(
        reinterpret_cast<void*>(GetProcAddress(dll, MAKEINTRESOURCEA(2))));
    set_state = reinterpret_cast<XInputSetStateFn>(
        reinterpret_cast<void*>(GetProcAddress(dll, MAKEINTRESOURCEA(3))));
  }
};

const XInputLibrary& XInput() {
  // Never deleted, so it can still be used while other static objects are being destroyed.
  static const XInputLibrary* library = new XInputLibrary();
  return *library;
}

class HostDevices final : public InputDevices {
 public:
  uint64_t TickMs() override { return GetTickCount64(); }
  uint64_t SnapshotClockUs() override { return static_cast<uint64_t>(NowNs()) / 1000; }
  bool ReadPad(uint32_t pad, XINPUT_GAMEPAD& out) override {
    const XInputLibrary& x = XInput();
    if (!x.get_state) return false;
    HostXInputState state{};
    // The caller's record is written only on success; on failure it keeps what it had.
    if (x.get_state(pad, &state) != ERROR_SUCCESS) return false;
    out = state.gamepad;
    return true;
  }
  void SetVibration(uint32_t pad, uint16_t left_motor, uint16_t right_motor) override {
    const XInputLibrary& x = XInput();
    if (!x.set_state) return;
    HostXInputVibration vibration{left_motor, right_motor};
    x.set_state(pad, &vibration);
  }
  bool OurWindowInFront() override {
    HWND window = GetForegroundWindow();
    if (!window) return false;
    // Stays 0 if the query fails, which doesn't match our own process ID.
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
  }
  bool KeyDown(int virtual_key) override {
    // The top bit means down right now. The lowest bit can be set for an earlier press, so 0x0001
    // alone counts as not down.
    return (static_cast<uint16_t>(GetAsyncKeyState(virtual_key)) & 0x8000) != 0;
  }
};

HostDevices g_host_devices;
std::atomic<InputDevices*> g_installed{nullptr};
std::atomic<uint64_t> g_generation{0};

}  // namespace

InputDevices& Devices() {
  InputDevices* installed = g_installed.load(std::memory_order_acquire);
  return installed ? *installed : g_host_devices;
}

void SetInputDevices(InputDevices* devices) {
  // Counted before the pointer is published, so a thread that sees the new devices also sees the
  // new count.
  g_generation.fetch_add(1, std::memory_order_acq_rel);
  g_installed.store(devices, std::memory_order_release);
}

uint64_t InputDevicesGeneration() { return g_generation.load(std::memory_order_acquire); }
