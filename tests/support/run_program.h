// Running a program of the build from a Windows-side test, with its own
// working folder and environment block, and collecting its output.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testkit {

struct ProgramResult {
  uint32_t exit_code = 0;
  std::string output;  // standard output and standard error, as written
  bool started = false;
  bool timed_out = false;
};

struct ProgramOptions {
  std::vector<std::wstring> args;
  std::filesystem::path working_folder;
  // Variables set (or, with an empty value and remove = true, removed) on top
  // of the test's own environment.
  std::map<std::wstring, std::wstring> set_env;
  std::vector<std::wstring> remove_env;
  unsigned timeout_ms = 60000;
};

ProgramResult RunProgram(const std::filesystem::path& program, const ProgramOptions& options);

// The folder of the running test program, and build/bin beside it.
std::filesystem::path TestProgramFolder();
std::filesystem::path BuildBinFolder();

// A new, empty folder under the system's temporary folder, removed with the
// object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadWholeFile(const std::filesystem::path& file);
void WriteWholeFile(const std::filesystem::path& file, const std::string& bytes);
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace testkit
