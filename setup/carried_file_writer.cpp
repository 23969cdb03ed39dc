// The carried files into the install folder.
#include "carried_file_writer.h"

#include <filesystem>
#include <string_view>

#include "services/profile_format/side_file_write.h"
#include "setup/carried_files.h"
#include "setup/payload.h"
#include "setup/setup_paths.h"

namespace setup {

// Walks the table in order and hands each resource to the file writer as a view into the module,
// so no buffer is filled here. The first failure ends the loop and its message goes back to the
// caller.
std::wstring WriteCarriedFiles(const std::wstring& folder, HMODULE module) {
  for (const CarriedFile& f : kCarriedFiles) {
    std::string_view bytes;
    if (!PayloadView(f.resource_id, bytes, module)) return kDamagedMessage;
    if (!WriteFileReplacing(std::filesystem::path(JoinPath(folder, f.name)), bytes)) {
      return std::wstring(f.name) +
             L" couldn't be written. If Galvoran is open, close it and run this setup again.";
    }
  }
  return L"";
}

}  // namespace setup
