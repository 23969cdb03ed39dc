// "Your account": the sign-in and sign-up forms with their rules, the
// signed-in view with the cloud-save switch, and the delete confirmation.
// The account service does the requests; this screen keeps the form, sends
// only forms that keep the rules and shows the service's state and message.
#pragma once
#include <array>

#include "launcher/shell/ui/launcher_state.h"

// The form's buffers, NUL-terminated UTF-8, kept between openings (the
// passwords are zeroed at every opening).
struct AccountForm {
  std::array<char, 256> email{};
  std::array<char, 16> username{};
  std::array<char, 65> password{};
  std::array<char, 65> password_again{};
};
AccountForm& AccountFormBuffers();

// The account request: opens the popup from the current window, clears
// delete mode, zeroes both passwords and resets the service's state.
void OpenAccountScreen(LauncherState& state);
// Draws the popup while it is open.
void DrawAccountScreen(LauncherState& state);
