// A started renderer on the video device with a fresh register file and no
// surfaces or resolve targets, for the device tests of resolves and draws.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gpu/command/gpu_register_file.h"
#include "gpu/shader_cache/shader_desc.h"
#include "runtime/binding/shader_archive.h"
#include "tests/support/gpu_readback.h"

namespace testkit {

// Benchmarks: a fresh register file, an empty shader archive, the video
// device and the renderer, made once for the program; false when they can't be.
bool StartTestRendererOnce();

// A shader description whose translation is `code`, appended to the
// renderer's DXIL blob under `key`; its cache entry is kept in `entries`.
std::shared_ptr<ShaderDesc> AddTranslatedShader(std::vector<std::unique_ptr<ShaderCacheEntry>>& entries,
                                                const std::string& code, uint64_t key);

// The stand-in vertex shader under key 0x1000, with one fetch of four floats
// (format 38) into register 0 through fetch constant 0, stride 4 dwords, and
// the colour pixel shader under 0x2000, made the active pair (their keys in
// the active state are left to the caller).
struct DrawShaderPair {
  std::shared_ptr<ShaderDesc> vertex;
  std::shared_ptr<ShaderDesc> pixel;
};
DrawShaderPair UseFetchingDrawShaders(std::vector<std::unique_ptr<ShaderCacheEntry>>& entries);

// Plain draws into the 1280x720 colour target at EDRAM 0: no depth, the whole
// target as scissor and viewport, colour format 4, every channel written, no
// blending.
void SetPlainDrawRegisters();

class RendererFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void Reg(uint32_t index, uint32_t value) { GpuRegisterFile::Store(index, value); }
  // Submits what was recorded and waits for it (the list stays open).
  void Flush();
  // Packed R8G8B8A8 texels of a texture after a flush.
  std::vector<uint8_t> Read(gfx::Texture& texture);

  std::string archive_;
  std::unique_ptr<GpuContext> gpu_;
};

}  // namespace testkit
