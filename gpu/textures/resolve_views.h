// Textures that are resolve targets, served from the target's host texture
// (or a copy of it at the texture's size) while guest memory still holds what
// the resolves wrote. "gpu" thread only.
#pragma once
#include <cstdint>

#include "gpu/shaders/texture_fetch.h"

// Answers true with *slot (0 when heap 0 is full) when the texture is served
// by a resolve view; false when the cache path must serve it (no target at
// the address, or the processor rewrote the target's memory).
bool BindResolveView(const TextureFetchConstant& fetch, const TextureFetchFields& fields, uint32_t* slot);
