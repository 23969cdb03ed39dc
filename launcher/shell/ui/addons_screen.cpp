/*
 * Draws the additions popup from a snapshot of the additions and discs, and passes the user's
 * choices on through a set of replaceable functions. An addition's kind is the index of the disc
 * it is made from, which links the two tabs: one shows what an addition still needs, the other
 * which additions a disc serves. Nothing in the snapshot is changed while drawing, so the effect
 * of a choice appears when a later snapshot is read. Switching and choosing are disabled while a
 * process of the launcher's is running.
 */
#include "launcher/shell/ui/addons_screen.h"

#include <imgui.h>

#include "launcher/addons/addons.h"
#include "launcher/shell/folders/environment.h"
#include "launcher/shell/import/disc_watcher.h"
#include "launcher/shell/ui/launcher_window.h"
#include "launcher/shell/ui/screen_style.h"
#include "launcher/shell/ui/small_popups.h"

namespace {

using screen::Px;

constexpr ImVec4 kDoneGreen(0.45f, 0.85f, 0.5f, 1.0f);

const char kAdditionsIntro[] =
    "Extras for VOSK Zevezira 12, made on your PC from your own discs. Switch them on or off here; the game uses "
    "them the next time it starts.";
const char kDiscsIntro[] =
    "Which ISO each addition needs. Choose the ISO here, drop it on the launcher, or put it in the folder \"ISOs "
    "GO HERE\": the launcher finds it by itself. It only reads the ISO; afterwards you can take it away.";

// Null for a kind outside the list: with three discs, 0 to 2 are found, while -1 and 3 are not.
// The pointer leads into r and lasts no longer than it.
const addons::Disc* DiscOf(const AddonsReadouts& r, int kind) {
  return kind >= 0 && kind < static_cast<int>(r.discs.size()) ? &r.discs[kind] : nullptr;
}

void AdditionsTab(const AddonsReadouts& r, const AddonsServices& services, bool running) {
  screen::ColouredText(screen::kGrey, kAdditionsIntro);
  ImGui::Spacing();
  for (int i = 0; i < static_cast<int>(r.additions.size()); ++i) {
    const addons::AdditionState& a = r.additions[i];
    // The row number keeps the widgets of two additions apart even if their titles are the same.
    ImGui::PushID(i);
    ImGui::Separator();
    // A copy for the checkbox to change, as the readouts are constant.
    bool on = a.on;
    ImGui::BeginDisabled(!a.made || running);
    if (ImGui::Checkbox(a.title.c_str(), &on)) services.switch_addition(i, on);
    ImGui::EndDisabled();
    screen::ColouredText(a.made ? screen::kGrey : screen::kDarkGrey, a.description);
    const addons::Disc* disc = DiscOf(r, a.kind);
    if (!a.made && disc) {
      // Kind 0 is the game itself. The Discs tab leaves it out, so its progress or message is told
      // here instead of sending the user there.
      if (a.kind != 0) {
        screen::ColouredText(screen::kDarkGrey,
                             "Needs your ISO of " + disc->title + " (" + disc->platform + "). See Discs.");
      } else {
        screen::ColouredText(screen::kDarkGrey, "Made from your VOSK Zevezira 12: " +
                                                    (disc->busy ? std::string("being made...") : disc->message));
      }
    }
    ImGui::PopID();
  }
}

// The order decides what is shown when several apply: work in progress hides an old message, and a
// message hides that the additions are made.
void DiscStatus(const addons::Disc& disc) {
  if (disc.busy) {
    screen::ColouredText(screen::kAmber, "Reading it and making the additions...");
  } else if (!disc.message.empty()) {
    screen::ColouredText(screen::kRed, disc.message);
  } else if (disc.made) {
    screen::ColouredText(kDoneGreen, "Done: its additions are made.");
  } else {
    screen::ColouredText(screen::kDarkGrey, "Not found yet.");
  }
}

void DiscsTab(const LauncherState& state, const AddonsReadouts& r, const AddonsServices& services, bool running,
              bool needs_game_a) {
  screen::ColouredText(screen::kGrey, kDiscsIntro);
  ImGui::Spacing();
  // Starts at 1, since disc 0 is the game and is not chosen here.
  for (int k = 1; k < static_cast<int>(r.discs.size()); ++k) {
    const addons::Disc& disc = r.discs[k];
    ImGui::PushID(k);
    ImGui::Separator();
    // Measured before anything is placed on the line. At scale 1, a width of 800 puts the button
    // at 610, so its 190 units end at the right edge.
    const float line_width = ImGui::GetContentRegionAvail().x;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted((disc.title + " (" + disc.platform + ")").c_str());
    ImGui::SameLine(line_width - Px(190));
    ImGui::BeginDisabled(disc.busy || running || needs_game_a);
    if (ImGui::Button("Choose ISO...", ImVec2(Px(190), Px(40)))) {
      const std::filesystem::path image = services.choose_iso(NativeWindow(state.window));
      // An empty path means that no file was chosen, and nothing is passed on.
      if (!image.empty()) services.use_iso(image);
    }
    ImGui::EndDisabled();
    std::string used_by;
    for (const addons::AdditionState& a : r.additions) {
      if (a.kind != k) continue;
      // The separator goes in before each title but the first, giving "A, B" with no comma at the
      // end.
      if (!used_by.empty()) used_by += ", ";
      used_by += a.title;
    }
    screen::ColouredText(screen::kGrey, "For: " + used_by);
    DiscStatus(disc);
    ImGui::PopID();
  }
  // This message belongs to no single disc, so it comes below all of them.
  if (!r.message.empty()) {
    ImGui::Spacing();
    screen::ColouredText(screen::kRed, r.message);
  }
}

}  // namespace

