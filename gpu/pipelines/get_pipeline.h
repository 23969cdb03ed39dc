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

// The registers GetPipeline reads, as stored (big-endian words): the write
// mask, depth, blend and mode controls always; the stencil word only with a
// depth surface and stencil on, the viewport scales only when triangles cull
// one side, the polygon offsets only when they apply (the others read 0: the
// choice never looks at them then).
struct RawPipelineRegisters {
  uint32_t words[11] = {};
  bool operator==(const RawPipelineRegisters&) const = default;
};
RawPipelineRegisters ReadRawPipelineRegisters(uint32_t topology, bool depth_surface);
PipelineRegisters DecodePipelineRegisters(const RawPipelineRegisters& raw);

struct PipelineCacheState {
  std::unordered_map<uint64_t, std::unique_ptr<gfx::GraphicsPipeline>> pipelines;  // null: failed
  uint64_t last_key = 0;  // key of the last GetPipeline, for tests and diagnostics
  // The last lookup: the same registers and inputs (draws in a row with one
  // state) give the same answer without building and hashing the key again.
  bool last_valid = false;
  RawPipelineRegisters last_registers;
  PipelineInputs last_inputs;
  const gfx::GraphicsPipeline* last_result = nullptr;
  uint64_t keyed_lookups = 0;  // lookups that built and hashed the key
};
PipelineCacheState& PipelineCache();

// Tests: forgets every pipeline.
void ResetPipelinesForTests();
