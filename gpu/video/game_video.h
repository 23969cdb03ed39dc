// Where the game's identity shows in the video code: the window class and
// title, the title with the frame rate, and the game's D3D entries that the
// video start hooks. Each host program's tables (hosts/*) define it.
#pragma once
#include <cstdint>

struct GameVideo {
  const wchar_t* window_class;  // "VOSK12Recomp"
  const wchar_t* title;         // "VOSK Zevezira 12 (recomp)"
  const wchar_t* fps_title;     // "VOSK Zevezira 12 (recomp) - %d fps"
  uint32_t device_entry;        // the game's CreateDevice
  uint32_t device_value_entry;  // an entry answering a device value; 0 = none hooked
  uint32_t shader_entries[2];   // the game's two shader-creation entries
};

const GameVideo& ThisGameVideo();
