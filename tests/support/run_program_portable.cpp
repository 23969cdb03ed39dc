// The test helpers of run_program.h where there is no Windows (the native
// test and fuzz build): the program's folder and temporary folders.
#if !defined(_WIN32)
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

namespace testkit {

std::filesystem::path TestProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::filesystem::path BuildBinFolder() { return TestProgramFolder().parent_path() / "bin"; }

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("gvtest-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directories(path_)) break;
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testkit
#endif
