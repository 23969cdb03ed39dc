/*
 * Defines the two shared globals; constinit rejects initialisation at run time.
 */
#include "runtime/kernel/objects/kernel_mutex.h"

constinit kernel::HostMutex KernelMutex;
constinit kernel::HostConditionVariable KernelCondition;

void NotifyKernelWaiters() { KernelCondition.notify_all(); }
