#include "launcher/service/reviews.h"

#include <atomic>
#include <mutex>

// Until the reviews client is built nothing is fetched (the lists stay
// empty and not loaded) and publishing answers as a relay that has no
// reviews open.
namespace {
std::mutex g_mutex;
std::atomic<int> g_state{static_cast<int>(RequestState::Idle)};
std::string g_message;
}  // namespace

void FetchReviews() {}
ReviewList GameReviews(const std::string&) { return {}; }

void PublishReview(const std::string&, int, const std::string&) {
  if (g_state.load() == static_cast<int>(RequestState::Busy)) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_message = "Reviews aren't open yet.";
  g_state = static_cast<int>(RequestState::Failed);
}

RequestState ReviewState() { return static_cast<RequestState>(g_state.load()); }

std::string ReviewMessage() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_message;
}

void ResetReviewState() {
  int expected = g_state.load();
  if (expected != static_cast<int>(RequestState::Busy)) {
    g_state.compare_exchange_strong(expected, static_cast<int>(RequestState::Idle));
  }
}

void RemoveReview(const std::string&, int) {}
