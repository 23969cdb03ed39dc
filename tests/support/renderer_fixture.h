// A started renderer on the video device with a fresh register file and no
// surfaces or resolve targets, for the device tests of resolves and draws.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gpu/command/gpu_register_file.h"
#include "tests/support/gpu_readback.h"

namespace testkit {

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
