/*
 * Refuses every start with a fixed message and leaves the caller's process handle untouched.
 */
#include "launcher/shell/game_folders.h"
#include "launcher/shell/pending/pending.h"

bool StartProcess(void**, const std::filesystem::path&, const std::filesystem::path&,
                  std::string* error) {
  *error = "Starting programs isn't available yet.";
  return false;
}
