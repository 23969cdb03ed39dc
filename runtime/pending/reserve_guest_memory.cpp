#include "runtime/startup_steps.h"

// Fails like a reservation that can't be made; main logs the reason line.
bool ReserveGuestMemory() { return false; }
