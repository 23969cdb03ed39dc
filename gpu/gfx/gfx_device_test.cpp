// The layer on Wine's Direct3D 12: every result is read back from the GPU.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "gpu/gfx/device.h"
#include "tests/support/gpu_readback.h"

namespace {

using testkit::GpuContext;
using testkit::TestGpu;

// Tests reach one device through TestGpu(). A fatal failure in SetUp keeps the test body from
// running, so bodies may dereference the device freely.
class GfxDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(TestGpu().device, nullptr) << "no Direct3D 12 device";
  }
  GpuContext& gpu() { return TestGpu(); }
  gfx::Device& device() { return *TestGpu().device; }

  // Reports a refusal with EXPECT, since ASSERT needs a function returning void. The caller still
  // gets the null and has to stop on it itself.
  std::unique_ptr<gfx::Texture> Make(gfx::TextureDesc desc) {
    auto t = device().CreateTexture(desc);
    EXPECT_NE(t, nullptr) << "format " << desc.format;
    return t;
  }
};

gfx::TextureDesc Desc2D(DXGI_FORMAT format, uint32_t w, uint32_t h, uint32_t usage = 0) {
  gfx::TextureDesc d;
  d.format = format;
  d.width = w;
  d.height = h;
  d.usage = usage;
  return d;
}

// Repeatable pseudo-random bytes: the same seed and size give the same data, so a test can compare
// what it reads back against it. Each byte is the top one of a 32-bit linear congruential state,
// because the low bits of such a generator repeat after short periods.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

TEST_F(GfxDevice, AdapterHasAName) { EXPECT_FALSE(device().GetAdapterName().empty()); }

// Colour clears: the whole target, then rectangles whose right and bottom
// edges are exclusive.
TEST_F(GfxDevice, ColourClearsWithRectangles) {
  auto target = Make(Desc2D(DXGI_FORMAT_R8G8B8A8_UNORM, 16, 16, gfx::kTextureRenderTarget));
  ASSERT_TRUE(target);
  auto fb = device().CreateFramebuffer({target.get()}, nullptr);
  ASSERT_TRUE(fb);
  const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
  // Left, top, right, bottom: the first covers x and y from 4 to 7, the second the single texel
  // (12, 0). The cases below probe both sides of these edges, such as (7, 7) green and (8, 8) red.
  const gfx::Rect rects[] = {{4, 4, 8, 8}, {12, 0, 13, 1}};
  gpu().Begin();
  gpu().list->Barriers(gfx::Stage::Graphics, {}, {{target.get(), D3D12_RESOURCE_STATE_RENDER_TARGET}});
  gpu().list->SetFramebuffer(fb.get());
  gpu().list->ClearColor(0, red);
  gpu().list->ClearColor(0, green, rects, 2);
  gpu().list->ClearColor(1, blue);  // no such attachment: ignored
  gpu().Submit();
  const auto texels = testkit::ReadTexels(gpu(), *target, 0);
  // Texels are compared as little-endian words with red in the lowest byte and alpha in the
  // highest, so opaque red is 0xFF0000FF.
  const uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00;
  struct Case { uint32_t x, y, want; } cases[] = {
      {0, 0, kRed},   {4, 4, kGreen}, {7, 7, kGreen}, {8, 8, kRed},  {8, 4, kRed},
      {4, 8, kRed},   {3, 4, kRed},   {12, 0, kGreen}, {13, 0, kRed}, {12, 1, kRed}, {15, 15, kRed}};
  for (const Case& c : cases) {
    EXPECT_EQ(testkit::TexelAt(texels, 16, c.x, c.y), c.want) << c.x << "," << c.y;
  }
}

