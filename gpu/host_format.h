// Host texture formats chosen by the renderer's arithmetic. The values are
// the DXGI_FORMAT numbers, so the device side casts them directly; this
// header stays free of Direct3D headers.
#pragma once
#include <cstdint>

enum class HostFormat : uint32_t {
  Unknown = 0,
  R32G32B32A32_FLOAT = 2,
  R16G16B16A16_FLOAT = 10,
  R16G16B16A16_UNORM = 11,
  R32G32_FLOAT = 16,
  R32G32_UINT = 17,
  R32G8X24_TYPELESS = 19,
  R8G8B8A8_UNORM = 28,
  R16G16_FLOAT = 34,
  R16G16_UNORM = 35,
  R32_FLOAT = 41,
  R32_UINT = 42,
  R8G8_UNORM = 49,
  R16_FLOAT = 54,
  R16_UNORM = 56,
  R8_UNORM = 61,
  BC1_UNORM = 71,
  BC2_UNORM = 74,
  BC3_UNORM = 77,
  BC4_UNORM = 80,
  BC5_UNORM = 83,
};
