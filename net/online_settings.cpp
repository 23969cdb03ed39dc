/*
 * Turns three environment variables into the network settings of the process. The first caller of
 * an accessor runs the load, which parses the addresses and starts Winsock in online mode; later
 * calls read the same static struct, which isn't changed again. An address keeps its first dotted
 * number in the lowest byte, so on a little-endian host it lies in memory in network order.
 */
#include "net/online_settings.h"

#include <winsock2.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/log/log.h"

namespace {

constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in memory order

struct OnlineSettings {
  bool online = false;
  uint32_t net_ip = 0;
  uint32_t server = 0;
  bool loopback = false;
};

// Read once per process. Offline is the default and starts nothing; online
// mode starts the host's sockets and logs the addresses it will use.
const OnlineSettings& LoadOnlineSettings() {
  static OnlineSettings settings;
  static std::once_flag once;
  // Threads that arrive during the load wait here until it has finished, so none reads half-filled
  // settings.
  std::call_once(once, [] {
    if (!OnlineSwitchOn(getenv("VOSK_ONLINE"))) return;
    settings.online = true;
    settings.net_ip = ParseDottedIpv4(getenv("VOSK_NET_IP"));
    settings.server = ParseDottedIpv4(getenv("VOSK_TULSK_HOST"));
    settings.loopback = (settings.net_ip & 0xFF) == 127;
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    Log("net: online mode, this copy is %s, ZU's servers are %s", DottedAddress(settings.net_ip).c_str(),
        DottedAddress(settings.server).c_str());
  });
  return settings;
}

}  // namespace

std::string DottedAddress(uint32_t a) {
  char buf[16];
  snprintf(buf, sizeof buf, "%u.%u.%u.%u", a & 0xFF, (a >> 8) & 0xFF, (a >> 16) & 0xFF, a >> 24);
  return buf;
}

bool OnlineSwitchOn(const char* value) {
  return value && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

uint32_t ParseDottedIpv4(const char* value) {
  if (!value) return kLoopback;
  uint32_t parts[4];
  int count = 0;
  const char* p = value;
  while (count < 4) {
    if (*p < '0' || *p > '9') return kLoopback;
    uint32_t v = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + static_cast<uint32_t>(*p++ - '0');
      // Checked at each digit, so v can't overflow on a long run; the digit limit also refuses
      // 0001, whose value alone would pass.
      if (++digits > 3 || v > 255) return kLoopback;
    }
    parts[count++] = v;
    if (count < 4) {
      if (*p != '.') return kLoopback;
      ++p;
    }
  }
  if (*p != '\0') return kLoopback;
  return parts[0] | (parts[1] << 8) | (parts[2] << 16) | (parts[3] << 24);
}

bool IsOnline() { return LoadOnlineSettings().online; }
uint32_t ServerAddress() { return LoadOnlineSettings().online ? LoadOnlineSettings().server : 0; }
uint32_t NetIpAddress() { return LoadOnlineSettings().net_ip; }
bool LoopbackRule() { return LoadOnlineSettings().loopback; }
