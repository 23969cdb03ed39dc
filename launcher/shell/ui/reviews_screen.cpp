/*
 * Draws the modal screen on which players read, write and remove reviews, and refreshes the review
 * lists in the background even while it is closed. Each frame works from a snapshot of the
 * services' state and acts through a table of calls, so what a real call changes shows in a later
 * frame's snapshot. A flag in LauncherState picks the list or the form, and changing it takes
 * effect on the next frame. The forced tab in the same state carries the chosen game over frames
 * in which no tab bar is drawn.
 */
#include "launcher/shell/ui/reviews_screen.h"

#include <SDL.h>
#include <imgui.h>

#include <array>
#include <cstdio>

#include "launcher/online/account_store.h"
#include "launcher/service/play_time_store.h"
#include "launcher/service/reports.h"
#include "launcher/service/reviews.h"
#include "launcher/shell/ui/on_screen_keyboard.h"
#include "launcher/shell/ui/screen_style.h"
#include "launcher/shell/ui/small_popups.h"
#include "launcher/shell/ui/stars.h"

// Usernames, labels and texts come from the relay: they are drawn as text,
// never used as a format.
namespace {

using screen::Px;

// One above 300000 because the check uses >=: after a fetch at tick 1000, a frame at 301000
// doesn't fetch and one at 301001 does.
constexpr uint64_t kRefreshPeriodMs = 300001;
constexpr int kMinutesToReview = 60;
// In ImGui's default packing the bytes run alpha, blue, green, red, so 0xFF32C8FF is red 255,
// green 200, blue 50.
constexpr ImU32 kStarChosen = 0xFF32C8FF;
constexpr ImU32 kStarHovered = 0xFF507882;
constexpr ImU32 kStarEmpty = 0xFF5A524B;

const char kPublicNote[] =
    "Everyone can read your review, your username and your hours played. Sending again replaces your earlier "
    "review of this game.";

// Room for 2000 bytes and the closing nul. Static storage lets a draft outlive the popup; the
// list's "Write a review" button empties it.
std::array<char, 2001> g_review_text{};

// printf-style formatting into a text that is then drawn as it is.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  // snprintf cuts longer results to 255 bytes and still ends them with a nul.
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// Lowers text beside a taller item on the same line, which it would otherwise share the top of.
void LowerText(float units) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + Px(units)); }

// An index outside the games, such as -1, falls back to 0, so the result can index games, lists
// and minutes.
int ShownGame(const LauncherState& state) {
  return state.review_game >= 0 && state.review_game < kGameCount ? state.review_game : 0;
}

void GameTabs(LauncherState& state) {
  if (!ImGui::BeginTabBar("##games")) return;
  for (int i = 0; i < kGameCount; ++i) {
    const ImGuiTabItemFlags flags = state.review_forced_tab == i ? ImGuiTabItemFlags_SetSelected : 0;
    if (!ImGui::BeginTabItem(state.games[i].title.c_str(), nullptr, flags)) continue;
    // On the frame a tab is forced, ImGui may still report the previously selected tab as open.
    // Taking that one would overwrite review_game, so other tabs are ignored until the forced one
    // is drawn; -1 then hands the choice back to the user.
    if (state.review_forced_tab == i || state.review_forced_tab == -1) {
      state.review_game = i;
      state.review_forced_tab = -1;
    }
    ImGui::EndTabItem();
  }
  ImGui::EndTabBar();
}

void Summary(const ReviewList& list) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  DrawStars(ImGui::GetWindowDrawList(), ImVec2(at.x + Px(4), at.y + Px(6)), Px(30),
            list.count != 0 ? list.average : 0);
  ImGui::Dummy(ImVec2(Px(190), Px(40)));
  ImGui::SameLine();
  LowerText(6);
  // The count is tested before the flags, so reviews at hand stay summarised even when a fetch
  // failed. Likewise loaded comes before failed.
  if (list.count != 0) {
    ImGui::TextUnformatted(
        Format("%.1f out of 5, from %d review%s", list.average, list.count, list.count == 1 ? "" : "s").c_str());
  } else if (list.loaded) {
    screen::ColouredText(screen::kGrey, "No reviews yet. Yours could be the first.");
  } else if (list.failed) {
    screen::ColouredText(screen::kGrey, "The reviews couldn't be read. Are you online?");
  } else {
    screen::ColouredText(screen::kGrey, "Reading the reviews...");
  }
  ImGui::Separator();
}

