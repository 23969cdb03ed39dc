// ImportNameTable: every implemented import by name (without "__imp__"),
// for exports the game looks up at run time (XexGetProcedureAddress). It
// holds the import slots of the host table and, per game, a few
// implementations that the host table does not carry and that are reachable
// only by name.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "runtime/binding/ppc_context.h"
#include "runtime/binding/unimplemented_imports.h"

struct ImportNameRow {
  const char* name;  // null ends the table
  PPCFunc* host;
};

// Sorted case-insensitively; built on first use, read-only afterwards.
const ImportNameRow* ImportNameTable();
// The host function of a name (exact, case-sensitive), null when absent.
PPCFunc* FindImportByName(const char* name);

// The per-game names carried only by name (hosts/<game>/xex_import_names.cpp),
// each with a counted stub under its name for as long as nothing registers
// an implementation of it.
struct NameOnlyImport {
  const char* name;
  PPCFunc* counted_stub;
};
std::span<const NameOnlyImport> NameOnlyImports();

namespace name_only_detail {
template <const char* const* Names, size_t I>
void CountedStub(PPCContext& ctx, uint8_t*) {
  ReportUnimplementedImport(ctx, Names[I]);
}
template <const char* const* Names, size_t... I>
constexpr std::array<NameOnlyImport, sizeof...(I)> Make(std::index_sequence<I...>) {
  return {NameOnlyImport{Names[I], &CountedStub<Names, I>}...};
}
}  // namespace name_only_detail

// The rows of a constant array of N names.
template <const char* const* Names, size_t N>
constexpr std::array<NameOnlyImport, N> MakeNameOnlyImports() {
  return name_only_detail::Make<Names>(std::make_index_sequence<N>());
}