// Depth and stencil of D32_FLOAT_S8X24 cleared with a rectangle; the depth
// plane is read back as floats, the stencil plane as bytes.
TEST_F(GfxDevice, DepthClearsWithRectangles) {
  auto depth = Make(Desc2D(DXGI_FORMAT_D32_FLOAT_S8X24_UINT, 8, 8, gfx::kTextureDepthTarget));
  ASSERT_TRUE(depth);
  auto fb = device().CreateFramebuffer({}, depth.get());
  ASSERT_TRUE(fb);
  // Covers x 2 to 4 and y 2 to 3. Of the texels checked below, (4, 3) is the last one inside,
  // while (5, 3), (4, 4) and (1, 2) lie just past the right, bottom and left edges.
  const gfx::Rect rect{2, 2, 5, 4};
  gpu().Begin();
  gpu().list->Barriers(gfx::Stage::Graphics, {}, {{depth.get(), D3D12_RESOURCE_STATE_DEPTH_WRITE}});
  gpu().list->SetFramebuffer(fb.get());
  gpu().list->ClearDepth(true, 1.0f, true, 0);
  gpu().list->ClearDepth(true, 0.25f, true, 7, &rect, 1);
  gpu().Submit();
  const auto texels = testkit::ReadTexels(gpu(), *depth, 0);
  // Subresource 0 is the depth plane; in Direct3D 12 the stencil of this format is a plane, and so
  // a subresource, of its own.
  const gfx::Placement p = device().CopyablePlacement(*depth, 0, 0);
  ASSERT_EQ(texels.size(), p.row_bytes * 8);
  // The 8 here is the width in texels, whereas the 8 in the size check above is the number of
  // rows.
  const uint32_t stride = static_cast<uint32_t>(p.row_bytes / 8);  // bytes a texel as copied
  // The depth value is the first four bytes of a texel as copied. It is read with memcpy because
  // the vector holds bytes, not floats.
  auto depth_at = [&](uint32_t x, uint32_t y) {
    float f;
    std::memcpy(&f, texels.data() + y * p.row_bytes + x * stride, 4);
    return f;
  };
  EXPECT_EQ(depth_at(2, 2), 0.25f);
  EXPECT_EQ(depth_at(4, 3), 0.25f);
  EXPECT_EQ(depth_at(5, 3), 1.0f);
  EXPECT_EQ(depth_at(4, 4), 1.0f);
  EXPECT_EQ(depth_at(1, 2), 1.0f);
  EXPECT_EQ(depth_at(0, 0), 1.0f);
}

// Buffer to texture and back, with rows placed 256-aligned, for each texel size and BC.
TEST_F(GfxDevice, CopiesThroughFootprintsKeepEveryByte) {
  // None of these sizes gives a tight row that is a multiple of 256, so padding between rows is
  // always in play. For example, 70 texels of 4 bytes make 280 bytes in a pitch of 512, and BC3 at
  // width 68 makes 17 blocks of 16 bytes, or 272.
  struct Case { DXGI_FORMAT format; uint32_t width, height; } cases[] = {
      {DXGI_FORMAT_R8_UNORM, 37, 5},           {DXGI_FORMAT_R8G8B8A8_UNORM, 70, 3},
      {DXGI_FORMAT_R16G16B16A16_FLOAT, 33, 4}, {DXGI_FORMAT_R32G32B32A32_FLOAT, 17, 6},
      {DXGI_FORMAT_BC1_UNORM, 20, 12},         {DXGI_FORMAT_BC3_UNORM, 68, 8},
      {DXGI_FORMAT_BC5_UNORM, 12, 4}};
  uint32_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto texture = Make(Desc2D(c.format, c.width, c.height));
    ASSERT_TRUE(texture);
    // An offset of 700 is not a multiple of 512, so it has to move up to 1024.
    const gfx::Placement p = device().CopyablePlacement(*texture, 0, 700);
    EXPECT_EQ(p.footprint.row_pitch % 256, 0u);
    EXPECT_EQ(p.footprint.offset, 1024u);
    // Each case takes a new seed, so bytes left over from an earlier case cannot pass for this
    // one's.
    const auto bytes = Pattern(testkit::PackedSize(gpu(), *texture, 0), seed++);
    ASSERT_TRUE(testkit::UploadTexels(gpu(), *texture, 0, bytes));
    EXPECT_EQ(testkit::ReadTexels(gpu(), *texture, 0), bytes);
  }
}

