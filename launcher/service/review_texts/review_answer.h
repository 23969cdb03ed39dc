// The relay's answer to GET "/reviews?game=ID": a header line "reviews COUNT
// AVERAGE", then "review STARS LABEL MINUTES NUMBER ROLE USERNAME" lines, each
// followed by its "> TEXT" lines; other lines are ignored.
#pragma once
#include <string>

#include "launcher/service/review_texts/review_list.h"

// Reads an answer body. False when there is no header line, or its word, count
// and average don't all read or the word isn't exactly "reviews"; *list is
// then untouched. On success *list holds loaded = true, failed = false, the
// header's count and average and the reviews with 1 to 5 stars, in order.
bool ReadReviewsAnswer(const std::string& answer, ReviewList* list);
