// The stand-in game-build tool: tovarin.exe KIT_FOLDER GAME_ID GAME_FOLDER.
// It keeps the real tool's command line, output lines, exit code and result
// files: it fills GAME_FOLDER\code.part with the kit's game_code.dll for the
// game, a shaders.bin and version.txt (the kit id from the kit's
// GAME_ID\version.txt), then renames code.part to code. Every line is
// written and flushed on its own.
//
// TOVARIN_STANDIN_MODE picks failures for tests (several, comma-separated):
//   error        two "E " lines, then exit code 0
//   emptyerror   an "E " line without a text after a real one, exit code 0
//   exit:N       no "E " line, exit code N (decimal) after the results
//   hang         after code.part is started: "P 0.5 Waiting", then waits forever
//   nolf         a last "E " line without a line feed, exit code 0
//   badversion   version.txt holds another kit id, exit code 0
//   child        starts a copy of itself that keeps the output pipe open
//                for ten minutes, then finishes normally
//   chatter      like child, but the copy writes lines to the pipe without
//                a pause until it is ended
//   signal:N     calls SetEvent on handle value N (decimal) first: a test's
//                event is signalled only when the tool inherited it
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/shader_archive_writer.h"

namespace {

void Say(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  FlushFileBuffers(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::string Mode() {
  char value[64] = {};
  const DWORD n = GetEnvironmentVariableA("TOVARIN_STANDIN_MODE", value, sizeof(value));
  return n > 0 && n < sizeof(value) ? "," + std::string(value, n) + "," : std::string();
}

bool Has(const std::string& mode, const std::string& word) { return mode.find("," + word) != std::string::npos; }

[[noreturn]] void Fail(const std::string& text) {
  Say("E " + text + "\n");
  ExitProcess(1);
}

void StartPipeHolder(bool chatter) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + (chatter ? L"\" --chatter" : L"\" --hold-pipe");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &child)) {
    Fail("The helper process didn't start.");
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"--hold-pipe") {
    Sleep(10 * 60 * 1000);
    ExitProcess(0);
  }
  if (argc == 2 && std::wstring(argv[1]) == L"--chatter") {
    std::string line;
    while (line.size() < 32768) line += "child output that no build asked for\n";
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 10 * 60 * 1000) {
      DWORD written = 0;
      if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, nullptr)) break;
    }
    ExitProcess(0);
  }
  if (argc != 4) Fail("usage: tovarin.exe KIT_FOLDER GAME_ID GAME_FOLDER");
  const std::string mode = Mode();
  const std::filesystem::path kit = argv[1];
  const std::filesystem::path game_kit = kit / argv[2];
  const std::filesystem::path game = argv[3];

  std::string kit_id;
  {
    std::ifstream in(game_kit / L"version.txt");
    if (!in || !std::getline(in, kit_id)) Fail("The kit can't build this game.");
  }
  if (Has(mode, "signal:")) {
    const size_t at = mode.find(",signal:") + 8;
    SetEvent(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(mode.c_str() + at, nullptr, 10))));
  }
  Say("P 0.1 Translating the game's code\n");
  if (Has(mode, "child")) StartPipeHolder(false);
  if (Has(mode, "chatter")) StartPipeHolder(true);

  const std::filesystem::path part = game / L"code.part";
  const std::filesystem::path code = game / L"code";
  std::error_code ec;
  std::filesystem::remove_all(part, ec);
  std::filesystem::create_directories(part, ec);
  if (!std::filesystem::copy_file(game_kit / L"game_code.dll", part / L"game_code.dll", ec)) {
    Fail("The game's code couldn't be written.");
  }
  if (Has(mode, "hang")) {
    Say("P 0.5 Waiting\n");
    Sleep(INFINITE);
  }
  Say("P 0.6 Translating the shaders\n");
  {
    const std::string shaders = testkit::MakeShaderArchive({});
    std::ofstream out(part / L"shaders.bin", std::ios::binary);
    out.write(shaders.data(), static_cast<std::streamsize>(shaders.size()));
    std::ofstream version(part / L"version.txt", std::ios::binary);
    version << (Has(mode, "badversion") ? std::string("0000000000000000") : kit_id) << "\n";
    if (!out || !version) Fail("The game's code couldn't be written.");
  }
  std::filesystem::remove_all(code, ec);
  std::filesystem::rename(part, code, ec);
  if (ec) Fail("The game's code couldn't be put in place.");
  Say("P 1 Done\n");

  if (Has(mode, "error")) {
    Say("E The first problem\n");
    Say("E The game's code couldn't be translated.\n");
  } else if (Has(mode, "emptyerror")) {
    Say("E The first problem\n");
    Say("E \n");
  } else if (Has(mode, "nolf")) {
    Say("E This line has no end");
  } else if (Has(mode, "exit:")) {
    ExitProcess(static_cast<UINT>(std::strtoul(mode.c_str() + mode.find(",exit:") + 6, nullptr, 10)));
  }
  ExitProcess(0);
}
