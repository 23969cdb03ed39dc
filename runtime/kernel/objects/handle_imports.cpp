// Closing, duplicating and referencing objects by handle.
#include <mutex>
#include <unordered_map>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/kernel_mutex.h"

namespace {
// An object without a guest header (a content enumerator, say) is reported
// with a small guest record of its own whose type byte marks a host-only
// object: a later wait on it is refused instead of reading guest address 0.
// One record per object, made on first use; under KernelMutex.
uint32_t StandInHeaderLocked(kernel::KObject* object) {
  static auto* records = new std::unordered_map<kernel::KObject*, uint32_t>();
  auto found = records->find(object);
  if (found != records->end()) return found->second;
  const uint32_t record = RuntimeHeapAlloc(16, 16);
  if (record == 0) return 0;
  StoreBE8(GuestToHost(record + kernel::kHeaderType), kernel::kTypeHostOnly);
  StoreBE8(GuestToHost(record + kernel::kHeaderSizeWords), 4);
  (*records)[object] = record;
  return record;
}
}  // namespace

GUEST_IMPORT(NtClose) {
  ctx.r3 = CloseObjectHandle(GuestArg32(ctx.r3)) ? kStatusSuccess : kStatusInvalidHandle;
}

// r3 source handle, r4 target-handle address or 0, r5 options (bit 0: close
// the source).
GUEST_IMPORT(NtDuplicateObject) {
  const uint32_t source = GuestArg32(ctx.r3);
  kernel::KObject* object = ObjectFromHandle(source);
  if (object == nullptr) {
    ctx.r3 = kStatusInvalidHandle;
    return;
  }
  if (GuestArg32(ctx.r4) != 0) StoreBE32(GuestToHost(GuestArg32(ctx.r4)), CreateHandle(object));
  if (GuestArg32(ctx.r5) & 1) CloseObjectHandle(source);
  ctx.r3 = kStatusSuccess;
}

// r3 handle, r4 object type (ignored), r5 address for the object or 0: the
// object's guest header. The reference count is not changed.
GUEST_IMPORT(ObReferenceObjectByHandle) {
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  kernel::KObject* object = ObjectFromHandleLocked(GuestArg32(ctx.r3));
  if (object == nullptr) {
    ctx.r3 = kStatusInvalidHandle;
    return;
  }
  if (GuestArg32(ctx.r5) != 0) {
    const uint32_t header = object->header != 0 ? object->header : StandInHeaderLocked(object);
    if (header == 0) {
      ctx.r3 = kStatusNoMemory;
      return;
    }
    StoreBE32(GuestToHost(GuestArg32(ctx.r5)), header);
  }
  ctx.r3 = kStatusSuccess;
}

GUEST_IMPORT(ObReferenceObject) {}
GUEST_IMPORT(ObDereferenceObject) {}
