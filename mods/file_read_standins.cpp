// Game A's stand-ins for what the file transfers and the present ask of its
// modifications, until those are built: no file-read events, no heap report,
// and only the pictures of an installed picture source.
#include <vector>

#include "gpu/video/guest_heap_report.h"
#include "services/fs/file_mod_hooks.h"

void RecordFileReadEvent(uint32_t, uint32_t, uint32_t, uint32_t) {}

bool GetPreviewPicture(uint32_t picture_id, std::vector<uint8_t>& out) {
  if (picture_id < 900 || picture_id > 907) return false;
  PreviewPictureSource source = CurrentPreviewPictureSource();
  if (source == nullptr) return false;
  std::vector<uint8_t> picture;
  if (!source(picture_id, picture) || picture.empty()) return false;
  out = std::move(picture);
  return true;
}

void ReportGuestHeaps(const char*) {}
