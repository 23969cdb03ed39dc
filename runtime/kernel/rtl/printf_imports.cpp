// sprintf, _snprintf and _vsnprintf of the console runtime library.
#include <algorithm>
#include <cstring>

#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/rtl/guest_printf.h"

namespace {

// Copies min(length + 1, count) bytes of the text; answers the length when it
// fits in count, else 0xFFFFFFFF.
uint32_t CopyCounted(uint32_t buffer, uint32_t count, const std::string& text) {
  // A count equal to the length leaves no room for the terminator, and a count of 0 copies
  // nothing.
  const uint64_t n = std::min<uint64_t>(text.size() + 1, count);
  if (n && GuestRangeValid(buffer, n)) std::memcpy(GuestToHost(buffer), text.c_str(), n);
  return text.size() <= count ? static_cast<uint32_t>(text.size()) : 0xFFFFFFFFu;
}

}  // namespace

GUEST_IMPORT(sprintf) {
  // Arguments start at index 2 (r5), after the buffer and format.
  GuestVarArgs args{&ctx, 0, 2};
  const std::string text = FormatGuestString(static_cast<uint32_t>(ctx.r4), args);
  const uint32_t buffer = static_cast<uint32_t>(ctx.r3);
  // The text is complete before this copy, so a source string overlapping the buffer has already
  // been read. With an invalid range nothing is written, yet r3 still gets the length.
  if (GuestRangeValid(buffer, text.size() + 1)) std::memcpy(GuestToHost(buffer), text.c_str(), text.size() + 1);
  ctx.r3 = text.size();
}

GUEST_IMPORT(_snprintf) {
  // The count in r4 moves the first argument to index 3 (r6).
  GuestVarArgs args{&ctx, 0, 3};
  const std::string text = FormatGuestString(static_cast<uint32_t>(ctx.r5), args);
  ctx.r3 = CopyCounted(static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), text);
}

GUEST_IMPORT(_vsnprintf) {
  // A null context makes the fetches walk the va_list whose address is in r6.
  GuestVarArgs args{nullptr, static_cast<uint32_t>(ctx.r6), 0};
  const std::string text = FormatGuestString(static_cast<uint32_t>(ctx.r5), args);
  ctx.r3 = CopyCounted(static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), text);
}
