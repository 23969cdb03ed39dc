/*
 * Asks whether saves go to the account and, for a save changed in two places, which version to
 * keep. Each frame takes one copy of the conflicts, opens a popup if the screen is free, then runs
 * both draw functions; one whose popup is closed returns at once. The conflict popup stays open
 * from one entry to the next until the list is empty.
 */
#include "launcher/shell/ui/cloud_screens.h"

#include <imgui.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/online/cloud_saves.h"
#include "launcher/shell/folders/data_folders.h"
#include "launcher/shell/ui/screen_style.h"
#include "runtime/log/text_convert.h"

namespace {

using screen::Px;

const char kCloudExplanation[] =
    "Your careers, dynasties, rosters and settings of both games are copied to your account after you play. Sign "
    "in on another device and they are there. Highlight videos stay on this PC. You can change this in your "
    "account.";

// With both flags ImGui ignores the id and looks at the whole popup stack, so the 0 names no
// popup.
bool AnyPopupOpen() { return ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); }

// The account question goes first. A cloud_setting of 0 means not answered yet.
void OpenWhenFree(const LauncherState& state, const std::vector<CloudConflict>& conflicts) {
  if (AnyPopupOpen() || state.process || state.reviews_request) return;
  if (!state.account_name.empty() && state.cloud_setting == 0) {
    ImGui::OpenPopup(kCloudQuestionPopup);
  } else if (!conflicts.empty()) {
    ImGui::OpenPopup(kConflictPopup);
  }
}

void CloudQuestion(LauncherState& state) {
  if (!screen::BeginScreenPopup(kCloudQuestionPopup, 660, 400)) return;
  ImGui::PushTextWrapPos(0);
  ImGui::Text("Keep your saves in your account, %s?", state.account_name.c_str());
  ImGui::Spacing();
  screen::ColouredText(screen::kSoftGrey, kCloudExplanation);
  const std::string previous = CloudPreviousAccount();
  if (!previous.empty()) {
    ImGui::Spacing();
    ImGui::TextColored(screen::kAmber,
                       "The saves on this PC were last synced with %s's account. If you say yes, they are copied "
                       "to yours too.",
                       previous.c_str());
  }
  ImGui::PopTextWrapPos();

  screen::ButtonLineAbove(70);
  const ImVec2 size(Px(280), Px(50));
  // Focus goes to the next widget, the yes button. Doing this in every frame would pull the
  // keyboard back from the other button.
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  int answer = -1;
  if (ImGui::Button("Yes, keep them", size)) answer = 1;
  ImGui::SameLine();
  if (ImGui::Button("No, only on this PC", size)) answer = 0;
  if (answer >= 0) {
    CloudSetEnabled(answer == 1);
    // Read back at once, so that OpenWhenFree doesn't find 0 in the next frame and ask again.
    state.cloud_setting = CloudSavesSetting();
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void ConflictQuestion(const LauncherState& state, const std::vector<CloudConflict>& conflicts) {
  if (!screen::BeginScreenPopup(kConflictPopup, 720, 400)) return;
  // The list can empty while the popup is open, and front() needs an entry. The popup has begun,
  // so EndPopup is due on this path too.
  if (conflicts.empty()) {
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  const CloudConflict& first = conflicts.front();
  ImGui::PushTextWrapPos(0);
  ImGui::PushFont(state.ui_font, 26.0f);
  // Printed without a format string, so a % in a save's name stays a plain character.
  ImGui::TextUnformatted(first.name.c_str(), first.name.c_str() + first.name.size());
  ImGui::PopFont();
  ImGui::TextUnformatted(
      "This save was changed on this PC and on another device. Which one do you want to go on with?");
  ImGui::Spacing();
  ImGui::Text("On this PC:  %s", first.local_time.c_str());
  ImGui::Text("In the cloud:  %s", first.cloud_time.c_str());
  ImGui::Spacing();
  const std::string backups = WideToUtf8((DataFolder() / L"cloud_backups").wstring());
  ImGui::TextColored(screen::kGrey, "Choosing the cloud's keeps this PC's version in %s", backups.c_str());
  ImGui::PopTextWrapPos();

  screen::ButtonLineAbove(70);
  const ImVec2 size(Px(200), Px(50));
  // 0 keeps this PC's version, 1 the cloud's. The popup isn't closed here, as another conflict may
  // follow.
  if (ImGui::Button("This PC's", size)) first.Choose(0);
  ImGui::SameLine();
  if (ImGui::Button("The cloud's", size)) first.Choose(1);
  ImGui::EndPopup();
}

}  // namespace

void DrawCloudScreens(LauncherState& state) {
  const std::vector<CloudConflict> conflicts = CloudConflicts();
  OpenWhenFree(state, conflicts);
  CloudQuestion(state);
  ConflictQuestion(state, conflicts);
}
