// Host threads that run game code: guest threads, service threads and the
// "dpc" thread all get the same large stack reservation, because the
// recompiled code keeps deep call chains and big frames on the host stack.
#pragma once
#include <cstdint>

constexpr uint32_t kGuestHostStackReservation = 16u << 20;  // 16 MB

// Starts a detached host thread running proc(argument) with the reservation
// above; the thread handle is closed at once. False (with GetLastError set)
// when the thread could not be created.
bool StartHostThread(unsigned long(__stdcall* proc)(void*), void* argument);
