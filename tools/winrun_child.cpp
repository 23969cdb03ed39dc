// winrun_child CODEFILE PROGRAM [ARGS...]: starts PROGRAM with the rest of
// its own command line unchanged, waits for it, and writes its full 32-bit
// exit code as eight hex digits into CODEFILE.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
// Skips one argument of a Windows command line by the C runtime's rules.
const wchar_t* SkipArgument(const wchar_t* p) {
  while (*p == L' ' || *p == L'\t') ++p;
  bool quoted = false;
  while (*p && (quoted || (*p != L' ' && *p != L'\t'))) {
    if (*p == L'\\') {
      size_t n = 0;
      while (p[n] == L'\\') ++n;
      if (p[n] == L'"') {
        p += n - (n % 2);
        if (n % 2) {
          p += 2;  // an escaped quote
          continue;
        }
      } else {
        p += n;
        continue;
      }
    }
    if (*p == L'"') quoted = !quoted;
    ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const wchar_t* rest = SkipArgument(SkipArgument(GetCommandLineW()));
  std::wstring command = rest;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                      &pi)) {
    fwprintf(stderr, L"winrun: %ls can't be started (error %lu)\n", argv[2], GetLastError());
    return 1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  FILE* f = _wfopen(argv[1], L"w");
  if (f == nullptr || fprintf(f, "%08lX", code) != 8 || fclose(f) != 0) {
    fwprintf(stderr, L"winrun: the exit code %08lX of %ls can't be written to %ls\n", code, argv[2],
             argv[1]);
    return 3;
  }
  return code == 0 ? 0 : 1;
}
