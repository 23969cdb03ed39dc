// The names the custom school page shows for the logos that are not the
// game's own: the 2007 logos (by logo number), the professional club logos
// (324 .. 355) and the further 2009 logos (356 .. 395).
#pragma once
#include <cstdint>

namespace mods {

struct Logo2007Name {
  uint16_t logo;
  const char* name;
};
constexpr uint32_t k2007LogoCount = 118;  // 204 .. 323 without 297 and 322
extern const Logo2007Name k2007LogoNames[k2007LogoCount];

constexpr uint32_t kFirstProLogo = 324;
constexpr uint32_t kProLogoCount = 32;
extern const char* const kProLogoNames[kProLogoCount];

constexpr uint32_t kFirst2009Logo = 356;
constexpr uint32_t k2009LogoCount = 40;
extern const char* const k2009LogoNames[k2009LogoCount];

}  // namespace mods
