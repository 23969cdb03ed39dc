/*
 * Feeds whole answers to ReadReviewsAnswer and checks what lands in the list: first which headers
 * are accepted, then how review and text lines combine, and last how numbers too large for int are
 * treated.
 */
#include "launcher/service/review_texts/review_answer.h"

#include <gtest/gtest.h>

namespace {

// Blanks and tabs before and between the header's fields are skipped and anything after the
// average is ignored, but an empty first line fails because only that line is read as the header.
TEST(ReviewsAnswer, HeaderDecidesSuccess) {
  struct Case {
    const char* answer;
    bool ok;
    int count;
    double average;
  };
  const Case cases[] = {
      {"reviews 0 0", true, 0, 0},
      {"reviews 0 0\n", true, 0, 0},
      {"  reviews\t12   3.75 and more\r\n", true, 12, 3.75},
      {"Reviews 2 4.5\n", false, 0, 0},
      {"reviews 2\n", false, 0, 0},
      {"reviews two 4.5\n", false, 0, 0},
      {"reviews 2 x\n", false, 0, 0},
      {"review 4 Player 1 2 player a\n", false, 0, 0},
      {"\nreviews 1 1\n", false, 0, 0},
      {"", false, 0, 0},
      {"<html>Bad gateway</html>", false, 0, 0},
  };
  for (const Case& c : cases) {
    ReviewList list;
    list.count = -7;  // untouched on failure
    EXPECT_EQ(ReadReviewsAnswer(c.answer, &list), c.ok) << c.answer;
    if (c.ok) {
      EXPECT_TRUE(list.loaded);
      EXPECT_FALSE(list.failed);
      EXPECT_EQ(list.count, c.count) << c.answer;
      // Exact comparison is fine here: 0 and 3.75 have exact binary forms.
      EXPECT_EQ(list.average, c.average) << c.answer;
      EXPECT_TRUE(list.reviews.empty());
    } else {
      EXPECT_EQ(list.count, -7) << c.answer;
      // A new list starts with loaded = false, so a failed read must not set it.
      EXPECT_FALSE(list.loaded);
    }
  }
}

TEST(ReviewsAnswer, ReviewLinesAndTheirText) {
  const std::string answer =
      "reviews 3 3.5\n"
      "> before any review\n"
      "review 4 Veteran 125 17 owner Zdena  Novak\n"
      "> first\n"
      "> second\n"
      "review 0 Rookie 5 18 player zero\n"
      "> after a dropped review\n"
      "review 6 Rookie 5 19 player six\n"
      "review x Rookie 5 20 player unreadable\n"
      ">no blank, not a text line\n"
      "reviewer 5 Rookie 5 21 player not a review\n"
      "\n"
      "review 5 Rookie 61 22 Owner kai\n"
      "review 3 Rookie soon 23 player cut\n"
      "> \n"
      "> kept after an empty first line\n"
      "review 2 Rookie 9 24 player\n";
  ReviewList list;
  ASSERT_TRUE(ReadReviewsAnswer(answer, &list));
  EXPECT_EQ(list.count, 3);
  // Kept are the lines with 4, 5, 3 and 2 stars. The ones with 0, 6 and x are dropped, and
  // "reviewer" lacks the blank that the prefix needs.
  ASSERT_EQ(list.reviews.size(), 4u);

  const Review& a = list.reviews[0];
  EXPECT_EQ(a.stars, 4);
  EXPECT_EQ(a.label, "Veteran");
  EXPECT_EQ(a.minutes_played, 125);
  EXPECT_EQ(a.number, 17);
  EXPECT_TRUE(a.owner);
  EXPECT_EQ(a.username, "Zdena  Novak");
  // The third line was written under the dropped 0-star review and joins this one; "before any
  // review" had no review to join and is gone.
  EXPECT_EQ(a.text, "first\nsecond\nafter a dropped review");

  const Review& b = list.reviews[1];
  EXPECT_EQ(b.stars, 5);
  EXPECT_FALSE(b.owner) << "the role is case-sensitive";
  // The name is still read after a role that isn't "owner"; the role only sets the flag.
  EXPECT_EQ(b.username, "kai");
  EXPECT_EQ(b.text, "");

  // The minutes don't read: they and every later field stay empty.
  const Review& c = list.reviews[2];
  EXPECT_EQ(c.stars, 3);
  EXPECT_EQ(c.label, "Rookie");
  EXPECT_EQ(c.minutes_played, 0);
  EXPECT_EQ(c.number, 0);
  EXPECT_FALSE(c.owner);
  EXPECT_EQ(c.username, "");
  // The empty "> " line adds no newline, because one is put in only when the text already holds
  // something.
  EXPECT_EQ(c.text, "kept after an empty first line");

  const Review& d = list.reviews[3];
  EXPECT_EQ(d.number, 24);
  // A line that ends after the role keeps the fields read so far and gets an empty name.
  EXPECT_EQ(d.username, "");
}

// An overflowing star count drops the review, while overflowing minutes only end the reading of
// its line: the 7 after them is never reached, so number stays 0.
TEST(ReviewsAnswer, NumbersPastTheIntRangeDontRead) {
  ReviewList list;
  ASSERT_TRUE(ReadReviewsAnswer("reviews 1 5\nreview 99999999999 A 1 2 player big\n"
                                "review 5 A 99999999999 7 player long\n",
                                &list));
  ASSERT_EQ(list.reviews.size(), 1u);
  EXPECT_EQ(list.reviews[0].stars, 5);
  EXPECT_EQ(list.reviews[0].minutes_played, 0);
  EXPECT_EQ(list.reviews[0].number, 0);
}

}  // namespace
