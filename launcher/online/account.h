// The launcher's account client: sign-up, sign-in and the saved session.
#pragma once
#include <atomic>
#include <string>

// The state of an account or review operation.
enum class RequestState : int { Idle = 0, Busy = 1, Done = 2, Failed = 3 };

void LoadSavedSession();
bool IsSignedIn();
std::string AccountUsername();
bool IsOwner();
RequestState AccountState();
std::string AccountMessage();
void ResetAccountState();
void SignUp(const std::string& email, const std::string& username, const std::string& password);
void SignIn(const std::string& email, const std::string& password);
void SignOut();
