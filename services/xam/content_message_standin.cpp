// Until content enumeration is built, every content message is one the host
// doesn't know.
#include "runtime/log.h"
#include "services/xam/content_messages.h"

uint32_t HandleContentMessage(uint32_t message, uint32_t) {
  Log("content: message %X isn't known", message);
  return 0x80070057;
}
