// The test hook LAUNCHER_NO_INPUT: input events dropped before anything sees them.
#pragma once
#include <cstdint>

// Whether an SDL event of this type is dropped while the hook is set:
// mouse, keyboard (text editing passes), joystick axis and button down,
// game-controller axis and buttons, and touch.
bool DroppedWithoutInput(uint32_t sdl_event_type);
