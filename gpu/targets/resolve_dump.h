// Pictures and statistics of resolve targets read back for diagnostics
// (VOSK_DUMPRESOLVE and the frame log): texels decoded by host format into
// colours, their per-channel averages, extremes and NaN count, and the
// blue-green-red-alpha words of a BMP.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gpu/host_format.h"

struct ResolveDumpPicture {
  std::vector<uint32_t> pixels;  // 0xFFRRGGBB, width x height
  double sum[4] = {0, 0, 0, 0};
  float min[4], max[4];
  uint64_t nans = 0;
};

// rows of row_length texels of the host format's size.
ResolveDumpPicture DecodeResolveDump(const uint8_t* texels, HostFormat format, uint32_t width, uint32_t height,
                                     uint32_t row_length);
uint32_t HostFormatBytes(HostFormat format);

// "framelog resolve #%u at %08X %ux%u host format %d: avg ..., min ..., max ..., %llu NaNs"
std::string ResolveDumpLine(uint32_t number, uint32_t address, uint32_t width, uint32_t height, HostFormat format,
                            const ResolveDumpPicture& picture);

// VOSK_DUMPRESOLVE: "%ux%u" kept as height << 16 | width; 0 when unset or malformed.
uint32_t ParseDumpResolveSize(const char* text);
