// The uninstall flow: the carried files, the self-update's folders, the game
// folders when asked, the disc-image folder when empty, the shortcuts that
// point into the install folder, the installed-programs entry, and at last
// uninstall.exe and the folder themselves through a delayed cmd.exe.
#include "setup/uninstall.h"

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "launcher/shell/folders/remove_tree.h"
#include "setup/ask_user.h"
#include "setup/carried_files.h"
#include "setup/setup_paths.h"
#include "setup/shortcuts.h"
#include "setup/system_paths.h"
#include "setup/uninstall_entry.h"
#include "setup/uninstall_steps.h"

namespace setup {
namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The shortcut's target path, "" when it can't be read.
std::wstring ShortcutTarget(const std::wstring& link_path) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return L"";
  }
  std::wstring target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t buffer[260] = {};
    if (SUCCEEDED(file->Load(link_path.c_str(), 0)) &&
        SUCCEEDED(link->GetPath(buffer, 260, nullptr, 0))) {
      target = buffer;
    }
    file->Release();
  }
  link->Release();
  return target;
}

// Starts the hidden cmd.exe that deletes uninstall.exe and then the folder
// (when empty by then) about two seconds after this process has ended.
void StartSelfDelete(const std::wstring& program, const std::wstring& folder) {
  std::wstring command;
  if (!SelfDeleteCommand(program, folder, &command)) return;
  // The system's cmd.exe by its full path: without an application name the
  // search would look in this program's folder first.
  wchar_t system[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  const std::wstring cmd = JoinPath(system, L"cmd.exe");
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD t = GetTempPathW(MAX_PATH + 1, temp);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (CreateProcessW(cmd.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                     t > 0 && t <= MAX_PATH ? temp : nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

}  // namespace

bool SameFolder(const std::wstring& a, const std::wstring& b) {
  auto id_of = [](const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return id_of(a, &x) && id_of(b, &y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

int Uninstall() {
  const std::wstring program = ModulePath();
  const std::wstring folder = ParentOf(program);
  if (!Exists(JoinPath(folder, L"launcher.exe")) || !Exists(JoinPath(folder, L"version.txt"))) {
    ShowFailure(L"Galvoran isn't in this folder.");
    return 1;
  }

  const bool games = Exists(JoinPath(folder, L"vosk12")) || Exists(JoinPath(folder, L"dravik12"));
  const int answer =
      games ? AskUser(L"Remove Galvoran?",
                      L"The games' files that were copied from your ISOs can stay for next time. "
                      L"Your saves and your ISOs are never removed.",
                      {{kButtonFirst, L"Remove, keep the games"},
                       {kButtonSecond, L"Remove the games too"},
                       {kButtonCancel, L"Cancel"}},
                      nullptr)
            : AskUser(L"Remove Galvoran?", L"Your saves and your ISOs are never removed.",
                      {{kButtonFirst, L"Remove"}, {kButtonCancel, L"Cancel"}}, nullptr);
  if (answer != kButtonFirst && answer != kButtonSecond) return 2;

  // The launcher first: while it runs its file can't be deleted, and then
  // nothing else is touched.
  const std::wstring launcher = JoinPath(folder, L"launcher.exe");
  DeleteFileW(launcher.c_str());
  if (Exists(launcher)) {
    ShowFailure(L"Galvoran is open. Close it and try again.");
    return 1;
  }
  for (const CarriedFile& f : kCarriedFiles) DeleteFileW(JoinPath(folder, f.name).c_str());
  RemoveTreeNoFollow(std::filesystem::path(JoinPath(folder, L"update")));
  RemoveTreeNoFollow(std::filesystem::path(JoinPath(folder, L"backup")));
  if (answer == kButtonSecond) {
    RemoveTreeNoFollow(std::filesystem::path(JoinPath(folder, L"vosk12")));
    RemoveTreeNoFollow(std::filesystem::path(JoinPath(folder, L"dravik12")));
  }
  const std::wstring isos = JoinPath(folder, L"ISOs GO HERE");
  DeleteFileW(JoinPath(isos, L"READ ME.txt").c_str());
  RemoveDirectoryW(isos.c_str());  // only when no disc image is left in it

  for (const std::wstring& link : ShortcutPaths()) {
    const std::wstring target = ShortcutTarget(link);
    if (!target.empty() && SameFolder(ParentOf(target), folder)) DeleteFileW(link.c_str());
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);

  if (!IsSilent()) {
    AskUser(L"Galvoran is removed",
            L"Your saves are still in " +
                JoinPath(KnownFolder(FOLDERID_LocalAppData), L"OstrelShared") + L".",
            {}, nullptr);
  }
  StartSelfDelete(program, folder);
  return 0;
}

}  // namespace setup
