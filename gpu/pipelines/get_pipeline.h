// GetPipeline: the pipeline of a game draw from the current registers, its
// two shaders, its vertex input, topology and surfaces, from PipelineCache
// or made on a miss (with the shaders, on their first use, from the
// translated code as it lies in the archive, DXIL or DXBC). A failure is
// remembered under its key. "gpu" thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "gpu/gfx/device.h"
#include "gpu/pipelines/pipeline_state.h"
#include "gpu/pipelines/vertex_input.h"
#include "gpu/shader_cache/shader_desc.h"

struct EdramSurface;

// Null when a shader or the pipeline can't be made (the draw is skipped).
const gfx::GraphicsPipeline* GetPipeline(ShaderDesc& vertex, ShaderDesc& pixel, const VertexInput& input,
                                         uint32_t topology, const EdramSurface* colour, const EdramSurface* depth);

// The registers GetPipeline reads.
PipelineRegisters ReadPipelineRegisters();

struct PipelineCacheState {
  std::unordered_map<uint64_t, std::unique_ptr<gfx::GraphicsPipeline>> pipelines;  // null: failed
  uint64_t last_key = 0;  // key of the last GetPipeline, for tests and diagnostics
};
PipelineCacheState& PipelineCache();

// Tests: forgets every pipeline.
void ResetPipelinesForTests();
