// The install flow: confirm the folder, write the carried files, the
// uninstaller, the shortcuts and the installed-programs entry.
#pragma once

#include <string>

namespace setup {

// install_folder: "/D=" of the command line ("" for the default rule).
// Answers 0 (installed), 1 (a failure was reported) or 2 (cancelled).
int Install(std::wstring install_folder);

// The folder an install without "/D=" goes to: an earlier install's
// InstallLocation while its launcher.exe is there, else
// LocalAppData\Programs\Galvoran.
std::wstring DefaultInstallFolder();

}  // namespace setup
