// Game A's stand-in for the preview pictures the file transfers ask of its
// modifications, until those are built: only the pictures of an installed
// picture source. (File-read events and the heap report are in events/.)
#include <vector>

#include "services/fs/file_mod_hooks.h"

bool GetPreviewPicture(uint32_t picture_id, std::vector<uint8_t>& out) {
  if (picture_id < 900 || picture_id > 907) return false;
  PreviewPictureSource source = CurrentPreviewPictureSource();
  if (source == nullptr) return false;
  std::vector<uint8_t> picture;
  if (!source(picture_id, picture) || picture.empty()) return false;
  out = std::move(picture);
  return true;
}