void ReviewEntry(LauncherState& state, const ReviewsReadouts& r, const ReviewsServices& services,
                 const std::string& game_id, const Review& review) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  DrawStars(ImGui::GetWindowDrawList(), ImVec2(at.x + Px(4), at.y + Px(4)), Px(18), review.stars);
  ImGui::Dummy(ImVec2(Px(118), Px(24)));
  ImGui::SameLine();
  ImGui::PushFont(nullptr, 22.0f);
  ImGui::TextUnformatted(review.username.c_str(), review.username.c_str() + review.username.size());
  ImGui::PopFont();
  // This flag belongs to the review's writer; r.owner below is about the user at the screen.
  if (review.owner) {
    ImGui::SameLine();
    screen::ColouredText(screen::kAmber, "Owner");
  }
  ImGui::SameLine();
  screen::ColouredText(screen::kGrey,
                       Format("%s, %.1f hours played", review.label.c_str(), review.minutes_played / 60.0));
  // Names must match exactly, including case. The signed_in test also keeps the empty name of a
  // signed-out user from matching anything.
  if (r.owner || (r.signed_in && r.username == review.username)) {
    ImGui::SameLine(ImGui::GetWindowWidth() - Px(170));
    ImGui::PushID(review.number);
    // review_armed holds one review number, with 0 for none, so arming a second review disarms the
    // first. Removal takes two clicks: the first stores the number, the second calls remove and
    // clears it.
    const bool armed = state.review_armed == review.number;
    if (ImGui::Button(armed ? "Really remove" : "Remove", ImVec2(Px(150), Px(30)))) {
      if (armed) {
        services.remove(game_id, review.number);
        state.review_armed = 0;
      } else {
        state.review_armed = review.number;
      }
    }
    ImGui::PopID();
  }
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(review.text.c_str(), review.text.c_str() + review.text.size());
  ImGui::PopTextWrapPos();
  ImGui::Separator();
}

void ListForm(LauncherState& state, const ReviewsReadouts& r, const ReviewsServices& services) {
  GameTabs(state);
  const int game = ShownGame(state);
  const std::string& game_id = state.games[game].game_id;
  const ReviewList& list = r.lists[game];
  Summary(list);

  // The list ends 12 units above the button row.
  const float list_height = ImGui::GetWindowHeight() - Px(66 + 12) - ImGui::GetCursorPosY();
  // ImGui reads a child height of zero or less as relative to the remaining space, hence the
  // minimum of 1. At scale 1 in a 680 high window with the cursor at 130, the list gets 680 - 78 -
  // 130 = 472.
  ImGui::BeginChild("##list", ImVec2(0, list_height > 1 ? list_height : 1), ImGuiChildFlags_NavFlattened);
  for (const Review& review : list.reviews) ReviewEntry(state, r, services, game_id, review);
  ImGui::EndChild();

  screen::ButtonLineAbove(66);
  // Zero or less means enough play: 59 minutes leave 1 and disable the button, 60 leave 0 and
  // enable it.
  const int missing = kMinutesToReview - r.minutes[game];
  const ImVec2 wide(Px(220), Px(50));
  ImGui::BeginDisabled(missing > 0);
  if (r.signed_in) {
    if (ImGui::Button("Write a review", wide)) {
      g_review_text[0] = '\0';
      state.review_write_mode = true;
      // Clears the outcome of an earlier request; a leftover Done would close the new form at once
      // and a leftover Failed would show its old message.
      services.reset_state();
      state.review_stars = 0;
    }
  } else if (ImGui::Button("Sign in to review", wide)) {
    state.account_request = true;
    state.sign_up_mode = false;
    ImGui::CloseCurrentPopup();
    state.return_to_reviews = true;
  }
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button("Close", ImVec2(Px(140), Px(50)))) ImGui::CloseCurrentPopup();
  if (missing > 0) {
    ImGui::SameLine();
    LowerText(12);
    screen::ColouredText(screen::kGrey, Format("Play %d more minute%s from this launcher to review it.", missing,
                                               missing == 1 ? "" : "s"));
  }
}

void StarPicker(LauncherState& state) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (int i = 1; i <= 5; ++i) {
    if (i > 1) ImGui::SameLine();
    ImGui::PushID(i);
    // InvisibleButton skips keyboard and gamepad navigation unless EnableNav is given. It only
    // reserves the clickable area; the star is drawn over it afterwards.
    if (ImGui::InvisibleButton("star", ImVec2(Px(52), Px(52)), ImGuiButtonFlags_EnableNav)) state.review_stars = i;
    // With 4 stars chosen, stars 1 to 4 are filled and only the fifth can show the hover colour.
    const ImU32 colour = i <= state.review_stars ? kStarChosen : ImGui::IsItemHovered() ? kStarHovered : kStarEmpty;
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    DrawStarPolygon(draw, ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f), Px(25), Px(10), colour);
    ImGui::PopID();
  }
  ImGui::SameLine();
  LowerText(12);
  const int stars = state.review_stars;
  screen::ColouredText(screen::kGrey, stars == 0   ? std::string("Choose 1 to 5 stars")
                                      : stars == 1 ? std::string("1 star")
                                                   : Format("%d stars", stars));
  ImGui::Dummy(ImVec2(0, Px(8)));
}

