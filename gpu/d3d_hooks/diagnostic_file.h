// Diagnostic files under "userdata": written under a side name and moved
// into place, so a reader never sees half a file.
#pragma once
#include <cstddef>
#include <string>

// Creates the folders of path as needed. False when the file can't be
// written (nothing is left behind).
bool WriteDiagnosticFile(const std::wstring& path, const void* data, size_t size);
