#include "launcher/shell/build/build_run_tool.h"

#include <windows.h>

#include <vector>

#include "launcher/shell/build/build_host.h"
#include "launcher/shell/build/build_run_output.h"
#include "runtime/log/text_convert.h"

namespace {

// Reads the pipe in pieces of up to 512 bytes. A pipe still held open by a
// child after the tool itself ended is read only as far as it held data
// when the tool ended: what the tool wrote is in the pipe by then, and a
// child that goes on writing cannot keep the build waiting.
void ReadToolOutput(HANDLE pipe, HANDLE process, const std::function<void(const ToolLine&)>& on_line) {
  ToolLineSplitter splitter;
  char piece[512];
  bool tool_ended = false;
  DWORD left = 0;  // once the tool has ended: bytes still to be read
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
      // Every writer is gone; anything still buffered was read before.
      return;
    }
    if (!tool_ended && WaitForSingleObject(process, waiting == 0 ? 20 : 0) == WAIT_OBJECT_0) {
      tool_ended = true;
      if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return;
      left = waiting;
    }
    if (tool_ended) {
      if (left == 0) return;
      if (waiting > left) waiting = left;
    }
    if (waiting == 0) continue;
    DWORD got = 0;
    if (!ReadFile(pipe, piece, waiting < sizeof(piece) ? waiting : sizeof(piece), &got, nullptr) || got == 0) {
      return;
    }
    if (tool_ended) left -= got;
    splitter.Feed(piece, got, on_line);
  }
}

}  // namespace

void* BuildJob() {
  static HANDLE job = [] {
    HANDLE made = CreateJobObjectW(nullptr, nullptr);
    if (made) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }
    return made;
  }();
  return job;
}

ToolOutcome RunBuildTool(BuildHost& queue, const std::string& game_id, const std::filesystem::path& tool,
                         const std::filesystem::path& kit_folder, const std::filesystem::path& game_folder) {
  ToolOutcome outcome;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
    outcome.start_error = GetLastError();
    return outcome;
  }
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE job = BuildJob();

  std::wstring command = L"\"" + tool.wstring() + L"\" \"" + kit_folder.wstring() + L"\" " +
                         Utf8ToWide(game_id) + L" \"" + game_folder.wstring() + L"\"";
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup.StartupInfo);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdOutput = write_end;
  // Only the pipe is handed down: the C runtime opens files as inheritable
  // (a disc image being imported, say), and the tool must not hold them.
  std::vector<char> attributes;
  DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED;
  SIZE_T attributes_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attributes_size);
  if (attributes_size > 0) {
    attributes.resize(attributes_size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (InitializeProcThreadAttributeList(list, 1, 0, &attributes_size)) {
      if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &write_end, sizeof(write_end),
                                    nullptr, nullptr)) {
        startup.lpAttributeList = list;
        startup.StartupInfo.cb = sizeof(startup);
        flags |= EXTENDED_STARTUPINFO_PRESENT;
      } else {
        DeleteProcThreadAttributeList(list);
      }
    }
  }
  PROCESS_INFORMATION process{};
  const std::wstring working = queue.base_folder().wstring();
  const BOOL created = CreateProcessW(tool.wstring().c_str(), command.data(), nullptr, nullptr, TRUE, flags,
                                      nullptr, working.c_str(), &startup.StartupInfo, &process);
  const DWORD create_error = GetLastError();
  if (startup.lpAttributeList) DeleteProcThreadAttributeList(startup.lpAttributeList);
  if (!created) {
    outcome.start_error = create_error;
    CloseHandle(write_end);
    CloseHandle(read_end);
    return outcome;
  }
  outcome.started = true;
  CloseHandle(write_end);
  if (job) AssignProcessToJobObject(job, process.hProcess);
  // Recorded before the tool runs, so that a stop now or later ends it.
  queue.RecordRunningTool(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);

  ReadToolOutput(read_end, process.hProcess, [&](const ToolLine& line) {
    if (line.kind == ToolLine::kProgress) {
      queue.SetBuildStatus(game_id, true, line.progress, line.text, {});
    } else if (line.kind == ToolLine::kError) {
      outcome.error = line.text;
      outcome.error_line = true;
    }
  });

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  if (!GetExitCodeProcess(process.hProcess, &code)) code = 1;
  outcome.exit_code = code;
  // Children the tool left behind end with it.
  if (job) TerminateJobObject(job, 1);
  queue.ClearRunningTool();
  CloseHandle(process.hProcess);
  SetThreadExecutionState(ES_CONTINUOUS);
  CloseHandle(read_end);
  return outcome;
}