void WriteForm(LauncherState& state, const ReviewsReadouts& r, const ReviewsServices& services) {
  const int game = ShownGame(state);
  const GameEntry& entry = state.games[game];
  ImGui::TextUnformatted(("Your review of " + entry.title).c_str());
  ImGui::Spacing();
  StarPicker(state);
  ImGui::TextUnformatted(("Shown as " + (r.signed_in ? r.username : std::string("(signed out)"))).c_str());
  TextBox("Your review", g_review_text.data(), g_review_text.size(), ImVec2(0, Px(300)));
  ImGui::PushTextWrapPos(0);
  screen::ColouredText(screen::kGrey, kPublicNote);
  bool done = false;
  if (r.state == RequestState::Failed) {
    screen::ColouredText(screen::kErrorRed, r.message);
  } else if (r.state == RequestState::Done) {
    // Without this reset the next snapshot would still say Done, and the form would close again as
    // soon as it was reopened.
    services.reset_state();
    state.footer_message = "Thanks, your review is public now.";
    state.review_forced_tab = game;
    done = true;
  }
  ImGui::PopTextWrapPos();

  screen::ButtonLineAbove(66);
  const bool busy = r.state == RequestState::Busy;
  // The list's button makes some of these checks too, but the form can be opened directly, and the
  // sign-in may change while it is open.
  ImGui::BeginDisabled(busy || !r.signed_in || state.review_stars == 0 || g_review_text[0] == '\0' ||
                       r.minutes[game] < kMinutesToReview);
  // ImGui takes the ID from the part starting at ###, so the button stays the same item while its
  // visible label changes.
  if (ImGui::Button(busy ? "Sending...###publish" : "Publish review###publish", ImVec2(Px(220), Px(50)))) {
    services.publish(entry.game_id, state.review_stars, g_review_text.data());
  }
  ImGui::EndDisabled();
  ImGui::SameLine();
  const bool back = ImGui::Button("Back", ImVec2(Px(140), Px(50)));
  // The tab bar wasn't drawn during the form, so the game is forced again to keep the list from
  // returning on another tab.
  if (back) state.review_forced_tab = game;
  state.review_write_mode = !back && !done;
}

}  // namespace

ReviewsReadouts ReadReviewsReadouts(const LauncherState& state, bool full) {
  ReviewsReadouts r;
  r.ticks = SDL_GetTicks64();
  r.relay_reachable = RelayReachable();
  // The background refresh needs just the two values above, so a closed screen doesn't copy the
  // lists every frame.
  if (!full) return r;
  for (int i = 0; i < kGameCount; ++i) {
    r.lists[i] = GameReviews(state.games[i].game_id);
    r.minutes[i] = PlayMinutes(state.games[i].game_id);
  }
  r.state = ReviewState();
  r.message = ReviewMessage();
  r.signed_in = IsSignedIn();
  r.owner = IsOwner();
  if (r.signed_in) r.username = AccountUsername();
  return r;
}

const ReviewsServices& RealReviewsServices() {
  // The lambdas fill the struct by position and must follow its member order. The first and last
  // have the same signature, so swapping them would still compile.
  static const ReviewsServices services{
      [] { FetchReviews(); },
      [](const std::string& game_id, int stars, const std::string& text) { PublishReview(game_id, stars, text); },
      [](const std::string& game_id, int number) { RemoveReview(game_id, number); },
      [] { ResetReviewState(); },
  };
  return services;
}

void DrawReviewsScreen(LauncherState& state, const ReviewsReadouts& r, const ReviewsServices& services) {
  if (r.ticks >= state.reviews_fetch_tick + kRefreshPeriodMs && r.relay_reachable == 1) {
    // The tick moves only when a fetch is made, so a refresh that is due while the relay is
    // unreachable happens on the first frame it answers.
    state.reviews_fetch_tick = r.ticks;
    services.fetch();
  }
  if (state.reviews_request) {
    state.reviews_request = false;
    ImGui::OpenPopup(kReviewsPopup);
    services.fetch();
    state.reviews_fetch_tick = r.ticks;
    state.review_forced_tab = state.review_game;
  }
  if (!screen::BeginScreenPopup(kReviewsPopup, 900, 680)) return;
  if (state.review_write_mode) {
    WriteForm(state, r, services);
  } else {
    ListForm(state, r, services);
  }
  ImGui::EndPopup();
}

void DrawReviewsScreen(LauncherState& state) {
  // A pending request counts as open because the popup opens and draws in this same frame, which
  // would otherwise show empty readouts.
  const bool full = state.reviews_request || ImGui::IsPopupOpen(kReviewsPopup);
  DrawReviewsScreen(state, ReadReviewsReadouts(state, full), RealReviewsServices());
}

char* ReviewTextBuffer() { return g_review_text.data(); }
