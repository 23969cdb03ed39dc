/*
 * Runs the build tool as a child process and turns its output into build status. The tool starts
 * suspended, is put into the job and recorded with the queue, and only then resumed. Its output is
 * read through a pipe until it ends; progress lines go to the queue at once, while an error line
 * and the exit code go back in the outcome.
 */
#include "launcher/shell/build_run_tool.h"

#include <windows.h>

#include "launcher/shell/build_queue.h"
#include "launcher/shell/build_run.h"
#include "launcher/shell/build_run_output.h"
#include "runtime/text_convert.h"

namespace {

// Reads the pipe in pieces of up to 512 bytes. A pipe still held open by a
// child after the tool itself ended is read only as far as it holds data.
void ReadToolOutput(HANDLE pipe, HANDLE process, const std::function<void(const ToolLine&)>& on_line) {
  ToolLineSplitter splitter;
  char piece[512];
  bool tool_ended = false;
  for (;;) {
    DWORD waiting = 0;
    // Peeking does not block, whereas a plain read could wait forever on a child that keeps the
    // pipe open.
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
      // Every writer is gone; anything still buffered was read before.
      return;
    }
    if (waiting == 0) {
      if (tool_ended) return;
      // The wait also paces the loop. Once the tool has ended, one more peek picks up what it
      // wrote just before.
      tool_ended = WaitForSingleObject(process, 20) == WAIT_OBJECT_0;
      continue;
    }
    DWORD got = 0;
    // Asks for no more than is there: 700 waiting bytes are read as 512 and then 188.
    if (!ReadFile(pipe, piece, waiting < sizeof(piece) ? waiting : sizeof(piece), &got, nullptr) || got == 0) {
      return;
    }
    splitter.Feed(piece, got, on_line);
  }
}

}  // namespace

void* BuildJob() {
  // Made once and kept open, so Windows closes the handle when the launcher ends, and that kills
  // any tool still in the job.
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

ToolOutcome RunBuildTool(BuildQueue& queue, const std::string& game_id, const std::filesystem::path& tool,
                         const std::filesystem::path& kit_folder, const std::filesystem::path& game_folder) {
  ToolOutcome outcome;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
    outcome.start_error = GetLastError();
    return outcome;
  }
  // Both ends were created inheritable, but the tool needs only the write end.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE job = BuildJob();

  std::wstring command = L"\"" + tool.wstring() + L"\" \"" + kit_folder.wstring() + L"\" " +
                         Utf8ToWide(game_id) + L" \"" + game_folder.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  PROCESS_INFORMATION process{};
  const std::wstring working = queue.base_folder().wstring();
  if (!CreateProcessW(tool.wstring().c_str(), command.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, working.c_str(), &startup, &process)) {
    // Read before the handles are closed, since those calls may change the last error.
    outcome.start_error = GetLastError();
    CloseHandle(write_end);
    CloseHandle(read_end);
    return outcome;
  }
  outcome.started = true;
  // While the launcher held its own copy, the pipe would never report that its writers are gone.
  CloseHandle(write_end);
  // The tool is still suspended, so children it starts later belong to the job too.
  if (job) AssignProcessToJobObject(job, process.hProcess);
  // Recorded before the tool runs, so that a stop now or later ends it.
  queue.RecordRunningTool(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  // Keeps the computer from going to sleep during the build. The state belongs to this thread,
  // which clears it again below.
  SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);

  ReadToolOutput(read_end, process.hProcess, [&](const ToolLine& line) {
    if (line.kind == ToolLine::kProgress) {
      queue.SetBuildStatus(game_id, true, line.progress, line.text, {});
    } else if (line.kind == ToolLine::kError) {
      // With several error lines, the last one is kept.
      outcome.error = line.text;
    }
  });

  // The reading may stop before the tool ends, for example when it closes its output early.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  if (!GetExitCodeProcess(process.hProcess, &code)) code = 1;
  outcome.exit_code = code;
  // Children the tool left behind end with it.
  if (job) TerminateJobObject(job, 1);
  // The queue drops its record before the handle is closed, so it is not left with a closed one.
  queue.ClearRunningTool();
  CloseHandle(process.hProcess);
  SetThreadExecutionState(ES_CONTINUOUS);
  CloseHandle(read_end);
  return outcome;
}
