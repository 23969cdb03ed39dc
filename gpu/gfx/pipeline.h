// Shaders, the root signature (pipeline layout) and graphics pipelines.
#pragma once
#include <string>

#include "gpu/gfx/gfx_types.h"

namespace gfx {

// Owns its bytecode; the reference from bytecode() is valid while the shader lives.
class Shader {
 public:
  Shader(const void* bytes, size_t size, std::string entry, ShaderFormat format);
  const std::vector<uint8_t>& bytecode() const { return bytecode_; }
  const std::string& entry() const { return entry_; }
  ShaderFormat format() const { return format_; }

 private:
  std::vector<uint8_t> bytecode_;
  std::string entry_;
  ShaderFormat format_;
};

// Keeps the description beside the root signature, because the parameter number of a root buffer
// depends on how many sets precede it.
class PipelineLayout {
 public:
  PipelineLayout(ComRef<ID3D12RootSignature> root, PipelineLayoutDesc desc)
      : root_(std::move(root)), desc_(std::move(desc)) {}
  ID3D12RootSignature* native() const { return root_.Get(); }
  const PipelineLayoutDesc& desc() const { return desc_; }
  // Root parameter of root constant-buffer view i (after the sets).
  uint32_t RootBufferParameter(uint32_t i) const { return static_cast<uint32_t>(desc_.sets.size()) + i; }

 private:
  ComRef<ID3D12RootSignature> root_;
  // Must be the description root_ was built from, or RootBufferParameter would number the wrong
  // parameters.
  PipelineLayoutDesc desc_;
};

// Holds a reference to the pipeline state; native() lends the pointer without adding one.
class GraphicsPipeline {
 public:
  explicit GraphicsPipeline(ComRef<ID3D12PipelineState> state) : state_(std::move(state)) {}
  ID3D12PipelineState* native() const { return state_.Get(); }

 private:
  ComRef<ID3D12PipelineState> state_;
};

}  // namespace gfx
