// Sign-up, sign-in, the saved session, its check, deletion and sign-out
// against the test relay that CTest starts for this program.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "launcher/online/account.h"
#include "launcher/online/file_bytes.h"
#include "launcher/online/relay/test_support/test_relay.h"
#include "launcher/online/session_protect.h"
#include "tests/support/run_program.h"

namespace {

using testrelay::ScopedEnv;
using testrelay::TestRelay;

// Already in normalised form, so it can be compared directly with what the client sends and
// stores.
const char kEmail[] = "kai@example.com";
const char kPassword[] = "Secret1!";

// Waits (up to a minute) until no account operation is Busy.
RequestState WaitForEnd() {
  // 600 rounds of 100 ms make the minute. After a timeout the result is still Busy, so callers
  // compare it with the end state they expect.
  for (int i = 0; i < 600 && AccountState() == RequestState::Busy; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return AccountState();
}

// Waits until `count` session checks have ended in this process.
bool WaitForChecks(int count) {
  // The count covers the whole process, so callers read it before they start a check and wait for
  // that value plus one.
  for (int i = 0; i < 600 && FinishedSessionChecks() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return FinishedSessionChecks() >= count;
}

// A file that can't be unprotected gives a marker text, which then shows up in the failed
// comparison.
std::string Unprotected(const std::filesystem::path& file) {
  std::string plain;
  if (!UnprotectSessionText(ReadFileBytes(file), &plain)) return "(not protected data)";
  return plain;
}

// Gives each test a data folder of its own and a relay that has been reset. The client finds both
// through environment variables. The members are built in the order they are declared, so the two
// variables must come after the folder and the relay whose values they take.
class AccountRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing relay is reported
    // here and not as a string of failed requests.
    ASSERT_TRUE(relay_.running()) << "no test relay: relay\\launcher_online.port is missing";
    relay_.Reset();
    // The wait comes first: a request still running could store a session after the clearing, and
    // ResetAccountState does nothing while Busy.
    WaitForEnd();
    ClearSession();
    ResetAccountState();
  }
  void TearDown() override {
    // A request thread must have ended before the data folder goes away with the fixture.
    WaitForEnd();
    ClearSession();
    ResetAccountState();
  }

  void SignUpKai() {
    // The blanks and capitals are deliberate: the tests expect kEmail in the request and in the
    // stored session.
    SignUp("  Kai@Example.COM\t", "kaidoe", kPassword);
    ASSERT_EQ(WaitForEnd(), RequestState::Done) << AccountMessage();
  }
  // Forgets the session in memory but keeps its files, as a restart would.
  void KeepFilesAndForget() {
    // Both files are read before ClearSession, which removes them, and are written back
    // afterwards.
    const std::string account = ReadFileBytes(AccountFilePath());
    const std::string session = ReadFileBytes(SessionFilePath());
    ClearSession();
    WriteFileBytes(AccountFilePath(), account);
    WriteFileBytes(SessionFilePath(), session);
  }
  // The relay works out the key itself, so the client's result is checked against a second
  // calculation.
  std::string ExpectedKey(const std::string& email, const std::string& password) const {
    return relay_.Control("POST", "/_test/pbkdf2", "email: " + email + "\npassword: " + password + "\n");
  }

  testkit::TempFolder data_;
  TestRelay relay_{"launcher_online"};
  ScopedEnv relay_env_{L"LAUNCHER_RELAY", WidenAscii(relay_.address()).c_str()};
  ScopedEnv data_env_{L"LAUNCHER_DATA", data_.path().c_str()};
};

// Follows one sign-up through the request body, the state in memory and the two files on disk.
TEST_F(AccountRelay, SignUpSendsTheFormAndKeepsTheSession) {
  SignUpKai();
  const std::string key = ExpectedKey(kEmail, kPassword);
  // Makes sure the relay answered with a key; otherwise the body below would be compared with some
  // error text.
  ASSERT_EQ(key.size(), 64u);
  // The exact comparison also shows that no other field is sent, in particular not the password
  // itself.
  EXPECT_EQ(relay_.LastBody("/account/signup"),
            std::string("email: ") + kEmail + "\nusername: kaidoe\nkey: " + key + "\n");
  EXPECT_TRUE(IsSignedIn());
  EXPECT_FALSE(IsOwner());
  EXPECT_EQ(AccountUsername(), "kaidoe");
  EXPECT_EQ(AccountEmail(), kEmail);
  EXPECT_EQ(AccountMessage(), "");
  const std::string token = SessionToken();
  ASSERT_EQ(token.size(), 64u);
  // The readable file holds only the name and the role; token and e-mail belong in the protected
  // one.
  EXPECT_EQ(ReadFileBytes(AccountFilePath()), "username=kaidoe\r\nrole=player\r\n");
  const std::string sealed = ReadFileBytes(SessionFilePath());
  EXPECT_EQ(sealed.find(token), std::string::npos) << "the token is in session.bin in the clear";
  // The format is the token, a line feed and the e-mail, with nothing after it.
  EXPECT_EQ(Unprotected(SessionFilePath()), token + "\n" + kEmail);
  // No file of this name may remain next to session.bin once the session is stored.
  EXPECT_FALSE(std::filesystem::exists(data_.path() / L"session.bin.new"));
}

// Signs in to an account whose role was changed on the relay after sign-up, so the owner role can
// come only from the new answer.
TEST_F(AccountRelay, SignInSendsNoUsernameAndTakesTheRole) {
  SignUpKai();
  SignOut();
  relay_.SetRole(kEmail, "owner");
  // SignOut leaves the state at Done, so it is set back to Idle before the next request.
  ResetAccountState();
  // Another spelling of the same address; the body must still hold kEmail, and the key must match
  // the one derived from it.
  SignIn("KAI@example.com ", kPassword);
  ASSERT_EQ(WaitForEnd(), RequestState::Done) << AccountMessage();
  EXPECT_EQ(relay_.LastBody("/account/signin"),
            std::string("email: ") + kEmail + "\nkey: " + ExpectedKey(kEmail, kPassword) + "\n");
  EXPECT_TRUE(IsOwner());
  EXPECT_EQ(ReadFileBytes(AccountFilePath()), "username=kaidoe\r\nrole=owner\r\n");
  EXPECT_EQ(Unprotected(SessionFilePath()), SessionToken() + "\n" + kEmail);
}

// Each row makes the relay misbehave in one way and expects Failed, the right text and no trace of
// a session.
TEST_F(AccountRelay, EveryFailureHasItsMessage) {
  // One character short of the 64 a token needs. The answer therefore counts as a refusal although
  // its status is 201, and its 101 bytes are shown uncut, with a capital "T" and a full stop.
  const std::string short_token = "token: " + std::string(63, 'a') + "\nusername: kaidoe\nrole: player\n";
  struct Case {
    std::string fault;
    std::string message;
  } cases[] = {
      {"kind: close\n", "No answer. Are you online?"},
      {"kind: status\nstatus: 404\nbody: no\n", "Accounts aren't open yet."},
      {"kind: status\nstatus: 503\n", "Accounts aren't open yet."},
      {"kind: slow\n", "Too many at once. Try again in a minute."},
      {"kind: status\nstatus: 400\nbody: that e-mail is not known\n", "That e-mail is not known."},
      {"kind: status\nstatus: 502\nbody: bad gateway\n", "The account service has a problem (502). Try again later."},
      {"kind: status\nstatus: 201\nbody_hex: " + [&] {
         // The body holds line feeds, which would break up the line-based fault text, so it is
         // passed as hex digits.
         std::string hex;
         for (unsigned char c : short_token) {
           // Two digits and the closing zero byte.
           char b[3];
           snprintf(b, sizeof b, "%02x", c);
           hex += b;
         }
         return hex;
       }() + "\n",
       "T" + short_token.substr(1) + "."},
      // A name that couldn't be a file name counts as no name.
      {"kind: status\nstatus: 200\nbody: token: " + std::string(64, 'b') + "\n", "Token: " + std::string(64, 'b') + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The fault is set up again for each row, just before the sign-in it is meant for.
    relay_.Control("POST", "/_test/fault", "path: /account/signin\ncount: 1\n" + c.fault);
    SignIn(kEmail, kPassword);
    ASSERT_EQ(WaitForEnd(), RequestState::Failed);
    EXPECT_EQ(AccountMessage(), c.message);
    EXPECT_FALSE(IsSignedIn());
    // Checked in every row, so a session file written before the answer was fully accepted would
    // be noticed.
    EXPECT_FALSE(std::filesystem::exists(SessionFilePath()));
  }
  // A 200 whose username holds a path separator is refused the same way.
  relay_.Control("POST", "/_test/fault",
                 "path: /account/signin\nkind: status\nstatus: 200\nbody_hex: " +
                     [] {
                       // The token is valid here, so the username alone must cause the refusal.
                       std::string body = "token: " + std::string(64, 'c') + "\nusername: ../evil\n";
                       std::string hex;
                       for (unsigned char ch : body) {
                         char b[3];
                         snprintf(b, sizeof b, "%02x", ch);
                         hex += b;
                       }
                       return hex;
                     }() + "\n");
  SignIn(kEmail, kPassword);
  ASSERT_EQ(WaitForEnd(), RequestState::Failed);
  EXPECT_FALSE(IsSignedIn());
}

// The delay of 2000 ms holds the first request open while the other two calls are made.
TEST_F(AccountRelay, SecondSignInWhileBusyDoesNothing) {
  relay_.Fault("/account/signin", "delay", "ms: 2000\n");
  SignIn(kEmail, kPassword);
  // Busy has to be visible as soon as SignIn returns. WaitForEnd relies on it: called right after
  // a request, it would otherwise return the state from before.
  EXPECT_EQ(AccountState(), RequestState::Busy);
  SignIn("other@example.com", kPassword);
  SignUp("other@example.com", "otherone", kPassword);
  // The relay was reset and no account was created, so the delayed sign-in ends as a refusal.
  ASSERT_EQ(WaitForEnd(), RequestState::Failed);
  EXPECT_EQ(AccountMessage(), "That e-mail and password don't match.");
  // A single line proves that neither the second sign-in nor the sign-up reached the relay.
  EXPECT_EQ(relay_.Log(), "POST /account/signin\n");
  // After Failed a new request starts.
  SignIn(kEmail, kPassword);
  ASSERT_EQ(WaitForEnd(), RequestState::Failed);
  EXPECT_EQ(relay_.Log(), "POST /account/signin\nPOST /account/signin\n");
  ResetAccountState();
  EXPECT_EQ(AccountState(), RequestState::Idle);
}

// Tries a wrong password, then a server error, then the right password. Only the last may end the
// session, so the user can try again after either failure.
TEST_F(AccountRelay, DeletionNeedsThePassword) {
  SignUpKai();
  const std::string token = SessionToken();
  DeleteAccount("Wrong1!");
  ASSERT_EQ(WaitForEnd(), RequestState::Failed);
  EXPECT_EQ(AccountMessage(), "That isn't the password.");
  EXPECT_TRUE(IsSignedIn());
  EXPECT_TRUE(std::filesystem::exists(SessionFilePath()));
  // The key comes from the password just typed and the e-mail of the session, which the caller
  // doesn't pass.
  EXPECT_EQ(relay_.LastBody("/account/delete"),
            "token: " + token + "\nkey: " + ExpectedKey(kEmail, "Wrong1!") + "\n");

  // This time the password is right, so only the status 500 can keep the account.
  relay_.Fault("/account/delete", "status", "status: 500\n");
  DeleteAccount(kPassword);
  ASSERT_EQ(WaitForEnd(), RequestState::Failed);
  EXPECT_EQ(AccountMessage(), "The account service has a problem (500). Try again later.");
  EXPECT_TRUE(IsSignedIn());

  DeleteAccount(kPassword);
  ASSERT_EQ(WaitForEnd(), RequestState::Done);
  EXPECT_FALSE(IsSignedIn());
  EXPECT_EQ(AccountUsername(), "");
  // The e-mail outlives the session in memory, while the username is emptied.
  EXPECT_EQ(AccountEmail(), kEmail);
  EXPECT_FALSE(std::filesystem::exists(AccountFilePath()));
  EXPECT_FALSE(std::filesystem::exists(SessionFilePath()));
  // The account is gone on the relay as well, not just on this PC.
  EXPECT_EQ(relay_.Accounts(), "");
}

// The local part must be finished when SignOut returns; the request to the relay may come later.
TEST_F(AccountRelay, SignOutIsImmediateAndTellsTheRelay) {
  SignUpKai();
  // Taken before SignOut, since the session is gone afterwards and the request must still carry
  // this token.
  const std::string token = SessionToken();
  SignOut();
  EXPECT_FALSE(IsSignedIn());
  EXPECT_EQ(AccountUsername(), "");
  EXPECT_EQ(AccountEmail(), kEmail);
  EXPECT_FALSE(std::filesystem::exists(AccountFilePath()));
  EXPECT_FALSE(std::filesystem::exists(SessionFilePath()));
  EXPECT_EQ(AccountState(), RequestState::Done);  // untouched
  std::string body;
  // The request runs on a detached thread, so its body is polled for about ten seconds.
  for (int i = 0; i < 100 && body.empty(); ++i) {
    uint32_t status = 0;
    body = relay_.Control("GET", "/_test/last_body?path=/account/signout", "", &status);
    // Until the request has arrived the answer isn't a 200; its text is dropped so that the loop
    // goes on.
    if (status != 200) body.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(body, "token: " + token + "\n");
  // Signed out already: no second request.
  SignOut();
  // Gives an unwanted second request time to show up in the log.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(relay_.Log(), "POST /account/signup\nPOST /account/signout\n");
}

// Restores the saved session four times, each time with a different answer from the relay. Every
// round reads the counter, forgets the session in memory, loads it from the files and waits for
// its check to end.
TEST_F(AccountRelay, SessionCheckAnswers) {
  SignUpKai();
  const std::string token = SessionToken();
  // 200 without a username changes nothing.
  relay_.Fault("/account/me", "status", "status: 200\nbody: role: owner\n");
  // Read before LoadSavedSession starts the check; read later, it might already include it.
  int checks = FinishedSessionChecks();
  KeepFilesAndForget();
  LoadSavedSession();
  EXPECT_TRUE(IsSignedIn());  // at once, before the check answers
  ASSERT_TRUE(WaitForChecks(checks + 1));
  EXPECT_EQ(AccountUsername(), "kaidoe");
  // The answer did hold an owner role, but without a username none of it is used.
  EXPECT_FALSE(IsOwner());
  EXPECT_EQ(relay_.LastBody("/account/me"), "token: " + token + "\n");

  // 200 with a username takes its role and saves it.
  relay_.SetRole(kEmail, "owner");
  checks = FinishedSessionChecks();
  KeepFilesAndForget();
  LoadSavedSession();
  ASSERT_TRUE(WaitForChecks(checks + 1));
  EXPECT_TRUE(IsOwner());
  // The new role must also reach the file, or the next start would restore the old one.
  EXPECT_EQ(ReadFileBytes(AccountFilePath()), "username=kaidoe\r\nrole=owner\r\n");

  // Any other status keeps the session.
  relay_.Fault("/account/me", "status", "status: 500\n");
  checks = FinishedSessionChecks();
  KeepFilesAndForget();
  LoadSavedSession();
  ASSERT_TRUE(WaitForChecks(checks + 1));
  // A server error says nothing about the token, so the user stays signed in.
  EXPECT_TRUE(IsSignedIn());

  // 401 signs out and removes both files.
  relay_.Fault("/account/me", "status", "status: 401\nbody: signed out\n");
  checks = FinishedSessionChecks();
  KeepFilesAndForget();
  LoadSavedSession();
  ASSERT_TRUE(WaitForChecks(checks + 1));
  EXPECT_FALSE(IsSignedIn());
  // As after SignOut, the e-mail is still known.
  EXPECT_EQ(AccountEmail(), kEmail);
  EXPECT_FALSE(std::filesystem::exists(AccountFilePath()));
  EXPECT_FALSE(std::filesystem::exists(SessionFilePath()));
}

// A check is tied to the session it was started for. One answer would rename the user and the
// other would sign them out, if applied to the session that followed.
TEST_F(AccountRelay, LateCheckAnswersForAnEndedSessionAreIgnored) {
  for (const char* late : {"status: 200\nbody: username: ghost_name\n", "status: 401\nbody: signed out\n"}) {
    SCOPED_TRACE(late);
    // The loop runs inside one test, so each round repeats the clean-up that SetUp does only once.
    WaitForEnd();
    ClearSession();
    ResetAccountState();
    relay_.Reset();
    SignUpKai();
    // Four seconds leave time to sign out and in again before the check of the first session is
    // answered.
    relay_.Fault("/account/me", "status", std::string("ms: 4000\n") + late);
    const int checks = FinishedSessionChecks();
    KeepFilesAndForget();
    LoadSavedSession();
    SignOut();
    SignIn(kEmail, kPassword);
    ASSERT_EQ(WaitForEnd(), RequestState::Done) << AccountMessage();
    // Taken after the second sign-in, as the value that the late answer must not change.
    const std::string token = SessionToken();
    // Without this wait the comparisons below would run before the late answer and prove nothing.
    ASSERT_TRUE(WaitForChecks(checks + 1));
    EXPECT_TRUE(IsSignedIn());
    EXPECT_EQ(SessionToken(), token);
    EXPECT_EQ(AccountUsername(), "kaidoe");
    EXPECT_EQ(Unprotected(SessionFilePath()), token + "\n" + kEmail);
  }
}

// Writes the two files by hand and restores from them. A session needs exactly 64 printable
// characters, a line feed after them and real protection. The e-mail and account.txt may be
// missing; a bad username is dropped without losing the session, and only the exact role "owner"
// makes an owner.
TEST_F(AccountRelay, WhatARestoredSessionMustBe) {
  const std::string t(64, 'q');
  struct Case {
    std::string plain;        // protected into session.bin ("" writes raw bytes instead)
    std::string raw;          // session.bin as plain bytes
    const char* account_txt;  // nullptr: no account.txt
    bool signed_in;
    std::string email, username;
    bool owner;
  } cases[] = {
      {t + "\n", "", "username=kaidoe\r\nrole=player\r\n", true, "", "kaidoe", false},
      {t + "\nkai@example.com", "", nullptr, true, "kai@example.com", "", false},
      {t + "\nkai@example.com", "", "username=kaidoe\r\nrole=owner\r\n", true, "kai@example.com", "kaidoe", true},
      {t + "\nkai@example.com", "", "username=kaidoe\r\nrole=Owner\r\n", true, "kai@example.com", "kaidoe", false},
      {t + "\nkai@example.com", "", "username=kaidoe\r\nrole=owner \r\n", true, "kai@example.com", "kaidoe", false},
      {t + "\nkai@example.com", "", "username=..\\evil\r\nrole=player\r\n", true, "kai@example.com", "", false},
      {t, "", "username=kaidoe\r\n", false, "", "", false},
      {t.substr(1) + "\nkai@example.com", "", "username=kaidoe\r\n", false, "", "", false},
      {t + "x\nkai@example.com", "", "username=kaidoe\r\n", false, "", "", false},
      {std::string(63, 'q') + "\x01\n", "", "username=kaidoe\r\n", false, "", "", false},
      {"", t + "\nkai@example.com", "username=kaidoe\r\n", false, "", "", false},  // not protected
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain + c.raw);
    // Removes the files of the row before, so a row without account.txt really has none.
    ClearSession();
    std::filesystem::create_directories(data_.path());
    if (c.account_txt) WriteFileBytes(AccountFilePath(), c.account_txt);
    // Raw bytes are used as they are unless the row has a plain text to protect.
    std::string sealed = c.raw;
    if (!c.plain.empty()) {
      ASSERT_TRUE(ProtectSessionText(c.plain, &sealed));
    }
    WriteFileBytes(SessionFilePath(), sealed);
    // With a 500 the check leaves the restored session alone, so the values below come from the
    // files.
    relay_.Fault("/account/me", "status", "status: 500\n");
    const int checks = FinishedSessionChecks();
    LoadSavedSession();
    EXPECT_EQ(IsSignedIn(), c.signed_in);
    if (c.signed_in) {
      EXPECT_EQ(SessionToken(), t);
      EXPECT_EQ(AccountEmail(), c.email);
      EXPECT_EQ(AccountUsername(), c.username);
      EXPECT_EQ(IsOwner(), c.owner);
      // Lets this row's check end before the next row clears the session and reads the counter.
      ASSERT_TRUE(WaitForChecks(checks + 1));
    } else {
      // Refused files stay where they are.
      EXPECT_TRUE(std::filesystem::exists(SessionFilePath()));
    }
    // A fault that no request used up must not be left for the next row.
    relay_.Reset();
  }
}

// Run by NewProcessRestoresTheSession in a process of its own.
TEST(AccountChild, RestoresTheSavedSession) {
  // With no buffer the call returns the size needed, which is 0 when the variable isn't set. A
  // plain TEST is used because the fixture's SetUp would reset the relay and clear the session
  // that the parent has saved.
  if (!GetEnvironmentVariableW(L"GV_ACCOUNT_CHILD", nullptr, 0)) GTEST_SKIP() << "run by another test";
  LoadSavedSession();
  EXPECT_TRUE(IsSignedIn());
  EXPECT_EQ(AccountUsername(), "kaidoe");
  EXPECT_EQ(AccountEmail(), kEmail);
  // The counter starts at 0 in a new process, so one finished check is the first.
  ASSERT_TRUE(WaitForChecks(1));
  EXPECT_TRUE(IsSignedIn());
}

// Starts this same program again, so nothing but the files can carry the session over.
TEST_F(AccountRelay, NewProcessRestoresTheSession) {
  SignUpKai();
  const std::string token = SessionToken();
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  testkit::ProgramOptions options;
  options.args = {L"--gtest_filter=AccountChild.RestoresTheSavedSession"};
  options.set_env[L"GV_ACCOUNT_CHILD"] = L"1";
  // The child has no fixture and must be given the parent's folder and relay.
  options.set_env[L"LAUNCHER_DATA"] = data_.path().wstring();
  options.set_env[L"LAUNCHER_RELAY"] = WidenAscii(relay_.address());
  testkit::ProgramResult result = testkit::RunProgram(self, options);
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exit_code, 0u) << result.output;
  // The exit code would also be 0 if the child test had been skipped, so the output must show that
  // one test passed.
  EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << result.output;
  // The sign-up came from this process and the check from the child, which sent the same token.
  EXPECT_EQ(relay_.Log(), "POST /account/signup\nPOST /account/me\n");
  EXPECT_EQ(relay_.LastBody("/account/me"), "token: " + token + "\n");
}

}  // namespace
