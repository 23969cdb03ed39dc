#include "mods/hooks/guest_text.h"

#include <cstring>

#include "runtime/memory/guest_memory.h"

namespace mods {

const char* FindGuestText(uint32_t address, uint32_t max, size_t& length) {
  if (GuestBase() == nullptr || address == 0) return nullptr;
  // The whole span committed (a quick look-up) or, near the end of the
  // committed memory, as far as it goes.
  uint64_t readable = max;
  if (!GuestRangeCommitted(address, max)) {
    const uint64_t end = GuestCommittedEnd(address);
    if (end <= address) return nullptr;
    readable = end - address < max ? end - address : max;
  }
  const char* text = reinterpret_cast<const char*>(GuestToHost(address));
  const void* nul = std::memchr(text, 0, readable);
  if (nul == nullptr) return nullptr;
  length = static_cast<size_t>(static_cast<const char*>(nul) - text);
  return text;
}

bool ReadGuestText(uint32_t address, uint32_t max, std::string& out) {
  size_t length = 0;
  const char* text = FindGuestText(address, max, length);
  if (text == nullptr) {
    out.clear();
    return false;
  }
  out.assign(text, length);
  return true;
}

}  // namespace mods
