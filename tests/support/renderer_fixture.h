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
