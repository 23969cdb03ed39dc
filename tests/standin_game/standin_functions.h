/*
 * Declares hand-written guest functions that share one signature, taking arguments and leaving
 * results in the context's registers.
 */
#pragma once
#include "runtime/binding/ppc_context.h"

namespace standin {
constexpr uint64_t kNoScenarioAnswer = 0xC0DE0000;

void Entry(PPCContext& ctx, uint8_t* base);
void AddOne(PPCContext& ctx, uint8_t* base);
void CallR3(PPCContext& ctx, uint8_t* base);
void LastWord(PPCContext& ctx, uint8_t* base);
void SecondAddTwo(PPCContext& ctx, uint8_t* base);
}  // namespace standin
