// Where each game's host program and game folder are, and starting a
// program as a child process.
#pragma once
#include <filesystem>
#include <string>

#include "launcher/shell/library/game_entry.h"

// Looks at the disk for one game and fills its paths, flags and status.
// Installed games live in base\<game id>; the parent of base and a
// development tree two levels above it are looked at too.
void RefreshGame(GameEntry& entry, const std::filesystem::path& base_folder);
// Starts program with the quoted program path as its whole command line, the
// working folder as its current folder and the launcher's own environment;
// it inherits none of the launcher's handles. On success *process holds the
// process handle (the caller closes it) and *error is left alone; on failure
// *error says why.
bool StartProcess(void** process, const std::filesystem::path& program,
                  const std::filesystem::path& working_folder, std::string* error);
