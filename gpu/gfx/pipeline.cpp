/*
 * Turns the layer's plain descriptions into Direct3D 12 root signatures and graphics pipeline
 * states. A pipeline layout has to exist first, because a pipeline takes its native root signature
 * from there and its bytecode from the shaders. Both creating operations fill a native description
 * on the stack, hand it to the device and wrap the resulting object. A refused description or a
 * failed call comes back as null.
 */
#include "gpu/gfx/pipeline.h"

#include "gpu/gfx/device.h"

namespace gfx {

// Copies the bytes, so the caller may free its buffer afterwards. Pipeline creation below uses the
// bytecode alone; entry and format are just kept for callers to query.
Shader::Shader(const void* bytes, size_t size, std::string entry, ShaderFormat format)
    : bytecode_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size),
      entry_(std::move(entry)), format_(format) {}

// Parameter numbers follow the description's order: two sets and one root buffer give tables at 0
// and 1 and the constant-buffer view at 2.
std::unique_ptr<PipelineLayout> Device::CreatePipelineLayout(const PipelineLayoutDesc& desc) {
  // Sized before the loop because each parameter keeps a pointer to its range. Growing the vector
  // instead could move the ranges and leave those pointers dangling when the signature is
  // serialized.
  std::vector<D3D12_DESCRIPTOR_RANGE> ranges(desc.sets.size());
  std::vector<D3D12_ROOT_PARAMETER> params;
  for (size_t i = 0; i < desc.sets.size(); ++i) {
    const SetLayout& s = desc.sets[i];
    D3D12_DESCRIPTOR_RANGE& r = ranges[i];
    r.RangeType = s.kind == RangeKind::Texture ? D3D12_DESCRIPTOR_RANGE_TYPE_SRV
                                               : D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER;
    r.NumDescriptors = s.count;  // UINT_MAX: unbounded
    r.BaseShaderRegister = s.base_register;
    r.RegisterSpace = s.space;
    r.OffsetInDescriptorsFromTableStart = 0;
    D3D12_ROOT_PARAMETER p{};
    p.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    p.DescriptorTable.NumDescriptorRanges = 1;
    p.DescriptorTable.pDescriptorRanges = &r;
    p.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
    params.push_back(p);
  }
  // These must follow the sets, since PipelineLayout::RootBufferParameter adds the set count to
  // the buffer's index.
  for (const RootBufferLayout& b : desc.root_buffers) {
    D3D12_ROOT_PARAMETER p{};
    p.ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
    p.Descriptor.ShaderRegister = b.shader_register;
    p.Descriptor.RegisterSpace = b.space;
    p.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
    params.push_back(p);
  }
  D3D12_ROOT_SIGNATURE_DESC rs{};
  rs.NumParameters = static_cast<UINT>(params.size());
  rs.pParameters = params.data();
  // Without this flag Direct3D 12 rejects pipelines that pair this root signature with a vertex
  // input layout.
  rs.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
  ComRef<ID3DBlob> blob, errors;
  if (FAILED(D3D12SerializeRootSignature(&rs, D3D_ROOT_SIGNATURE_VERSION_1, &blob, &errors))) {
    return nullptr;
  }
  ComRef<ID3D12RootSignature> root;
  if (FAILED(device_->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(),
                                          __uuidof(ID3D12RootSignature), &root))) {
    return nullptr;
  }
  return std::make_unique<PipelineLayout>(std::move(root), desc);
}

std::unique_ptr<GraphicsPipeline> Device::CreateGraphicsPipeline(const GraphicsPipelineDesc& desc) {
  // BlendState.RenderTarget and RTVFormats have eight entries each, so a ninth colour format would
  // write past them in the loop below.
  if (!desc.layout || !desc.vertex || desc.colour_formats.size() > D3D12_SIMULTANEOUS_RENDER_TARGET_COUNT) {
    return nullptr;
  }
  std::vector<D3D12_INPUT_ELEMENT_DESC> inputs;
  for (const VertexElement& e : desc.inputs) {
    // The semantic pointer is copied, not its text, so the string must stay alive until the
    // pipeline has been created.
    inputs.push_back({e.semantic, e.semantic_index, e.format, e.slot, e.offset,
                      D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0});
  }
  D3D12_GRAPHICS_PIPELINE_STATE_DESC p{};
  p.pRootSignature = desc.layout->native();
  p.VS = {desc.vertex->bytecode().data(), desc.vertex->bytecode().size()};
  if (desc.pixel) p.PS = {desc.pixel->bytecode().data(), desc.pixel->bytecode().size()};
  // IndependentBlendEnable stays false, so Direct3D 12 applies entry 0 to every target; the loop
  // writes the same blend to each one.
  for (size_t i = 0; i < desc.colour_formats.size(); ++i) {
    D3D12_RENDER_TARGET_BLEND_DESC& b = p.BlendState.RenderTarget[i];
    b.BlendEnable = desc.blend;
    b.SrcBlend = D3D12_BLEND_SRC_ALPHA;
    b.DestBlend = D3D12_BLEND_INV_SRC_ALPHA;
    b.BlendOp = D3D12_BLEND_OP_ADD;
    // Alpha uses ONE rather than SRC_ALPHA so that coverage accumulates: source alpha 0.25 over
    // destination alpha 1 gives 0.25 + 0.75 * 1 = 1.
    b.SrcBlendAlpha = D3D12_BLEND_ONE;
    b.DestBlendAlpha = D3D12_BLEND_INV_SRC_ALPHA;
    b.BlendOpAlpha = D3D12_BLEND_OP_ADD;
    b.LogicOp = D3D12_LOGIC_OP_NOOP;
    b.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    if (desc.target_blend) b = *desc.target_blend;
    p.RTVFormats[i] = desc.colour_formats[i];
  }
  // The description starts zeroed, and a zero mask would discard every sample.
  p.SampleMask = UINT_MAX;
  p.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
  p.RasterizerState.CullMode = desc.cull;
  p.RasterizerState.DepthClipEnable = TRUE;
  // Direct3D 12 writes depth only while depth is enabled, so writing without testing also enables
  // it, with ALWAYS as the comparison so that nothing is rejected.
  p.DepthStencilState.DepthEnable = desc.depth_test || desc.depth_write;
  p.DepthStencilState.DepthWriteMask =
      desc.depth_write ? D3D12_DEPTH_WRITE_MASK_ALL : D3D12_DEPTH_WRITE_MASK_ZERO;
  p.DepthStencilState.DepthFunc = desc.depth_test ? desc.depth_compare : D3D12_COMPARISON_FUNC_ALWAYS;
  // Must come after the simple fields, as it replaces them all, stencil included.
  if (desc.depth_stencil) p.DepthStencilState = *desc.depth_stencil;
  p.RasterizerState.DepthBias = desc.depth_bias;
  p.RasterizerState.SlopeScaledDepthBias = desc.slope_scaled_depth_bias;
  // No strip cut: the renderer's indices are 32-bit and restart is never used.
  p.IBStripCutValue = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;
  p.InputLayout = {inputs.data(), static_cast<UINT>(inputs.size())};
  p.PrimitiveTopologyType = desc.topology;
  p.NumRenderTargets = static_cast<UINT>(desc.colour_formats.size());
  p.DSVFormat = desc.depth_format;
  p.SampleDesc.Count = 1;
  ComRef<ID3D12PipelineState> state;
  if (FAILED(device_->CreateGraphicsPipelineState(&p, __uuidof(ID3D12PipelineState), &state)) || !state) {
    return nullptr;
  }
  return std::make_unique<GraphicsPipeline>(std::move(state));
}

}  // namespace gfx
