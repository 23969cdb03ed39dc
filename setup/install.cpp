// The install flow.
#include "install.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "setup/ask_user.h"
#include "setup/carried_file_writer.h"
#include "setup/carried_files.h"
#include "setup/folder_choice.h"
#include "setup/payload.h"
#include "setup/setup_paths.h"
#include "setup/shortcuts.h"
#include "setup/system_paths.h"
#include "setup/uninstall_entry.h"

namespace setup {
namespace {

// Runs the install from the choice of folder to the closing dialog. Install settles the folder,
// reads the version and loops in ConfirmFolder before it writes anything; the ISO folder, the
// carried files, the uninstaller copy, the shortcuts and the installed-programs entry follow in
// that order. A failure up to the carried files is shown and ends the run with 1.
bool FileExists(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The confirm loop; false when the user cancels.
bool ConfirmFolder(std::wstring& folder, const std::wstring& version) {
  for (;;) {
    const std::wstring content =
        L"Folder:  " + folder +
        L"\n\nThe launcher takes about 0.2 GB, and each game about 6.5 GB more once it is set up "
        L"from your own ISO (9 GB while that is going on). Free: " +
        std::to_wstring(FreeGigabytes(folder)) + L" GB.\n\nNo game files are included.";
    // A silent run gets the first button listed, so Install must stay at the head: with Cancel
    // there, "/S" would install nothing.
    const int answer = AskUser(L"Install Galvoran " + version + L"?", content,
                               {{kButtonFirst, L"Install"},
                                {kButtonSecond, L"Change folder..."},
                                {kButtonCancel, L"Cancel"}},
                               nullptr);
    if (answer == kButtonFirst) return true;
    if (answer != kButtonSecond) return false;
    folder = ChooseInstallFolder(folder);
  }
}

void OpenInShell(const std::wstring& file, const std::wstring& folder) {
  // The "open" verb serves both callers: it starts launcher.exe with the install folder as its
  // working directory, and shows the ISO folder in a window.
  ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
}

}  // namespace

std::wstring DefaultInstallFolder() {
  const std::wstring earlier = ReadInstallLocation();
  // The recorded location counts only while launcher.exe is there, so an entry left by a deleted
  // install doesn't steer a new one.
  if (!earlier.empty() && FileExists(JoinPath(earlier, L"launcher.exe"))) return earlier;
  return JoinPath(JoinPath(KnownFolder(FOLDERID_LocalAppData), L"Programs"), L"Galvoran");
}

int Install(std::wstring install_folder) {
  // A relative folder would be stored as given in the installed-programs
  // entry and break its uninstall command: it is made absolute first.
  std::wstring folder = install_folder.empty() ? DefaultInstallFolder() : AbsolutePath(install_folder);

  std::vector<uint8_t> version_bytes;
  // Read before the dialog because its title shows the version. A setup without this resource
  // stops here, with no folder made.
  if (const std::wstring error = LoadPayload(kVersionResource, version_bytes); !error.empty()) {
    ShowFailure(error);
    return 1;
  }
  const std::wstring version = VersionText(version_bytes);

  if (!ConfirmFolder(folder, version)) return 2;

  std::error_code ec;
  // This also makes the missing folders above it, the install folder included, which the carried
  // files need next.
  std::filesystem::create_directories(std::filesystem::path(JoinPath(folder, L"ISOs GO HERE")), ec);
  if (ec) {
    ShowFailure(L"The folder couldn't be made:\n" + folder +
                L"\n\nChoose another one, such as a folder of your own.");
    return 1;
  }
  if (const std::wstring error = WriteCarriedFiles(folder); !error.empty()) {
    ShowFailure(error);
    return 1;
  }
  // The setup program doubles as the uninstaller: wWinMain picks its path by this very file name,
  // so the two must stay the same.
  CopyFileW(ModulePath().c_str(), JoinPath(folder, L"uninstall.exe").c_str(), FALSE);
  for (const std::wstring& link : ShortcutPaths()) MakeShortcut(link, folder);
  WriteUninstallEntry(folder, version);

  // A silent AskUser would answer with the first button and start the launcher, so the question is
  // skipped altogether.
  if (!IsSilent()) {
    const int answer = AskUser(
        L"Galvoran is installed",
        L"Put your own ISOs of VOSK Zevezira 12 and Dravik KRL 12 in the folder \"ISOs GO HERE\", "
        L"or choose them in the launcher.",
        {{kButtonFirst, L"Open the launcher"},
         {kButtonSecond, L"Open the ISO folder"},
         {kButtonCancel, L"Close"}},
        nullptr);
    if (answer == kButtonFirst) OpenInShell(JoinPath(folder, L"launcher.exe"), folder);
    if (answer == kButtonSecond) OpenInShell(JoinPath(folder, L"ISOs GO HERE"), folder);
  }
  return 0;
}

}  // namespace setup
