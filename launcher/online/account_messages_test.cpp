/*
 * Runs a table of statuses and answers through AccountErrorText and compares the whole message.
 * Several rows match more than one condition, so they fix the order in which the conditions are
 * tried.
 */
#include "launcher/online/account_messages.h"

#include <gtest/gtest.h>

namespace {

// For example, 502 with "slow down" must give the rate message, not the server problem. A 201
// reaches the refusal branch too, and its line break stays in front of the added full stop.
TEST(AccountErrorText, FirstMatchingRow) {
  struct Case {
    uint32_t status;
    std::string answer;
    std::string message;
  } cases[] = {
      {0, "", "No answer. Are you online?"},
      {0, "slow down", "No answer. Are you online?"},  // whatever the answer
      {404, "no such path", "Accounts aren't open yet."},
      {503, "", "Accounts aren't open yet."},
      {429, "slow down", "Too many at once. Try again in a minute."},
      {502, "slow down", "Too many at once. Try again in a minute."},
      {400, "that username is taken", "That username is taken."},
      {409, "Already", "Already."},
      {401, "1 try left", "1 try left."},
      {400, std::string(200, 'x'), "X" + std::string(159, 'x') + "."},  // cut to 160 bytes
      {400, "", "The account service has a problem (400). Try again later."},
      {502, "bad gateway", "The account service has a problem (502). Try again later."},
      {500, "", "The account service has a problem (500). Try again later."},
      {201, "token: abc\n", "Token: abc\n."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.answer);
    EXPECT_EQ(AccountErrorText(c.status, c.answer), c.message);
  }
}

}  // namespace
