// VOSK_VOLUME: the factor every sample is multiplied by before it reaches
// the voice (the dump keeps the game's own levels).
#pragma once

constexpr float kDefaultVolume = 1.0f;

// The text read as a decimal number (leading blanks skipped, anything after
// the number ignored, 0 when there is none); no range check. A value that is
// NaN or infinite as a float would silence or blow up every sample, so it
// counts as the default 1.0. Null text: the default.
float ParseVolume(const char* text);
