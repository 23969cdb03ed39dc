// The launcher's own version.
#pragma once

inline constexpr const char kLauncherVersion[] = "0.7.7";
