// The tables of test scenarios and of the functions they bring along, filled
// by the scenario files' registrars when the library is loaded.
#include <cstring>

#include "tests/standin_game/standin.h"

namespace standin {
namespace {
struct Scenario {
  const char* name;
  ScenarioFn* fn;
};
Scenario g_scenarios[64];
size_t g_scenario_count = 0;
ExtraFunction g_functions[64];
size_t g_function_count = 0;
}  // namespace

FunctionRegistrar::FunctionRegistrar(uint32_t offset, PPCFunc* fn) {
  if (g_function_count < sizeof(g_functions) / sizeof(g_functions[0])) {
    g_functions[g_function_count++] = {offset, fn};
  }
}

const ExtraFunction* ExtraFunctions(size_t* n) {
  *n = g_function_count;
  return g_functions;
}

ScenarioRegistrar::ScenarioRegistrar(const char* name, ScenarioFn* fn) {
  if (g_scenario_count < sizeof(g_scenarios) / sizeof(g_scenarios[0])) {
    g_scenarios[g_scenario_count++] = {name, fn};
  }
}

ScenarioFn* FindScenario(const char* name) {
  for (size_t i = 0; i < g_scenario_count; ++i) {
    if (std::strcmp(g_scenarios[i].name, name) == 0) return g_scenarios[i].fn;
  }
  return nullptr;
}

}  // namespace standin
