// The two switches that log chosen indirect calls: VOSK_TRACE (one target
// address, hexadecimal) and VOSK_TRACELR (caller ranges "lo-hi,addr,...").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/binding/ppc_context.h"

struct TraceLrRange {
  uint32_t low;
  uint32_t high;
};

// VOSK_TRACE as a hexadecimal number (optional "0x"), 0 when unset; read once.
uint32_t TraceAddress();
// Parses hexadecimal numbers up to the first non-hex character.
uint32_t ParseTraceHex(const char*& p);
std::vector<TraceLrRange> ParseTraceLrText(const char* text);
// Logs the call's argument words and the strings behind the first three.
void TraceCall(PPCContext& ctx, uint8_t* base, uint32_t target);
// Null when VOSK_TRACELR is not set; else its ranges (parsed once).
const std::vector<TraceLrRange>* TraceLrRanges();
