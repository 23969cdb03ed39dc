// A mutex and a condition variable over the Windows slim reader/writer lock
// and condition variable, with the interface of std::mutex and
// std::condition_variable (std::unique_lock and std::lock_guard work with
// them). The mutex can also be held shared, as std::shared_mutex
// (std::shared_lock): readers then never wait for each other. The standard library's versions go through winpthreads, which is
// several times slower on the kernel's wait paths. Both are constant-
// initialised, so they can be used from static initialisers.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kernel {

class HostMutex {
 public:
  constexpr HostMutex() = default;
  HostMutex(const HostMutex&) = delete;
  HostMutex& operator=(const HostMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();
  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();

  void* native_handle() { return &lock_; }

 private:
  void* lock_ = nullptr;  // the SRWLOCK (one pointer, zero = unlocked)
};

class HostConditionVariable {
 public:
  constexpr HostConditionVariable() = default;
  HostConditionVariable(const HostConditionVariable&) = delete;
  HostConditionVariable& operator=(const HostConditionVariable&) = delete;

  void notify_one();
  void notify_all();

  void wait(std::unique_lock<HostMutex>& lock);
  template <class Predicate>
  void wait(std::unique_lock<HostMutex>& lock, Predicate done) {
    while (!done()) wait(lock);
  }
  // Sleeps at most the given time (rounded up to whole milliseconds, so a
  // short wait never turns into a spin). Answers timeout when the time ran
  // out; a wake may also be spurious.
  std::cv_status wait_for_ns(std::unique_lock<HostMutex>& lock, int64_t ns);
  template <class Rep, class Period>
  std::cv_status wait_for(std::unique_lock<HostMutex>& lock,
                          const std::chrono::duration<Rep, Period>& time) {
    return wait_for_ns(lock, std::chrono::duration_cast<std::chrono::nanoseconds>(time).count());
  }

 private:
  void* cv_ = nullptr;  // the CONDITION_VARIABLE (one pointer, zero = fresh)
};

}  // namespace kernel
