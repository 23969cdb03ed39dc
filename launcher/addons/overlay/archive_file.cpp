#include "launcher/addons/overlay/archive_file.h"

#include "launcher/addons/archive/archive_stream.h"
#include "launcher/addons/overlay/side_file.h"

namespace addons {

void WriteArchiveFile(const std::filesystem::path& target, std::vector<NewEntry>& entries,
                      const Archive& templ) {
  // A failed write leaves the stream failed; the side file's check reports it.
  WriteThroughSideFile(
      target, [&](std::ofstream& out) { (void)WriteArchive(entries, templ, out); },
      "an addition couldn't be put in place");
}

}  // namespace addons
