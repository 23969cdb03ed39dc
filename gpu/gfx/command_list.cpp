/*
 * Records state changes, clears, draws and copies into a Direct3D 12 graphics list.
 * BeginCommandList clears the remembered layout, framebuffer and heaps, and later calls lean on
 * them: SetGraphicsRootDescriptor needs a layout set first, and both clears need a framebuffer.
 * Barriers emits transitions and also updates the state each texture carries, so lists touching
 * the same texture must run in the order they were recorded. EndCommandList closes the list, after
 * which a queue may execute it.
 */
#include "gpu/gfx/command_list.h"

#include "gpu/gfx/descriptor_set.h"
#include "gpu/gfx/framebuffer.h"
#include "gpu/gfx/pipeline.h"
#include "gpu/gfx/resources.h"

namespace gfx {

void CommandList::BeginCommandList() {
  // The allocator comes first: it reclaims the memory of the previous recording, which needs the
  // list closed, and the list then records into it again. The null pipeline means SetPipeline has
  // to be called before a draw.
  allocator_->Reset();
  list_->Reset(allocator_.Get(), nullptr);
  // A reset list has no root signature, targets or heaps bound. Were heaps_ to keep its old
  // pointers, SetGraphicsDescriptorSet would find a match and skip the binding the new recording
  // needs.
  layout_ = nullptr;
  framebuffer_ = nullptr;
  heaps_[0] = heaps_[1] = nullptr;
  open_ = true;
}

void CommandList::EndCommandList() {
  list_->Close();
  open_ = false;
}

void CommandList::Barriers(Stage stage, std::initializer_list<BufferBarrier> buffers,
                           std::initializer_list<TextureBarrier> textures) {
  Barriers(stage, buffers.begin(), buffers.size(), textures.begin(), textures.size());
}

// Gathers the transitions into one array and submits them in a single call. A buffer's old state
// comes from the caller, a texture's from the texture itself.
void CommandList::Barriers(Stage, const BufferBarrier* buffers, size_t buffer_count,
                           const TextureBarrier* textures, size_t texture_count) {
  // Most calls move one or two resources: a small array on the stack.
  D3D12_RESOURCE_BARRIER local[16];
  std::vector<D3D12_RESOURCE_BARRIER> many;
  D3D12_RESOURCE_BARRIER* out = local;
  // The sum is an upper bound, since entries that need no transition are skipped below. 10 buffers
  // and 6 textures still fit in local; one more moves the array to the vector.
  if (buffer_count + texture_count > 16) {
    many.resize(buffer_count + texture_count);
    out = many.data();
  }
  UINT n = 0;
  auto transition = [&](ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                        D3D12_RESOURCE_STATES after) {
    D3D12_RESOURCE_BARRIER& b = out[n++];
    b = {};
    b.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    b.Transition.pResource = resource;
    // A texture carries a single layout, so its mips and layers have to change state together.
    b.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    b.Transition.StateBefore = before;
    b.Transition.StateAfter = after;
  };
  for (size_t i = 0; i < buffer_count; ++i) {
    const BufferBarrier& b = buffers[i];
    // Nothing here tracks buffer states: before must be the state the buffer is really in when the
    // GPU reaches this barrier.
    if (b.buffer && b.before != b.after) transition(b.buffer->native(), b.before, b.after);
  }
  for (size_t i = 0; i < texture_count; ++i) {
    Texture* t = textures[i].texture;
    if (t == nullptr || t->layout() == textures[i].layout) continue;
    transition(t->native(), t->layout(), textures[i].layout);
    // Updated while recording, not when the GPU gets there. A texture listed twice in one call
    // therefore gives two chained transitions, the second starting from the layout the first one
    // set.
    t->set_layout(textures[i].layout);
  }
  if (n != 0) list_->ResourceBarrier(n, out);
}

void CommandList::SetPipeline(const GraphicsPipeline* pipeline) {
  if (pipeline) list_->SetPipelineState(pipeline->native());
}

// Call this before the descriptor sets and root buffers, because changing the root signature drops
// the root arguments bound so far. Null only forgets the layout, so SetGraphicsRootDescriptor does
// nothing until the next one.
void CommandList::SetGraphicsPipelineLayout(const PipelineLayout* layout) {
  layout_ = layout;
  if (layout) list_->SetGraphicsRootSignature(layout->native());
}

void CommandList::SetGraphicsDescriptorSet(const DescriptorSet* set, uint32_t set_index) {
  if (!set) return;
  // The texture sets share one heap and the sampler set has the other; the
  // heaps are bound again only when a set of another heap arrives (a heap
  // change costs a flush on some drivers).
  ID3D12DescriptorHeap*& slot = heaps_[set->kind() == RangeKind::Texture ? 0 : 1];
  if (slot != set->heap()) {
    slot = set->heap();
    ID3D12DescriptorHeap* heaps[2];
    uint32_t count = 0;
    // SetDescriptorHeaps replaces the whole binding, so the other heap must be passed again. A
    // texture set binds {texture}, a sampler set after it binds {texture, sampler}, and a second
    // texture set from the same heap binds nothing.
    for (ID3D12DescriptorHeap* h : heaps_) {
      if (h) heaps[count++] = h;
    }
    list_->SetDescriptorHeaps(count, heaps);
  }
  // set_index is used directly as the root parameter index, unlike root_index below, which the
  // layout translates.
  list_->SetGraphicsRootDescriptorTable(set_index, set->gpu_start());
}

void CommandList::SetGraphicsRootDescriptor(const Buffer* buffer, uint64_t offset, uint32_t root_index) {
  if (!buffer || !layout_) return;
  // Direct3D 12 wants the resulting address to be a multiple of 256.
  list_->SetGraphicsRootConstantBufferView(layout_->RootBufferParameter(root_index),
                                           buffer->gpu_address() + offset);
}

void CommandList::SetVertexBuffers(uint32_t first_slot, const D3D12_VERTEX_BUFFER_VIEW* views,
                                   uint32_t count) {
  list_->IASetVertexBuffers(first_slot, count, views);
}

void CommandList::SetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW* view) { list_->IASetIndexBuffer(view); }

