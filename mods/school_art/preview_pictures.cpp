#include "mods/school_art/preview_pictures.h"

#include <utility>

#include "mods/team_logos/logo_pictures.h"
#include "mods/xpr/xpr_picture.h"
#include "services/fs/file_mod_hooks.h"

namespace mods {

PreviewPictureSlots& PreviewPictures() {
  static PreviewPictureSlots slots;
  return slots;
}

uint32_t PreviewPictureFor(const CustomLogoChoice& choice) {
  const uint32_t key = LogoPictureKey(choice.logo, choice.colour1, choice.colour2);
  PreviewPictureSlots& p = PreviewPictures();
  {
    std::lock_guard<std::mutex> hold(p.mutex);
    if (key == p.last_key) return kFirstPreviewPicture + p.rotation;
  }
  // The picture is made without the lock: a file read may want a slot
  // meanwhile.
  std::vector<uint8_t> picture = MakeLogoPicture(choice);
  if (picture.empty()) picture.assign(kPictureBytes, 0);
  std::vector<uint8_t> xpr = MakeXprPicture(picture);
  std::vector<uint8_t> old;
  uint32_t number;
  {
    std::lock_guard<std::mutex> hold(p.mutex);
    p.rotation = (p.rotation + 1) & (kPreviewPictureCount - 1);
    old = std::exchange(p.slots[p.rotation], std::move(xpr));
    p.last_key = key;
    number = kFirstPreviewPicture + p.rotation;
  }
  return number;  // the old bytes are freed here, outside the lock
}

}  // namespace mods

bool GetPreviewPicture(uint32_t picture_id, std::vector<uint8_t>& out) {
  using namespace mods;
  if (picture_id < kFirstPreviewPicture || picture_id >= kFirstPreviewPicture + kPreviewPictureCount) return false;
  PreviewPictureSlots& p = PreviewPictures();
  std::lock_guard<std::mutex> hold(p.mutex);
  const std::vector<uint8_t>& slot = p.slots[picture_id - kFirstPreviewPicture];
  // A slot never filled leaves out as it was.
  if (slot.empty()) return false;
  if (&out != &slot) out.assign(slot.begin(), slot.end());
  return true;
}
