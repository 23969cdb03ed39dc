// Anonymize of a 10 MB game log against a plain copy of the same text: what
// taking the user's folders and names out costs on top of touching the bytes.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>

#include "launcher/service/anonymize.h"

namespace {

// 10 << 20 is 10,485,760 bytes.
constexpr size_t kLogBytes = 10u << 20;

// Builds the log once, on the first call, and both benchmarks share it. The variables are set here
// as well, so Anonymize must not run before GameLog if it is to find the values that the log
// contains.
const std::string& GameLog() {
  static const std::string log = [] {
    SetEnvironmentVariableW(L"USERPROFILE", L"C:\\users\\Zdenka");
    SetEnvironmentVariableW(L"LOCALAPPDATA", L"C:\\users\\Zdenka\\AppData\\Local");
    SetEnvironmentVariableW(L"APPDATA", L"C:\\users\\Zdenka\\AppData\\Roaming");
    SetEnvironmentVariableW(L"USERNAME", L"Zdenka");
    SetEnvironmentVariableW(L"COMPUTERNAME", L"ZDENKA-PC");
    std::string text;
    // The last line starts below the limit and may run past it; the extra 256 bytes hold it
    // without another allocation.
    text.reserve(kLogBytes + 256);
    for (unsigned i = 0; text.size() < kLogBytes; ++i) {
      text += "[" + std::to_string(i) + "] ";
      // Of every four lines, two contain a path to replace, one with slashes and one with
      // backslashes, in a letter case that differs from the variables. The other two contain no
      // path.
      switch (i % 4) {
        case 0: text += "opened C:/Users/zdenka/Games/VOSK 12/data/stadium.big\n"; break;
        case 1: text += "thread 7: frame took 16.6 ms, 1432 draws, 88 textures uploaded\n"; break;
        case 2: text += "profile C:\\users\\ZDENKA\\AppData\\Local\\OstrelShared\\profile.dat saved\n"; break;
        default: text += "audio: voice 12 started, 48000 Hz, 2 channels\n"; break;
      }
    }
    return text;
  }();
  return log;
}

void BM_AnonymizeLog(benchmark::State& state) {
  // Fetched before the timed loop, so building the log isn't measured.
  const std::string& log = GameLog();
  const std::filesystem::path game_folder = L"C:\\users\\Zdenka\\Games\\VOSK 12";
  for (auto _ : state) benchmark::DoNotOptimize(Anonymize(log, game_folder));
  // Bytes per pass times passes lets the library report throughput, comparable between the two
  // benchmarks.
  state.SetBytesProcessed(int64_t(log.size()) * state.iterations());
}
BENCHMARK(BM_AnonymizeLog)->Unit(benchmark::kMillisecond);

// The baseline: Anonymize also starts by copying its text, so the difference is the cost of
// searching and replacing.
void BM_CopyLog(benchmark::State& state) {
  const std::string& log = GameLog();
  for (auto _ : state) {
    std::string copy = log;
    // Keeps the compiler from dropping a copy that nothing else reads.
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(int64_t(log.size()) * state.iterations());
}
BENCHMARK(BM_CopyLog)->Unit(benchmark::kMillisecond);

}  // namespace
