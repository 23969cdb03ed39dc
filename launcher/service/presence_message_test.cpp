/*
 * Checks the heartbeat's texts against exact strings and maps: the request body, the id made of
 * four values, and the counts read from an answer.
 */
#include "launcher/service/presence_message.h"

#include <gtest/gtest.h>

namespace {

using Counts = std::map<std::string, int32_t>;

TEST(PresenceMessage, Body) {
  EXPECT_EQ(PresenceBody("0123456789abcdef0123456789abcdef", ""),
            "id: 0123456789abcdef0123456789abcdef\ngame: none\n");
  EXPECT_EQ(PresenceBody("x", "vosk12"), "id: x\ngame: vosk12\n");
  // Small values show the padding: 0x1 must give 00000001 and 0 eight zeros, or the id would fall
  // short of 32 digits.
  const uint32_t values[4] = {0x1, 0xabcdef12, 0, 0xffffffff};
  EXPECT_EQ(PresenceIdText(values), "00000001abcdef1200000000ffffffff");
}

TEST(PresenceMessage, ReadsCounts) {
  struct Case {
    const char* answer;
    Counts counts;
  } cases[] = {
      {"online\nvosk12 3\ndravik12 0\n", {{"vosk12", 3}, {"dravik12", 0}}},
      {"online\r\nvosk12 3\n", {}},
      {"online", {}},
      {"Online\nvosk12 3\n", {}},
      {"offline\nvosk12 3\n", {}},
      {"online\nvosk12 3\ndravik12 x\nother 5\n", {{"vosk12", 3}}},
      {"online\nvosk12 3 dravik12", {{"vosk12", 3}}},
      {"online\n  vosk12\t7 \r\n vosk12 -2\n", {{"vosk12", -2}}},
      {"online\na 2147483647\nb -2147483648\nc 2147483648\nd 1\n", {{"a", 2147483647}, {"b", INT32_MIN}}},
      {"online\na 12x\nb 1\n", {}},
      {"online\n", {}},
  };
  // A bad pair ends the reading for good: 2147483648 is one past int32_t, so the valid "d 1" after
  // it is lost too.
  for (const Case& c : cases) EXPECT_EQ(ReadOnlineCounts(c.answer), c.counts) << c.answer;
}

}  // namespace
