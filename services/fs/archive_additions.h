// Finding the addition of a disc archive: a disc file whose stem begins
// "qkl_" may have "<stem>.add" in the addons folder of the user data, with
// preview placeholders listed in addons/previews.txt. Each archive is looked
// up once per process (by its full host path); a missing, refused or
// switched-off (VOSK_NOADDONS) addition is remembered as none.
#pragma once
#include <string>

#include "services/fs/kfile.h"

ArchiveAddition* LookupAddition(const std::wstring& archive_host_path);

// Closes every addition file and forgets every lookup. For tests that remove
// their folders: no open file may use an addition afterwards.
void ReleaseAdditionsForTests();
