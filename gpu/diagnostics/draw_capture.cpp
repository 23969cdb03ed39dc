/*
 * Records the draws of one frame to a file, with the file pointer as the on/off state.
 * DrawCaptureFrameEnd closes a running capture before it looks for a new request, and
 * CaptureDrawStreams returns at once while no file is open. Each draw's records are gathered in a
 * scratch vector and written together, new buffers ahead of the draw that uses them.
 */
#include "gpu/diagnostics/draw_capture.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "gpu/gpu_endian.h"
#include "gpu/renderer/renderer_state.h"
#include "runtime/log/log.h"
#include "services/xam/remote/remote_control.h"

namespace {

struct CaptureState {
  FILE* file = nullptr;
  uint32_t frame = 0;                      // the frame being recorded
  std::unordered_set<uint64_t> written;    // (w0 << 32) | w1 of the buffers in the file
  std::vector<uint32_t> words;             // scratch for one draw's records
};

CaptureState& State() {
  static CaptureState state;
  return state;
}

}  // namespace

bool DrawCaptureOpen() { return State().file != nullptr; }

void DrawCaptureFrameEnd() {
  CaptureState& s = State();
  if (s.file) {
    const bool ok = std::fclose(s.file) == 0;
    s.file = nullptr;
    if (ok) Log("host render: wrote userdata/draws.bin for frame %u", s.frame);
  }
  if (!TakeRemoteMeshRequest()) return;
  CreateDirectoryW(L"userdata", nullptr);
  s.file = _wfopen(L"userdata\\draws.bin", L"wb");
  s.frame = Renderer().frame_number;
  s.written.clear();  // a new capture names every buffer again
}

void CaptureDrawStreams(const CaptureDraw& draw, const PhysicalMemory& memory) {
  CaptureState& s = State();
  if (!s.file) return;
  s.words.clear();
  for (const CaptureSlot& slot : draw.slots) {
    // The endian value takes the low two bits: 12 dwords with endian 2 give 50. The same address
    // with another length or byte order is therefore a different buffer.
    const uint32_t w1 = slot.dwords << 2 | slot.endian;
    const uint64_t key = uint64_t{slot.w0} << 32 | w1;
    if (s.written.count(key)) continue;
    // The whole buffer must map; a buffer that doesn't is left out.
    const uint8_t* bytes = slot.dwords ? memory.Map(slot.w0 & ~3u, slot.dwords * 4) : nullptr;
    // The key isn't stored in this case, so a later draw that names the buffer tries the mapping
    // again.
    if (!bytes) continue;
    s.written.insert(key);
    std::vector<uint32_t> host(slot.dwords);
    for (uint32_t i = 0; i < slot.dwords; ++i) {
      uint32_t raw;
      std::memcpy(&raw, bytes + 4 * i, 4);
      host[i] = GpuEndianSwap(raw, slot.endian);
    }
    AppendBufferRecord(s.words, slot.w0, host.data(), slot.dwords);
  }
  AppendDrawRecord(s.words, draw);
  std::fwrite(s.words.data(), 4, s.words.size(), s.file);
}
