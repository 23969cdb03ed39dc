// The installer's dialogs. TaskDialogIndirect is imported from the common
// controls by ordinal 345 (version 6, bound through the manifest).
#include "ask_user.h"

#include <commctrl.h>

namespace setup {
namespace {

bool g_silent = false;
std::wstring g_shortcut_folder;

}  // namespace

void SetSilent(bool silent) { g_silent = silent; }
bool IsSilent() { return g_silent; }
void SetShortcutFolder(const std::wstring& folder) { g_shortcut_folder = folder; }
const std::wstring& ShortcutFolder() { return g_shortcut_folder; }

// When silent, the first button's id is the answer, so callers must put the choice meant for
// unattended runs first. An empty list answers IDOK.
int AskUser(const std::wstring& instruction, const std::wstring& content,
            std::vector<DialogButton> buttons, const wchar_t* icon) {
  // The button list is passed on by a cast below, so both structs must keep the same size and
  // layout.
  static_assert(sizeof(DialogButton) == sizeof(TASKDIALOG_BUTTON));
  if (g_silent) return buttons.empty() ? IDOK : buttons.front().id;
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW | TDF_SIZE_TO_CONTENT;
  // hMainIcon and pszMainIcon share a union, and the flag tells the dialog which one to read.
  if (icon == nullptr) {
    config.dwFlags |= TDF_USE_HICON_MAIN;
    config.hMainIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  } else {
    config.pszMainIcon = icon;
  }
  config.pszWindowTitle = L"Galvoran";
  config.pszMainInstruction = instruction.c_str();
  config.pszContent = content.c_str();
  if (buttons.empty()) {
    config.dwCommonButtons = TDCBF_OK_BUTTON;
  } else {
    config.pButtons = reinterpret_cast<const TASKDIALOG_BUTTON*>(buttons.data());
    config.cButtons = static_cast<UINT>(buttons.size());
  }
  // Zero makes the first button the default, which matches the silent answer.
  config.nDefaultButton = 0;
  // Set beforehand because the call's result isn't checked: if the dialog fails to appear, the
  // answer remains a cancel.
  int answer = IDCANCEL;
  TaskDialogIndirect(&config, &answer, nullptr, nullptr);
  return answer;
}

void ShowFailure(const std::wstring& message) {
  AskUser(L"That didn't work", message, {}, TD_ERROR_ICON);
}

}  // namespace setup
