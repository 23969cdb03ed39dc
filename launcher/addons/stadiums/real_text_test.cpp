// Reals as stadiums.txt writes them.
#include "launcher/addons/stadiums/real_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(RealText, ShortestDigitsInTheShorterNotation) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {5.0f, "5.0"},
      {0.5f, "0.5"},
      {0.1f, "0.10000000149011612"},
      {1e20f, "100000002004087730000.0"},  // plain and padded, not every exact digit
      {3e-5f, "2.9999999242136255e-05"},   // shorter than 0.000029999999242136255
      {-2.0f, "-2.0"},
      {1e16, "1e+16"},                     // 5 characters against 17
      {123456789.0, "123456789.0"},
      {1.5e-7, "1.5e-07"},
      {0.001, "0.001"},                    // a tie goes to plain: 5 against 5
      {1e-3 * 1.25, "0.00125"},            // 7 against 7
      {1e100, "1e+100"},
      {-1e-300, "-1e-300"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(addons::RealText(c.value), c.text) << c.text;
  EXPECT_EQ(addons::RealText(std::nan("")).find("nan"), 0u);
}

}  // namespace
