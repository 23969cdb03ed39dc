// The cost of one pad-0 poll as the game makes it several times a frame,
// against the one XInput call it replaces.
#include <benchmark/benchmark.h>
#include <windows.h>

#include "services/xam/input/input_keystrokes.h"
#include "services/xam/input/input_merge.h"
#include "services/xam/test_support/fake_input_devices.h"

namespace {

struct HostXInputState {
  DWORD packet;
  XINPUT_GAMEPAD pad;
};
using GetStateFn = DWORD(WINAPI*)(DWORD, HostXInputState*);

void BM_XInputGetStateDirect(benchmark::State& state) {
  HMODULE dll = LoadLibraryW(L"xinput1_4.dll");
  auto get = dll ? reinterpret_cast<GetStateFn>(
                       reinterpret_cast<void*>(GetProcAddress(dll, MAKEINTRESOURCEA(2))))
                 : nullptr;
  if (!get) {
    state.SkipWithError("xinput1_4.dll not available");
    return;
  }
  for (auto _ : state) {
    HostXInputState s{};
    benchmark::DoNotOptimize(get(0, &s));
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_XInputGetStateDirect);

// The whole merge on the host's devices: XInput, foreground check, 30 key
// reads, scripted presses, quit-prompt filter.
void BM_MergedPadStateHost(benchmark::State& state) {
  for (auto _ : state) {
    XINPUT_GAMEPAD pad{};
    benchmark::DoNotOptimize(MergedPadState(0, pad));
    benchmark::DoNotOptimize(pad);
  }
}
BENCHMARK(BM_MergedPadStateHost);

// The merge's own work with the devices answered from memory.
void BM_MergedPadStateFakeDevices(benchmark::State& state) {
  FakeInputDevices devices;
  devices.keys = {VK_SPACE, 'W'};
  devices.connected[0] = true;
  for (auto _ : state) {
    XINPUT_GAMEPAD pad{};
    benchmark::DoNotOptimize(MergedPadState(0, pad));
    benchmark::DoNotOptimize(pad);
  }
}
BENCHMARK(BM_MergedPadStateFakeDevices);

void BM_KeystrokeScanOfOnePad(benchmark::State& state) {
  KeystrokeScanner scanner;
  XINPUT_GAMEPAD pad{};
  pad.buttons = 0x1000;
  uint64_t now = 0;
  Keystroke k{};
  for (auto _ : state) {
    scanner.Scan(0, true, pad, now += 16);
    while (scanner.Take(255, k)) benchmark::DoNotOptimize(k);
  }
}
BENCHMARK(BM_KeystrokeScanOfOnePad);

}  // namespace

