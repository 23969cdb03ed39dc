// Player reviews of both games.
#pragma once
#include <string>
#include <vector>

#include "launcher/online/account.h"

struct Review {
  int stars = 0;
  int minutes_played = 0;
  int number = 0;
  bool owner = false;
  std::string label;
  std::string username;
  std::string text;
};

struct ReviewList {
  bool loaded = false;
  bool failed = false;
  int count = 0;
  double average = 0;
  std::vector<Review> reviews;
};

void FetchReviews();
ReviewList GameReviews(const std::string& game_id);
void PublishReview(const std::string& game_id, int stars, const std::string& text);
RequestState ReviewState();
std::string ReviewMessage();
void ResetReviewState();
void RemoveReview(const std::string& game_id, int number);
