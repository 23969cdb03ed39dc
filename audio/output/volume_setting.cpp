/*
 * Tests for a finite value only after narrowing to float, where a finite double can still
 * overflow.
 */
#include "audio/output/volume_setting.h"

#include <cmath>
#include <cstdlib>

float ParseVolume(const char* text) {
  if (!text) return kDefaultVolume;
  const float volume = static_cast<float>(std::strtod(text, nullptr));
  return std::isfinite(volume) ? volume : kDefaultVolume;
}
