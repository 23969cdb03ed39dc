// Game A's texts, addresses and fix numbers, and its preview pictures.
#include <gtest/gtest.h>

#include <vector>

#include "mods/hooks/guest_log_text.h"
#include "mods/school_art/preview_pictures.h"
#include "services/fs/file_mod_hooks.h"
#include "tests/support/game_records.h"

namespace {

TEST(GameARecords, TextsAddressesAndFixNumbers) {
  // These literals repeat those in the host's own sources, so a deliberate change there has to be
  // made here too.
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

TEST(GameARecords, PreviewPicturesAreTheModificationsSlotsForIds900To907) {
  mods::PreviewPictureSlots& p = mods::PreviewPictures();
  {
    std::lock_guard<std::mutex> hold(p.mutex);
    // With every slot filled, a refusal below can only come from the id, not from an empty slot.
    for (auto& slot : p.slots) slot.assign(64, 0xAB);
  }
  // Goes one id past each end: 899 and 908 must be refused, 900 to 907 accepted.
  for (uint32_t id = 899; id <= 908; ++id) {
    std::vector<uint8_t> out;
    EXPECT_EQ(GetPreviewPicture(id, out), id >= 900 && id <= 907) << id;
  }
  {
    std::lock_guard<std::mutex> hold(p.mutex);
    // The slots outlive this test, so they are emptied again; id 900 is then in range but has no
    // picture, and must be refused.
    for (auto& slot : p.slots) slot.clear();
  }
  std::vector<uint8_t> out;
  EXPECT_FALSE(GetPreviewPicture(900, out));
}

}  // namespace
