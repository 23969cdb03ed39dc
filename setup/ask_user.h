// Every question and message of the installer: a task dialog titled
// "Galvoran", or, when silent, the first answer without a window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace setup {

// Laid out like the platform's packed TASKDIALOG_BUTTON, so that a list is
// handed to the dialog unchanged.
#pragma pack(push, 1)
struct DialogButton {
  int id;
  const wchar_t* text;
};
#pragma pack(pop)

inline constexpr int kButtonFirst = 100, kButtonSecond = 101, kButtonCancel = IDCANCEL;

// The process-wide choices of the command line.
void SetSilent(bool silent);
bool IsSilent();
void SetShortcutFolder(const std::wstring& folder);
const std::wstring& ShortcutFolder();

// icon: nullptr for the program's own icon (icon resource 1), else a
// predefined task-dialog icon such as TD_ERROR_ICON. Answers the chosen
// button's id; 2 when the dialog is closed without a choice or can't appear.
int AskUser(const std::wstring& instruction, const std::wstring& content,
            std::vector<DialogButton> buttons, const wchar_t* icon);

// "That didn't work" with the message and the error icon (nothing when silent).
void ShowFailure(const std::wstring& message);

}  // namespace setup