AddonsReadouts ReadAddonsReadouts() {
  AddonsReadouts r;
  r.additions = addons::ListAdditions();
  r.discs = addons::Discs();
  r.message = addons::Message();
  return r;
}

const AddonsServices& RealAddonsServices() {
  // Made at the first call and kept to the end of the program, so the returned reference stays
  // valid.
  static const AddonsServices services{
      [](int row, bool on) { addons::SwitchAddition(row, on); },
      [](const std::filesystem::path& image) { addons::UseIso(image); },
      [](void* owner) { return ChooseIsoFile(owner); },
  };
  return services;
}

void DrawAddonsScreen(LauncherState& state, const AddonsReadouts& r, const AddonsServices& services) {
  // "Close" ends 12 units above the bottom, inside the window's padding:
  // without these flags the popup would scroll by those few pixels.
  const ImGuiWindowFlags still = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  if (!screen::BeginScreenPopup(kAddonsPopup, 860, 640, still)) return;
  // A negative value means the starting tab is still undecided. The variable counts by being set
  // at all, whatever its text, and then picks Discs.
  if (state.addons_select_discs < 0) state.addons_select_discs = EnvText("LAUNCHER_ADDONS_TAB").has_value() ? 1 : 0;
  const bool running = state.process != nullptr;
  const bool needs_game_a = state.games[0].needs_iso;
  // A negative height leaves that much free below: 70 units for the button line, which stays in
  // place while the tabs scroll.
  ImGui::BeginChild("addons", ImVec2(0, -Px(70)));
  ImGui::PushTextWrapPos(0);
  if (needs_game_a) {
    screen::ColouredText(screen::kAmber, "Set up VOSK Zevezira 12 first: the additions are made for it.");
  }
  if (ImGui::BeginTabBar("addontabs")) {
    if (ImGui::BeginTabItem("Additions")) {
      AdditionsTab(r, services, running);
      ImGui::EndTabItem();
    }
    // The selection is forced only while the request stands; forcing it in every frame would keep
    // the user from going back to Additions.
    const ImGuiTabItemFlags flags = state.addons_select_discs == 1 ? ImGuiTabItemFlags_SetSelected : 0;
    if (ImGui::BeginTabItem("Discs", nullptr, flags)) {
      DiscsTab(state, r, services, running, needs_game_a);
      ImGui::EndTabItem();
      // Cleared once the Discs tab is really shown, so the request isn't lost if the selection
      // takes effect a frame later.
      state.addons_select_discs = 0;
    }
    ImGui::EndTabBar();
  }
  ImGui::PopTextWrapPos();
  ImGui::EndChild();
  screen::ButtonLineAbove(62);
  if (ImGui::Button("Close", ImVec2(Px(160), Px(50)))) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void DrawAddonsScreen(LauncherState& state) {
  // Checked first, so the readouts are not gathered in frames where the popup is closed.
  if (!ImGui::IsPopupOpen(kAddonsPopup)) return;
  DrawAddonsScreen(state, ReadAddonsReadouts(), RealAddonsServices());
}
