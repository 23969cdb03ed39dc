/*
 * Maps import ordinals to names: the two row arrays are turned into maps during static
 * initialisation, and OrdinalNamesOf picks one by library name.
 */
#include "runtime/image/ordinal_names.h"

#include <cstring>

namespace {

// Sorted by ordinal.
constexpr OrdinalRow kKernelRows[] = {
    {173, "__imp__KeTimeStampBundle"},         {344, "__imp__XboxKrnlVersion"},
    {403, "__imp__XexExecutableModuleHandle"}, {430, "__imp__ExLoadedCommandLine"},
    {448, "__imp__VdGpuClockInMHz"},
};

constexpr OrdinalRow kXamRows[] = {
    {490, "__imp__XamAlloc"},
};

template <size_t N>
OrdinalTable MakeTable(const OrdinalRow (&rows)[N]) {
  OrdinalTable table;
  // The map keeps pointers to the string literals, which live as long as the program.
  for (const OrdinalRow& r : rows) table.emplace(r.ordinal, r.name);
  return table;
}

// Built before main by static initialisers; read-only afterwards.
const OrdinalTable g_kernel = MakeTable(kKernelRows);
const OrdinalTable g_xam = MakeTable(kXamRows);

}  // namespace

const OrdinalTable& XamOrdinalNames() { return g_xam; }
const OrdinalTable& KernelOrdinalNames() { return g_kernel; }

// Compares exactly, so "XAM.XEX" gives null, as an unknown library does; callers have to check for
// it.
const OrdinalTable* OrdinalNamesOf(const char* library) {
  if (std::strcmp(library, "xam.xex") == 0) return &g_xam;
  if (std::strcmp(library, "xboxkrnl.exe") == 0) return &g_kernel;
  return nullptr;
}
