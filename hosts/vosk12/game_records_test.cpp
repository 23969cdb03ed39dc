// Game A's texts, addresses and fix numbers, and its stand-in picture source.
#include <gtest/gtest.h>

#include <vector>

#include "mods/hooks/guest_log_text.h"
#include "services/fs/file_mod_hooks.h"
#include "tests/support/game_records.h"

namespace {

TEST(GameARecords, TextsAddressesAndFixNumbers) {
  testkit::ExpectGameRecords({"VOSK Zevezira 12 recomp runtime",
                              "vosk12.log",
                              L"VOSK12Recomp",
                              L"VOSK Zevezira 12 (recomp)",
                              L"VOSK Zevezira 12 (recomp) - %d fps",
                              0x880A71E0,
                              0x8809B9C0,
                              {0x88093740, 0x88093360},
                              {0x8335692C, 0x83356924, 0x832DA5D0, 0x83356928},
                              {532, &mods::GuestLogText, 60, false, true, 0x83307768, 2148}});
}

TEST(GameARecords, PreviewPicturesComeFromTheSourceForIds900To907) {
  SetPreviewPictureSource(&testkit::AnyPreviewPicture);
  for (uint32_t id = 899; id <= 908; ++id) {
    std::vector<uint8_t> out;
    EXPECT_EQ(GetPreviewPicture(id, out), id >= 900 && id <= 907) << id;
  }
  SetPreviewPictureSource(nullptr);
  std::vector<uint8_t> out;
  EXPECT_FALSE(GetPreviewPicture(900, out));
}

}  // namespace
