// Where the stand-in game library puts its hand-written "recompiled"
// functions, as offsets from a module's code base, and what its game bodies
// answer. Host tests and fixture images use these to call into it.
#pragma once
#include <cstdint>

namespace standin {

// Main module (s_code[0]).
constexpr uint32_t kEntryOffset = 0x100;        // runs the scenario named by kScenarioVariable
constexpr uint32_t kAddOneOffset = 0x200;       // r3 := r3 + 1
constexpr uint32_t kCallR3Offset = 0x300;       // indirect call of r3 (through slot 0), with r4 as its r3
constexpr uint32_t kLastWordOffset = 4;         // code base + code size - 4: r3 := 0x1A57
// Functions of the threads scenario (tests/standin_game/scenarios/threads.cpp).
constexpr uint32_t kWorkerOffset = 0x500;      // the second thread's entry
constexpr uint32_t kApcRoutineOffset = 0x504;  // an APC routine
constexpr uint32_t kDpcRoutineOffset = 0x508;  // a DPC routine (game B hooks 0x510)
// The clock_bundle scenario (tests/standin_game/scenarios/clock_bundle.cpp)
// reads the KeTimeStampBundle data import slot at this offset from the main
// image's base, and answers kClockAnswer + 0 (slot empty: not imported),
// + 1 (the bundle keeps time) or + 2 (the bundle stands still).
constexpr uint32_t kBundleSlotOffset = 0x1040;
constexpr uint32_t kClockAnswer = 0xC10C0000;
// The threads scenario answers this (hexadecimal; default 600D) when every
// step worked, else 0xBAD00000 + the number of the first failed step.
constexpr const char* kExitCodeVariable = "GV_STANDIN_EXIT";
// The render_driver scenario (tests/standin_game/scenarios/render_driver.cpp)
// registers this function as its render-driver client: each call writes the
// block StandinAudioSample describes into the frame its argument names,
// submits it and counts the call. The scenario runs for kAudioRunMsVariable
// milliseconds (default 5500), unregisters and answers the count.
constexpr uint32_t kRenderCallbackOffset = 0x600;
// The teams scenario (tests/standin_game/scenarios/teams.cpp): the game's
// allocator's release of a row buffer, which logs what it was handed.
constexpr uint32_t kRowReleaseOffset = 0x604;
constexpr const char* kAudioRunMsVariable = "GV_STANDIN_AUDIO_MS";
// Sample i (0..255) of channel c (front left, front right, centre, low
// frequency, side left, side right) of the scenario's block.
inline float StandinAudioSample(int channel, int i) {
  constexpr float kLevels[6] = {0.5f, -0.5f, 0.25f, 0.9f, 0.125f, -0.125f};
  return static_cast<float>((i % 64) - 32) / 64.0f * kLevels[channel];
}
// The online_echo scenario (tests/standin_game/scenarios/online_echo.cpp)
// answers kOnlineEchoAnswer when every step worked, else 0xBAD0E000 + the
// number of the first failed step. It sends to the UDP echo peer at
// 127.0.0.3 whose port is in kEchoPortVariable.
constexpr uint32_t kOnlineEchoAnswer = 0x0EC40000;
constexpr const char* kEchoPortVariable = "GV_NET_PEER_UDP";
// Second module of game A (s_code[1]).
constexpr uint32_t kSecondAddTwoOffset = 0x100;  // r3 := r3 + 2

// A game body (s_code[N]) sets r3 to kBodyAnswer + N and counts its run.
constexpr uint64_t kBodyAnswer = 0xB0D10000;

// The table-database engine (opt-in: StandinUseTdbEngine) finds databases
// through this directory in game A's main image: a big-endian count, then
// that many TdbDatabase addresses. Tests build databases in the region
// below it (tests/support/tdb_builder.h); the demo image leaves both zero.
constexpr uint32_t kTdbDirectoryAddress = 0x82002000;
constexpr uint32_t kTdbDirectoryMax = 63;
constexpr uint32_t kTdbRegionAddress = 0x82010000;
constexpr uint32_t kTdbRegionSize = 0x00200000;
// The engine's query routine answers these in r3.
constexpr uint64_t kTdbQueryOk = 0;
constexpr uint64_t kTdbQueryFailed = 0xFFFFFFFF;

// The environment variable whose value names the entry's scenario.
constexpr const char* kScenarioVariable = "GV_STANDIN_SCENARIO";

}  // namespace standin
