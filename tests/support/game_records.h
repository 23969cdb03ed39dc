// What each host build's per-game records must hold, checked the same way
// in both builds' test programs against that game's expected values.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "audio/xma_decoding/xma_mixer_counters.h"
#include "gpu/video/game_video.h"
#include "runtime/binding/game_info.h"
#include "services/game_fixes/game_fix_params.h"

namespace testkit {

// One game's expected values, filled in by that build's test program. `second_entry` is compared
// with the record's `device_value_entry`, and `mixer_counters` is matched by position, so the
// order of its four numbers matters: the third, for example, is checked against `after_ms`.
struct ExpectedGame {
  const char* banner;
  const char* log_file;
  const wchar_t* window_class;
  const wchar_t* title;
  const wchar_t* fps_title;
  uint32_t device_entry, second_entry, shader_entries[2];
  uint32_t mixer_counters[4];  // slept, given up, after, errors
  GameFixParams fixes;
};

// Reads the records of the game this program was built for and compares them with `e`. EXPECT
// checks do not stop at a mismatch, so one run reports every field that differs. The STREQ forms
// compare the text, narrow or wide, rather than the pointers.
inline void ExpectGameRecords(const ExpectedGame& e) {
  EXPECT_STREQ(ThisGame().banner, e.banner);
  EXPECT_STREQ(ThisGame().log_file, e.log_file);
  const GameVideo& v = ThisGameVideo();
  EXPECT_STREQ(v.window_class, e.window_class);
  EXPECT_STREQ(v.title, e.title);
  EXPECT_STREQ(v.fps_title, e.fps_title);
  EXPECT_EQ(v.device_entry, e.device_entry);
  EXPECT_EQ(v.device_value_entry, e.second_entry);
  EXPECT_EQ(v.shader_entries[0], e.shader_entries[0]);
  EXPECT_EQ(v.shader_entries[1], e.shader_entries[1]);
  const xma::MixerCounterAddresses& m = xma::GameMixerCounters();
  EXPECT_EQ(m.slept, e.mixer_counters[0]);
  EXPECT_EQ(m.given_up, e.mixer_counters[1]);
  EXPECT_EQ(m.after_ms, e.mixer_counters[2]);
  EXPECT_EQ(m.errors, e.mixer_counters[3]);
  // The fixes are compared member by member, so a member added to GameFixParams goes unchecked
  // until it gets a line here.
  const GameFixParams& f = ThisGameFixes();
  EXPECT_EQ(f.asset_index_offset, e.fixes.asset_index_offset);
  EXPECT_EQ(f.quote_reader_name, e.fixes.quote_reader_name);
  EXPECT_EQ(f.part_offset, e.fixes.part_offset);
  EXPECT_EQ(f.bind_unmatched_uses_spare_table, e.fixes.bind_unmatched_uses_spare_table);
  EXPECT_EQ(f.log_shared_resources, e.fixes.log_shared_resources);
  EXPECT_EQ(f.key_descriptor_global, e.fixes.key_descriptor_global);
  EXPECT_EQ(f.entry_count_offset, e.fixes.entry_count_offset);
}

}  // namespace testkit
