// The resource scope: while the game resolves a group of shared resources
// (the two scope hooks), each guest thread keeps the resources of that group
// that are already released, so that the lookups inside can refuse them
// instead of handing the game a resource that is being cleaned up.
#pragma once
#include <cstdint>

namespace mods {

// The word at this guest address holds the shared-resource manager.
constexpr uint32_t kResourceManagerGlobal = 0x885032C8;

// Adds 1 to this thread's depth; the outermost entry rebuilds the list of
// invalid resources from the manager's group whose key word equals `key`:
// for each entry with a reference count of 0 or below, its resource + 4.
void EnterResourceScope(uint32_t key);
// Subtracts the 1 again.
void LeaveResourceScope();
// Whether this thread is inside a scope.
bool InResourceScope();
// Whether `resource` is in this thread's invalid list.
bool ResourceListedInvalid(uint32_t resource);

}  // namespace mods
