// settings.txt as the launcher reads it, and the file it writes back from
// what it read: reading that again gives the same settings, and writing it
// again the same bytes. Input = the file's text. The settings file's folder
// comes from the environment, read on the Windows side only; this target
// never asks for it (a stand-in answers "unset").
#include <optional>
#include <string>

#include "launcher/shell/folders/environment.h"
#include "launcher/shell/settings/settings.h"

std::optional<std::string> EnvText(const char*) { return std::nullopt; }

namespace {
bool Same(const Settings& a, const Settings& b) {
  return a.crash_reports == b.crash_reports && a.full_screen == b.full_screen &&
         a.frame_rate == b.frame_rate && a.vsync == b.vsync && a.seen_version == b.seen_version;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Settings read = ParseSettings(std::string(reinterpret_cast<const char*>(data), size));
  if (read.crash_reports < -1 || read.crash_reports > 1 ||
      (read.frame_rate != 30 && read.frame_rate != 60) || read.vsync < 0 || read.vsync > 2 ||
      read.seen_version.find('\n') != std::string::npos) {
    __builtin_trap();
  }
  const std::string written = FormatSettings(read);
  const Settings again = ParseSettings(written);
  if (!Same(read, again) || FormatSettings(again) != written) __builtin_trap();
  return 0;
}
