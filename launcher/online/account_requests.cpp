/*
 * Runs sign-up, sign-in, account deletion and sign-out against the relay on detached threads, so
 * the caller doesn't wait for the network. The first three share one state: TakeBusy claims it, a
 * thread does the request, and SetAccountResult publishes the message and ends the Busy state, so
 * one of them runs at a time. The caller polls AccountState and reads AccountMessage. Sign-out
 * stays outside this state and reports nothing. Session data goes through the account store under
 * AccountMutex, which isn't held during a relay call.
 */
#include <atomic>
#include <memory>
#include <thread>

#include "launcher/online/account.h"
#include "launcher/online/account_messages.h"
#include "launcher/online/password_key.h"
#include "launcher/online/relay/relay_request.h"
#include "launcher/online/relay/relay_text.h"
#include "launcher/online/session_protect.h"
#include "launcher/online/session_rules.h"

namespace {

std::atomic<int> g_state{static_cast<int>(RequestState::Idle)};

struct SignInRecord {
  std::string path;
  std::string email;
  std::string username;
  std::string password;
  ~SignInRecord() { WipeText(password); }
};

struct DeleteRecord {
  std::string email;
  std::string token;
  std::string password;
  ~DeleteRecord() {
    WipeText(password);
    WipeText(token);
  }
};

// The exchange tests and claims in one step, so of two callers at once only one gets true. When
// Busy is already there, it writes the same value back and changes nothing.
bool TakeBusy() {
  return g_state.exchange(static_cast<int>(RequestState::Busy)) != static_cast<int>(RequestState::Busy);
}

void SignInThread(std::unique_ptr<SignInRecord> record) {
  std::string key = PreparePasswordKey(record->email, record->password);
  WipeText(record->password);
  if (key.empty()) {
    SetAccountResult(RequestState::Failed, kNoPasswordKeyText);
    return;
  }
  std::string body = "email: " + record->email;
  if (!record->username.empty()) body += "\nusername: " + record->username;
  body += "\nkey: " + key + "\n";
  WipeText(key);
  std::string answer;
  const uint32_t status = RelayRequest("POST", record->path, body, &answer, "", kRelayAnswerCap);
  WipeText(body);
  std::string token = LineValue(answer, "token: ");
  const std::string name = LineValue(answer, "username: ");
  // The token goes into headers and the name into file names: an answer
  // whose token or name couldn't be used counts as one without them.
  if ((status == 200 || status == 201) && IsSafeToken(token) && IsSafeUsername(name)) {
    {
      // The lock covers the save too, as SaveSession expects, and ends before SetAccountResult,
      // which takes the same non-recursive mutex and would deadlock inside it.
      std::lock_guard<std::mutex> lock(AccountMutex());
      AccountRecord& store = AccountStoreLocked();
      store.token = token;
      store.username = name;
      store.role = LineValue(answer, "role: ");
      store.email = record->email;
      SaveSession();
    }
    WipeText(token);
    WipeText(answer);
    SetAccountResult(RequestState::Done, "");
    return;
  }
  WipeText(token);
  // The error text is made from the answer, so it must come before the wipe. A 200 with an
  // unusable token or name ends here too.
  const std::string message = AccountErrorText(status, answer);
  WipeText(answer);
  SetAccountResult(RequestState::Failed, message);
}

void DeleteAccountThread(std::unique_ptr<DeleteRecord> record) {
  // The request goes out even without a key: the relay then refuses it.
  std::string key = PreparePasswordKey(record->email, record->password);
  WipeText(record->password);
  std::string body = "token: " + record->token + "\nkey: " + key + "\n";
  WipeText(key);
  std::string answer;
  const uint32_t status = RelayRequest("POST", "/account/delete", body, &answer, "", kRelayAnswerCap);
  WipeText(body);
  if (status == 200) {
    ClearSession();
    SetAccountResult(RequestState::Done, "");
  } else if (status == 403) {
    SetAccountResult(RequestState::Failed, kWrongPasswordText);
  } else {
    SetAccountResult(RequestState::Failed, AccountErrorText(status, answer));
  }
}

void SignOutThread(std::string token) {
  std::string body = "token: " + token + "\n";
  WipeText(token);
  std::string answer;
  RelayRequest("POST", "/account/signout", body, &answer, "", kRelayAnswerCap);
  WipeText(body);
}

}  // namespace

void SetAccountResult(RequestState state, const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(AccountMutex());
    AccountStoreLocked().message = message;
  }
  // Stored after the message, so whoever sees Done or Failed finds the message that belongs to it.
  // Storing either also lets the next request through TakeBusy.
  g_state.store(static_cast<int>(state));
}

RequestState AccountState() { return static_cast<RequestState>(g_state.load()); }

std::string AccountMessage() {
  std::lock_guard<std::mutex> lock(AccountMutex());
  return AccountStoreLocked().message;
}

void ResetAccountState() {
  int expected = g_state.load();
  // A failed exchange reloads expected, so a request that turns the state Busy between load and
  // exchange ends the loop and keeps its state. A plain store could reset it to Idle and let a
  // second request in beside it.
  while (expected != static_cast<int>(RequestState::Busy) &&
         !g_state.compare_exchange_weak(expected, static_cast<int>(RequestState::Idle))) {
  }
}

void StartAccountRequest(const std::string& path, const std::string& email, const std::string& username,
                         const std::string& password) {
  if (!TakeBusy()) return;
  auto record = std::make_unique<SignInRecord>();
  record->path = path;
  record->email = NormalizeEmail(email);
  record->username = username;
  record->password = password;
  std::thread(SignInThread, std::move(record)).detach();
}

void SignUp(const std::string& email, const std::string& username, const std::string& password) {
  StartAccountRequest("/account/signup", email, username, password);
}

void SignIn(const std::string& email, const std::string& password) {
  StartAccountRequest("/account/signin", email, "", password);
}

void DeleteAccount(const std::string& password) {
  if (!TakeBusy()) return;
  auto record = std::make_unique<DeleteRecord>();
  {
    std::lock_guard<std::mutex> lock(AccountMutex());
    record->email = AccountStoreLocked().email;
    record->token = AccountStoreLocked().token;
  }
  record->password = password;
  std::thread(DeleteAccountThread, std::move(record)).detach();
}

void SignOut() {
  // The token is copied first because ClearSession wipes the stored one. The local session ends at
  // once, whatever the relay answers.
  std::string token = SessionToken();
  ClearSession();
  if (!token.empty()) std::thread(SignOutThread, std::move(token)).detach();
}
