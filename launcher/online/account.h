// The launcher's account client: the form rules, the saved session and the
// requests that sign up, sign in, sign out and delete the account.
#pragma once
#include <string>

#include "launcher/online/account_forms.h"
#include "launcher/online/account_store.h"

// The state of an account or review operation.
enum class RequestState : int { Idle = 0, Busy = 1, Done = 2, Failed = 3 };

// Each starts a detached request thread unless an account operation is Busy
// (then it does nothing). Sign-up and sign-in store the session when the
// relay answers 200 or 201 with a 64-character token and a username.
void SignUp(const std::string& email, const std::string& username, const std::string& password);
void SignIn(const std::string& email, const std::string& password);
void StartAccountRequest(const std::string& path, const std::string& email, const std::string& username,
                         const std::string& password);
// 200 clears the session; 403 "That isn't the password.".
void DeleteAccount(const std::string& password);
// Signs out at once and tells the relay on a detached thread; the account
// state is not touched.
void SignOut();

RequestState AccountState();
std::string AccountMessage();
// Idle unless Busy.
void ResetAccountState();
// Stores the message, then the state, so a reader that sees Done or Failed
// finds the matching message.
void SetAccountResult(RequestState state, const std::string& message);