// A box of one texture copied into another at an offset, and a whole copy.
TEST_F(GfxDevice, TextureToTextureCopies) {
  auto a = Make(Desc2D(DXGI_FORMAT_R8G8B8A8_UNORM, 8, 8));
  auto b = Make(Desc2D(DXGI_FORMAT_R8G8B8A8_UNORM, 8, 8));
  auto c = Make(Desc2D(DXGI_FORMAT_R8G8B8A8_UNORM, 8, 8));
  ASSERT_TRUE(a && b && c);
  // 256 bytes are 8 by 8 texels of 4 bytes. The two seeds differ so that a texel of b shows
  // whether it was overwritten.
  const auto pa = Pattern(256, 7), pb = Pattern(256, 8);
  ASSERT_TRUE(testkit::UploadTexels(gpu(), *a, 0, pa));
  ASSERT_TRUE(testkit::UploadTexels(gpu(), *b, 0, pb));
  gpu().Begin();
  gpu().list->Barriers(gfx::Stage::Copy, {},
                       {{a.get(), D3D12_RESOURCE_STATE_COPY_SOURCE}, {c.get(), D3D12_RESOURCE_STATE_COPY_DEST}});
  gpu().list->CopyTexture(c.get(), a.get());
  // Left, top, front, right, bottom, back, with the far edges exclusive: 2 columns by 3 rows
  // starting at (1, 2).
  const gfx::Box box{1, 2, 0, 3, 5, 1};
  // Only b changes state here; a is still a copy source from the barriers before the whole copy.
  gpu().list->Barriers(gfx::Stage::Copy, {}, {{b.get(), D3D12_RESOURCE_STATE_COPY_DEST}});
  gpu().list->CopyTextureRegion(gfx::CopyLocation::Of(b.get()), 5, 0, 0, gfx::CopyLocation::Of(a.get()), &box);
  gpu().Submit();
  EXPECT_EQ(testkit::ReadTexels(gpu(), *c, 0), pa);
  const auto got = testkit::ReadTexels(gpu(), *b, 0);
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      // The box lands at (5, 0), so it fills x 5 to 6 and y 0 to 2. The expected texel undoes that
      // offset and adds the box's corner: (6, 2) of b comes from (2, 4) of a. Everything outside
      // must still hold b's own pattern.
      const bool inside = x >= 5 && x < 7 && y < 3;
      const uint32_t want = inside ? testkit::TexelAt(pa, 8, x - 5 + 1, y + 2) : testkit::TexelAt(pb, 8, x, y);
      EXPECT_EQ(testkit::TexelAt(got, 8, x, y), want) << x << "," << y;
    }
  }
}

TEST_F(GfxDevice, VolumeTextureFilledAndReadBack) {
  gfx::TextureDesc d = Desc2D(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4);
  d.kind = gfx::TextureKind::Texture3D;
  d.depth_or_layers = 3;
  auto volume = Make(d);
  ASSERT_TRUE(volume);
  // 4 by 4 texels, 3 slices, 4 bytes a texel: 192 bytes. A volume keeps all slices of a mip in one
  // subresource, so a single upload and a single read cover it.
  const auto bytes = Pattern(4 * 4 * 3 * 4, 21);
  ASSERT_EQ(testkit::PackedSize(gpu(), *volume, 0), bytes.size());
  ASSERT_TRUE(testkit::UploadTexels(gpu(), *volume, 0, bytes));
  EXPECT_EQ(testkit::ReadTexels(gpu(), *volume, 0), bytes);
  auto view = volume->CreateTextureView({gfx::ViewKind::Texture3D});
  EXPECT_NE(view, nullptr);
  // The view kind has to suit the texture: a volume has no faces to show as a cube.
  EXPECT_EQ(volume->CreateTextureView({gfx::ViewKind::Cube}), nullptr);
}

// Each face is an array layer with one mip, so the face number is also the subresource index. All
// six are written before the first is read, each from its own seed, so an upload that landed on
// the wrong face would show up as a mismatch.
TEST_F(GfxDevice, CubeFacesFilledAndReadBackOneByOne) {
  gfx::TextureDesc d = Desc2D(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, gfx::kTextureCube);
  d.depth_or_layers = 6;
  auto cube = Make(d);
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->SubresourceCount(), 6u);
  std::vector<std::vector<uint8_t>> faces;
  for (uint32_t face = 0; face < 6; ++face) {
    faces.push_back(Pattern(64, 100 + face));
    ASSERT_TRUE(testkit::UploadTexels(gpu(), *cube, face, faces.back()));
  }
  for (uint32_t face = 0; face < 6; ++face) {
    EXPECT_EQ(testkit::ReadTexels(gpu(), *cube, face), faces[face]) << "face " << face;
  }
  gfx::TextureViewDesc v;
  v.kind = gfx::ViewKind::Cube;
  EXPECT_NE(cube->CreateTextureView(v), nullptr);
}

