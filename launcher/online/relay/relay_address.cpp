#include "launcher/online/relay/relay_address.h"

namespace {

// The port after the colon, the way atol reads it: leading blanks, a sign,
// then digits up to the first other byte; the value kept to its low 16 bits.
uint16_t PortNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Masking at every digit keeps value below 65536, so the multiplication can't overflow however
    // long the number is. The low 16 bits come out the same: 73000 passes through 7300 and ends as
    // 7464.
    value = (value * 10 + static_cast<uint32_t>(text[i] - '0')) & 0xFFFF;
  }
  // "-1" gives 0x10000 - 1 = 65535. The mask is for "-0", where the difference is 0x10000 itself.
  return static_cast<uint16_t>(negative ? (0x10000 - value) & 0xFFFF : value);
}

bool IsDottedLoopback(const std::string& host) {
  int parts = 0;
  size_t i = 0;
  int first = -1;
  while (true) {
    size_t start = i;
    int value = 0;
    while (i < host.size() && host[i] >= '0' && host[i] <= '9' && i - start < 3) {
      value = value * 10 + (host[i] - '0');
      ++i;
    }
    // No digits means an empty part, as in ".127.0.0.1". A fourth digit is left unread above and
    // then fails the dot test below.
    if (i == start || value > 255) return false;
    if (parts == 0) first = value;
    ++parts;
    if (i == host.size()) break;
    if (host[i] != '.' || parts == 4) return false;
    ++i;
  }
  return parts == 4 && first == 127;
}

}  // namespace

bool IsLoopbackHost(const std::string& host) {
  if (host == "[::1]") return true;
  static const char kLocal[] = "localhost";
  // The equal length keeps kLocal[i] in range and rules out longer names such as
  // "localhost.example.com".
  if (host.size() == sizeof(kLocal) - 1) {
    bool same = true;
    for (size_t i = 0; i < host.size(); ++i) {
      char c = host[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kLocal[i]) same = false;
    }
    if (same) return true;
  }
  return IsDottedLoopback(host);
}

RelayEndpoint ParseRelayAddress(const std::string& base) {
  RelayEndpoint endpoint;
  static const std::string kPlain = "http://";
  if (base.size() < kPlain.size() || base.compare(0, kPlain.size(), kPlain) != 0) {
    endpoint.host = base;
    return endpoint;
  }
  const std::string rest = base.substr(kPlain.size());
  endpoint.secure = false;
  endpoint.port = 80;
  size_t colon = std::string::npos;
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    // Brackets count only when the text ends after "]" or a colon follows. "[::1]x" falls through
    // to the split at the first colon, which leaves the host "[" and is refused.
    if (close != std::string::npos && (close + 1 == rest.size() || rest[close + 1] == ':')) {
      endpoint.host = rest.substr(0, close + 1);
      // For "[::1]:" the start equals the length, which substr allows; the empty port text then
      // reads as 0.
      if (close + 1 < rest.size()) endpoint.port = PortNumber(rest.substr(close + 2));
      endpoint.refused = !IsLoopbackHost(endpoint.host);
      return endpoint;
    }
  }
  colon = rest.find(':');
  endpoint.host = rest.substr(0, colon);
  if (colon != std::string::npos) endpoint.port = PortNumber(rest.substr(colon + 1));
  endpoint.refused = !IsLoopbackHost(endpoint.host);
  return endpoint;
}
