// One game's player reviews as the relay lists them.
#pragma once
#include <string>
#include <vector>

struct Review {
  int stars = 0;           // 1 to 5; other values never enter a list
  int minutes_played = 0;  // the author's minutes when publishing
  int number = 0;          // the relay's number of the review, sent to remove it
  bool owner = false;      // the author's role is exactly "owner"
  std::string label;       // one word, shown before the hours played
  std::string username;    // may hold blanks
  std::string text;        // text lines joined with "\n"
};

struct ReviewList {
  bool loaded = false;  // a fetch of this game has succeeded
  bool failed = false;  // the last fetch of this game failed
  int count = 0;        // as the relay states it in the header line
  double average = 0;   // as the relay states it in the header line
  std::vector<Review> reviews;
};
