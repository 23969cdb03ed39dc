/*
 * Decides for each kind of object when a wait can succeed and what that wait consumes. Events and
 * semaphores can reload their fields from the guest header, while mutants, timers and threads only
 * write theirs out. The base versions report unsignalled and change nothing, so a kind overrides
 * just what it needs.
 */
#include "runtime/kernel/objects/kobject.h"

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_thread.h"

namespace kernel {

bool KObject::IsSignaled(GuestThread*) { return false; }
void KObject::Satisfy(GuestThread*) {}
void KObject::PullState() {}
void KObject::PushState() {}
void KObject::OnClose() {}

int32_t KObject::LoadSignalState() const {
  if (header == 0) return 0;
  return static_cast<int32_t>(LoadBE32(GuestToHost(header + kHeaderSignalState)));
}

void KObject::StoreSignalState(int32_t value) const {
  if (header == 0) return;
  StoreBE32(GuestToHost(header + kHeaderSignalState), static_cast<uint32_t>(value));
}

bool KEvent::IsSignaled(GuestThread*) { return signalled != 0; }
void KEvent::Satisfy(GuestThread*) {
  // A notification event keeps its signal for further waiters; a synchronization event is used up
  // by one wait.
  if (type == kTypeSynchronizationEvent) signalled = 0;
}
void KEvent::PullState() {
  if (header != 0) signalled = LoadSignalState() != 0 ? 1 : 0;
}
void KEvent::PushState() { StoreSignalState(signalled ? 1 : 0); }

bool KSemaphore::IsSignaled(GuestThread*) { return count > 0; }
// Call only after IsSignaled answered true under the same hold of KernelMutex, since nothing here
// stops the count going below zero.
void KSemaphore::Satisfy(GuestThread*) { count -= 1; }
void KSemaphore::PullState() {
  if (header == 0) return;
  count = LoadSignalState();
  limit = static_cast<int32_t>(LoadBE32(GuestToHost(header + kSemaphoreLimit)));
}
void KSemaphore::PushState() { StoreSignalState(count); }

bool KMutant::IsSignaled(GuestThread* waiter) { return owner == nullptr || owner == waiter; }
void KMutant::Satisfy(GuestThread* waiter) {
  owner = waiter;
  recursion_count += 1;
}
// A free mutant stores 1, one held once 0, and one held three times 1 - 3 = -2.
void KMutant::PushState() { StoreSignalState(owner == nullptr ? 1 : 1 - recursion_count); }

bool KTimer::IsSignaled(GuestThread*) { return signalled != 0; }
void KTimer::Satisfy(GuestThread*) {
  if (type == kTypeSynchronizationTimer) signalled = 0;
}
void KTimer::PushState() { StoreSignalState(signalled ? 1 : 0); }

bool GuestThread::IsSignaled(GuestThread*) { return exited; }
void GuestThread::PushState() { StoreSignalState(exited ? 1 : 0); }

}  // namespace kernel
