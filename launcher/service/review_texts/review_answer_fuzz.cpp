// The reviews answer reader over any bytes: success exactly when the first
// line reads as "reviews", a count and an average; every kept review has 1
// to 5 stars; a failure leaves the list as it was. Input = the answer body.
#include <sstream>
#include <string>

#include "launcher/service/review_texts/review_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  ReviewList list;
  list.count = -1;
  list.failed = true;
  const bool ok = ReadReviewsAnswer(answer, &list);

  std::istringstream header(answer.substr(0, answer.find('\n')));
  std::string word;
  int count = 0;
  double average = 0;
  const bool model = !answer.empty() && static_cast<bool>(header >> word >> count >> average) && word == "reviews";
  if (ok != model) __builtin_trap();
  if (!ok) {
    if (list.count != -1 || !list.failed || list.loaded || !list.reviews.empty()) __builtin_trap();
    return 0;
  }
  if (!list.loaded || list.failed || list.count != count) __builtin_trap();
  size_t text_bytes = 0;
  for (const Review& r : list.reviews) {
    if (r.stars < 1 || r.stars > 5) __builtin_trap();
    if (r.label.find_first_of(" \t\n") != std::string::npos) __builtin_trap();
    if (r.username.find('\n') != std::string::npos) __builtin_trap();
    text_bytes += r.text.size() + r.username.size() + r.label.size();
  }
  if (text_bytes > answer.size()) __builtin_trap();
  return 0;
}
