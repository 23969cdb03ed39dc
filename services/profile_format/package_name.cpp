/*
 * Applies the common file-name rule to package names; length is not checked.
 */
#include "services/profile_format/package_name.h"

#include "services/profile_format/windows_file_name.h"

bool IsValidPackageName(std::string_view name) { return IsWindowsFileName(name); }
