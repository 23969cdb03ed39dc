// Game B's texts, addresses and fix numbers, and the modifications that are
// empty in its build.
#include <gtest/gtest.h>

#include <vector>

#include "services/fs/file_mod_hooks.h"
#include "tests/support/game_records.h"

namespace {

TEST(GameBRecords, TextsAddressesAndFixNumbers) {
  // These literals repeat the ones in game_info.cpp, game_video.cpp, xma_mixer_counters.cpp and
  // game_fixes.cpp, so a change to a record there must be made here too.
  testkit::ExpectGameRecords({"Dravik KRL 12 recomp runtime",
                              "dravik12.log",
                              L"Dravik12Recomp",
                              L"Dravik KRL 12 (recomp)",
                              L"Dravik KRL 12 (recomp) - %d fps",
                              0x82380510,
                              0x823854C0,
                              {0x82387AE0, 0x82387700},
                              {0x83C448CC, 0x83C448C4, 0x83BA06F0, 0x83C448C8},
                              {528, nullptr, 64, true, false, 0x83C5CAE8, 0}});
}

TEST(GameBRecords, NoPreviewPictureForAnyId) {
  for (uint32_t id = 899; id <= 908; ++id) {
    // Starting with three bytes lets the size check tell an untouched vector from one that was
    // cleared or filled before the call returned false.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(GetPreviewPicture(id, out)) << id;
    EXPECT_EQ(out.size(), 3u) << id;
  }
}

}  // namespace
