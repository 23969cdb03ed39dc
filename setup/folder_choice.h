// The confirm dialog's "Change folder...": the folder picker, and the free
// space shown for a folder that may not exist yet.
#pragma once

#include <cstdint>
#include <string>

namespace setup {

// The picked folder with "Galvoran" joined unless its last part is exactly
// that; `current` when the picker can't be made or is cancelled.
std::wstring ChooseInstallFolder(const std::wstring& current);
// Whole GiB free to the caller on the volume of the nearest existing folder
// at or above `folder`; 0 when that can't be asked.
uint64_t FreeGigabytes(const std::wstring& folder);

}  // namespace setup
