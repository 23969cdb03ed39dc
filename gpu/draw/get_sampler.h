// The sampler of a texture fetch constant: its 30-bit key (clamp modes,
// filters, border colour, anisotropy, LOD bias), the host sampler it
// describes, and the index in the renderer's sampler set, made once per key.
#pragma once
#include <cstdint>

#include "gpu/gfx/gfx_types.h"

// w: the six words of the fetch constant.
uint32_t SamplerKey(const uint32_t w[6]);
gfx::SamplerDesc DescribeSampler(const uint32_t w[6]);

// The index in SamplerSet of the fetch constant's sampler; 0 (the default
// sampler) once 256 samplers exist, without remembering the key.
uint32_t GetSampler(const uint32_t w[6]);

constexpr uint32_t kMaxSamplers = 256;
