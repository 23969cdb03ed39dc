// What tests see of the D3D call trace.
#pragma once
#include <cstdint>

uint64_t D3dEntryCalls(int row);
// Puts counts, first calls, the r3 map, the call list and the frame count
// back to their start.
void ResetD3dTraceForTests();