void CommandList::SetViewports(const Viewport* viewports, uint32_t count) {
  D3D12_VIEWPORT v[D3D12_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE];
  // Too many viewports drop the whole call, before anything is written past the end of v.
  if (count > D3D12_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE) return;
  for (uint32_t i = 0; i < count; ++i) {
    v[i] = {viewports[i].x, viewports[i].y, viewports[i].width, viewports[i].height,
            viewports[i].min_depth, viewports[i].max_depth};
  }
  list_->RSSetViewports(count, v);
}

void CommandList::SetScissors(const Rect* rects, uint32_t count) {
  // The cast below needs the same field order as D3D12_RECT too; only the size is checked here.
  static_assert(sizeof(Rect) == sizeof(D3D12_RECT));
  list_->RSSetScissorRects(count, reinterpret_cast<const D3D12_RECT*>(rects));
}

void CommandList::SetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY topology) { list_->IASetPrimitiveTopology(topology); }

void CommandList::SetStencilRef(uint32_t reference) { list_->OMSetStencilRef(reference); }

void CommandList::SetFramebuffer(const Framebuffer* framebuffer) {
  // Kept as a plain pointer for ClearColor and ClearDepth, so the framebuffer must stay alive
  // while they may still use it.
  framebuffer_ = framebuffer;
  if (!framebuffer) {
    list_->OMSetRenderTargets(0, nullptr, FALSE, nullptr);
    return;
  }
  D3D12_CPU_DESCRIPTOR_HANDLE colour[D3D12_SIMULTANEOUS_RENDER_TARGET_COUNT];
  for (uint32_t i = 0; i < framebuffer->colour_count(); ++i) colour[i] = framebuffer->ColourView(i);
  D3D12_CPU_DESCRIPTOR_HANDLE depth;
  if (framebuffer->has_depth()) depth = framebuffer->DepthView();
  // FALSE says that colour holds separate handles, not the start of one contiguous range. depth is
  // passed only when it was filled in.
  list_->OMSetRenderTargets(framebuffer->colour_count(), colour, FALSE,
                            framebuffer->has_depth() ? &depth : nullptr);
}