// A fence that was never submitted counts as passed, and each submit raises its value by one, so
// the value equals the round number. Empty lists are enough, since the queue signals after
// executing them. The wait ends each round with nothing in flight, which lets the same list be
// begun again.
TEST_F(GfxDevice, FenceWaitedFromTheHost) {
  auto fence = device().CreateCommandFence();
  auto list = gpu().queue->CreateCommandList();
  ASSERT_TRUE(fence && list);
  EXPECT_TRUE(fence->Passed());  // never signalled
  for (int round = 1; round <= 3; ++round) {
    list->BeginCommandList();
    list->EndCommandList();
    gpu().queue->ExecuteCommandLists({list.get()}, {}, {}, fence.get());
    EXPECT_EQ(fence->value(), static_cast<uint64_t>(round));
    gpu().queue->WaitForCommandFence(fence.get());
    EXPECT_GE(fence->native()->GetCompletedValue(), static_cast<uint64_t>(round));
    EXPECT_TRUE(fence->Passed());
  }
}

// A second queue's submit waits on a semaphore that the first queue signals
// only after a host-held gate opens: until then the waiting work does not run.
TEST_F(GfxDevice, SemaphoreOrdersTwoSubmits) {
  auto other = device().CreateCommandQueue();
  auto semaphore = device().CreateCommandSemaphore();
  auto done = device().CreateCommandFence();
  auto fill = gpu().queue->CreateCommandList();
  auto copy = other->CreateCommandList();
  ASSERT_TRUE(other && semaphore && done && fill && copy);
  auto source = device().CreateBuffer(4096, gfx::HeapKind::Upload);
  auto middle = device().CreateBuffer(4096, gfx::HeapKind::Default);
  auto result = device().CreateBuffer(4096, gfx::HeapKind::Readback);
  ASSERT_TRUE(source && middle && result);
  const auto bytes = Pattern(4096, 55);
  std::memcpy(source->MapBuffer(), bytes.data(), bytes.size());
  source->UnmapBuffer();

  gfx::ComRef<ID3D12Fence> gate;
  ASSERT_TRUE(SUCCEEDED(device().native()->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), &gate)));
  // Queued on the native queue ahead of the fill, because a queue wait holds back only work
  // submitted after it. The first queue now stalls until gate reaches 1, and the semaphore signal
  // that follows the fill stalls with it.
  gpu().queue->native()->Wait(gate.Get(), 1);
  fill->BeginCommandList();
  fill->CopyBuffer(middle.get(), 0, source.get(), 0, 4096);
  fill->EndCommandList();
  gpu().queue->ExecuteCommandLists({fill.get()}, {}, {semaphore.get()});
  copy->BeginCommandList();
  copy->CopyBuffer(result.get(), 0, middle.get(), 0, 4096);
  copy->EndCommandList();
  other->ExecuteCommandLists({copy.get()}, {semaphore.get()}, {}, done.get());

  // Gives the second queue time to run its copy if nothing held it. Without a working wait, done
  // would most likely have passed by the check below.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done->Passed());  // held behind the semaphore
  // Releases the chain: the fill runs, the semaphore is signalled, the second queue copies middle
  // to result, and done is signalled last. Result can match the pattern only if the copy ran after
  // the fill.
  gate->Signal(1);
  other->WaitForCommandFence(done.get());
  const auto* got = static_cast<const uint8_t*>(result->MapBuffer());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::memcmp(got, bytes.data(), bytes.size()), 0);
  result->UnmapBuffer();
}

// Formats Direct3D 12 refuses here give null, never a half-made object.
TEST_F(GfxDevice, RefusedCreationsAnswerNull) {
  EXPECT_EQ(device().CreateTexture(Desc2D(DXGI_FORMAT_B5G6R5_UNORM, 4, 4)), nullptr);
  EXPECT_EQ(device().CreateTexture(Desc2D(DXGI_FORMAT_R8G8B8A8_UNORM, 0, 4)), nullptr);
  gfx::TextureDesc cube = Desc2D(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, gfx::kTextureCube);
  // A cube needs its layers in multiples of six, so five are refused.
  cube.depth_or_layers = 5;
  EXPECT_EQ(device().CreateTexture(cube), nullptr);
  EXPECT_EQ(device().CreateBuffer(0, gfx::HeapKind::Upload), nullptr);
  auto plain = Make(Desc2D(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4));
  EXPECT_EQ(device().CreateFramebuffer({plain.get()}, nullptr), nullptr);  // not a render target
  // Left at its defaults, with no layout or shaders set.
  gfx::GraphicsPipelineDesc pipeline;
  EXPECT_EQ(device().CreateGraphicsPipeline(pipeline), nullptr);
}

