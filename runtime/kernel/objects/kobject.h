// The host side of the console kernel's dispatcher objects. Every event,
// semaphore, mutant, timer and thread the game uses is one kernel::KObject;
// objects that stand for a guest dispatcher record keep its address in
// `header` and copy its signal state in (PullState) and out (PushState),
// because the game may read and write those records directly.
//
// All object state, and the guest signal-state words that PullState and
// PushState touch, are guarded by KernelMutex (runtime/kernel/objects/kernel_mutex.h).
// Objects are never destroyed by the kernel: tables, timers and other objects
// may still refer to them after their last handle is closed.
#pragma once
#include <cstdint>
#include <string>

namespace kernel {

class GuestThread;

// Type codes: the first byte of a guest dispatcher header.
enum : uint8_t {
  kTypeNotificationEvent = 0,
  kTypeSynchronizationEvent = 1,
  kTypeMutant = 2,
  kTypeSemaphore = 5,
  kTypeThread = 6,
  kTypeNotificationTimer = 8,
  kTypeSynchronizationTimer = 9,
  kTypeHostOnly = 127,  // file, enumerator: never entered in the dispatcher table
};

// Offsets of the guest DISPATCHER_HEADER (big-endian).
constexpr uint32_t kHeaderType = 0;
constexpr uint32_t kHeaderSizeWords = 2;
constexpr uint32_t kHeaderSignalState = 4;
constexpr uint32_t kSemaphoreLimit = 16;

class KObject {
 public:
  explicit KObject(uint8_t object_type) : type(object_type) {}
  virtual ~KObject() = default;
  KObject(const KObject&) = delete;
  KObject& operator=(const KObject&) = delete;

  // Whether a wait by `waiter` (null for a host thread) would be satisfied now.
  virtual bool IsSignaled(GuestThread* waiter);
  // Takes the signal after a successful wait.
  virtual void Satisfy(GuestThread* waiter);
  // Host fields from the guest header / the host state into the header.
  virtual void PullState();
  virtual void PushState();
  // Runs (outside KernelMutex) when the last guest handle is closed.
  virtual void OnClose();

  uint8_t type;
  uint32_t header = 0;
  std::string name;
  int32_t reference_count = 0;

 protected:
  int32_t LoadSignalState() const;
  void StoreSignalState(int32_t value) const;
};

class KEvent : public KObject {
 public:
  explicit KEvent(uint8_t event_type, bool initially_signalled = false)
      : KObject(event_type), signalled(initially_signalled ? 1 : 0) {}
  bool IsSignaled(GuestThread* waiter) override;
  void Satisfy(GuestThread* waiter) override;
  void PullState() override;
  void PushState() override;

  uint8_t signalled;
};

// An event the host created, with a guest header it allocated.
class EventObj : public KEvent {
 public:
  using KEvent::KEvent;
};

class KSemaphore : public KObject {
 public:
  KSemaphore(int32_t initial_count = 0, int32_t maximum = 1)
      : KObject(kTypeSemaphore), count(initial_count), limit(maximum) {}
  bool IsSignaled(GuestThread* waiter) override;
  void Satisfy(GuestThread* waiter) override;
  void PullState() override;
  void PushState() override;

  int32_t count;
  int32_t limit;
};

// Ownership is host state only: the guest header is written, never read back.
class KMutant : public KObject {
 public:
  KMutant() : KObject(kTypeMutant) {}
  bool IsSignaled(GuestThread* waiter) override;
  void Satisfy(GuestThread* waiter) override;
  void PushState() override;

  GuestThread* owner = nullptr;
  int32_t recursion_count = 0;
};

// Timer state is host state only; the "timers" thread fires it
// (runtime/kernel/time/kernel_timers.h).
class KTimer : public KObject {
 public:
  explicit KTimer(uint8_t timer_type) : KObject(timer_type) {}
  bool IsSignaled(GuestThread* waiter) override;
  void Satisfy(GuestThread* waiter) override;
  void PushState() override;

  uint8_t signalled = 0;
  uint8_t armed = 0;
  int64_t due_time = 0;  // nanoseconds on the NowNs clock
  uint32_t period = 0;   // milliseconds; 0 = fires once
  uint32_t apc_routine = 0;
  uint32_t apc_context = 0;
  GuestThread* apc_thread = nullptr;
  bool listed = false;  // entered in the timer list (entries are never removed)
};

// A timer the host created, with a guest header it allocated.
class TimerObj : public KTimer {
 public:
  using KTimer::KTimer;
};

// Stands for a guest record whose type byte is 127 (the header block of a
// host-only object such as an open file) when the game passes it where a
// dispatcher record is expected. Such a record has no signal state: a wait
// on it answers STATUS_OBJECT_TYPE_MISMATCH instead of sleeping for ever.
class NonWaitableRecord : public KObject {
 public:
  NonWaitableRecord() : KObject(kTypeHostOnly) {}
};

constexpr uint32_t kStatusObjectTypeMismatch = 0xC0000024;

}  // namespace kernel
