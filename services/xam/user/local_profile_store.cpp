/*
 * Loads the local profile and the console identity from a shared folder, and draws and stores
 * random ones when the lookup finds nothing usable. Each loader holds the same mutex from lookup
 * to write, so two threads of this process can't both create one. The getters keep their first
 * result for the rest of the process, so later changes to the files go unseen.
 */
#include "services/xam/user/local_profile_store.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>
#include <mutex>
#include <random>

#include "runtime/log/shared_data_dir.h"
#include "runtime/memory/srw_lock.h"
#include "runtime/log/text_convert.h"
#include "services/profile_format/side_file_write.h"

namespace {

SrwMutex g_profile_mutex;  // ProfileMutex

// Seeded once, on first use. Drawing changes the generator's state, so callers must hold a lock,
// as RandomBytes does.
std::mt19937_64& FallbackGenerator() {
  static std::mt19937_64 generator = [] {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // The 64-bit counter and time are split into halves because seed_seq keeps only 32 bits of
    // each element.
    const uint32_t parts[] = {static_cast<uint32_t>(counter.QuadPart),
                       static_cast<uint32_t>(counter.QuadPart >> 32), static_cast<uint32_t>(now.dwLowDateTime),
                       static_cast<uint32_t>(now.dwHighDateTime), static_cast<uint32_t>(GetCurrentProcessId()),
                       static_cast<uint32_t>(GetCurrentThreadId()),
                       static_cast<uint32_t>(std::random_device{}())};
    std::seed_seq seed(std::begin(parts), std::end(parts));
    return std::mt19937_64(seed);
  }();
  return generator;
}

std::string FolderNameToAnsi(const std::wstring& name) { return WideToAnsi(name); }

}  // namespace

void RandomBytes(uint8_t* out, size_t n) {
  // The result is an NTSTATUS: negative values are failures, so zero and above means the buffer is
  // filled.
  if (BCryptGenRandom(nullptr, out, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0) {
    return;
  }
  static SrwMutex fallback_mutex;
  std::lock_guard hold(fallback_mutex);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(FallbackGenerator()());
}

LocalProfile LoadLocalProfile(const std::filesystem::path& shared_folder) {
  std::lock_guard hold(g_profile_mutex);
  const std::filesystem::path profiles = shared_folder / L"profiles";
  std::error_code ec;
  std::filesystem::create_directories(profiles, ec);
  LocalProfile profile;
  if (FindLocalProfile(profiles, &FolderNameToAnsi, profile)) return profile;
  uint8_t bytes[8];
  RandomBytes(bytes, sizeof(bytes));
  uint64_t random = 0;
  // Byte 0 ends up lowest: bytes 01 02 followed by six zeros give 0x0201.
  for (int i = 7; i >= 0; --i) random = (random << 8) | bytes[i];
  profile.xuid = NewProfileXuid(random);
  profile.gamertag = kDefaultGamertag;
  WriteNewProfile(profiles, profile);  // a failure leaves the profile usable
  return profile;
}

ConsoleIdentity LoadConsoleIdentity(const std::filesystem::path& shared_folder) {
  std::lock_guard hold(g_profile_mutex);
  const std::filesystem::path file = shared_folder / L"console.ini";
  ConsoleIdentity identity;
  if (ConsoleIdentityFromIni(ReadIniFile(file), identity)) return identity;
  // Clears any fields a failed parse may have filled, so the new identity doesn't mix with a
  // rejected one.
  identity = ConsoleIdentity{};
  RandomBytes(identity.console_id, sizeof(identity.console_id));
  RandomBytes(identity.signing_key, sizeof(identity.signing_key));
  // The write's result isn't checked: the caller gets the new identity even when it couldn't be
  // stored.
  WriteFileReplacing(file, ConsoleIniText(identity));
  return identity;
}

const LocalProfile& GetLocalProfile() {
  static const LocalProfile profile = LoadLocalProfile(SharedDataDir());
  return profile;
}

const ConsoleIdentity& GetConsoleIdentity() {
  static const ConsoleIdentity identity = LoadConsoleIdentity(SharedDataDir());
  return identity;
}
