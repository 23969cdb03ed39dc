/*
 * Holds the process's one account record and mirrors it to disk. LoadSavedSession restores it and
 * starts CheckSessionThread, which asks the relay about the token and then refreshes or clears the
 * session. The getters lock g_mutex and return copies, so their callers hold no reference into the
 * store. SaveSession takes no lock: g_mutex isn't recursive, and its callers, here ClearSession
 * and CheckSessionThread, already hold it.
 */
#include "launcher/online/account_store.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "launcher/online/file_bytes.h"
#include "launcher/online/relay/relay_request.h"
#include "launcher/online/relay/relay_text.h"
#include "launcher/online/session_protect.h"
#include "launcher/online/session_rules.h"
#include "launcher/shell/folders/data_folders.h"
#include "services/profile_format/side_file_write.h"

namespace {
std::mutex g_mutex;
AccountRecord g_store;
std::atomic<int> g_checks_done{0};
}  // namespace

std::mutex& AccountMutex() { return g_mutex; }
AccountRecord& AccountStoreLocked() { return g_store; }

std::filesystem::path AccountFilePath() { return DataFolder() / L"account.txt"; }
std::filesystem::path SessionFilePath() { return DataFolder() / L"session.bin"; }

void SaveSession() {
  std::error_code ec;
  if (g_store.token.empty()) {
    std::filesystem::remove(AccountFilePath(), ec);
    std::filesystem::remove(SessionFilePath(), ec);
    return;
  }
  std::filesystem::create_directories(DataFolder(), ec);
  // account.txt carries only the username and role, as plain text; the token and e-mail go into
  // the protected session.bin.
  WriteFileReplacing(AccountFilePath(),
                   ToTextFileLines("username=" + g_store.username + "\nrole=" + g_store.role + "\n"));
  std::string plain = MakeSessionText(g_store.token, g_store.email);
  std::string protected_bytes;
  // When protection fails the old session.bin stays: the token is never
  // written in the clear.
  if (ProtectSessionText(plain, &protected_bytes)) WriteFileReplacing(SessionFilePath(), protected_bytes);
  WipeText(plain);
}

void LoadSavedSession() {
  const std::string account = FromTextFileLines(ReadFileBytes(AccountFilePath()));
  const std::string sealed = ReadFileBytes(SessionFilePath());
  // Without session.bin there is no session to restore, even when account.txt still names a user.
  if (sealed.empty()) return;
  std::string plain;
  if (!UnprotectSessionText(sealed, &plain)) return;
  std::optional<SessionText> session = AcceptSessionText(plain);
  WipeText(plain);
  if (!session) return;
  std::string username = LineValue(account, "username=");
  // A name that couldn't be a file name is left for the session check to fill.
  if (!IsSafeUsername(username)) username.clear();
  std::string token;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_store.email = session->email;
    g_store.token = session->token;
    g_store.username = username;
    g_store.role = LineValue(account, "role=");
    // The thread gets its own copy, which it later compares with the store to notice a changed
    // session.
    token = g_store.token;
  }
  WipeText(session->token);
  std::thread(CheckSessionThread, std::move(token)).detach();
}

void CheckSessionThread(std::string token) {
  std::string body = "token: " + token + "\n";
  std::string answer;
  const uint32_t status = RelayRequest("POST", "/account/me", body, &answer, "", kRelayAnswerCap);
  WipeText(body);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A sign-out or a new sign-in meanwhile: the answer is about a session
    // that is gone.
    if (g_store.token == token) {
      if (status == 200) {
        const std::string name = LineValue(answer, "username: ");
        if (IsSafeUsername(name)) {
          g_store.username = name;
          g_store.role = LineValue(answer, "role: ");
          SaveSession();
        }
      } else if (status == 401) {
        // An empty token makes SaveSession remove both files. Statuses other than 200 and 401,
        // such as a 500, leave the session as it was, so a relay failure signs nobody out.
        g_store.token.clear();
        g_store.username.clear();
        g_store.role.clear();
        SaveSession();
      }
    }
  }
  WipeText(token);
  // Counted after the store is updated and on every outcome, so a higher count means the check's
  // effect is already visible.
  ++g_checks_done;
}

int FinishedSessionChecks() { return g_checks_done.load(); }

bool IsSignedIn() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return !g_store.token.empty();
}

bool IsOwner() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return !g_store.token.empty() && g_store.role.size() == 5 && g_store.role == "owner";
}

std::string AccountUsername() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_store.username;
}

std::string SessionToken() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_store.token;
}

std::string AccountEmail() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_store.email;
}

void ClearSession() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // clear() alone drops the length and can leave the token's bytes in memory, so they are wiped
  // first.
  WipeText(g_store.token);
  g_store.token.clear();
  g_store.username.clear();
  g_store.role.clear();
  SaveSession();
}
