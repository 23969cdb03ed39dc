// VOSK_SNAPRESOLVE: a diagnostic that keeps the picture of one resolve of a
// frame (by its number in the frame, counted from 0, clear-only resolves
// included) when it fills a 1280x720 R8G8B8A8 target, and shows that
// picture in place of the front buffer in every later frame. "gpu" thread only.
#pragma once
#include <cstdint>

#include "gpu/gfx/command_list.h"
#include "gpu/gfx/device.h"

struct ResolveTarget;

// The resolve number of VOSK_SNAPRESOLVE (decimal); -1 when unset or not a number.
int32_t ParseSnapResolve(const char* text);

// After a resolve's copy into `target`: when `resolve_number` is the one
// asked for and the target is 1280x720 R8G8B8A8, its whole texture is copied
// into the snapshot (made on first use), which counts as taken from then on.
void SnapshotResolve(uint32_t resolve_number, ResolveTarget& target);

// Frame end: once a snapshot was taken, its top-left width x height is
// copied over the front texture, which goes back to shader resource.
void ShowResolveSnapshot(gfx::CommandList& list, gfx::Texture* front, uint32_t width, uint32_t height);

bool ResolveSnapshotTaken();
// Tests: forgets the snapshot (the GPU must be idle).
void ResetResolveSnapshotForTests();
