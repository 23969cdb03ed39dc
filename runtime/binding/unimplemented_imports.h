// Imports that do nothing on a PC still answer: a counted stub reports the
// call (its first 50 calls of a name are logged, all are counted) and sets
// r3 = 0. PrintUnimplementedImports (runtime/startup_steps.h) logs the
// counts at every orderly end of the process.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/binding/ppc_context.h"

void ReportUnimplementedImport(PPCContext& ctx, const char* import_name);

// The counts so far, in ascending byte order of the names (tests, reports).
std::vector<std::pair<std::string, uint64_t>> UnimplementedImportCounts();
