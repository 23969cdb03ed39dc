// SubstituteLongSchoolName on a 64-character text that holds none of 16
// registered names, beside the plain work it stands for: 16 searches of the
// same text for 17-character needles with a case-folding std::search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mods/school_names/long_school_names.h"
#include "tests/support/guest_scratch.h"

namespace {

const char kText[] = "at Lincoln Park Vocational Center of the Arts 28, Ravens 27 (OT)";  // 64

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 0; i < 16; ++i) names.push_back("Benchmark School " + std::string(1, char('A' + i)) + " of the Valley");
  return names;
}

void BM_SubstituteLongSchoolName(benchmark::State& state) {
  for (const std::string& n : Names()) mods::RememberLongSchoolName(n);
  const uint32_t text = testkit::GuestCString(kText);
  for (auto _ : state) benchmark::DoNotOptimize(mods::SubstituteLongSchoolName(text));
}
BENCHMARK(BM_SubstituteLongSchoolName);

void BM_SixteenFoldingSearches(benchmark::State& state) {
  const std::vector<std::string> names = Names();
  const std::string text = kText;
  const auto fold = [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    return lower(a) == lower(b);
  };
  for (auto _ : state) {
    size_t found = 0;
    for (const std::string& n : names) {
      found += std::search(text.begin(), text.end(), n.begin(), n.begin() + 17, fold) != text.end();
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SixteenFoldingSearches);

}  // namespace
