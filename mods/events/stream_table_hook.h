// The stream table that the package setup counts with (the call from
// 0x8253E918), remembered by StreamTableTraceHook for the allocation report.
#pragma once
#include <cstdint>

namespace mods {

uint32_t CountedStreamTable();  // 0 until one is seen

}  // namespace mods
