// Carried files out of the installer's resources.
#include "payload.h"

namespace setup {

// Finds a resource and exposes its bytes in place; LoadPayload builds on that view and copies it
// into a vector the caller owns. Both empty their output before looking, so a failure leaves no
// old bytes behind.
bool PayloadView(int id, std::string_view& out, HMODULE module) {
  if (!module) module = GetModuleHandleW(nullptr);
  out = {};
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!found) return false;
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes && size != 0) return false;
  out = std::string_view(static_cast<const char*>(bytes), size);
  return true;
}

std::wstring LoadPayload(int id, std::vector<uint8_t>& out, HMODULE module) {
  out.clear();
  std::string_view bytes;
  if (!PayloadView(id, bytes, module)) return kDamagedMessage;
  out.assign(bytes.begin(), bytes.end());
  return L"";
}

}  // namespace setup
