// A guest text for a log line: at most `limit` bytes up to the first zero or
// the first byte that can't be read; bytes outside 0x20-0x7E shown as '.'.
#pragma once
#include <cstdint>
#include <string>

namespace fixes {

std::string ReadGuestLogText(uint32_t address, uint32_t limit);

}  // namespace fixes
