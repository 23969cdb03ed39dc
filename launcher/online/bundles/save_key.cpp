/*
 * Checks save keys by fixed offsets: the title id fills bytes 0 to 7, the type 9 to 16, and the
 * name starts at 18 and must pass the check used for bundle path components.
 */
#include "launcher/online/bundles/save_key.h"

#include "services/profile_format/package_name.h"

namespace {

bool EndsWith(const std::string& text, const char* tail) {
  const std::string t(tail);
  // The size test comes first, since the subtraction would wrap for a text shorter than the tail.
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

bool IsValidBundlePathComponent(const std::string& component) {
  return !component.empty() && component.size() <= 64 && IsValidPackageName(component);
}

bool IsValidSaveKey(const std::string& key) {
  // The shortest key has 18 fixed bytes and a one-byte name; testing that first keeps the indexes
  // below in range.
  if (key.size() < 19 || key[8] != '/' || key[17] != '/') return false;
  for (int i = 0; i < 8; ++i) {
    const char c = key[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  const std::string type = key.substr(9, 8);
  if (type != "00000001" && type != "00000003") return false;
  const std::string name = key.substr(18);
  // The endings are compared with case, so "career.HLC" passes.
  return IsValidBundlePathComponent(name) && !EndsWith(name, ".hlc") && !EndsWith(name, ".mlist");
}
