/*
 * Picks the message by the first condition that matches, so the order of the tests decides.
 */
#include "launcher/online/account_messages.h"

std::string AccountErrorText(uint32_t status, const std::string& answer) {
  if (status == 0) return "No answer. Are you online?";
  if (status == 404 || status == 503) return "Accounts aren't open yet.";
  if (answer == "slow down") return "Too many at once. Try again in a minute.";
  if (status < 500 && !answer.empty()) {
    // Not empty here, so text[0] exists; the full stop may make the result 161 bytes.
    std::string text = answer.substr(0, 160);
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
  }
  return "The account service has a problem (" + std::to_string(status) + "). Try again later.";
}
