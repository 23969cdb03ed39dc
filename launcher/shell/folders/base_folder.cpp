#include "launcher/shell/folders/base_folder.h"

#include "runtime/log/text_convert.h"

std::filesystem::path BaseFolderFrom(const std::string& sdl_base_path,
                                     const std::filesystem::path& current_folder) {
  std::filesystem::path base =
      sdl_base_path.empty() ? current_folder : std::filesystem::path(Utf8ToWide(sdl_base_path));
  base = base.lexically_normal();
  // "E:\Games\Main\" names the same folder as "E:\Games\Main"; a drive root
  // keeps its separator.
  if (!base.has_filename() && base.has_relative_path()) base = base.parent_path();
  return base;
}
