/*
 * Checks the booking limits with made-up clock values, so no test has to wait.
 */
#include "launcher/shell/library/play_time.h"

#include <gtest/gtest.h>


namespace {

constexpr uint64_t kSecond = 1000000000ull;

TEST(PlayTime, BooksEvery30SecondsAtMost60) {
  const uint64_t mark = 1000 * kSecond;
  EXPECT_LT(PlayTimeDue(mark + 29 * kSecond, mark), 0);
  EXPECT_DOUBLE_EQ(PlayTimeDue(mark + 30 * kSecond, mark), 30.0);
  EXPECT_DOUBLE_EQ(PlayTimeDue(mark + 45 * kSecond, mark), 45.0);
  // A PC that slept ten minutes books 60 s, not 600.
  EXPECT_DOUBLE_EQ(PlayTimeDue(mark + 600 * kSecond, mark), 60.0);
  // A mark that lies ahead of now must give nothing, not a wrapped difference.
  EXPECT_LT(PlayTimeDue(mark - kSecond, mark), 0);
}

TEST(PlayTime, AtTheEndBooksTheRestUpTo60) {
  const uint64_t mark = 50 * kSecond;
  EXPECT_DOUBLE_EQ(PlayTimeAtEnd(mark + 15 * kSecond, mark), 15.0);
  EXPECT_DOUBLE_EQ(PlayTimeAtEnd(mark + 3600 * kSecond, mark), 60.0);
  EXPECT_DOUBLE_EQ(PlayTimeAtEnd(mark, mark), 0.0);
}

// The loop books once, at 30 s, and moves the mark there. At 45 s only 15 s have passed since, so
// PlayTimeDue stays negative and PlayTimeAtEnd books those 15, which makes 45.
TEST(PlayTime, AGameOf45SecondsBooksTwice) {
  const uint64_t start = 7 * kSecond;
  uint64_t mark = start;
  double booked = 0;
  int bookings = 0;
  for (uint64_t t = start; t <= start + 45 * kSecond; t += kSecond / 2) {
    double due = PlayTimeDue(t, mark);
    if (due >= 0) {
      booked += due;
      ++bookings;
      mark = t;
    }
  }
  booked += PlayTimeAtEnd(start + 45 * kSecond, mark);
  EXPECT_EQ(bookings, 1);
  EXPECT_DOUBLE_EQ(booked, 45.0);
}

}  // namespace
