// The local profile and the console identity of this process, loaded from
// the shared folder on first use (and created there when none is valid).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "services/profile_format/console_file.h"
#include "services/profile_format/profile_file.h"

const LocalProfile& GetLocalProfile();
const ConsoleIdentity& GetConsoleIdentity();

// The loaders themselves, on a given shared folder (for tests).
LocalProfile LoadLocalProfile(const std::filesystem::path& shared_folder);
ConsoleIdentity LoadConsoleIdentity(const std::filesystem::path& shared_folder);

// n random bytes from the system's cryptographic generator; when that
// fails, from a pseudo-random generator seeded with the time, the process
// and the thread, so two users or processes don't draw the same bytes.
void RandomBytes(uint8_t* out, size_t n);