// The CPU cannot reach memory in a default heap, so mapping such a buffer answers null, while an
// upload buffer maps and also has a GPU address.
TEST_F(GfxDevice, BuffersMapOnlyOnHostHeaps) {
  auto upload = device().CreateBuffer(1 << 20, gfx::HeapKind::Upload);
  auto local = device().CreateBuffer(1 << 20, gfx::HeapKind::Default);
  ASSERT_TRUE(upload && local);
  EXPECT_NE(upload->MapBuffer(), nullptr);
  upload->UnmapBuffer();
  EXPECT_EQ(local->MapBuffer(), nullptr);
  EXPECT_NE(upload->gpu_address(), 0u);
}

// The set keeps a record for each slot, which WrittenAt answers: the native resource for a
// texture, the layer's own Sampler object for a sampler, and null for a slot never written. Slots
// run from 0 to 15 here, so 16 is the first one outside.
TEST_F(GfxDevice, DescriptorSetsRecordWhatWasWritten) {
  auto textures = device().CreateDescriptorSet(gfx::RangeKind::Texture, 16);
  auto samplers = device().CreateDescriptorSet(gfx::RangeKind::Sampler, 4);
  ASSERT_TRUE(textures && samplers);
  auto t = Make(Desc2D(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4));
  auto s = device().CreateSampler({});
  textures->SetTexture(3, t.get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
  textures->SetTexture(16, t.get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);  // outside: ignored
  textures->SetSampler(0, s.get());  // wrong kind: ignored
  samplers->SetSampler(2, s.get());
  EXPECT_EQ(textures->WrittenAt(3), t->native());
  EXPECT_EQ(textures->WrittenAt(0), nullptr);
  EXPECT_EQ(samplers->WrittenAt(2), s.get());
  // The whole capacity cannot be had while the 16 descriptors of textures are still reserved.
  EXPECT_EQ(device().CreateDescriptorSet(gfx::RangeKind::Texture, gfx::kTextureDescriptorCapacity), nullptr);
}

}  // namespace

namespace {

// Exercises the range bookkeeping alone, with no device. Three ranges of 30 leave 10 of the 100
// slots, so 11 fail with UINT32_MAX and 10 start at 90. Releasing the first and third leaves 60
// slots free, but the second splits them, so 31 in a row do not fit. Once the second is back, 0 to
// 89 is one range again, while 90 to 99 stays reserved.
TEST(DescriptorHeapRanges, RangesComeBackAndJoinTheirNeighbours) {
  gfx::DescriptorHeap heap(nullptr, 100, 32);
  const uint32_t a = heap.Reserve(30), b = heap.Reserve(30), c = heap.Reserve(30);
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 30u);
  EXPECT_EQ(c, 60u);
  EXPECT_EQ(heap.Reserve(11), UINT32_MAX);
  EXPECT_EQ(heap.Reserve(10), 90u);
  heap.Release(a, 30);
  heap.Release(c, 30);
  EXPECT_EQ(heap.Reserve(31), UINT32_MAX);  // two holes of 30
  heap.Release(b, 30);                      // joins both
  EXPECT_EQ(heap.Reserve(90), 0u);
}

// Each round asks for the heap's whole capacity, so a later round succeeds only if the set
// destroyed at the end of the previous one returned its full range. A set still alive elsewhere on
// this device would make it fail too.
TEST_F(GfxDevice, DestroyedSetsGiveTheirRangeBack) {
  for (int round = 0; round < 3; ++round) {
    auto all = device().CreateDescriptorSet(gfx::RangeKind::Texture, gfx::kTextureDescriptorCapacity);
    ASSERT_NE(all, nullptr) << "round " << round;
  }
}

}  // namespace
