#include "launcher/online/account.h"

#include <mutex>

// Until the relay client is built nobody can sign in: there is no saved
// session to restore and every request ends as the relay's "not open" answer.
namespace {
std::mutex g_account_mutex;
std::atomic<int> g_state{static_cast<int>(RequestState::Idle)};
std::string g_message;

void RefuseRequest() {
  if (g_state.load() == static_cast<int>(RequestState::Busy)) return;
  std::lock_guard<std::mutex> lock(g_account_mutex);
  g_message = "Accounts aren't open yet.";
  g_state = static_cast<int>(RequestState::Failed);
}
}  // namespace

void LoadSavedSession() {}
bool IsSignedIn() { return false; }
std::string AccountUsername() { return {}; }
bool IsOwner() { return false; }
RequestState AccountState() { return static_cast<RequestState>(g_state.load()); }

std::string AccountMessage() {
  std::lock_guard<std::mutex> lock(g_account_mutex);
  return g_message;
}

void ResetAccountState() {
  int expected = g_state.load();
  if (expected != static_cast<int>(RequestState::Busy)) {
    g_state.compare_exchange_strong(expected, static_cast<int>(RequestState::Idle));
  }
}

void SignUp(const std::string&, const std::string&, const std::string&) { RefuseRequest(); }
void SignIn(const std::string&, const std::string&) { RefuseRequest(); }
void SignOut() {}
