// The on-screen keyboard for gamepad users, and the two text entries that
// offer it: a one-line field and a multi-line box, each with a keyboard
// button beside it. The keyboard types into the caller's NUL-terminated
// UTF-8 buffer of the given size.
#pragma once
#include <cstddef>

#include <imgui.h>

union SDL_Event;

// Every SDL event: keys and mouse buttons mean the keyboard and mouse are
// in use, controller buttons and clear stick movements the gamepad.
void OskNoteEvent(const SDL_Event& event);
// Right after the backends' new-frame calls: keyboard navigation is off in
// the frame after one in which the keyboard was open.
void OskBeginFrame();
// Whether the last deciding input came from a gamepad.
bool OskGamepadInUse();

// A one-line entry; width 0 or less: that much less than the available
// width. Returns the input's result.
bool TextField(const char* label, char* buffer, size_t size, float width, ImGuiInputTextFlags flags = 0);
// A multi-line entry of that size (the same width rule).
void TextBox(const char* label, char* buffer, size_t size, ImVec2 box, ImGuiInputTextFlags flags = 0);
// The keyboard button after an entry and, while open, the keyboard.
void OnScreenKeyboard(const char* label, char* buffer, size_t size, bool entry_active, float button_height,
                      bool password, bool multi_line);
