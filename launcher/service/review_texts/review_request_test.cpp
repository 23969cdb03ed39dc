/*
 * Pins the request bodies byte for byte and the message for each kind of publish status.
 */
#include "launcher/service/review_texts/review_request.h"

#include <gtest/gtest.h>

namespace {

TEST(ReviewRequest, BodiesAreExact) {
  EXPECT_EQ(ReviewBody("vosk12", 4, 61, "t0k", "line one\nline two"),
            "kind: review\ngame: vosk12\nstars: 4\nminutes: 61\ntoken: t0k\nlauncher: 0.7.7\n\nline one\nline two");
  // Empty values keep their lines, and an empty text leaves the body ending in the blank line.
  EXPECT_EQ(ReviewBody("dravik12", 1, 0, "", ""),
            "kind: review\ngame: dravik12\nstars: 1\nminutes: 0\ntoken: \nlauncher: 0.7.7\n\n");
  EXPECT_EQ(RemovalBody("t0k", "dravik12", 305), "token: t0k\ngame: dravik12\nnumber: 305\n");
}

TEST(ReviewRequest, PublishMessages) {
  // Longer than the 120 bytes that PublishMessage shows, so the last case proves the cut.
  const std::string long_body(200, 'x');
  struct Case {
    uint32_t status;
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {201, "published", ""},
      {401, "signed out", "You're signed out. Sign in again to publish it."},
      {404, "", "Reviews aren't open yet."},
      {503, "down", "Reviews aren't open yet."},
      {429, "slow down", "Too many at once. Try again in a minute."},
      {0, "", "No answer. Are you online?"},
      {418, "teap", "It wasn't accepted: teap"},
      {418, "", "It wasn't accepted: 418"},
      {200, "", "It wasn't accepted: 200"},
      {500, long_body, "It wasn't accepted: " + std::string(120, 'x')},
  };
  // The known statuses come with bodies such as "slow down" to show that these don't reach the
  // user, while 418 shows its body, or its number when there is none.
  for (const Case& c : cases) EXPECT_EQ(PublishMessage(c.status, c.body), c.message) << c.status;
}

}  // namespace
