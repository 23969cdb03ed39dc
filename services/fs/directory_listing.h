// Folder listings for the guest (NtQueryDirectoryFile).
#pragma once
#include <string>

// A listing pattern names files of one folder only: no "\", "/", ":" or
// "..", so a listing never reaches outside the folder it was asked of.
bool ListingPatternAllowed(const std::string& pattern);
