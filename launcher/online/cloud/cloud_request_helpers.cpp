/*
 * Builds the header text of a cloud request and turns data and paths into the text forms used with
 * it. An empty save key leaves out the X-Save line; extra must bring its own line ends.
 */
#include "launcher/online/cloud/cloud_request_helpers.h"

#include <cstdio>
#include <vector>

#include "launcher/shell/folders/file_tools.h"
#include "runtime/log/text_convert.h"

std::string CloudRequestHeaders(const std::string& token, const std::string& save_key, const std::string& extra) {
  std::string headers = "Authorization: Bearer " + token + "\r\n";
  if (!save_key.empty()) {
    headers += "X-Save: ";
    for (char c : save_key) {
      // Unsigned, because a negative char would print as more than two hex digits: "\xC3" has to
      // give "%C3".
      const unsigned char b = static_cast<unsigned char>(c);
      const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '/' ||
                         b == '-' || b == '_' || b == '.';
      if (plain) {
        headers.push_back(c);
      } else {
        // Room for "%", two digits and the closing null.
        char escaped[4];
        std::snprintf(escaped, sizeof(escaped), "%%%02X", b);
        headers += escaped;
      }
    }
    headers += "\r\n";
  }
  return headers + extra;
}

std::string Sha256Hex(const std::string& data) {
  std::string hex;
  if (!Sha256Hex(std::vector<uint8_t>(data.begin(), data.end()), &hex)) return {};
  return hex;
}

std::string PathToUtf8(const std::filesystem::path& path) { return WideToUtf8(path.wstring()); }
