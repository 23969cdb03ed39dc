// The host input layout of the active vertex shader: its vertex fetches as
// the game's declaration patched them in the loaded microcode, matched to the
// fetches the shader was created with, turned into input elements, slots,
// host formats and the decode words the translated shader reads. Built once
// per vertex microcode key ("gpu" thread only).
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gpu/pipelines/vertex_input.h"
#include "gpu/shader_cache/shader_desc.h"

// Host format (DXGI number) of a vertex data format, 0 when not supported.
// raw: the usage is one the translated shader decodes itself.
uint32_t VertexHostFormat(uint32_t data_format, bool raw, bool is_signed, bool integer);
// The decode kind of element word bits 12-15.
uint32_t VertexDecodeKind(uint32_t usage, uint32_t data_format, bool is_signed);
const char* VertexSemanticName(uint32_t usage);

// False (with the once lines for a non-fetch or an unsupported format) when
// the input can't be made from the created shader and the loaded microcode.
bool MakeVertexInput(const ShaderDesc& vertex, const std::vector<uint32_t>& active, VertexInput* out);

// By vertex microcode key; a failed build leaves no entry, so it is tried again.
using VertexInputCache = std::unordered_map<uint64_t, std::unique_ptr<VertexInput>>;
VertexInputCache& VertexInputs();

// The input of the active vertex shader, null when it can't be made.
const VertexInput* BuildVertexInput();
