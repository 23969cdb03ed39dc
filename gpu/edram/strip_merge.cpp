/*
 * Decides for each draw whether it is drawn normally, goes into the merged surfaces or is left out
 * as a repeat. Strips at negative window offsets are first recorded per scene key; in a later
 * frame, an offset-0 draw that ends where those strips began starts a merge. Draws of the first
 * strip are then listed by identity, and later strips are matched against that list in order.
 * Resolves and frame ends must be reported too, since they can stop the merge.
 */
#include "gpu/edram/strip_merge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gpu/xxh3.h"
#include "runtime/log/log.h"

namespace {

struct StripView {
  int32_t offset_y;
  uint32_t top;
  uint32_t bottom;
  // Only plain draws can start or continue a merge or have their strip recorded.
  bool plain;
};

StripView ReadStrip(const ScissorRegisters& r) {
  StripView v;
  v.offset_y = SignedField15(r.window_offset, 16);
  const int32_t offset_x = SignedField15(r.window_offset, 0);
  v.top = (r.scissor_tl >> 16) & 0x7FFF;
  v.bottom = (r.scissor_br >> 16) & 0x7FFF;
  v.plain = (r.scissor_tl >> 31) == 0 && offset_x == 0 && ((r.sc_mode_cntl >> 16) & 1) != 0;
  return v;
}

}  // namespace

bool StripMerger::NoMergeFromEnvironment() {
  static const bool set = std::getenv("VOSK_NOMERGE") != nullptr;
  return set;
}

uint64_t StripMerger::SceneKey(const ScissorRegisters& r) {
  // Pitch 1280 (0x500) with depth base 0x100 gives 0x50000000100.
  return uint64_t{r.surface_info & 0x33FFFu} << 32 | (r.depth_info & 0xFFFu);
}

void StripMerger::StopStripMerging(const char* reason, uint32_t frame) {
  // The stored strip bounds stay, so merging can start again without new strips once the pause is
  // over: a stop in frame 3 allows it from frame 123.
  stats_[scene_key_].resume_frame = frame + 120;
  active_ = false;
  ++counters_.stops;
  const uint64_t once = scene_key_ ^ XXH3_64bits(reason, std::strlen(reason));
  if (logged_reasons_.Insert(once))
    Log("host render: strips of surface %llX drawn separately for a while: %s",
        static_cast<unsigned long long>(scene_key_), reason);
}

StripDecision StripMerger::MergeStrip(const ScissorRegisters& r, uint64_t identity,
                                      uint32_t frame) {
  if (disabled_) return kStripDrawNormally;
  const StripView v = ReadStrip(r);
  const uint64_t key = SceneKey(r);

  bool continues = false;
  if (active_) {
    if (key == scene_key_ && v.plain) {
      continues = true;
    } else if (strip_offset_ == 0 || cursor_ < first_strip_.size()) {
      StopStripMerging("another surface within the scene", frame);
    } else {
      active_ = false;  // the last strip replayed the whole first strip
    }
  }

  if (v.offset_y != 0) {
    if (continues) {
      const uint32_t strip = static_cast<uint32_t>(-v.offset_y);
      if (strip != strip_offset_) {
        strip_offset_ = strip;
        cursor_ = 0;
        resolved_in_strip_ = false;
      }
      if (v.bottom > scene_height_) {
        StopStripMerging("a taller strip than before", frame);
        return kStripDrawNormally;
      }
      const size_t end = std::min(first_strip_.size(), cursor_ + 64);
      // With A, B recorded, a later strip's A, C, B skips A, draws C without moving the cursor,
      // then skips B. The search covers at most 64 entries, and entries passed over cannot match
      // again in this strip.
      for (size_t i = cursor_; i < end; ++i) {
        if (first_strip_[i] == identity) {
          cursor_ = i + 1;
          ++counters_.skipped;
          return kStripSkipRepeat;
        }
      }
      ++counters_.unmatched;
      return kStripDrawMerged;
    }
    if (v.plain && v.offset_y < 0 && v.top == static_cast<uint32_t>(-v.offset_y) &&
        v.bottom > v.top) {
      StripSceneEntry& e = stats_[key];
      uint32_t top = v.top, bottom = v.bottom;
      // Strips of one frame widen the range, so 240-480 and 480-720 give 240 and 720; the first
      // strip of another frame replaces the old values.
      if (e.seen && e.frame == frame) {
        top = std::min(top, e.lowest_top);
        bottom = std::max(bottom, e.highest_bottom);
      } else {
        e.frame = frame;
      }
      e.lowest_top = top;
      e.highest_bottom = bottom;
      e.seen = true;
    }
    return kStripDrawNormally;
  }

  // Window offset 0: the first strip (or a plain draw of a new scene).
  if (continues && strip_offset_ != 0) {
    // Back at offset 0 after a later strip, this draw ends the merge without a pause and may start
    // the next one below.
    active_ = false;  // a new scene begins
    continues = false;
  } else if (continues && resolved_in_strip_) {
    // The stop moves resume_frame 120 frames ahead, so the checks below draw this one normally.
    StopStripMerging("draws after the first strip's resolves", frame);
    continues = false;
  }
  if (continues) {
    first_strip_.push_back(identity);
    return kStripDrawMerged;
  }

  const auto it = stats_.find(key);
  if (!v.plain || it == stats_.end() || !it->second.seen) return kStripDrawNormally;
  const StripSceneEntry& e = it->second;
  // The strips must come from an earlier frame, and this one must end where they began, such as
  // 0-240 for a lowest top of 240.
  if (e.frame == frame || v.top != 0 || frame < e.resume_frame || v.bottom != e.lowest_top)
    return kStripDrawNormally;
  active_ = true;
  scene_key_ = key;
  strip_height_ = v.bottom;
  scene_height_ = e.highest_bottom;
  strip_offset_ = 0;
  resolved_in_strip_ = false;
  first_strip_.clear();
  scene_surfaces_.clear();
  cursor_ = 0;
  ++counters_.scenes;
  first_strip_.push_back(identity);
  return kStripDrawMerged;
}

bool StripMerger::ResolveStripCheck(const ScissorRegisters& r, uint32_t frame) {
  if (!active_ || SceneKey(r) != scene_key_) return false;
  const int32_t offset_y = SignedField15(r.window_offset, 16);
  if (offset_y != 0) {
    // A resolve at offset -480 while strip 240 is current stops the merge, and the resolve is then
    // not merged.
    if (static_cast<uint32_t>(-offset_y) == strip_offset_) {
      resolved_in_strip_ = true;
    } else {
      StopStripMerging("resolves out of order", frame);
    }
  } else {
    resolved_in_strip_ = true;
  }
  return active_;
}

void StripMerger::EndFrame(uint32_t frame) {
  if (active_ && strip_offset_ == 0) StopStripMerging("no second strip", frame);
  active_ = false;
}

bool StripMerger::AddSceneSurface(uint64_t surface_key) {
  if (std::find(scene_surfaces_.begin(), scene_surfaces_.end(), surface_key) !=
      scene_surfaces_.end())
    return false;
  scene_surfaces_.push_back(surface_key);
  return true;
}

void StripMerger::ReportAndResetCounters() {
  if (counters_.scenes != 0)
    Log("host render: strips merged in %u scenes, %u draws left out, %u not in the first pass, "
        "given up %u times",
        counters_.scenes, counters_.skipped, counters_.unmatched, counters_.stops);
  counters_ = {};
}