void CommandList::ClearColor(uint32_t attachment, const float colour[4], const Rect* rects,
                             uint32_t rect_count) {
  // Also covers a framebuffer with depth alone: its colour count is 0, so every attachment index
  // is out of range.
  if (!framebuffer_ || attachment >= framebuffer_->colour_count()) return;
  list_->ClearRenderTargetView(framebuffer_->ColourView(attachment), colour, rect_count,
                               reinterpret_cast<const D3D12_RECT*>(rects));
}

void CommandList::ClearDepth(bool clear_depth, float depth, bool clear_stencil, uint8_t stencil,
                             const Rect* rects, uint32_t rect_count) {
  if (!framebuffer_ || !framebuffer_->has_depth() || (!clear_depth && !clear_stencil)) return;
  // Only the chosen parts are cleared: with clear_depth alone, the stencil value is passed but has
  // no effect.
  D3D12_CLEAR_FLAGS flags = static_cast<D3D12_CLEAR_FLAGS>((clear_depth ? D3D12_CLEAR_FLAG_DEPTH : 0) |
                                                           (clear_stencil ? D3D12_CLEAR_FLAG_STENCIL : 0));
  list_->ClearDepthStencilView(framebuffer_->DepthView(), flags, depth, stencil, rect_count,
                               reinterpret_cast<const D3D12_RECT*>(rects));
}

void CommandList::DrawInstanced(uint32_t vertices, uint32_t instances, uint32_t first_vertex,
                                uint32_t first_instance) {
  list_->DrawInstanced(vertices, instances, first_vertex, first_instance);
}

// base_vertex is added to each index read: index 3 with base_vertex 100 fetches vertex 103.
void CommandList::DrawIndexedInstanced(uint32_t indices, uint32_t instances, uint32_t first_index,
                                       int32_t base_vertex, uint32_t first_instance) {
  list_->DrawIndexedInstanced(indices, instances, first_index, base_vertex, first_instance);
}

namespace {
// Fills only the union member that Type selects. The texture wins if both are set; with neither,
// pResource stays null and CopyTextureRegion drops the copy.
D3D12_TEXTURE_COPY_LOCATION Native(const CopyLocation& l) {
  D3D12_TEXTURE_COPY_LOCATION n{};
  if (l.texture) {
    n.pResource = l.texture->native();
    n.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    n.SubresourceIndex = l.subresource;
  } else {
    n.pResource = l.buffer ? l.buffer->native() : nullptr;
    n.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    n.PlacedFootprint.Offset = l.footprint.offset;
    n.PlacedFootprint.Footprint = {l.footprint.format, l.footprint.width, l.footprint.height,
                                   l.footprint.depth, l.footprint.row_pitch};
  }
  return n;
}
}  // namespace

void CommandList::CopyTextureRegion(const CopyLocation& dst, uint32_t x, uint32_t y, uint32_t z,
                                    const CopyLocation& src, const Box* src_box) {
  const D3D12_TEXTURE_COPY_LOCATION d = Native(dst), s = Native(src);
  if (!d.pResource || !s.pResource) return;
  D3D12_BOX box;
  // right, bottom and back are exclusive: left 0 and right 64 copy 64 texels. A 2D copy needs
  // front 0 and back 1, as a box with back 0 is empty and copies nothing.
  if (src_box) box = {src_box->left, src_box->top, src_box->front, src_box->right, src_box->bottom, src_box->back};
  list_->CopyTextureRegion(&d, x, y, z, &s, src_box ? &box : nullptr);
}

void CommandList::CopyTexture(const Texture* dst, const Texture* src) {
  // Copies every subresource, so both textures need matching sizes and formats, and Barriers must
  // have moved them to copy states first.
  if (dst && src) list_->CopyResource(dst->native(), src->native());
}

void CommandList::CopyBuffer(const Buffer* dst, uint64_t dst_offset, const Buffer* src,
                             uint64_t src_offset, uint64_t size) {
  if (dst && src) list_->CopyBufferRegion(dst->native(), dst_offset, src->native(), src_offset, size);
}

}  // namespace gfx
