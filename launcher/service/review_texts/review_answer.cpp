/*
 * Parses the relay's reviews answer line by line into a ReviewList. The header decides success;
 * after it, each "review " line opens a review and "> " lines add to the last one kept. Bad review
 * lines are dropped or cut short without failing the whole answer.
 */
#include "launcher/service/review_texts/review_answer.h"

#include <sstream>
#include <utility>

namespace {

// The fields after "review ", in order; a field that doesn't read leaves it
// and every later one zero or empty.
Review ReadReviewLine(const std::string& rest) {
  Review review;
  std::istringstream in(rest);
  // A failed extraction still writes its target (the largest int on overflow), so values pass
  // through locals and reach the review only after a good read.
  int stars = 0, minutes = 0, number = 0;
  std::string label, role;
  if (!(in >> stars)) return review;
  review.stars = stars;
  if (!(in >> label)) return review;
  review.label = std::move(label);
  if (!(in >> minutes)) return review;
  review.minutes_played = minutes;
  if (!(in >> number)) return review;
  review.number = number;
  if (!(in >> role)) return review;
  review.owner = role == "owner";
  in >> std::ws;
  std::getline(in, review.username);
  return review;
}

bool StartsWith(const std::string& line, const char* prefix, size_t length) {
  // compare stops at the line's end, so a line shorter than the prefix just doesn't match.
  return line.compare(0, length, prefix) == 0;
}

}  // namespace

bool ReadReviewsAnswer(const std::string& answer, ReviewList* list) {
  std::istringstream lines(answer);
  std::string line;
  if (!std::getline(lines, line)) return false;
  std::istringstream header(line);
  std::string word;
  int count = 0;
  double average = 0;
  if (!(header >> word >> count >> average) || word != "reviews") return false;

  // Filled aside and moved at the end, so *list changes only on success.
  ReviewList read;
  read.loaded = true;
  read.count = count;
  read.average = average;
  while (std::getline(lines, line)) {
    if (StartsWith(line, "review ", 7)) {
      Review review = ReadReviewLine(line.substr(7));
      if (review.stars >= 1 && review.stars <= 5) read.reviews.push_back(std::move(review));
    } else if (StartsWith(line, "> ", 2)) {
      // Text after a dropped review goes to the review kept before it.
      if (read.reviews.empty()) continue;
      std::string& text = read.reviews.back().text;
      if (!text.empty()) text += '\n';
      text.append(line, 2, std::string::npos);
    }
  }
  *list = std::move(read);
  return true;
}
