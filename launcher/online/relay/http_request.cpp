/*
 * Carries out one blocking HTTP exchange and folds failures to get a whole answer into status 0.
 * The address is parsed and may be refused before any connection is opened. Session, connection
 * and request are then opened in that order, each from the one before, and the answer is read in
 * chunks and counted against its announced length. Nothing is kept between calls.
 */
#include "launcher/online/relay/http_request.h"

#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <vector>

#include "launcher/online/relay/relay_address.h"
#include "launcher/online/relay/relay_text.h"

#ifndef WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT
#define WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT 7
#endif

namespace {

constexpr DWORD kReadChunk = 8192;

// Closes its handle on each way out of the function. Locals are destroyed in reverse order, so the
// request closes before the connection and the connection before the session.
struct Handle {
  HINTERNET h = nullptr;
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
};

// The launcher has no log file of its own: its few diagnostics go to
// standard error, which the tests and a console show.
void RelayNote(const std::string& text) {
  std::fprintf(stderr, "relay: %s\n", text.c_str());
  std::fflush(stderr);
}

// The answer's Content-Length, or -1 when it has none.
long long ContentLength(HINTERNET request) {
  wchar_t text[32] = {};
  DWORD size = sizeof(text);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text,
                           &size, WINHTTP_NO_HEADER_INDEX)) {
    return -1;
  }
  long long value = 0;
  bool any = false;
  for (const wchar_t* p = text; *p >= L'0' && *p <= L'9'; ++p) {
    any = true;
    value = value * 10 + (*p - L'0');
    // Stops long before the multiplication could overflow; a length above 2^50 is treated as not
    // announced.
    if (value > (1LL << 50)) return -1;
  }
  return any ? value : -1;
}

}  // namespace

uint32_t HttpRequest(const std::string& base, const std::wstring& method, const std::wstring& path,
                     const std::string& body, std::string* answer, const std::string& extra_headers,
                     size_t cap) {
  const RelayEndpoint endpoint = ParseRelayAddress(base);
  if (endpoint.refused) {
    RelayNote("plain HTTP goes only to this PC; the relay address with host \"" + endpoint.host +
              "\" was not used");
    return 0;
  }

  Handle session;
  session.h = WinHttpOpen(L"Galvoran", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                          WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session.h) return 0;
  // In milliseconds: name lookup, connecting, sending and receiving.
  WinHttpSetTimeouts(session.h, 5000, 5000, 10000, 10000);

  Handle connection;
  connection.h = WinHttpConnect(session.h, WidenAscii(endpoint.host).c_str(), endpoint.port, 0);
  if (!connection.h) return 0;

  Handle request;
  request.h = WinHttpOpenRequest(connection.h, method.c_str(), path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, endpoint.secure ? WINHTTP_FLAG_SECURE : 0);
  if (!request.h) return 0;
  // The time-outs above don't bound the wait for the answer's headers (a
  // silent server would hold the request until it closes): this does.
  DWORD response_timeout = 10000;
  WinHttpSetOption(request.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_timeout,
                   sizeof(response_timeout));

  std::wstring headers = WidenAscii(extra_headers);
  // Added after the caller's lines, which must therefore end in "\r\n" or the two would run
  // together.
  if (!body.empty()) headers += L"Content-Type: text/plain; charset=utf-8\r\n";
  const DWORD body_size = static_cast<DWORD>(body.size());
  // A length of -1 makes WinHTTP measure the null-terminated headers itself.
  BOOL sent = WinHttpSendRequest(request.h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                 headers.empty() ? 0 : static_cast<DWORD>(-1L),
                                 body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data()),
                                 body_size, body_size, 0);
  if (!sent || !WinHttpReceiveResponse(request.h, nullptr)) return 0;

  DWORD status = 0;
  DWORD status_size = sizeof(status);
  if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX)) {
    return 0;
  }

  // Without a string, or with one already at the cap, the body is left unread and the status alone
  // is returned.
  if (answer && answer->size() < cap) {
    // 204 and 304 answers have no body, though a 304 may still announce the length of the one it
    // stands for; checking that would turn a good answer into 0.
    const long long expected = (status == 204 || status == 304) ? -1 : ContentLength(request.h);
    std::vector<char> buffer(kReadChunk);
    unsigned long long got = 0;
    bool capped = false;
    while (true) {
      // With a cap of 10000 and full chunks, the size goes 8192, 16384 and then stops. A capped
      // read skips the length check, as it ends short on purpose.
      if (answer->size() >= cap) {
        capped = true;
        break;
      }
      DWORD read = 0;
      // A failure midway returns 0 but leaves the chunks already appended in *answer, so callers
      // should go by the status.
      if (!WinHttpReadData(request.h, buffer.data(), kReadChunk, &read)) return 0;
      if (read == 0) break;
      answer->append(buffer.data(), read);
      // Counted apart from the string's size, because *answer may have held text before the call.
      got += read;
    }
    // A connection that closed before the announced length arrived is no
    // answer, even though WinHTTP may report the short read as the end.
    if (!capped && expected >= 0 && got < static_cast<unsigned long long>(expected)) return 0;
  }
  return status;
}
