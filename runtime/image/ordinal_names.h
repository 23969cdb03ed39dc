// The exports of the two system modules by ordinal: "xam.xex" (the system
// library) and "xboxkrnl.exe" (the kernel), each ordinal to the export's
// name as "__imp__" followed by the export name.
//
// Only the exports the host is known to need are listed (the rows below);
// the console's complete export lists are not part of this code base, so an
// ordinal outside them is reported by its callers as unknown ("?").
#pragma once
#include <cstdint>
#include <unordered_map>

using OrdinalTable = std::unordered_map<uint64_t, const char*>;

struct OrdinalRow {
  uint64_t ordinal;
  const char* name;
};

// The table of a library name (exact: "xam.xex" or "xboxkrnl.exe"), or null.
const OrdinalTable* OrdinalNamesOf(const char* library);
const OrdinalTable& XamOrdinalNames();
const OrdinalTable& KernelOrdinalNames();
