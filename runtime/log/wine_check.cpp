/*
 * Looks up wine_get_version in the loaded ntdll.dll, an export Wine adds and Windows lacks, and
 * calls it.
 */
#include "runtime/log/wine_check.h"

#include <windows.h>

const char* WineVersion() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll) return nullptr;
  using GetVersionFn = const char* (*)();
  auto fn = reinterpret_cast<GetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
  return fn ? fn() : nullptr;
}
