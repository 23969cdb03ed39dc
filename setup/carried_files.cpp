// The version text of the carried version.txt.
#include "carried_files.h"

namespace setup {

std::wstring VersionText(const std::vector<uint8_t>& bytes) {
  size_t n = bytes.size();
  while (n > 0 && bytes[n - 1] <= 0x20) --n;
  std::wstring text;
  for (size_t i = 0; i < n; ++i) text += static_cast<wchar_t>(bytes[i]);
  return text;
}

}  // namespace setup
