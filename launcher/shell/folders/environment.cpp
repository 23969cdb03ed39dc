#include "launcher/shell/folders/environment.h"

#include <windows.h>

#include "runtime/log/text_convert.h"

std::optional<std::string> EnvText(const char* name) {
  std::wstring wide_name;
  for (const char* p = name; *p; ++p) wide_name.push_back(static_cast<wchar_t>(*p));
  // The process environment (the one children inherit), read wide so that the
  // text is the same whatever the active code page. An existing variable with
  // an empty value answers 1 (just the terminating zero).
  SetLastError(ERROR_SUCCESS);
  DWORD need = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (need == 0) return std::nullopt;
  std::wstring value(need, L'\0');
  DWORD got = GetEnvironmentVariableW(wide_name.c_str(), value.data(), need);
  if (got >= need) return std::nullopt;  // changed in between; treat as unset
  value.resize(got);
  return WideToUtf8(value);
}
