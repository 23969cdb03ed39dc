/*
 * Reads one R32_FLOAT resolve target back from the GPU in two stages. CaptureR32 records a copy
 * into a readback buffer and notes its size; LogR32RowAverages maps that buffer once the GPU has
 * finished and logs the averages. The shared state carries the copy between them, with a nonzero
 * row count marking one that still awaits its line.
 */
#include "gpu/diagnostics/r32_dump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gpu/renderer/video_device.h"
#include "gpu/targets/resolve_targets.h"
#include "runtime/log/log.h"

namespace {

constexpr uint32_t kWidth = 1280, kHeight = 720;
constexpr D3D12_RESOURCE_STATES kShaderResource = static_cast<D3D12_RESOURCE_STATES>(
    int{D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE} | int{D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE});

struct R32State {
  bool read = false;
  uint32_t address = 0;
  // Created at the first capture that finds a target, then reused by later ones.
  std::unique_ptr<gfx::Buffer> readback;
  uint32_t rows = 0;     // of the copy waiting for its line; 0 = none
  uint32_t columns = 0;  // copied into each row of the buffer
};

R32State& State() {
  static auto* state = new R32State();
  return *state;
}

uint32_t Address() {
  R32State& s = State();
  if (!s.read) {
    s.read = true;
    const char* value = std::getenv("VOSK_DUMPR32");
    // Text that is not hexadecimal parses as 0, which also means off.
    s.address = value ? static_cast<uint32_t>(std::strtoul(value, nullptr, 16)) : 0;
  }
  return s.address;
}

}  // namespace

void CaptureR32(gfx::CommandList& list, bool captured) {
  R32State& s = State();
  const uint32_t address = Address();
  if (address == 0 || !captured) return;
  auto it = Resolves().by_address.find(address);
  if (it == Resolves().by_address.end() || it->second->host_format != HostFormat::R32_FLOAT) return;
  ResolveTarget& t = *it->second;
  if (!s.readback) {
    gfx::Device* device = GetRenderDevice();
    if (device) s.readback = device->CreateBuffer(uint64_t{kWidth} * kHeight * 4, gfx::HeapKind::Readback);
    // A failed creation leaves no buffer, so the next captured frame tries again.
    if (!BufferIsValid(s.readback.get())) s.readback.reset();
    if (!s.readback) return;
  }
  // The buffer holds 1280x720 texels, so a larger target is copied from its top left corner;
  // without the clamp the copy would run past the end.
  const uint32_t width = std::min(t.width, kWidth), height = std::min(t.height, kHeight);
  gfx::Footprint footprint;
  footprint.format = DXGI_FORMAT_R32_FLOAT;
  footprint.width = width;
  footprint.height = height;
  // The full 5120 bytes even for a narrow target: this meets Direct3D 12's 256-byte pitch
  // alignment and matches the indexing by kWidth in LogR32RowAverages.
  footprint.row_pitch = kWidth * 4;
  const gfx::Box box{0, 0, 0, width, height, 1};
  // Direct3D 12 needs the texture in the copy source state for the copy; the second barrier makes
  // it readable by shaders again.
  list.Barriers(gfx::Stage::Copy, {}, {{t.texture.get(), D3D12_RESOURCE_STATE_COPY_SOURCE}});
  list.CopyTextureRegion(gfx::CopyLocation::Of(s.readback.get(), footprint), 0, 0, 0,
                         gfx::CopyLocation::Of(t.texture.get()), &box);
  list.Barriers(gfx::Stage::Graphics, {}, {{t.texture.get(), kShaderResource}});
  s.rows = height;
  s.columns = width;
}

void LogR32RowAverages() {
  R32State& s = State();
  if (s.rows == 0 || !s.readback) return;
  const uint32_t rows = s.rows, columns = s.columns;
  // Cleared before mapping, so each copy gives at most one line and a failed map drops it.
  s.rows = 0;
  const uint8_t* mapped = static_cast<const uint8_t*>(s.readback->MapBuffer());
  if (!mapped) return;
  std::string text;
  char item[32];
  for (uint32_t row = 0; row < rows; row += 16) {
    // Every 8th column of those copied: the rest of the buffer's row holds
    // nothing of this target.
    double sum = 0;
    uint32_t count = 0;
    for (uint32_t column = 0; column < columns; column += 8, ++count) {
      float f;
      // Row 16, column 8 lies at (16 * 1280 + 8) * 4 = byte 81952.
      std::memcpy(&f, mapped + (size_t{row} * kWidth + column) * 4, 4);
      sum += f;
    }
    // The guard avoids dividing by zero when no column was sampled.
    std::snprintf(item, sizeof item, " %u:%.4f", row, count ? sum / count : 0.0);
    text += item;
  }
  s.readback->UnmapBuffer();
  Log("host render: %08X row averages:%s", s.address, text.c_str());
}

void SetDumpR32ForTests(uint32_t address) {
  R32State& s = State();
  s.read = true;
  s.address = address;
  // Drops a copy still waiting for its line, so it cannot be logged under the new address.
  s.rows = 0;
}
