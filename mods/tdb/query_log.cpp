/*
 * Remembers what the query trace has logged, so that repeats can be dropped. Both logging
 * functions share one state and hold its mutex throughout; QueryLogText uses neither.
 */
#include "mods/tdb/query_log.h"

#include <mutex>
#include <set>
#include <utility>

#include "mods/hooks/guest_log_text.h"
#include "runtime/log/log.h"

namespace tdb {
namespace {
struct QueryLogState {
  std::mutex mutex;
  std::set<std::pair<uint32_t, uint32_t>> pairs;
  std::string last_tables;
};
QueryLogState& State() {
  // Never deleted, so calls made while the process shuts down still find it.
  static QueryLogState* state = new QueryLogState();
  return *state;
}
}  // namespace

bool QueryLogAddPair(uint32_t text, uint32_t first_argument) {
  QueryLogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Once full, known and new pairs alike give false.
  if (s.pairs.size() >= kQueryLogPairs) return false;
  return s.pairs.insert({text, first_argument}).second;
}

void QueryLogTables(const std::string& tables, const std::string& query, uint32_t first_argument,
                    uint32_t lr) {
  QueryLogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (tables == s.last_tables) return;
  Log("tdb: LEAG tables now %s(after '%s' args %08X, lr %08X)", tables.c_str(), query.c_str(),
      first_argument, lr);
  s.last_tables = tables;
}

std::string QueryLogText(uint32_t text) {
  std::string quoted = mods::GuestLogText(text);
  for (char& c : quoted) {
    const unsigned char u = static_cast<unsigned char>(c);
    // A newline (10) and the byte 0x82 (130) both become '%'.
    if (u < 32 || u > 126) c = '%';
  }
  return quoted;
}

}  // namespace tdb
