#include "services/fs/file_mod_hooks.h"

#include <atomic>

namespace {
std::atomic<PreviewPictureSource> PictureSource{nullptr};
}  // namespace

void RecordFileReadEvent(uint32_t, uint32_t, uint32_t, uint32_t) {}

bool GetPreviewPicture(uint32_t picture_id, std::vector<uint8_t>& out) {
  if (picture_id < 900 || picture_id > 907) return false;
  PreviewPictureSource source = PictureSource.load();
  if (source == nullptr) return false;
  std::vector<uint8_t> picture;
  if (!source(picture_id, picture) || picture.empty()) return false;
  out = std::move(picture);
  return true;
}

void SetPreviewPictureSource(PreviewPictureSource source) { PictureSource.store(source); }
