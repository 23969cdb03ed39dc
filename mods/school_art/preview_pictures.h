// The menu's preview pictures of custom logos: eight numbers, 900 to 907,
// whose XPR2 bytes the host makes and the guest file read splices into the
// blank placeholders of the team-logo picture library. The numbers rotate,
// so the eight latest different logo choices each keep their own picture.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "mods/addon_logos/logo_picture.h"

namespace mods {

constexpr uint32_t kFirstPreviewPicture = 900;
constexpr uint32_t kPreviewPictureCount = 8;

struct PreviewPictureSlots {
  std::mutex mutex;  // the preview picture mutex: held for a copy or a swap only
  std::array<std::vector<uint8_t>, kPreviewPictureCount> slots;  // slot k: picture 900 + k
  uint32_t rotation = kPreviewPictureCount - 1;  // the slot filled last
  uint32_t last_key = 0xFFFFFFFF;                // the choice key made into it
};

// The process's slots (made on first use).
PreviewPictureSlots& PreviewPictures();

// The picture number showing this choice: the last one again for the same
// key, else the next slot filled with the choice's XPR2 picture (fully
// transparent when the logo gives no picture).
uint32_t PreviewPictureFor(const CustomLogoChoice& choice);

}  // namespace mods
