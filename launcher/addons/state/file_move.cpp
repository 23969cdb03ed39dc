/*
 * Wraps one Win32 rename; without MOVEFILE_COPY_ALLOWED, a move to another volume fails.
 */
#include "launcher/addons/state/file_move.h"

#include <windows.h>

namespace addons {

bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace addons
