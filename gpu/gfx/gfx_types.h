// Plain descriptions passed to the layer's creating operations. Formats are
// DXGI formats and texture layouts are Direct3D 12 resource states, so the
// renderer's own numbers (gpu/host_format.h) pass through unchanged.
#pragma once
#include <d3d12.h>
#include <dxgi1_4.h>
#include <wrl/client.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace gfx {

template <typename T>
using ComRef = Microsoft::WRL::ComPtr<T>;

enum class HeapKind : uint8_t { Default, Upload, Readback };

enum class TextureKind : uint8_t { Texture2D, Texture3D };

// Bits of TextureDesc::usage.
constexpr uint32_t kTextureRenderTarget = 1;
constexpr uint32_t kTextureDepthTarget = 2;
constexpr uint32_t kTextureCube = 4;  // six-layer 2D texture meant for cube views

struct TextureDesc {
  TextureKind kind = TextureKind::Texture2D;
  uint32_t width = 1;
  uint32_t height = 1;
  uint32_t depth_or_layers = 1;  // depth of a 3D texture, layers of a 2D one
  uint32_t levels = 1;
  DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM;
  uint32_t usage = 0;
  D3D12_RESOURCE_STATES layout = D3D12_RESOURCE_STATE_COMMON;  // the layout it starts in
};

enum class ViewKind : uint8_t { Texture2D, Texture2DArray, Texture3D, Cube };

struct TextureViewDesc {
  ViewKind kind = ViewKind::Texture2D;
  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;  // unknown: the texture's own
  uint32_t first_level = 0;
  uint32_t levels = UINT32_MAX;  // all from first_level
  uint32_t first_layer = 0;
  uint32_t layers = UINT32_MAX;  // all from first_layer
  // Which source channel (D3D12_SHADER_COMPONENT_MAPPING) each of r, g, b, a reads.
  uint32_t mapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
};

enum class Filter : uint8_t { Point, Linear };
enum class Address : uint8_t { Wrap, Mirror, Clamp, Border, MirrorOnce };
enum class BorderColor : uint8_t { TransparentBlack, OpaqueBlack, OpaqueWhite };

struct SamplerDesc {
  Filter min = Filter::Linear, mag = Filter::Linear, mip = Filter::Linear;
  Address u = Address::Wrap, v = Address::Wrap, w = Address::Wrap;
  float lod_bias = 0.0f;
  uint32_t max_anisotropy = 0;  // 0 or 1: off
  bool comparison = false;
  D3D12_COMPARISON_FUNC compare = D3D12_COMPARISON_FUNC_LESS_EQUAL;
  BorderColor border = BorderColor::OpaqueBlack;
  float min_lod = 0.0f;
  float max_lod = D3D12_FLOAT32_MAX;
};

enum class RangeKind : uint8_t { Texture, Sampler };
constexpr uint32_t kUnbounded = UINT32_MAX;

// One descriptor table of the root signature: a single range.
struct SetLayout {
  RangeKind kind = RangeKind::Texture;
  uint32_t base_register = 0;
  uint32_t space = 0;
  uint32_t count = kUnbounded;  // in the shader's view; kUnbounded = unbounded array
};

struct RootBufferLayout {
  uint32_t shader_register = 0;  // b register
  uint32_t space = 0;
};

// Root parameters: the sets in order, then the root constant-buffer views.
struct PipelineLayoutDesc {
  std::vector<SetLayout> sets;
  std::vector<RootBufferLayout> root_buffers;
};

enum class ShaderFormat : uint8_t { Dxbc, Dxil };

struct VertexElement {
  const char* semantic = "POSITION";
  uint32_t semantic_index = 0;
  DXGI_FORMAT format = DXGI_FORMAT_R32G32B32A32_FLOAT;
  uint32_t slot = 0;
  uint32_t offset = 0;
};

class PipelineLayout;
class Shader;

struct GraphicsPipelineDesc {
  const PipelineLayout* layout = nullptr;
  const Shader* vertex = nullptr;
  const Shader* pixel = nullptr;  // may be null
  std::vector<VertexElement> inputs;
  D3D12_PRIMITIVE_TOPOLOGY_TYPE topology = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
  std::vector<DXGI_FORMAT> colour_formats;
  DXGI_FORMAT depth_format = DXGI_FORMAT_UNKNOWN;
  bool depth_test = false;
  bool depth_write = false;
  D3D12_COMPARISON_FUNC depth_compare = D3D12_COMPARISON_FUNC_LESS_EQUAL;
  bool blend = false;  // source alpha over destination
  D3D12_CULL_MODE cull = D3D12_CULL_MODE_NONE;
  // When set, these replace the simple blend and depth fields above: the
  // blend of every colour target (with its write mask) and the whole
  // depth-stencil state.
  std::optional<D3D12_RENDER_TARGET_BLEND_DESC> target_blend;
  std::optional<D3D12_DEPTH_STENCIL_DESC> depth_stencil;
  int32_t depth_bias = 0;
  float slope_scaled_depth_bias = 0.0f;
};

// Rectangles are in texels; right and bottom are exclusive.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Viewport {
  float x = 0, y = 0, width = 0, height = 0, min_depth = 0, max_depth = 1;
};

// Placement of a texture's texels in a buffer. Row pitch must be a multiple
// of 256 and the offset of 512 (Direct3D 12's copy rules).
struct Footprint {
  uint64_t offset = 0;
  DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM;
  uint32_t width = 1, height = 1, depth = 1;
  uint32_t row_pitch = 256;
};

// A footprint with its rows (of blocks, for block-compressed formats).
struct Placement {
  Footprint footprint;
  uint32_t rows = 0;        // per depth slice
  uint64_t row_bytes = 0;   // bytes of texels in each row
  uint64_t total_bytes = 0; // from footprint.offset to the end of the last row
};

constexpr uint32_t kFootprintRowAlignment = D3D12_TEXTURE_DATA_PITCH_ALIGNMENT;          // 256
constexpr uint32_t kFootprintPlacementAlignment = D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT;  // 512

enum class Stage : uint8_t { Copy, Graphics };

}  // namespace gfx
