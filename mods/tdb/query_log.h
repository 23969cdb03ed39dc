// What the query trace has written: the (query text, first argument) pairs
// already logged, at most 401, and the last LEAG tables text; under the
// query-log mutex.
#pragma once
#include <cstdint>
#include <string>

namespace tdb {

constexpr size_t kQueryLogPairs = 401;

// True (and the pair remembered) when the pair is new and fewer than 401
// are remembered.
bool QueryLogAddPair(uint32_t text, uint32_t first_argument);
// Logs "tdb: LEAG tables now ..." when `tables` differs from the last text
// logged, and remembers it; the line is written under the mutex.
void QueryLogTables(const std::string& tables, const std::string& query, uint32_t first_argument,
                    uint32_t lr);
// A query text as the trace quotes it: GuestLogText with every byte outside
// 32..126 shown as "%".
std::string QueryLogText(uint32_t text);

}  // namespace tdb
