// ObCreateSymbolicLink and ObDeleteSymbolicLink: the guest's names for
// paths, kept in the link list of the guest paths. Both always succeed.
#include <string>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"
#include "services/fs/guest_paths.h"

namespace {
// A guest STRING record {u16 Length, u16 MaximumLength, u32 Buffer}: its
// Length bytes of 8-bit text; an unreadable record or buffer reads as empty.
std::string ReadGuestAnsiString(uint32_t record) {
  if (!record || !GuestRangeCommitted(record, 8)) return {};
  const uint8_t* p = GuestToHost(record);
  const uint16_t length = LoadBE16(p);
  const uint32_t buffer = LoadBE32(p + 4);
  if (length == 0 || !GuestRangeCommitted(buffer, length)) return {};
  return std::string(reinterpret_cast<const char*>(GuestToHost(buffer)), length);
}
}  // namespace

GUEST_IMPORT(ObCreateSymbolicLink) {
  const std::string name = ReadGuestAnsiString(GuestArg32(ctx.r3));
  const std::string target = TrimTrailingBackslashes(ReadGuestAnsiString(GuestArg32(ctx.r4)));
  CreateGuestLink(name, target);
  Log("fs: link \"%s\" -> \"%s\"", name.c_str(), target.c_str());
  ctx.r3 = 0;
}

GUEST_IMPORT(ObDeleteSymbolicLink) {
  DeleteGuestLink(ReadGuestAnsiString(GuestArg32(ctx.r3)));
  ctx.r3 = 0;
}
