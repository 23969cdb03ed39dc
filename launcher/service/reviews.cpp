#include "launcher/service/reviews.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "launcher/online/account_store.h"
#include "launcher/online/relay/relay_request.h"
#include "launcher/service/anonymize.h"
#include "launcher/service/play_time_store.h"
#include "launcher/service/review_texts/review_answer.h"
#include "launcher/service/review_texts/review_request.h"

// The lists and the publish message live under one mutex, held only to copy
// or store them; the threads make their requests without it.
namespace {

constexpr const char* kGameIds[] = {"vosk12", "dravik12"};

std::mutex g_mutex;
std::map<std::string, ReviewList> g_lists;
std::string g_message;
std::atomic<bool> g_fetch_running{false};
std::atomic<int> g_state{static_cast<int>(RequestState::Idle)};
std::atomic<int> g_finished_fetches{0};
std::atomic<int> g_finished_removals{0};

void SetState(RequestState state) { g_state.store(static_cast<int>(state)); }

void FetchOneGame(const std::string& game_id) {
  std::string answer;
  const uint32_t status = RelayRequest("GET", "/reviews?game=" + game_id, "", &answer, "", kRelayAnswerCap);
  ReviewList read;
  const bool ok = status == 200 && ReadReviewsAnswer(answer, &read);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (ok) {
    g_lists[game_id] = std::move(read);
  } else {
    g_lists[game_id].failed = true;
  }
}

void FetchReviewsThread() {
  for (const char* game_id : kGameIds) {
    // A failure of one game (even one that throws) leaves the other to fetch
    // and the flag to clear, so later fetches still run.
    try {
      FetchOneGame(game_id);
    } catch (...) {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_lists[game_id].failed = true;
    }
  }
  g_fetch_running.store(false);
  g_finished_fetches.fetch_add(1);
}

void PublishReviewThread(std::string body) {
  std::string answer;
  uint32_t status = 0;
  try {
    status = RelayRequest("POST", "/review", body, &answer, "", kRelayAnswerCap);
  } catch (...) {
    status = 0;
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_message = PublishMessage(status, answer);
  }
  if (status == 401) ClearSession();
  SetState(status == 201 ? RequestState::Done : RequestState::Failed);
  if (status == 201) FetchReviews();
}

void RemoveReviewThread(std::string game_id, int number) {
  uint32_t status = 0;
  try {
    std::string answer;
    status = RelayRequest("POST", "/review/remove", RemovalBody(SessionToken(), game_id, number), &answer, "",
                          kRelayAnswerCap);
  } catch (...) {
    status = 0;
  }
  if (status == 200 || status == 404) {
    FetchReviews();
  } else if (status == 401) {
    ClearSession();
  }
  g_finished_removals.fetch_add(1);
}

}  // namespace

void FetchReviews() {
  if (g_fetch_running.exchange(true)) return;
  try {
    std::thread(FetchReviewsThread).detach();
  } catch (...) {
    g_fetch_running.store(false);  // no thread: a later call tries again
  }
}

ReviewList GameReviews(const std::string& game_id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lists[game_id];
}

void PublishReview(const std::string& game_id, int stars, const std::string& text) {
  if (g_state.exchange(static_cast<int>(RequestState::Busy)) == static_cast<int>(RequestState::Busy)) return;
  // The whole text is anonymised before the cut, so a cut can't leave the
  // start of a folder or a name in it.
  std::string kept = Anonymize(text, {});
  CutToCharacterBoundary(kept, kReviewTextLimit);
  // PlayMinutes takes the play-time lock itself; nothing is held here.
  std::string body = ReviewBody(game_id, stars, PlayMinutes(game_id), SessionToken(), kept);
  std::thread(PublishReviewThread, std::move(body)).detach();
}

RequestState ReviewState() { return static_cast<RequestState>(g_state.load()); }

std::string ReviewMessage() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_message;
}

void ResetReviewState() {
  int current = g_state.load();
  while (current != static_cast<int>(RequestState::Busy) &&
         !g_state.compare_exchange_weak(current, static_cast<int>(RequestState::Idle))) {
  }
}

void RemoveReview(const std::string& game_id, int number) {
  std::thread(RemoveReviewThread, game_id, number).detach();
}

bool ReviewsFetchRunning() { return g_fetch_running.load(); }
int FinishedReviewFetches() { return g_finished_fetches.load(); }
int FinishedReviewRemovals() { return g_finished_removals.load(); }
