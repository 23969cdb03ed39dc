// The signed-in account: one process-wide store under the account mutex,
// kept between runs in account.txt and session.bin (protected) in the data
// folder, and checked against the relay at start.
#pragma once
#include <filesystem>
#include <mutex>
#include <string>

struct AccountRecord {
  std::string token;     // 64 characters when signed in, empty when signed out
  std::string email;     // normalised; kept when the session is cleared
  std::string username;
  std::string role;      // only "owner" means something here
  std::string message;   // the last account request's message
};

// The store itself; use it only while holding AccountMutex().
std::mutex& AccountMutex();
AccountRecord& AccountStoreLocked();

// Reads both files; a session.bin that unprotects and is accepted restores
// the session and starts the session check. Called once at start.
void LoadSavedSession();
// POST /account/me for token: 200 with a username updates username and role,
// 401 signs out; either only while token is still the session's.
void CheckSessionThread(std::string token);
// Session checks that have ended in this process.
int FinishedSessionChecks();

bool IsSignedIn();
bool IsOwner();  // signed in and the role is exactly "owner"
std::string AccountUsername();
std::string SessionToken();
std::string AccountEmail();
// Empties token, username and role (the e-mail stays) and removes both files.
void ClearSession();
// Writes both files from the store, or removes them without a token.
// The caller holds AccountMutex().
void SaveSession();

std::filesystem::path AccountFilePath();
std::filesystem::path SessionFilePath();
