// Reading a 7-bit field at an odd bit offset from every row of a 4096-row
// table made by the tests' builder, against summing the same values from a
// plain u32 array (goal: within 4x of the array).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "mods/tdb/row_bits.h"
#include "mods/tdb/tdb_layout.h"
#include "mods/tdb/tdb_lookup.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/tdb_builder.h"

namespace {
constexpr uint32_t kRows = 4096;

struct Fixture {
  uint32_t table = 0;
  std::vector<uint32_t> plain;
};

const Fixture* Made() {
  static const Fixture* made = []() -> const Fixture* {
    if (!ReserveGuestMemory() ||
        !CommitGuestMemory(standin::kTdbDirectoryAddress, 4 * (1 + standin::kTdbDirectoryMax)) ||
        !CommitGuestMemory(standin::kTdbRegionAddress, standin::kTdbRegionSize))
      return nullptr;
    testkit::TdbBuilder b(GuestBase(), standin::kTdbRegionAddress, standin::kTdbRegionSize);
    auto* f = new Fixture;
    const uint32_t db = b.AddDatabase(tdb::kLeague);
    f->table = b.AddTable(db, {tdb::Tag("MTSH"), 12, kRows, kRows, 0,
                               {{tdb::Tag("ITSH"), 0, 13}, {tdb::Tag("KNRT"), 13, 7}}});
    for (uint32_t r = 0; r < kRows; ++r) {
      const uint32_t v = (r * 37u) & 0x7F;
      b.SetField(f->table, r, tdb::Tag("KNRT"), v);
      f->plain.push_back(v);
    }
    return f;
  }();
  return made;
}

void BM_TableFieldColumn(benchmark::State& state) {
  const Fixture* f = Made();
  if (!f) return state.SkipWithError("no guest memory");
  const uint32_t field = tdb::FindField(f->table, tdb::Tag("KNRT"));
  const uint8_t* table = GuestToHost(f->table);
  for (auto _ : state) {
    // As a reader of a column does it: the field and the row layout once,
    // then every row.
    const uint32_t offset = LoadBE32(GuestToHost(field + tdb::kFieldBitOffset));
    const uint32_t width = LoadBE32(GuestToHost(field + tdb::kFieldWidth));
    const uint8_t* row = GuestToHost(LoadBE32(table + tdb::kTableRowBuffer));
    const uint32_t size = LoadBE32(table + tdb::kTableRowSize);
    const uint32_t rows = LoadBE16(table + tdb::kTableRowsInUse);
    const tdb::RowFieldReader reader(offset, width, size);
    uint64_t sum = 0;
    reader.ForEachRow(row, rows, size, [&](uint32_t v) { sum += v; });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableFieldColumn);

void BM_PlainArraySum(benchmark::State& state) {
  const Fixture* f = Made();
  if (!f) return state.SkipWithError("no guest memory");
  const uint32_t* values = f->plain.data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(values);
    uint64_t sum = 0;
    for (uint32_t r = 0; r < kRows; ++r) sum += values[r];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainArraySum);

}  // namespace
