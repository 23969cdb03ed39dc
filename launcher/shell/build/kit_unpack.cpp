#include "launcher/shell/build/kit_unpack.h"

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "launcher/shell/folders/file_tools.h"
#include "launcher/shell/build/kit_member_name.h"
#include "launcher/shell/build/kit_reader.h"
#include "runtime/log/text_convert.h"

namespace {

// The member's destination: the kit folder joined with the name's
// components (names use "/", the file system's code page). The components
// are checked again as Windows sees them after the conversion, so that no
// byte sequence of the code page can make a separator, "." or ".." of them;
// an empty result means the name would not stay inside the kit folder.
std::filesystem::path Destination(const std::filesystem::path& kit_folder, const std::string& name) {
  std::filesystem::path to = kit_folder;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::wstring component =
        AnsiToWide(name.substr(start, slash == std::string::npos ? slash : slash - start));
    if (component.empty() || component == L"." || component == L".." ||
        component.find_first_of(L"\\/:") != std::wstring::npos) {
      return {};
    }
    to /= std::filesystem::path(component);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return IsInsideFolder(kit_folder, to) ? to : std::filesystem::path();
}

}  // namespace

UnpackResult UnpackKit(KitReader& reader, const std::filesystem::path& kit_folder,
                       const std::atomic<bool>& stop) {
  std::vector<char> piece(64 * 1024);
  int members = 0;
  for (;;) {
    if (stop.load()) return UnpackResult::kStopped;
    uint32_t length = 0;
    if (!reader.ReadU32(&length) || length > kKitMaxNameLength) return UnpackResult::kDamaged;
    if (length == 0) return members > 0 ? UnpackResult::kComplete : UnpackResult::kDamaged;
    std::string name(length, '\0');
    uint64_t size = 0;
    if (!reader.ReadExact(name.data(), length) || !reader.ReadU64(&size)) return UnpackResult::kDamaged;
    if (!KitMemberNameAllowed(name)) return UnpackResult::kDamaged;

    const std::filesystem::path to = Destination(kit_folder, name);
    if (to.empty()) return UnpackResult::kDamaged;
    std::error_code ec;
    std::filesystem::create_directories(to.parent_path(), ec);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    while (size > 0) {
      const size_t take = size < piece.size() ? static_cast<size_t>(size) : piece.size();
      if (!reader.ReadExact(piece.data(), take)) return UnpackResult::kDamaged;
      out.write(piece.data(), static_cast<std::streamsize>(take));
      size -= take;
    }
    out.close();
    if (out.fail()) return UnpackResult::kWriteFailed;
    ++members;
  }
}
