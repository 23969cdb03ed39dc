/*
 * Builds a table from import names to host functions and looks names up in it. Rows come from the
 * game binding's unreserved imports and then from the name-only list; they are sorted and closed
 * with a null row. The table is a function-local static, so concurrent first calls build it only
 * once.
 */
#include "runtime/image/xex_imports.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/binding/game_binding.h"
#include "runtime/binding/guest_import.h"
#include "runtime/binding/host_table.h"

namespace {
int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    if (ca != cb || ca == 0) return static_cast<int>(ca) - static_cast<int>(cb);
  }
}

std::vector<ImportNameRow> BuildTable() {
  std::vector<ImportNameRow> rows;
  const GameBinding& binding = ThisGameBinding();
  for (size_t i = 0; i < binding.import_count; ++i) {
    const GameBindingImport& imp = binding.imports[i];
    if (imp.reserved) continue;
    rows.push_back({imp.name, HostTableImport(imp.name)});
  }
  for (const NameOnlyImport& n : NameOnlyImports()) {
    // Resolved while the table is built: an implementation registered after that does not replace
    // the stub in its row.
    PPCFunc* registered = FindGuestImport(n.name);
    rows.push_back({n.name, registered ? registered : n.counted_stub});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const ImportNameRow& a, const ImportNameRow& b) {
    return CompareNoCase(a.name, b.name) < 0;
  });
  // Added after the sort, because CompareNoCase would dereference the null name.
  rows.push_back({nullptr, nullptr});
  return rows;
}
}  // namespace

const ImportNameRow* ImportNameTable() {
  static const std::vector<ImportNameRow> table = BuildTable();
  return table.data();
}

PPCFunc* FindImportByName(const char* name) {
  for (const ImportNameRow* r = ImportNameTable(); r->name; ++r) {
    if (std::strcmp(r->name, name) == 0) return r->host;
  }
  return nullptr;
}
