// The quit prompt's picture, drawn with GDI.
#pragma once
#include <cstdint>
#include <vector>

constexpr uint32_t kQuitPromptWidth = 640;
constexpr uint32_t kQuitPromptHeight = 200;

// Draws the picture with the given title: 640 x 200 pixels, R, G, B, A with
// A = 0xF0, rows top to bottom. When the bitmap cannot be made the answer is
// all zero (fully transparent).
std::vector<uint8_t> DrawQuitPromptPicture(const wchar_t* title);

// The title of this build: "Quit VOSK Zevezira 12?" or "Quit Dravik KRL 12?".
const wchar_t* QuitPromptTitle();
