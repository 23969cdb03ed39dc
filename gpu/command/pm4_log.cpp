/*
 * Prints PM4 packets, and the register state behind draws, as log lines while the frame counter
 * stands at exactly 300. Pm4LogActive is the gate; the two printing functions do not check it
 * themselves.
 */
#include "gpu/command/pm4_log.h"

#include <cstdio>

#include "gpu/command/command_processor.h"
#include "gpu/command/gpu_register_file.h"
#include "runtime/log/log.h"

bool Pm4LogActive() {
  const CommandProcessor& cp = TheCommandProcessor();
  return cp.pm4_log && cp.frame_counter.load(std::memory_order_relaxed) == 300;
}

void LogPm4Packet(uint32_t opcode, const uint32_t* body, uint32_t n) {
  CommandProcessor& cp = TheCommandProcessor();
  // The counter moves before the opcode test, so packets skipped by opcode also use up the 400.
  if (cp.pm4_log_lines++ >= 400 || opcode == 0x2D || opcode == 0x2F) return;
  char line[256];
  int at = std::snprintf(line, sizeof line, "pm4 %02X n%u:", opcode, n);
  // Eight words at nine characters each keep the line well inside 256 bytes, while the n printed
  // above still shows the full length.
  for (uint32_t i = 0; i < n && i < 8; ++i) {
    at += std::snprintf(line + at, sizeof line - at, " %08X", body[i]);
  }
  Log("%s", line);
}

void LogPm4Draw(const DrawPacket& d) {
  auto r = [](uint32_t index) { return GpuRegisterFile::Read(index); };
  Log("draw prim %u n %u src %u | surf %08X col %08X dep %08X mode %08X | copy %08X dest %08X "
      "pitch %08X info %08X | clr %08X %08X %08X | win %08X %08X %08X vte %08X | blend %08X "
      "dctl %08X mask %08X",
      d.primitive_type, d.index_count, d.source_select, r(0x2000), r(0x2001), r(0x2002), r(0x2208),
      r(0x2318), r(0x2319), r(0x231A), r(0x231B), r(0x231C), r(0x231D), r(0x231E), r(0x2080),
      r(0x2081), r(0x2082), r(0x2206), r(0x2201), r(0x2200), r(0x2104));
}
