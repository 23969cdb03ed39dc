// A sampling profiler for listed threads (VOSK_SAMPLE: thread ids or
// service thread names, comma-separated). A sampler thread stops its thread
// about once a millisecond, notes its instruction pointer and up to five
// callers, and every ten seconds (and when the thread ends) logs the hottest
// functions (self and inclusive) and call chains.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Called on a new guest or service thread itself: starts a sampler for it
// when its id (decimal) or name is listed in VOSK_SAMPLE.
void SampleThreadIfListed(uint32_t thread_id, const char* name);

// The entries of a VOSK_SAMPLE value: every comma-separated piece, empty
// ones between commas included; a trailing comma adds none.
std::vector<std::string> ParseSampleList(std::string_view value);
// Whether an entry equals the id in decimal or (given) the name exactly.
bool SampleListMatches(const std::vector<std::string>& list, uint32_t thread_id, const char* name);

// Starts a detached sampler of the host thread host_thread_id, reporting it
// as thread_id. period_ms is the report period (10000 in the host).
void StartThreadSampler(uint32_t host_thread_id, uint32_t thread_id, uint32_t period_ms = 10000);
