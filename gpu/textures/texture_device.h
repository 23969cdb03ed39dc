// The device side of the texture cache: host textures and views made for a
// guest texture's layout, uploads recorded on the frame's command list, and
// textures cleared to transparent black. "gpu" thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "gpu/gfx/device.h"
#include "gpu/host_format.h"
#include "gpu/physical_memory.h"
#include "gpu/shaders/texture_layout.h"
#include "gpu/textures/texture_rules.h"

// The layout a texture is read in by shaders.
constexpr D3D12_RESOURCE_STATES kTextureShaderResource = static_cast<D3D12_RESOURCE_STATES>(
    int{D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE} | int{D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE});

// The D3D12 component mapping of view selectors.
uint32_t ComponentMapping(const ViewSelectors& selectors);

// The host texture of a layout: 3D (one level, depth or layers) for 3D and
// stacked textures, a six-layer cube-compatible 2D texture for cubes, else
// 2D (1D as height 1) with the layout's host level count; and its view with
// the selectors. False when the device refuses either.
struct HostTexture {
  std::unique_ptr<gfx::Texture> texture;
  std::unique_ptr<gfx::TextureView> view;
};
bool CreateHostTexture(const TextureLayout& layout, const ViewSelectors& selectors, HostTexture& out);

// Fills the frame's upload buffer from guest memory and records one copy per
// filled block into the texture, between the copy barrier and the
// shader-resource barrier (recorded whatever happened). False only when the
// upload buffer is full or not mapped. The ticks spent go to *ticks.
bool UploadTexture(const PhysicalMemory& memory, const TextureLayout& layout, gfx::Texture& texture,
                   uint64_t* ticks);

// Copies zeros from the upload buffer into level 0 of a 2D texture (left in
// the shader-resource layout). False when the upload buffer is full.
bool ClearTextureToZero(gfx::Texture& texture);
