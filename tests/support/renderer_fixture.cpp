/*
 * Brings the renderer up for each device test and takes it down again, and supplies the shaders
 * and registers of a simple draw. SetUp creates the device, empties state that outlives a test,
 * installs an archive without entries and only then starts the renderer. Shaders added later go to
 * the end of the renderer's DXIL blob, where their cache entries find them by offset and size.
 */
#include "tests/support/renderer_fixture.h"

#include <bit>

#include "gpu/draw/active_shaders.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/start_renderer.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/resolve_targets.h"
#include "gpu/textures/texture_cache.h"
#include "runtime/binding/shader_archive.h"
#include "tests/support/bench_renderer.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/shader_archive_writer.h"
#include "tests/support/standin_shaders.h"

namespace testkit {

bool StartTestRendererOnce() { return StartBenchRenderer(); }

std::shared_ptr<ShaderDesc> AddTranslatedShader(std::vector<std::unique_ptr<ShaderCacheEntry>>& entries,
                                                const std::string& code, uint64_t key) {
  std::vector<uint8_t>& blob = Renderer().dxil;
  entries.push_back(std::make_unique<ShaderCacheEntry>());
  // The description keeps a raw pointer to this entry. The unique_ptr holds the entry's address
  // steady while the vector grows, but `entries` must outlive the description.
  ShaderCacheEntry& e = *entries.back();
  e.key = key;
  // Taken before the insert: with 100 bytes in the blob, a 40-byte shader gets offset 100 and size
  // 40.
  e.offset = static_cast<uint32_t>(blob.size());
  e.size = static_cast<uint32_t>(code.size());
  blob.insert(blob.end(), code.begin(), code.end());
  auto d = std::make_shared<ShaderDesc>();
  d->key = key;
  d->cache_entry = &e;
  return d;
}

DrawShaderPair UseFetchingDrawShaders(std::vector<std::unique_ptr<ShaderCacheEntry>>& entries) {
  DrawShaderPair pair{AddTranslatedShader(entries, StandinVertexShader(), 0x1000),
                      AddTranslatedShader(entries, StandinColourPixelShader(), 0x2000)};
  pair.vertex->microcode = {0x11111111, 0x22222222, 0x33333333, 0, 38u << 16 | 0x688, 4};
  pair.vertex->vertex_fetches = {{0, 0, 1}};
  pair.pixel->pixel = true;
  ActiveShaderState& a = ActiveShaders();
  a.vertex = pair.vertex;
  a.pixel = pair.pixel;
  a.vertex_microcode = pair.vertex->microcode;
  return pair;
}

void SetPlainDrawRegisters() {
  auto reg = [](uint32_t i, uint32_t v) { GpuRegisterFile::Store(i, v); };
  reg(RB_SURFACE_INFO, 1280);
  reg(RB_COLOR_INFO, 0);
  reg(RB_DEPTH_INFO, 0);
  reg(PA_SC_WINDOW_SCISSOR_TL, 0);
  // Right edge in the low half, bottom edge in the high half: 0x02D00500.
  reg(PA_SC_WINDOW_SCISSOR_BR, 1280 | 720 << 16);
  reg(0x2208, 4);           // colour
  reg(0x2104, 0xF);         // write mask
  reg(0x2201, 0x00010001);  // no blending
  reg(0x2206, 0x3F);
  // Scale and offset for x, y and z: x from -1 to 1 lands on 0 to 1280, and the negative y scale
  // puts y = 1 at row 0.
  const float viewport[6] = {640, 640, -360, 360, 1, 0};
  for (uint32_t i = 0; i < 6; ++i) reg(0x210F + i, std::bit_cast<uint32_t>(viewport[i]));
}

void RendererFixture::SetUp() {
  ASSERT_TRUE(CreateVideoDevice());
  ResetRendererForTests();
  ResetResolvesForTests();
  ResetTextureCacheForTests();
  ResetEdramForTests();
  pm4test::FreshGpuState();
  gpu_ = testkit::GpuContextOn(GetRenderDevice(), GetCommandQueue());
  // Kept in a member so that the bytes the views are made over last as long as the test.
  archive_ = testkit::MakeShaderArchive({});
  ShaderArchive views;
  ASSERT_TRUE(CheckShaderArchive(reinterpret_cast<const uint8_t*>(archive_.data()), archive_.size(), &views));
  SetShaderArchive(views);
  StartRenderer();
  ASSERT_TRUE(RendererReady());
}

void RendererFixture::TearDown() {
  // Recorded work has to finish before the resets drop what it uses.
  Flush();
  ResetTextureCacheForTests();
  ResetResolvesForTests();
  ResetEdramForTests();
  ResetRendererForTests();
  SetShaderArchive(ShaderArchive{});
}

void RendererFixture::Flush() { FlushCommands(); }

std::vector<uint8_t> RendererFixture::Read(gfx::Texture& texture) {
  Flush();
  return testkit::ReadTexels(*gpu_, texture, 0);
}

}  // namespace testkit
