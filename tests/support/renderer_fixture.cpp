#include "tests/support/renderer_fixture.h"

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

namespace testkit {

bool StartTestRendererOnce() { return StartBenchRenderer(); }

std::shared_ptr<ShaderDesc> AddTranslatedShader(std::vector<std::unique_ptr<ShaderCacheEntry>>& entries,
                                                const std::string& code, uint64_t key) {
  std::vector<uint8_t>& blob = Renderer().dxil;
  entries.push_back(std::make_unique<ShaderCacheEntry>());
  ShaderCacheEntry& e = *entries.back();
  e.key = key;
  e.offset = static_cast<uint32_t>(blob.size());
  e.size = static_cast<uint32_t>(code.size());
  blob.insert(blob.end(), code.begin(), code.end());
  auto d = std::make_shared<ShaderDesc>();
  d->key = key;
  d->cache_entry = &e;
  return d;
}

void RendererFixture::SetUp() {
  ASSERT_TRUE(CreateVideoDevice());
  ResetRendererForTests();
  ResetResolvesForTests();
  ResetTextureCacheForTests();
  ResetEdramForTests();
  pm4test::FreshGpuState();
  gpu_ = testkit::GpuContextOn(GetRenderDevice(), GetCommandQueue());
  archive_ = testkit::MakeShaderArchive({});
  ShaderArchive views;
  ASSERT_TRUE(CheckShaderArchive(reinterpret_cast<const uint8_t*>(archive_.data()), archive_.size(), &views));
  SetShaderArchive(views);
  StartRenderer();
  ASSERT_TRUE(RendererReady());
}

void RendererFixture::TearDown() {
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
