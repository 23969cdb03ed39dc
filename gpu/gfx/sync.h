// Fences (signalled by the queue, waited by the host through an event) and
// semaphores (signalled by one submit, waited on the GPU by a later one).
#pragma once
#include "gpu/gfx/gfx_types.h"

namespace gfx {

class Fence {
 public:
  Fence(ComRef<ID3D12Fence> fence, HANDLE event) : fence_(std::move(fence)), event_(event) {}
  ~Fence();
  Fence(const Fence&) = delete;
  Fence& operator=(const Fence&) = delete;
  ID3D12Fence* native() const { return fence_.Get(); }
  HANDLE event() const { return event_; }
  // The value of the last signal the queue was asked for (0: never signalled).
  uint64_t value() const { return value_; }
  uint64_t NextValue() { return ++value_; }
  bool Passed() const { return fence_->GetCompletedValue() >= value_; }

 private:
  ComRef<ID3D12Fence> fence_;
  HANDLE event_;
  uint64_t value_ = 0;
};

// A wait on a semaphore waits for its last signal issued before the wait.
class Semaphore {
 public:
  explicit Semaphore(ComRef<ID3D12Fence> fence) : fence_(std::move(fence)) {}
  ID3D12Fence* native() const { return fence_.Get(); }
  uint64_t value() const { return value_; }
  uint64_t NextValue() { return ++value_; }

 private:
  ComRef<ID3D12Fence> fence_;
  uint64_t value_ = 0;
};

}  // namespace gfx
