// The extended archive of an overlay as the host program presents it: the
// overlay's head read with the host's own ParseAdditionHead, checked with
// AdditionSizesConsistent and the base file's size, and the bytes assembled
// band by band with NextCombinedChunk.
#pragma once
#include <optional>
#include <string>

#include "services/fs/archive_additions_format.h"

namespace testkit {

struct HostView {
  AdditionHead head;
  std::string combined;  // the extended archive
};

// Nothing when the host would ignore the overlay and read the base alone.
std::optional<HostView> HostExtendedArchive(const std::string& base, const std::string& overlay);

}  // namespace testkit
