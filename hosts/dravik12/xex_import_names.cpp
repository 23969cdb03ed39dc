// Implementations the game can reach only by name (XexGetProcedureAddress);
// this build's host table does not carry them.
#include "runtime/image/xex_imports.h"

namespace {
constexpr const char* kNames[] = {
    "FscSetCacheElementCount",
    "NetDll_WSACancelOverlappedIO",
    "NetDll_WSASend",
    "NetDll_WSASendTo",
    "XNotifyPositionUI",
    "XamContentAggregateCreateEnumerator",
    "XamContentCreateInternal",
    "XamContentFlush",
};
constexpr auto kRows = MakeNameOnlyImports<kNames, std::size(kNames)>();
}  // namespace

std::span<const NameOnlyImport> NameOnlyImports() { return kRows; }
