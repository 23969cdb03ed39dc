// The user imports: sign-in state, XUID, name, sign-in info, privileges and
// the sign-in screen (which signs user 0 in without showing anything).
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "net/online_settings.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"
#include "runtime/log/shared_data_dir.h"
#include "runtime/log/text_convert.h"
#include "runtime/kernel/system/notifications.h"
#include "services/xam/user/local_profile_store.h"
#include "services/xam/user/system_notifications.h"
#include "services/xam/user/user_state.h"

namespace {

constexpr uint32_t kErrorNoSuchUser = 1317;

// Only the variable's presence counts, not its value. It is read once during static
// initialization, and nothing in this file sets the flag back to false.
std::atomic<bool> g_signed_in{std::getenv("VOSK_AUTOSIGNIN") != nullptr};  // AutoSignIn
std::atomic<bool> g_profile_logged{false};

bool UserZeroSignedIn(uint32_t user_index) { return user_index == 0 && g_signed_in.load(); }

std::string OnlineNameSetting() {
  const char* value = std::getenv("VOSK_ONLINE_NAME");
  return value ? std::string(value) : std::string();
}

}  // namespace

bool UserSignedIn() { return g_signed_in.load(); }

namespace {
// New notification listeners ask the user's sign-in state through this.
const bool g_signed_in_query_installed = (SetSignedInQuery(&UserSignedIn), true);
}  // namespace

const LocalProfile& UserProfile() {
  const LocalProfile& profile = GetLocalProfile();
  // The exchange lets exactly one caller see false, so concurrent first calls still log one line.
  if (!g_profile_logged.exchange(true)) {
    Log("user: profile '%s' (XUID %016llX), from %s", profile.gamertag.c_str(),
        static_cast<unsigned long long>(profile.xuid),
        WideToAnsi(SharedDataDir().wstring()).c_str());
  }
  return profile;
}

// Only A to Z are folded, so "Bob" and "bob" give the same XUID while bytes outside ASCII are
// hashed as they are. A final hash of 0x123456789ABCDEF0 becomes 0x000956789ABCDEF0.
uint64_t OnlineXuidOf(std::string_view name) {
  uint64_t h = kOnlineXuidSeed;
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
    h ^= byte;
    h *= 0x100000001B3ull;
  }
  return (h & 0xFFFFFFFFFFFFull) | 0x0009000000000000ull;
}

// Hashes the whole name, although UserName cuts it to 15 bytes: two long names can look the same
// and still have different XUIDs.
uint64_t OnlineXuid() {
  const std::string name = OnlineNameSetting();
  return OnlineXuidOf(name.empty() ? UserProfile().gamertag : name);
}

// Offline, the name setting is ignored and the gamertag is used.
std::string UserName() {
  const std::string name = OnlineNameSetting();
  if (IsOnline() && !name.empty()) return name.substr(0, 15);
  return UserProfile().gamertag;
}

uint64_t UserXuid() { return IsOnline() ? OnlineXuid() : UserProfile().xuid; }

// Answers 0 for signed out or any user but 0, 1 for signed in locally and 2 for online. r3 carries
// both the argument and the result, so it is read before it is overwritten.
GUEST_IMPORT(XamUserGetSigninState) {
  if (!UserZeroSignedIn(GuestArg32(ctx.r3))) {
    ctx.r3 = 0;
    return;
  }
  // Called for its side effect: the profile is loaded and logged by the time a title learns that
  // the user is signed in.
  UserProfile();
  ctx.r3 = 1 + (IsOnline() ? 1 : 0);
}

GUEST_IMPORT(XamUserGetXUID) {
  if (!UserZeroSignedIn(GuestArg32(ctx.r3))) {
    ctx.r3 = kErrorNoSuchUser;
    return;
  }
  const uint32_t out = GuestArg32(ctx.r5);
  // A null or invalid address skips the store, yet the call still reports success.
  if (out != 0 && GuestRangeValid(out, 8)) StoreBE64(GuestToHost(out), UserXuid());
  ctx.r3 = 0;
}

GUEST_IMPORT(XamUserGetName) {
  if (!UserZeroSignedIn(GuestArg32(ctx.r3))) {
    ctx.r3 = kErrorNoSuchUser;
    return;
  }
  const uint32_t buffer = GuestArg32(ctx.r4);
  const uint32_t size = GuestArg32(ctx.r5);
  // A size of 0 must stop here, because size - 1 would wrap to a huge count.
  if (buffer != 0 && size != 0) {
    // Only the name and its zero are written, so only those bytes need to
    // be guest memory (a title may state a larger size than it has).
    const std::string name = UserName();
    // The size includes the closing zero: a size of 5 and a 10-byte name give 4 bytes and the
    // zero.
    const size_t n = std::min<size_t>(size - 1, name.size());
    if (GuestRangeValid(buffer, n + 1)) {
      std::memcpy(GuestToHost(buffer), name.data(), n);
      GuestToHost(buffer)[n] = 0;
    }
  }
  ctx.r3 = 0;
}

GUEST_IMPORT(XamUserGetSigninInfo) {
  if (!UserZeroSignedIn(GuestArg32(ctx.r3))) {
    ctx.r3 = kErrorNoSuchUser;
    return;
  }
  const uint32_t info = GuestArg32(ctx.r5);
  if (info != 0 && GuestRangeValid(info, 40)) {
    uint8_t* p = GuestToHost(info);
    // Clears the whole 40-byte record first, so fields not stored below read as zero.
    std::memset(p, 0, 40);
    const bool online = IsOnline();
    StoreBE64(p, UserXuid());
    StoreBE32(p + 8, online ? 1 : 0);
    // The same 1 or 2 that XamUserGetSigninState answers.
    StoreBE32(p + 12, 1 + (online ? 1 : 0));
    const std::string name = UserName();
    // At most 15 bytes are copied from offset 24, so the byte at offset 39 stays zero and ends the
    // name.
    std::memcpy(p + 24, name.data(), std::min<size_t>(15, name.size()));
  }
  ctx.r3 = 0;
}

// Every privilege is granted to a signed-in user 0; the one asked for isn't looked at.
GUEST_IMPORT(XamUserCheckPrivilege) {
  if (!UserZeroSignedIn(GuestArg32(ctx.r3))) {
    ctx.r3 = kErrorNoSuchUser;
    return;
  }
  const uint32_t out = GuestArg32(ctx.r5);
  if (out != 0 && GuestRangeValid(out, 4)) StoreBE32(GuestToHost(out), 1);
  ctx.r3 = 0;
}

GUEST_IMPORT(XamShowSigninUI) {
  // The state changes before any notification goes out, so a listener that asks for it at once
  // sees the user signed in. The exchange also gives the old state, so only the first call
  // announces a sign-in change.
  const bool was_signed_in = g_signed_in.exchange(true);
  Log("user: sign-in UI requested (panes %u, flags %08X); '%s' %s on user 0", GuestArg32(ctx.r3),
      GuestArg32(ctx.r4), UserProfile().gamertag.c_str(),
      was_signed_in ? "was already signed in" : "signs in");
  // Titles see the screen open and close around the sign-in, even on repeated calls, though
  // nothing is drawn.
  SendXamNotification(kNotifySystemUi, 1);
  if (!was_signed_in) SendXamNotification(kNotifySigninChanged, 1);
  SendXamNotification(kNotifySystemUi, 0);
  ctx.r3 = 0;
}
