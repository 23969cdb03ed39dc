// The renderer-wide objects, in the order they are set up. They are empty
// until StartRenderer fills them on the device hook, and belong to the "gpu"
// thread afterwards (the shader registry, which guest threads fill, lives
// with the shader hooks under its own lock). The state is made on first use
// and never destroyed: the host programs end through EndProcess, which runs
// no destructors, while the "gpu" and window threads may still use it.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gpu/frame_upload.h"
#include "gpu/gfx/device.h"
#include "gpu/shaders/deferred_release.h"
#include "gpu/shaders/descriptor_slots.h"

// The four descriptor sets of the renderer's pipeline layout, by set number.
enum RendererSet : uint32_t { TextureSet2D = 0, TextureSet3D = 1, TextureSetCube = 2, SamplerSet = 3 };
constexpr uint32_t kRendererSetCount = 4;
constexpr uint32_t kRootBufferCount = 4;  // b0-b3 in space 4

struct FrameSlot {
  std::unique_ptr<gfx::CommandList> list;
  std::unique_ptr<gfx::Buffer> upload;  // 256 MiB, kept mapped
  uint8_t* mapped = nullptr;
};

struct DefaultTextures {
  std::unique_ptr<gfx::Texture> white_2d;  // 2D slot 0
  std::unique_ptr<gfx::Texture> black_2d;  // 2D slot 1, transparent black
  std::unique_ptr<gfx::Texture> white_3d;  // 3D slot 0
  std::unique_ptr<gfx::Texture> black_cube;  // cube slot 0, transparent black
  std::unique_ptr<gfx::TextureView> black_cube_view;
};

// The samplers made so far, by index in SamplerSet, and the index of each
// sampler key. Index 0 is the default sampler under kDefaultSamplerKey.
constexpr uint32_t kDefaultSamplerKey = 0xFFFFFFFF;
struct SamplerCache {
  std::vector<std::unique_ptr<gfx::Sampler>> samplers;
  std::unordered_map<uint32_t, uint32_t> index_of_key;
};

struct RendererState {
  std::vector<uint8_t> dxil;  // DxilBlob: the unpacked translated shaders
  FrameSlot slots[2];         // slot 0 = command list A, upload buffer A
  std::unique_ptr<gfx::PipelineLayout> layout;  // RendererLayout
  std::unique_ptr<gfx::DescriptorSet> sets[kRendererSetCount];
  uint32_t current_slot = 0;
  UploadArena upload;  // the current slot's buffer, bytes used and the full flag
  bool commands_begun = false;  // the frame's list is open and bound
  DescriptorSlots descriptor_slots;
  DefaultTextures defaults;
  SamplerCache samplers;
  uint32_t frame_number = 0;  // FrameNumber: + 1 at every frame end
  DeferredReleaseLists deferred;  // the current and the previous frame's objects
};

RendererState& Renderer();
// The descriptor set of a texture heap (0 2D, 1 3D, 2 cube).
gfx::DescriptorSet* TextureSetOfHeap(uint32_t heap);

// False until StartRenderer has made everything; stored last, with release order.
bool RendererReady();
void SetRendererReady();

// Tests only: waits for both frame slots, then replaces the state with an
// empty one and clears RendererReady.
void ResetRendererForTests();
