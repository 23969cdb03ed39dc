/*
 * Turns the statistics of one period into the report's text line, scaling counts by the period's
 * length and cycles by the clock rate measured over it; empty periods give zeros.
 */
#include "gpu/video/frame_report.h"

#include <cstdio>

std::string FrameRateLine(const FrameStatistics& s, double seconds, uint64_t cycles) {
  // With 6e9 cycles in 2 s a millisecond has 3e6, so a count of 3e8 is 100 ms, or 50 ms a second.
  const double cycles_per_ms = seconds > 0 ? static_cast<double>(cycles) / (seconds * 1000.0) : 0.0;
  auto ms = [&](uint64_t count) { return cycles_per_ms > 0 ? count / cycles_per_ms / seconds : 0.0; };
  auto rate = [&](double count) { return seconds > 0 ? count / seconds : 0.0; };
  char line[512];
  std::snprintf(line, sizeof line,
                "host render: %.0f fps, %.0f draws a second; ms a second in draws %.0f (indices %.0f, vertex upload "
                "%.0f, %.0f MB; textures %.0f: hashing %.0f, uploads %.0f; constants %.0f; recording %.0f), "
                "resolves %.0f, swap %.0f (present wait %.0f)",
                rate(s.frames), rate(static_cast<double>(s.draw_count)), ms(s.draws), ms(s.indices),
                ms(s.vertex_upload), rate(s.vertex_bytes / 1048576.0), ms(s.textures), ms(s.texture_hashing),
                ms(s.texture_uploads), ms(s.constants), ms(s.recording), ms(s.resolves), ms(s.swap),
                ms(s.present_wait));
  return line;
}
