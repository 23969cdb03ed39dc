// The default textures: 1x1 R8G8B8A8_UNORM, bound where a draw finds no
// texture of its own. Their texels come from the start of upload buffer A.
#include <cstring>

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/start_renderer.h"
#include "gpu/renderer/video_device.h"

namespace {
constexpr uint64_t kWhiteOffset = 0;
constexpr uint64_t kBlackOffset = 1024;  // a multiple of the 512-byte placement
// Covers pixel and other shader stages together, so a default texture needs no further barrier
// whichever stage reads it.
const D3D12_RESOURCE_STATES kShaderRead = static_cast<D3D12_RESOURCE_STATES>(
    int{D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE} | int{D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE});

// Size and format stay at TextureDesc's defaults. The layers argument is the depth of a 3D texture
// or the array size of a 2D one, hence 6 for the cube. Callers check the result for null.
std::unique_ptr<gfx::Texture> MakeTexel(gfx::Device& device, gfx::TextureKind kind, uint32_t layers,
                                        uint32_t usage) {
  gfx::TextureDesc desc;
  desc.kind = kind;
  desc.depth_or_layers = layers;
  desc.usage = usage;
  desc.layout = D3D12_RESOURCE_STATE_COMMON;
  return device.CreateTexture(desc);
}

// One texel placed in the upload buffer; rows of a copy footprint are 256-aligned.
gfx::CopyLocation TexelAt(const gfx::Buffer* buffer, uint64_t offset) {
  gfx::Footprint f;
  f.offset = offset;
  f.format = DXGI_FORMAT_R8G8B8A8_UNORM;
  f.row_pitch = gfx::kFootprintRowAlignment;
  return gfx::CopyLocation::Of(buffer, f);
}

// Blocks until the GPU has finished, which is what lets the caller record the same list again and
// reuse the fence.
void Submit(gfx::CommandList& list, gfx::Fence& fence) {
  list.EndCommandList();
  GetCommandQueue()->ExecuteCommandLists({&list}, {}, {}, &fence);
  GetCommandQueue()->WaitForCommandFence(&fence);
}
}  // namespace

// Needs the device, the queue, slot 0 and the texture sets to exist already. It works in two
// submissions, the white 2D texture first and the other three together. On false, whatever was
// made so far stays in r.defaults.
bool MakeDefaultTextures() {
  RendererState& r = Renderer();
  gfx::Device& device = *GetRenderDevice();
  // Slot 0's list and upload buffer are borrowed, so no frame may be using them during this call.
  gfx::CommandList& list = *r.slots[0].list;
  const gfx::Buffer* upload = r.slots[0].upload.get();
  DefaultTextures& d = r.defaults;

  d.white_2d = MakeTexel(device, gfx::TextureKind::Texture2D, 1, 0);
  auto fence = device.CreateCommandFence();
  if (!d.white_2d || !fence) return false;
  // Black is zero in its alpha byte too, so it reads as transparent black.
  const uint32_t white = 0xFFFFFFFF, black = 0;
  std::memcpy(r.slots[0].mapped + kWhiteOffset, &white, 4);
  list.BeginCommandList();
  // Textures start in the common state and must be moved to copy destination before the copy
  // writes them.
  list.Barriers(gfx::Stage::Copy, {}, {{d.white_2d.get(), D3D12_RESOURCE_STATE_COPY_DEST}});
  list.CopyTextureRegion(gfx::CopyLocation::Of(d.white_2d.get()), 0, 0, 0, TexelAt(upload, kWhiteOffset));
  list.Barriers(gfx::Stage::Graphics, {}, {{d.white_2d.get(), kShaderRead}});
  Submit(list, *fence);
  r.sets[TextureSet2D]->SetTexture(0, d.white_2d.get(), kShaderRead);

  d.black_2d = MakeTexel(device, gfx::TextureKind::Texture2D, 1, 0);
  if (!d.black_2d) return false;
  // Entered in the set ahead of its texel and its shader-read state; both follow in the second
  // submission, before the function returns.
  r.sets[TextureSet2D]->SetTexture(1, d.black_2d.get(), kShaderRead);
  d.white_3d = MakeTexel(device, gfx::TextureKind::Texture3D, 1, 0);
  d.black_cube = MakeTexel(device, gfx::TextureKind::Texture2D, 6, gfx::kTextureCube);
  if (!d.white_3d || !d.black_cube) return false;

  std::memcpy(r.slots[0].mapped + kBlackOffset, &black, 4);
  list.BeginCommandList();
  list.Barriers(gfx::Stage::Copy, {},
                {{d.white_3d.get(), D3D12_RESOURCE_STATE_COPY_DEST},
                 {d.black_2d.get(), D3D12_RESOURCE_STATE_COPY_DEST},
                 {d.black_cube.get(), D3D12_RESOURCE_STATE_COPY_DEST}});
  // Reads the white texel again, so the bytes at offset 0 must stay untouched until this second
  // submission is done.
  list.CopyTextureRegion(gfx::CopyLocation::Of(d.white_3d.get()), 0, 0, 0, TexelAt(upload, kWhiteOffset));
  list.CopyTextureRegion(gfx::CopyLocation::Of(d.black_2d.get()), 0, 0, 0, TexelAt(upload, kBlackOffset));
  // Each face is its own subresource and needs its own copy, though the six share one source
  // texel.
  for (uint32_t face = 0; face < 6; ++face) {
    list.CopyTextureRegion(gfx::CopyLocation::Of(d.black_cube.get(), face), 0, 0, 0,
                           TexelAt(upload, kBlackOffset));
  }
  list.Barriers(gfx::Stage::Graphics, {},
                {{d.white_3d.get(), kShaderRead}, {d.black_2d.get(), kShaderRead}, {d.black_cube.get(), kShaderRead}});
  Submit(list, *fence);

  // The texture is a 2D array of six layers, so an explicit view is what presents it as a cube.
  gfx::TextureViewDesc cube;
  cube.kind = gfx::ViewKind::Cube;
  cube.format = DXGI_FORMAT_R8G8B8A8_UNORM;
  d.black_cube_view = d.black_cube->CreateTextureView(cube);
  if (!d.black_cube_view) return false;
  r.sets[TextureSet3D]->SetTexture(0, d.white_3d.get(), kShaderRead);
  // The set receives raw pointers, while r.defaults owns the texture and its view.
  r.sets[TextureSetCube]->SetTexture(0, d.black_cube.get(), kShaderRead, d.black_cube_view.get());
  return true;
}
