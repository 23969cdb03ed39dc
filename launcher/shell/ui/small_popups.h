// The launcher's popups in their frame order, with the small ones drawn
// here: the crash-report question ("Crash reports"), the release notes
// ("What's new") and the LAUNCHER_OPEN start-up hook. Runs inside the
// "##launcher" window after the button row.
#pragma once
#include <string>

#include "launcher/shell/ui/header_readouts.h"
#include "launcher/shell/ui/launcher_state.h"

// The popup names of the screens the header row opens.
inline constexpr char kCrashPopup[] = "Crash reports";
inline constexpr char kWhatsNewPopup[] = "What's new";
inline constexpr char kSettingsPopup[] = "Settings##popup";
inline constexpr char kAddonsPopup[] = "Addons##popup";
inline constexpr char kReportPopup[] = "Report a bug";
inline constexpr char kAccountPopup[] = "Your account";
inline constexpr char kReviewsPopup[] = "Player reviews";

void DrawLauncherPopups(LauncherState& state, const HeaderServices& services);

// LAUNCHER_OPEN: raises the request (and mode) its word selects; a word it
// doesn't know opens the reviews in list form.
void ApplyOpenHook(LauncherState& state, const std::string& word);
