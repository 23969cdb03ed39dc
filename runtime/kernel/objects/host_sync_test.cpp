#include "runtime/kernel/objects/host_sync.h"

#include <gtest/gtest.h>

#include <shared_mutex>

namespace {

// Readers share the lock; a writer excludes readers and writers alike.
TEST(HostMutex, SharedHoldersExcludeOnlyTheExclusiveOne) {
  kernel::HostMutex m;
  {
    std::shared_lock<kernel::HostMutex> first(m);
    EXPECT_TRUE(m.try_lock_shared());
    EXPECT_FALSE(m.try_lock());
    m.unlock_shared();
  }
  {
    std::lock_guard<kernel::HostMutex> writer(m);
    EXPECT_FALSE(m.try_lock_shared());
    EXPECT_FALSE(m.try_lock());
  }
  EXPECT_TRUE(m.try_lock());
  m.unlock();
  EXPECT_TRUE(m.try_lock_shared());
  m.unlock_shared();
}

}  // namespace
