/*
 * Builds the bodies for publishing and removing a review and turns a publish status into the
 * user's message. It neither sends nor cuts anything: the caller limits the text to
 * kReviewTextLimit first.
 */
#include "launcher/service/review_texts/review_request.h"

std::string ReviewBody(const std::string& game_id, int stars, int minutes, const std::string& token,
                       const std::string& text) {
  std::string body = "kind: review\ngame: " + game_id + "\nstars: " + std::to_string(stars) +
                     "\nminutes: " + std::to_string(minutes) + "\ntoken: " + token +
                     "\nlauncher: " + kReviewLauncherVersion + "\n\n";
  body += text;
  return body;
}

// number is the one the relay gave the review, as read into Review::number.
std::string RemovalBody(const std::string& token, const std::string& game_id, int number) {
  return "token: " + token + "\ngame: " + game_id + "\nnumber: " + std::to_string(number) + "\n";
}

namespace {

struct StatusMessage {
  uint32_t status;
  const char* message;
};

// Statuses with a fixed sentence; for these the answer's body is ignored.
constexpr StatusMessage kPublishMessages[] = {
    {201, ""},
    {401, "You're signed out. Sign in again to publish it."},
    {404, "Reviews aren't open yet."},
    {503, "Reviews aren't open yet."},
    {429, "Too many at once. Try again in a minute."},
    {0, "No answer. Are you online?"},
};

}  // namespace

std::string PublishMessage(uint32_t status, const std::string& body) {
  for (const StatusMessage& known : kPublishMessages) {
    if (known.status == status) return known.message;
  }
  // Only 201 means success, so even a 200 ends here. At most 120 bytes of the body are shown.
  if (body.empty()) return "It wasn't accepted: " + std::to_string(status);
  return "It wasn't accepted: " + body.substr(0, 120);
}
