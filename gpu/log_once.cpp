/*
 * Adds the key to one set shared by the whole process and logs when it was new, so a later value
 * under that key is dropped.
 */
#include "gpu/log_once.h"

#include "runtime/log/log.h"

namespace {

OnceSet& LoggedKeys() {
  static OnceSet keys;
  return keys;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
bool LogOncePerKey(uint64_t key, const char* format, uint32_t value) {
  if (!LoggedKeys().Insert(key)) return false;
  Log(format, value);
  return true;
}
#pragma GCC diagnostic pop
