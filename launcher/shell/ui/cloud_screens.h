// The cloud-save questions the frame asks by itself when nothing else is on
// screen: "Cloud saves" (keep the saves in the new account?) and "Which
// save?" (a save changed here and on another device).
#pragma once
#include "launcher/shell/ui/launcher_state.h"

inline constexpr char kCloudQuestionPopup[] = "Cloud saves";
inline constexpr char kConflictPopup[] = "Which save?";

// Opens one of the two when no popup is open, no game runs and the reviews
// aren't asked for, and draws whichever is open. Runs after the account
// screen.
void DrawCloudScreens(LauncherState& state);
