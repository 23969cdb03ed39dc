/*
 * Brings the renderer up in dependency order: GPU state, shader archive, video device, then the
 * renderer itself.
 */
#include "tests/support/bench_renderer.h"

#include <string>

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/start_renderer.h"
#include "gpu/renderer/video_device.h"
#include "runtime/binding/shader_archive.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/shader_archive_writer.h"

namespace testkit {

bool StartBenchRenderer() {
  // The static initialiser runs once, so a failure is remembered too and later calls return false
  // without another try.
  static const bool started = [] {
    pm4test::FreshGpuState();
    // Static, so the bytes given to CheckShaderArchive outlive this lambda.
    static std::string archive = MakeShaderArchive({});
    ShaderArchive views;
    if (!CheckShaderArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), &views)) return false;
    SetShaderArchive(views);
    if (!CreateVideoDevice()) return false;
    StartRenderer();
    return RendererReady();
  }();
  return started;
}

}  // namespace testkit
