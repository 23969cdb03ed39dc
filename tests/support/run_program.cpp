/*
 * Runs a program with its own arguments, environment and folder, gathers its output and ends it
 * when its time is up. RunProgram starts a thread that drains the output pipe while the caller
 * waits for the process, as a full pipe would otherwise block the program. The other functions
 * find the build's folders and make temporary ones.
 */
#include "tests/support/run_program.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace testkit {
namespace {

// Quotes an argument so that the C runtime's parsing gives the same text back. Backslashes matter
// only before a quote, so a run is counted until the next character decides: a\"b becomes
// "a\\\"b".
std::wstring QuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

std::wstring BuildEnvironment(const ProgramOptions& options) {
  std::map<std::wstring, std::wstring> vars;  // case matters little here
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
    std::wstring entry = p;
    // Starts at 1 because Windows keeps per-drive folders under names that begin with '=', such as
    // =C:.
    size_t eq = entry.find(L'=', 1);
    if (eq == std::wstring::npos) continue;
    vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  FreeEnvironmentStringsW(block);
  // Windows ignores case in variable names, so setting PATH must replace an inherited Path, not
  // stand beside it.
  auto erase_ci = [&](const std::wstring& name) {
    for (auto it = vars.begin(); it != vars.end();) {
      if (_wcsicmp(it->first.c_str(), name.c_str()) == 0) it = vars.erase(it);
      else ++it;
    }
  };
  for (const auto& name : options.remove_env) erase_ci(name);
  for (const auto& [name, value] : options.set_env) {
    erase_ci(name);
    vars[name] = value;
  }
  std::wstring out;
  for (const auto& [name, value] : vars) {
    out += name + L"=" + value;
    out += L'\0';
  }
  // The extra null ends the block; each entry already has its own.
  out += L'\0';
  return out;
}

}  // namespace

ProgramResult RunProgram(const std::filesystem::path& program, const ProgramOptions& options) {
  ProgramResult result;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  CreatePipe(&read_end, &write_end, &sa, 0);
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

  std::wstring command = QuoteArgument(program.wstring());
  for (const auto& a : options.args) command += L" " + QuoteArgument(a);
  std::wstring env = BuildEnvironment(options);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = write_end;
  si.hStdError = write_end;
  PROCESS_INFORMATION pi{};
  std::wstring folder = options.working_folder.empty() ? L"" : options.working_folder.wstring();
  BOOL ok = CreateProcessW(program.wstring().c_str(), command.data(), nullptr, nullptr, TRUE,
                           CREATE_UNICODE_ENVIRONMENT, env.data(),
                           folder.empty() ? nullptr : folder.c_str(), &si, &pi);
  // ReadFile reports the end of the pipe only once every write handle is closed, this process's
  // copy included.
  CloseHandle(write_end);
  if (!ok) {
    CloseHandle(read_end);
    return result;
  }
  result.started = true;
  struct ReaderState {
    HANDLE pipe;
    std::string* out;
  } state{read_end, &result.output};
  HANDLE reader = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* st = static_cast<ReaderState*>(p);
        char buf[4096];
        DWORD n = 0;
        while (ReadFile(st->pipe, buf, sizeof buf, &n, nullptr) && n > 0) st->out->append(buf, n);
        return 0;
      },
      &state, 0, nullptr);
  if (WaitForSingleObject(pi.hProcess, options.timeout_ms) == WAIT_TIMEOUT) {
    result.timed_out = true;
    TerminateProcess(pi.hProcess, 0xDEAD);
    // TerminateProcess only starts the ending, so the exit code is read after this wait; it is
    // then normally 0xDEAD.
    WaitForSingleObject(pi.hProcess, INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  result.exit_code = code;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Children of the program may keep the pipe open; don't wait for ever.
  if (WaitForSingleObject(reader, 5000) == WAIT_TIMEOUT) {
    // Makes the blocked ReadFile fail, which ends the reader's loop. The thread uses `state` and
    // `result` on this stack frame, hence the further wait.
    CancelSynchronousIo(reader);
    WaitForSingleObject(reader, 2000);
  }
  CloseHandle(reader);
  CloseHandle(read_end);
  return result;
}

std::filesystem::path TestProgramFolder() {
  wchar_t buf[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 4);
  return std::filesystem::path(std::wstring(buf, n)).parent_path();
}

std::filesystem::path BuildBinFolder() { return TestProgramFolder().parent_path() / L"bin"; }

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  for (;;) {
    path_ = std::filesystem::path(tmp) /
            (L"gvtest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount64() % 100000));
    // False means the folder already exists, so the loop tries the next counter value.
    if (std::filesystem::create_directories(path_)) break;
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // With an error code nothing is thrown from the destructor; a file still open can leave the
  // folder behind.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testkit
