/*
 * Chooses the relay's base address and passes requests on to HttpRequest. RelayRequest looks the
 * address up anew each time, so no setup call has to come first.
 */
#include "launcher/online/relay/relay_request.h"

#include <optional>

#include "launcher/online/relay/http_request.h"
#include "launcher/online/relay/relay_text.h"
#include "launcher/shell/folders/environment.h"

#ifndef GV_RELAY_HOST
#error "GV_RELAY_HOST names the built-in relay host (set by relay.cmake)"
#endif

std::string BuiltInRelayHost() { return GV_RELAY_HOST; }

std::string RelayBaseAddress() {
  std::optional<std::string> value = EnvText("LAUNCHER_RELAY");
  // A variable set to empty text counts as unset; otherwise HttpRequest would be handed an empty
  // base address.
  if (value && !value->empty()) return *value;
  return BuiltInRelayHost();
}

uint32_t RelayRequest(const std::string& method, const std::string& path, const std::string& body,
                      std::string* answer, const std::string& extra_headers, size_t cap) {
  const std::string base = RelayBaseAddress();
  return HttpRequest(base, WidenAscii(method), WidenAscii(path), body, answer, extra_headers, cap);
}
