// The stand-in's hand-written "recompiled" functions: small, with the
// behaviour standin_layout.h promises.
#include <cstdio>
#include <cstdlib>

#include "tests/standin_game/standin.h"
#include "tests/standin_game/standin_functions.h"

namespace standin {

// The scenario named in the environment leaves its answer in r3. An unset or unknown name is
// answered with kNoScenarioAnswer.
void Entry(PPCContext& ctx, uint8_t* base) {
  const char* name = std::getenv(kScenarioVariable);
  ScenarioFn* scenario = name ? FindScenario(name) : nullptr;
  if (!scenario) {
    std::fprintf(stderr, "stand-in: no scenario \"%s\"\n", name ? name : "");
    ctx.r3 = kNoScenarioAnswer;
    return;
  }
  scenario(ctx, base);
}

// The cast keeps 32 bits: FFFFFFFF plus one gives 0, with the register's upper half cleared.
void AddOne(PPCContext& ctx, uint8_t*) { ctx.r3 = static_cast<uint32_t>(ctx.r3 + 1); }

void CallR3(PPCContext& ctx, uint8_t* base) {
  // Saved first, because r3 is then overwritten with the callee's argument from r4.
  const uint32_t target = static_cast<uint32_t>(ctx.r3);
  ctx.r3 = ctx.r4;
  CallIndirect(ctx, base, target);
}

void LastWord(PPCContext& ctx, uint8_t*) { ctx.r3 = 0x1A57; }

void SecondAddTwo(PPCContext& ctx, uint8_t*) { ctx.r3 = static_cast<uint32_t>(ctx.r3 + 2); }

}  // namespace standin
