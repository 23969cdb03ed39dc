// Player reviews of both games, read from, published to and removed from the
// relay on detached threads; the screens read copies.
#pragma once
#include <string>

#include "launcher/online/account.h"
#include "launcher/service/review_texts/review_list.h"

// Starts a fetch of both games' reviews (vosk12, then dravik12) unless one is
// running; a fetch asked for while one runs is dropped. A failed fetch keeps
// a game's earlier list and sets its failed flag.
void FetchReviews();
// A copy of the game's list (an empty one before its first fetch).
ReviewList GameReviews(const std::string& game_id);
// Publishes the signed-in user's review of a game unless a publish is Busy:
// the text is anonymised and cut to at most 2000 bytes of whole characters.
// Ends in Done (then the lists are fetched again) or Failed with a message;
// a 401 also signs the user out.
void PublishReview(const std::string& game_id, int stars, const std::string& text);
RequestState ReviewState();
std::string ReviewMessage();
// Idle unless Busy.
void ResetReviewState();
// Removes a review by its number; 200 or 404 fetches the lists again, 401
// signs the user out. No state or message of its own.
void RemoveReview(const std::string& game_id, int number);

// For tests: whether a fetch runs, and the fetch and removal threads that
// have ended in this process.
bool ReviewsFetchRunning();
int FinishedReviewFetches();
int FinishedReviewRemovals();
