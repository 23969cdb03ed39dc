// The "clock" thread keeps the guest's KeTimeStampBundle current, every 1 ms,
// when the game imports that kernel data export. StartClockThread (a start-up
// step, runtime/startup_steps.h) starts it for the address the module loader
// recorded with SetTimeStampBundleAddress.
#pragma once
#include <cstdint>

// Guest KeTimeStampBundle (big-endian): +0 u64 interrupt time (100 ns units
// since program load), +8 u64 system time (FILETIME), +16 u32 tick count
// (milliseconds since program load).
constexpr uint32_t kTimeStampBundleSize = 24;

// The loader calls this when the main image imports KeTimeStampBundle, with
// the guest address of its block; 0 (the default) means not imported.
void SetTimeStampBundleAddress(uint32_t guest_address);
uint32_t TimeStampBundleAddress();

// Starts the detached "clock" thread on a bundle address; false (and no
// thread) for address 0.
bool StartClockThreadAt(uint32_t guest_address);

// One update of the bundle. Each 64-bit time is one 8-byte store when the
// field is 8-byte aligned, so a reader never sees half of an update.
void WriteTimeStampBundle(uint32_t guest_address, uint64_t interrupt_time, uint64_t system_time);
