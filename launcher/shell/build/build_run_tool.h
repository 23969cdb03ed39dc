// Running tovarin.exe for one build: its pipe, its job, its output lines.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

class BuildHost;

// The job object the tool runs in (made once, kept until the process ends):
// closing it with the launcher ends the tool and its children.
void* BuildJob();

struct ToolOutcome {
  bool started = false;
  uint32_t start_error = 0;  // the system's error when the tool didn't start
  uint32_t exit_code = 1;
  std::string error;         // the tool's last "E " text
  bool error_line = false;   // the tool wrote an "E " line (its text may be empty)
};

// Starts the tool (suspended, in the build job, recorded as the running
// tool before it runs), publishes its "P " lines and waits for it. When the
// tool has ended, children it left holding the pipe are ended with it.
ToolOutcome RunBuildTool(BuildHost& queue, const std::string& game_id, const std::filesystem::path& tool,
                         const std::filesystem::path& kit_folder, const std::filesystem::path& game_folder);
