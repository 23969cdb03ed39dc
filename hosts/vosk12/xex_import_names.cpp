// Implementations the game can reach only by name (XexGetProcedureAddress);
// the host table does not carry them.
#include "runtime/image/xex_imports.h"

namespace {
constexpr const char* kNames[] = {
    "NetDll_WSACancelOverlappedIO",
    "NetDll_WSASend",
    "NetDll_WSASendTo",
    "XamContentAggregateCreateEnumerator",
    "XamContentCreateInternal",
    "XamGetOverlappedResult",
    "XamLoaderGetLaunchData",
    "XamLoaderGetLaunchDataSize",
    "XamLoaderSetLaunchData",
    "XamShowMessageBoxUI",
    "XMsgCompleteIORequest",
};
constexpr auto kRows = MakeNameOnlyImports<kNames, std::size(kNames)>();
}  // namespace

std::span<const NameOnlyImport> NameOnlyImports() { return kRows; }
