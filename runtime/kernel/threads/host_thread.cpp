/*
 * Passes the flag that makes the size a reservation, so stack pages are committed only as a thread
 * uses them.
 */
#include "runtime/kernel/threads/host_thread.h"

#include <windows.h>

bool StartHostThread(unsigned long(__stdcall* proc)(void*), void* argument) {
  HANDLE thread = CreateThread(nullptr, kGuestHostStackReservation, proc, argument,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  CloseHandle(thread);
  return true;
}
