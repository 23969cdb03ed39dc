// Tests that serve preview pictures put bytes straight into a preview slot
// (empty bytes: the slot is unfilled again).
#pragma once
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "mods/school_art/preview_pictures.h"

namespace testkit {

inline void FillPreviewSlot(uint32_t picture_id, std::vector<uint8_t> bytes) {
  mods::PreviewPictureSlots& p = mods::PreviewPictures();
  std::lock_guard<std::mutex> hold(p.mutex);
  p.slots.at(picture_id - mods::kFirstPreviewPicture) = std::move(bytes);
}

}  // namespace testkit
