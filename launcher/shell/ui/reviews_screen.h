// "Player reviews": both games' reviews (stars, name, hours played, text),
// the form that publishes the signed-in user's review of a game after an
// hour of play from this launcher, and removing one's own review (an owner
// may remove any). Also the background refresh of the lists.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "launcher/online/account.h"
#include "launcher/service/review_texts/review_list.h"
#include "launcher/shell/library/game_entry.h"
#include "launcher/shell/ui/launcher_state.h"

// What the screen shows of the services, copied once per frame.
struct ReviewsReadouts {
  uint64_t ticks = 0;        // SDL ticks of this frame
  int relay_reachable = -1;  // RelayReachable
  // Only while the screen is open or asked for (else empty and zero):
  std::array<ReviewList, kGameCount> lists;  // GameReviews, by game index
  std::array<int, kGameCount> minutes{};     // PlayMinutes, by game index
  RequestState state = RequestState::Idle;
  std::string message;  // ReviewMessage
  bool signed_in = false;
  bool owner = false;
  std::string username;
};

// The calls the screen makes.
struct ReviewsServices {
  std::function<void()> fetch;
  std::function<void(const std::string& game_id, int stars, const std::string& text)> publish;
  std::function<void(const std::string& game_id, int number)> remove;
  std::function<void()> reset_state;
};

// The services' state now; the lists and the rest only when full is set.
ReviewsReadouts ReadReviewsReadouts(const LauncherState& state, bool full);
const ReviewsServices& RealReviewsServices();

// Every frame inside "##launcher": the background refresh, the reviews
// request (opens the popup and fetches) and, while open, the popup.
void DrawReviewsScreen(LauncherState& state, const ReviewsReadouts& readouts, const ReviewsServices& services);
// The same from the real services.
void DrawReviewsScreen(LauncherState& state);

// The form's text (at most 2000 bytes), kept between openings.
char* ReviewTextBuffer();
