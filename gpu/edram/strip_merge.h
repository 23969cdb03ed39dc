// Strip merging: a game that draws a full-screen scene in horizontal strips
// through one EDRAM region (each later strip moved up by a negative window
// offset) has all strips drawn into one taller surface instead. This holds
// the decision state; the device side binds and clears the surfaces.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gpu/edram/edram_registers.h"
#include "gpu/log_once.h"

enum StripDecision : int {
  kStripDrawNormally = 0,  // surface sized by the draw's own scissor
  kStripDrawMerged = 1,    // draw into the merged surfaces
  kStripSkipRepeat = 2,    // repeats a draw of the first strip
};

struct StripSceneEntry {
  uint32_t lowest_top = 0;
  uint32_t highest_bottom = 0;
  uint32_t frame = 0;         // frame of these values
  uint32_t resume_frame = 0;  // merging is off before it
  bool seen = false;          // top and bottom have been stored
};

struct StripCounters {
  uint32_t scenes = 0;     // scenes merged
  uint32_t skipped = 0;    // draws skipped as repeats
  uint32_t unmatched = 0;  // draws of later strips without a first-strip match
  uint32_t stops = 0;      // merges stopped
};

class StripMerger {
 public:
  // disabled: VOSK_NOMERGE is set (every draw is drawn normally).
  explicit StripMerger(bool disabled = NoMergeFromEnvironment()) : disabled_(disabled) {}

  // VOSK_NOMERGE, read once per process.
  static bool NoMergeFromEnvironment();

  // The scene key of the registers: pitch and MSAA mode of RB_SURFACE_INFO
  // in the upper half, the depth base tile in the lower.
  static uint64_t SceneKey(const ScissorRegisters& r);

  // One draw. identity: hash of the draw's shader pair and packet.
  StripDecision MergeStrip(const ScissorRegisters& r, uint64_t identity, uint32_t frame);

  // The strip check of a resolve; answers whether the resolve is merged.
  bool ResolveStripCheck(const ScissorRegisters& r, uint32_t frame);

  void StopStripMerging(const char* reason, uint32_t frame);

  // Frame end: a merge whose second strip never came is stopped; any merge ends.
  void EndFrame(uint32_t frame);

  // A surface (by key) bound during the merge; false when it already was.
  bool AddSceneSurface(uint64_t surface_key);

  // Logs the counters when scenes were merged, then resets them.
  void ReportAndResetCounters();

  bool active() const { return active_; }
  uint64_t scene_key() const { return scene_key_; }
  uint32_t strip_height() const { return strip_height_; }
  uint32_t scene_height() const { return scene_height_; }
  uint32_t strip_offset() const { return strip_offset_; }
  bool resolved_in_strip() const { return resolved_in_strip_; }
  const std::vector<uint64_t>& scene_surfaces() const { return scene_surfaces_; }
  const StripCounters& counters() const { return counters_; }
  const std::map<uint64_t, StripSceneEntry>& scene_stats() const { return stats_; }

 private:
  bool disabled_;
  bool active_ = false;
  uint64_t scene_key_ = 0;
  uint32_t strip_height_ = 0;
  uint32_t scene_height_ = 0;
  uint32_t strip_offset_ = 0;
  bool resolved_in_strip_ = false;
  std::vector<uint64_t> first_strip_;
  size_t cursor_ = 0;
  StripCounters counters_;
  std::map<uint64_t, StripSceneEntry> stats_;
  std::vector<uint64_t> scene_surfaces_;
  OnceSet logged_reasons_;
};
