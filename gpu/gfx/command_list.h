// A direct command list with its own allocator. BeginCommandList resets
// both, so the caller makes sure the GPU has finished the list's last
// submission first (the frame slots' fences).
#pragma once
#include <initializer_list>

#include "gpu/gfx/gfx_types.h"

namespace gfx {

class Buffer;
class Texture;
class Framebuffer;
class PipelineLayout;
class GraphicsPipeline;
class DescriptorSet;

struct BufferBarrier {
  Buffer* buffer;
  D3D12_RESOURCE_STATES before;
  D3D12_RESOURCE_STATES after;
};

struct TextureBarrier {
  Texture* texture;
  D3D12_RESOURCE_STATES layout;  // the new layout; the old one is the texture's own
};

// One end of a copy: a texture subresource, or texels placed in a buffer.
struct CopyLocation {
  static CopyLocation Of(const Texture* texture, uint32_t subresource = 0) {
    CopyLocation l;
    l.texture = texture;
    l.subresource = subresource;
    return l;
  }
  static CopyLocation Of(const Buffer* buffer, const Footprint& footprint) {
    CopyLocation l;
    l.buffer = buffer;
    l.footprint = footprint;
    return l;
  }
  const Texture* texture = nullptr;
  uint32_t subresource = 0;
  const Buffer* buffer = nullptr;
  Footprint footprint;
};

struct Box {
  uint32_t left = 0, top = 0, front = 0, right = 0, bottom = 0, back = 0;
};

class CommandList {
 public:
  CommandList(ComRef<ID3D12CommandAllocator> allocator, ComRef<ID3D12GraphicsCommandList> list)
      : allocator_(std::move(allocator)), list_(std::move(list)) {}

  void BeginCommandList();
  void EndCommandList();
  bool open() const { return open_; }

  // Moves buffers and textures to new layouts; textures already in their new
  // layout are left out. The stage says which work follows (Direct3D 12
  // orders by state alone, so it only documents the caller's intent).
  void Barriers(Stage stage, std::initializer_list<BufferBarrier> buffers,
                std::initializer_list<TextureBarrier> textures);
  void Barriers(Stage stage, const BufferBarrier* buffers, size_t buffer_count,
                const TextureBarrier* textures, size_t texture_count);

  void SetPipeline(const GraphicsPipeline* pipeline);
  // The primitive topology of the following draws (a pipeline holds only its type).
  void SetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY topology);
  // The stencil reference of the following draws (a pipeline holds none).
  void SetStencilRef(uint32_t reference);
  // Sets the root signature and the layout's shader-visible heaps.
  void SetGraphicsPipelineLayout(const PipelineLayout* layout);
  void SetGraphicsDescriptorSet(const DescriptorSet* set, uint32_t set_index);
  // Root constant-buffer view root_index (counted among the root buffers).
  void SetGraphicsRootDescriptor(const Buffer* buffer, uint64_t offset, uint32_t root_index);
  void SetVertexBuffers(uint32_t first_slot, const D3D12_VERTEX_BUFFER_VIEW* views, uint32_t count);
  void SetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW* view);
  void SetViewports(const Viewport* viewports, uint32_t count);
  void SetScissors(const Rect* rects, uint32_t count);
  void SetFramebuffer(const Framebuffer* framebuffer);

  // Clears attachment `attachment` of the current framebuffer; no rectangles
  // clears all of it.
  void ClearColor(uint32_t attachment, const float colour[4], const Rect* rects = nullptr,
                  uint32_t rect_count = 0);
  void ClearDepth(bool clear_depth, float depth, bool clear_stencil, uint8_t stencil,
                  const Rect* rects = nullptr, uint32_t rect_count = 0);

  void DrawInstanced(uint32_t vertices, uint32_t instances, uint32_t first_vertex,
                     uint32_t first_instance);
  void DrawIndexedInstanced(uint32_t indices, uint32_t instances, uint32_t first_index,
                            int32_t base_vertex, uint32_t first_instance);

  // Copies a box of src (null: all of it) to dst at (x, y, z).
  void CopyTextureRegion(const CopyLocation& dst, uint32_t x, uint32_t y, uint32_t z,
                         const CopyLocation& src, const Box* src_box = nullptr);
  void CopyTexture(const Texture* dst, const Texture* src);
  void CopyBuffer(const Buffer* dst, uint64_t dst_offset, const Buffer* src, uint64_t src_offset,
                  uint64_t size);

  ID3D12GraphicsCommandList* native() const { return list_.Get(); }

 private:
  ComRef<ID3D12CommandAllocator> allocator_;
  ComRef<ID3D12GraphicsCommandList> list_;
  const PipelineLayout* layout_ = nullptr;
  const Framebuffer* framebuffer_ = nullptr;
  ID3D12DescriptorHeap* heaps_[2] = {nullptr, nullptr};  // texture and sampler heap bound
  bool open_ = false;
};

}  // namespace gfx
