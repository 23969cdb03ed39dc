// Where a relay base address points: host, port and whether the request goes
// over TLS. Pure text work; no network.
#pragma once
#include <cstdint>
#include <string>

struct RelayEndpoint {
  std::string host;
  uint16_t port = 443;
  bool secure = true;
  // A plain "http://" address whose host is not this PC: the request is not
  // made, because the token and the password key would cross the network in
  // the clear.
  bool refused = false;
};

// "http://" (exactly, case-sensitive) followed by a host and an optional
// ":port" (read like atol, truncated to 16 bits; 80 without it) is plain
// HTTP, allowed only to a loopback host; a bracketed IPv6 host ("[::1]") keeps
// its colons. Any other text is an HTTPS host name on port 443, taken whole.
RelayEndpoint ParseRelayAddress(const std::string& base);

// 127.0.0.0/8 in dotted decimal, "localhost" (any ASCII case) or "[::1]".
bool IsLoopbackHost(const std::string& host);
