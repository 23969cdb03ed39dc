// Recording stand-ins for the renderer's draw and shader-load entry points
// (replaced by the device-backed renderer), and the record of frame ends
// that EndFrame keeps for the command processor's tests.
#include "gpu/video/renderer_calls_standin.h"

#include <windows.h>

#include "gpu/draw/active_shaders.h"
#include "gpu/draw/execute_draw.h"
#include "gpu/video/renderer_entry.h"

namespace {
// Record() does not lock by itself, so its callers take this lock around each use.
SRWLOCK g_lock = SRWLOCK_INIT;
RendererCallRecord& Record() {
  // Allocated once and never freed, so a thread still recording while the process exits finds it
  // alive.
  static auto* record = new RendererCallRecord();
  return *record;
}
template <typename T>
void Keep(std::vector<T>& list, T item, size_t limit) {
  // Dropping the front keeps the newest entries: with a limit of 256, draw 257 pushes out the
  // first, while draw_count goes on to 257.
  if (list.size() >= limit) list.erase(list.begin());
  list.push_back(std::move(item));
}
}  // namespace

void ExecuteDraw(const DrawPacket& packet) {
  AcquireSRWLockExclusive(&g_lock);
  Keep(Record().draws, packet, 256);
  ++Record().draw_count;
  ReleaseSRWLockExclusive(&g_lock);
  // Runs after the lock is released, so readers of the record do not wait for the draw.
  RunDraw(packet);
}

void LoadShader(uint32_t type, const uint32_t* words, uint32_t count) {
  AcquireSRWLockExclusive(&g_lock);
  // The words are valid only during the call, so the record takes its own copy.
  Keep(Record().shaders, RecordedShaderLoad{type, std::vector<uint32_t>(words, words + count)}, 64);
  ++Record().shader_count;
  ReleaseSRWLockExclusive(&g_lock);
  SelectShader(type, words, count);
}

void RecordFrameEnd(uint32_t front_buffer) {
  AcquireSRWLockExclusive(&g_lock);
  Keep(Record().frame_ends, front_buffer, 256);
  ++Record().frame_end_count;
  ReleaseSRWLockExclusive(&g_lock);
}

RendererCallRecord RecordedRendererCalls() {
  AcquireSRWLockShared(&g_lock);
  RendererCallRecord copy = Record();
  ReleaseSRWLockShared(&g_lock);
  return copy;
}

void ClearRecordedRendererCalls() {
  AcquireSRWLockExclusive(&g_lock);
  Record() = RendererCallRecord();
  ReleaseSRWLockExclusive(&g_lock);
}
