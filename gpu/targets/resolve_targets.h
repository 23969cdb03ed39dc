// Resolves: copies of a rectangle of an EDRAM surface into a host texture
// standing for the destination in guest memory (a resolve target), with the
// resolve's clears, and the write-back of 8_8_8_8 resolves the processor may
// read into guest memory, at once after a flush or one frame later after the
// frame's fence. "gpu" thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "gpu/edram/resolve_fingerprint.h"
#include "gpu/edram/resolve_target_stats.h"
#include "gpu/edram/resolve_writeback.h"
#include "gpu/gfx/device.h"
#include "gpu/host_format.h"

struct ResolveTarget {
  std::unique_ptr<gfx::Texture> texture;
  HostFormat host_format = HostFormat::Unknown;
  uint32_t address = 0;
  uint32_t width = 1, height = 1;
  bool swap = false;
  uint32_t sequence = 0;
  uint32_t byte_size = 0;  // tiled size
  ResolveTargetStats stats;
  uint64_t region_fingerprint = 0;
  std::vector<ResolveRect> rects;
  std::unique_ptr<gfx::Framebuffer> framebuffer;  // depth resolves draw through it
};

// {guest address, width, height, host format, swap}
using ResolveTargetKey = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, bool>;

struct ResolveWriteBack {
  std::unique_ptr<gfx::Buffer> buffer;
  ResolveTarget* target = nullptr;
  uint32_t address = 0;
  ResolveScatter scatter;
};

struct RecentWriteBack {
  uint32_t address = 0;
  uint32_t size = 0;  // width << 16 | height
  uint32_t uses = 0;
  uint32_t consecutive_frames = 0;
};

// A target read back for its picture at frame end.
struct ResolveDump {
  std::unique_ptr<gfx::Buffer> buffer;
  HostFormat host_format = HostFormat::Unknown;
  uint32_t width = 0, height = 0, row_length = 0;
  uint32_t address = 0;
  uint32_t number = 0;  // the frame's resolve count at the time
};

struct ResolveState {
  std::map<ResolveTargetKey, std::unique_ptr<ResolveTarget>> targets;  // owns the targets
  // The target last resolved at each address, in ascending address order so
  // that the sub-target search does not depend on hashing.
  std::map<uint32_t, ResolveTarget*> by_address;
  std::vector<std::unique_ptr<gfx::Buffer>> readback_pool;  // in return order
  std::vector<ResolveWriteBack> pending;           // this frame's delayed write-backs
  std::vector<ResolveWriteBack> pending_previous;  // the previous frame's
  std::vector<RecentWriteBack> recent;             // at most 12 since the last report
  uint32_t resolves_this_frame = 0;
  uint64_t resolves_total = 0;
  uint32_t synchronous_write_backs = 0;
  uint32_t last_colour_resolve = 0;
  uint32_t next_sequence = 1;
  uint64_t next_rect_sequence = 1;
  uint32_t missing_source_logs = 0;
  uint32_t missing_float_logs = 0;
  std::vector<ResolveDump> dumps;  // waiting for frame end
};

ResolveState& Resolves();
// Tests: forgets every target, buffer and write-back (the GPU must be idle).
void ResetResolvesForTests();

// One resolve as the registers describe it.
void ResolveEdram();

// Maps the readback copy and writes it to guest memory; the buffer goes back to the pool.
void WriteBackResolve(ResolveWriteBack& write_back);
// Frame end, after the fence of the previous frame has passed: that frame's
// delayed write-backs are performed; the frame's resolve count starts again.
void EndFrameResolves();

// Frame end, after the frame's own fence: each queued dump is logged with its
// statistics and written as userdata/resolve_<frame>_<number>_<address>.bmp.
void WriteResolveDumps(uint32_t frame);

// The R8G8B8A8 texture shown for a front buffer: its target, else the last
// colour resolve's (said once per address); null when there is none.
gfx::Texture* FrontResolveTexture(uint32_t front_buffer, uint32_t* width, uint32_t* height);

// The update of textures that share a new 8_8_8_8 resolve's memory (set by
// the texture cache): the target and the resolved rectangle in it; answers
// whether an updated texture was used lately. Unset: nothing shares memory.
void SetAliasUpdate(bool (*update)(ResolveTarget& target, int32_t x, int32_t y, int32_t width, int32_t height));

// Whether the device is gone ("a write-back" is passed as the place); set by
// the video start. Unset: never removed.
void SetDeviceRemovedCheck(bool (*check)(const char* where));
// Asks that check (false when none is set).
bool DeviceRemoved(const char* where);
// Whether the frame log is on for the current draw (its resolves are then
// dumped too); set by the frame log. Unset: off.
void SetFramelogCheck(bool (*active)());
