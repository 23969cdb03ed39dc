/*
 * Turns the current registers, two shaders, a vertex input, a topology and the surfaces into a
 * graphics pipeline, behind two levels of caching. GetPipeline first compares its arguments and
 * the live registers with the previous lookup. If anything differs, it copies the raw registers,
 * and LookUpPipeline decodes them, derives a key and searches the map; a miss there creates the
 * shaders and the pipeline. Both levels live in one PipelineCacheState that has no lock, so calls
 * must stay on one thread. A failed creation is stored as null and not tried again until the cache
 * is reset.
 */
#include "gpu/pipelines/get_pipeline.h"

#include <cstring>

#include "gpu/command/gpu_register_file.h"
#include "gpu/log_once.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/xxh3.h"
#include "runtime/log/log.h"

namespace {

// 0x2104, 0x2200, 0x2201, 0x2205, 0x210D, 0x210F, 0x2111, 0x2380 to 0x2383.
constexpr uint32_t kRegisters[11] = {0x2104, 0x2200, 0x2201, 0x2205, 0x210D, 0x210F,
                                     0x2111, 0x2380, 0x2381, 0x2382, 0x2383};

// Reverses the stored big-endian bytes, then copies the bits into a float; memcpy avoids the
// aliasing trouble of a pointer cast. A word loaded as 0x0000803F becomes 0x3F800000, which is
// 1.0.
float FloatOf(uint32_t stored) {
  const uint32_t bits = ByteSwap32(stored);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void MakeShader(ShaderDesc& s) {
  if (s.shader_tried) return;
  // Set before the checks, so a shader gets one attempt whatever the outcome, and a failed one
  // keeps a null shader.
  s.shader_tried = true;
  const ShaderCacheEntry* e = s.cache_entry;
  const std::vector<uint8_t>& blob = Renderer().dxil;
  gfx::Device* device = GetRenderDevice();
  // The sum is taken in 64 bits: in 32 bits a large offset plus size could wrap to a small number
  // and pass the bounds check.
  if (!e || e->size == 0 || !device || uint64_t{e->offset} + e->size > blob.size()) return;
  s.shader = device->CreateShader(blob.data() + e->offset, e->size, "main", gfx::ShaderFormat::Dxil);
}

D3D12_DEPTH_STENCILOP_DESC StencilOps(uint32_t fields) {
  // fields: bits 0-2 compare, 3-5 fail, 6-8 pass, 9-11 depth-fail
  D3D12_DEPTH_STENCILOP_DESC d;
  // The shifted word still carries the fields above the wanted one, so this relies on
  // CompareFuncOf and StencilOpOf looking at their low three bits alone.
  d.StencilFunc = static_cast<D3D12_COMPARISON_FUNC>(CompareFuncOf(fields));
  d.StencilFailOp = static_cast<D3D12_STENCIL_OP>(StencilOpOf(fields >> 3));
  d.StencilPassOp = static_cast<D3D12_STENCIL_OP>(StencilOpOf(fields >> 6));
  d.StencilDepthFailOp = static_cast<D3D12_STENCIL_OP>(StencilOpOf(fields >> 9));
  return d;
}

D3D12_DEPTH_STENCIL_DESC DepthStencil(const PipelineRegisters& r, bool depth) {
  D3D12_DEPTH_STENCIL_DESC d{};
  const D3D12_DEPTH_STENCILOP_DESC keep{D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP,
                                        D3D12_COMPARISON_FUNC_ALWAYS};
  d.StencilReadMask = 0xFF;
  d.StencilWriteMask = 0xFF;
  d.FrontFace = d.BackFace = keep;
  d.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ZERO;
  d.DepthFunc = D3D12_COMPARISON_FUNC_ALWAYS;
  // Without a depth surface the state stays as set up above: both tests off, nothing written,
  // whatever the register says.
  if (!depth) return d;
  // Bit 0 turns stencil on, bit 1 the depth test, bit 2 depth writes; bits 4-6 hold the depth
  // compare, bit 7 separate back-face stencil, bits 8-19 the front fields and 20-31 the back ones.
  // For example, 0x36 gives depth test and write with compare value 3 and no stencil.
  const uint32_t c = r.depth_control;
  d.DepthEnable = (c & 2) != 0;
  d.DepthWriteMask = (c & 4) ? D3D12_DEPTH_WRITE_MASK_ALL : D3D12_DEPTH_WRITE_MASK_ZERO;
  d.DepthFunc = static_cast<D3D12_COMPARISON_FUNC>(CompareFuncOf(c >> 4));
  d.StencilEnable = (c & 1) != 0;
  // The stencil word is read from the registers just when this bit is set; otherwise it is 0, and
  // using it here would replace the 0xFF masks with 0.
  if (d.StencilEnable) {
    d.StencilReadMask = static_cast<UINT8>(r.stencil_refs >> 8);
    d.StencilWriteMask = static_cast<UINT8>(r.stencil_refs >> 16);
    d.FrontFace = StencilOps(c >> 8);
    // D3D12 takes a description for each face, so with bit 7 clear the back face has to be given a
    // copy of the front one.
    d.BackFace = (c & 0x80) ? StencilOps(c >> 20) : d.FrontFace;
  }
  return d;
}

// The low half of the blend word describes colour and the high half alpha, with the same layout:
// source factor in 5 bits, operation in 3, destination factor in 5. 0x00010001 therefore means
// source factor 1, operation 0 and destination factor 0 for both. Alpha has its own factor mapping
// because D3D12 rejects colour factors in the alpha slots.
D3D12_RENDER_TARGET_BLEND_DESC Blend(const PipelineRegisters& r) {
  const uint32_t b = r.blend_control;
  D3D12_RENDER_TARGET_BLEND_DESC d{};
  d.BlendEnable = BlendEnabled(b);
  d.SrcBlend = static_cast<D3D12_BLEND>(BlendFactorForColour(b & 0x1F));
  d.BlendOp = static_cast<D3D12_BLEND_OP>(BlendOpOf(b >> 5));
  d.DestBlend = static_cast<D3D12_BLEND>(BlendFactorForColour((b >> 8) & 0x1F));
  d.SrcBlendAlpha = static_cast<D3D12_BLEND>(BlendFactorForAlpha((b >> 16) & 0x1F));
  d.BlendOpAlpha = static_cast<D3D12_BLEND_OP>(BlendOpOf(b >> 21));
  d.DestBlendAlpha = static_cast<D3D12_BLEND>(BlendFactorForAlpha((b >> 24) & 0x1F));
  d.LogicOp = D3D12_LOGIC_OP_NOOP;
  d.RenderTargetWriteMask = static_cast<UINT8>(r.colour_mask & 0xF);
  return d;
}

// Values other than 1, 2 and 3 count as triangles, so a new point or line topology must be added
// here.
D3D12_PRIMITIVE_TOPOLOGY_TYPE TopologyType(uint32_t topology) {
  if (topology == 1) return D3D12_PRIMITIVE_TOPOLOGY_TYPE_POINT;
  if (topology == 2 || topology == 3) return D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE;
  return D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
}

}  // namespace

// Allocated once and not deleted, so no pipeline is released by a static destructor at exit.
PipelineCacheState& PipelineCache() {
  static auto* state = new PipelineCacheState();
  return *state;
}

namespace {

// Bits 4-10: which of the optional words apply, from the topology, the depth
// surface and the stored depth control (word 1) and mode control (word 3).
inline __attribute__((always_inline)) uint32_t OptionalWords(uint32_t topology, bool depth_surface, uint32_t stored_depth, uint32_t stored_mode) {
  // Treating depth control as 0 without a depth surface rules out both the stencil word and the
  // polygon offsets below.
  const uint32_t depth_control = depth_surface ? ByteSwap32(stored_depth) : 0;
  uint32_t bits = (depth_control & 1) ? 1u << 4 : 0;
  if (topology == 4 || topology == 5) {
    const uint32_t mode = ByteSwap32(stored_mode);
    // Bits 5 and 6 select the two viewport scales. Mode 2 gives (2 ^ 1) & 1 = 1 and selects them;
    // mode 3 gives (3 ^ 1) & 1 = 0, as does mode 0.
    if (((mode ^ (mode >> 1)) & 1) != 0) bits |= 3u << 5;  // exactly one of cull front and cull back
    if ((depth_control & 2) && (mode & (3u << 11))) bits |= 0xFu << 7;
  }
  return bits;
}

}  // namespace

RawPipelineRegisters ReadRawPipelineRegisters(uint32_t topology, bool depth_surface) {
  RawPipelineRegisters raw;
  const uint32_t* file = GpuRegisterFile::Words();
  for (int i = 0; i < 4; ++i) raw.words[i] = __atomic_load_n(file + kRegisters[i], __ATOMIC_ACQUIRE);
  // Decided from the copies just read, not from the register file again, so the record agrees with
  // itself even if a register changes meanwhile.
  const uint32_t optional = OptionalWords(topology, depth_surface, raw.words[1], raw.words[3]);
  for (int i = 4; i < 11; ++i)
    if (optional >> i & 1) raw.words[i] = __atomic_load_n(file + kRegisters[i], __ATOMIC_ACQUIRE);
  return raw;
}

// Word i comes from kRegisters[i], so this order, the bit numbers in OptionalWords and that table
// must change together. Words that were skipped decode to 0.
PipelineRegisters DecodePipelineRegisters(const RawPipelineRegisters& raw) {
  PipelineRegisters r;
  r.colour_mask = ByteSwap32(raw.words[0]);
  r.depth_control = ByteSwap32(raw.words[1]);
  r.blend_control = ByteSwap32(raw.words[2]);
  r.mode_control = ByteSwap32(raw.words[3]);
  r.stencil_refs = ByteSwap32(raw.words[4]);
  r.x_scale = FloatOf(raw.words[5]);
  r.y_scale = FloatOf(raw.words[6]);
  r.front_scale = FloatOf(raw.words[7]);
  r.front_offset = FloatOf(raw.words[8]);
  r.back_scale = FloatOf(raw.words[9]);
  r.back_offset = FloatOf(raw.words[10]);
  return r;
}

namespace {

// A miss of the last lookup: the key, the cache, and on a miss of the cache
// the shaders and the pipeline. Kept out of GetPipeline so that the common
// path stays small.
__attribute__((noinline)) const gfx::GraphicsPipeline* LookUpPipeline(
    ShaderDesc& vertex, ShaderDesc& pixel, const VertexInput& input, uint32_t topology, const EdramSurface* colour,
    const EdramSurface* depth, const RawPipelineRegisters& raw, const PipelineInputs& in) {
  PipelineCacheState& cache = PipelineCache();
  ++cache.keyed_lookups;
  const PipelineRegisters r = DecodePipelineRegisters(raw);
  const PipelineChoice choice = ChoosePipeline(r, in);
  if (choice.biased) {
    static OnceSet logged_bias;  // LoggedDepthBias
    // The hash of the pair stands for it in the set, so later draws with the same pair stay silent
    // for the whole run. Resetting the pipeline cache does not clear this set.
    const uint64_t pair[2] = {uint64_t{static_cast<uint32_t>(choice.constant_bias)}, choice.words[0]};
    if (logged_bias.Insert(XXH3_64bits(pair, sizeof pair)))
      Log("host render: depth offset %g, slope %g", choice.bias_offset, choice.bias_scale);
  }
  const uint64_t key = PipelineKeyOf(choice);
  // Recorded before the search, so a hit, a new pipeline and a failure all become the state
  // GetPipeline compares with next. Each path below must therefore set last_result as well, or the
  // next draw would get the answer to an older key.
  cache.last_key = key;
  cache.last_valid = true;
  cache.last_registers = raw;
  cache.last_inputs = in;
  // A null entry counts as a hit: it is an earlier failure, returned without another attempt.
  if (auto it = cache.pipelines.find(key); it != cache.pipelines.end()) return cache.last_result = it->second.get();

  MakeShader(vertex);
  MakeShader(pixel);
  std::unique_ptr<gfx::GraphicsPipeline> made;
  gfx::Device* device = GetRenderDevice();
  if (vertex.shader && pixel.shader && device) {
    gfx::GraphicsPipelineDesc d;
    d.layout = Renderer().layout.get();
    d.vertex = vertex.shader.get();
    d.pixel = pixel.shader.get();
    d.topology = TopologyType(topology);
    d.cull = static_cast<D3D12_CULL_MODE>(choice.cull);
    d.depth_bias = choice.constant_bias;
    d.slope_scaled_depth_bias = choice.slope_bias;
    d.depth_stencil = DepthStencil(r, depth != nullptr);
    // With no colour surface the formats and the blend description keep their defaults.
    if (colour) {
      d.colour_formats = {static_cast<DXGI_FORMAT>(colour->host_format)};
      d.target_blend = Blend(r);
    }
    d.depth_format = depth ? static_cast<DXGI_FORMAT>(depth->host_format) : DXGI_FORMAT_UNKNOWN;
    for (const VertexInputElement& e : input.elements)
      d.inputs.push_back({e.semantic.c_str(), e.semantic_index, static_cast<DXGI_FORMAT>(e.host_format), e.slot,
                          e.offset});
    made = device->CreateGraphicsPipeline(d);
    // An object can come back and still be unusable; dropping it here makes it a remembered
    // failure like the others.
    if (made && !PipelineIsValid(made.get())) made.reset();
  }
  if (made) {
    // The new entry is not in the map yet, hence the + 1. Failures occupy entries too, so they
    // also advance this number.
    Log("host render: pipeline %zu: vertex %016llX + pixel %016llX, %zu inputs, blend %08X",
        cache.pipelines.size() + 1, static_cast<unsigned long long>(vertex.key),
        static_cast<unsigned long long>(pixel.key), input.elements.size(), r.blend_control);
  } else {
    Log("host render: no pipeline for vertex %016llX + pixel %016llX (%zu inputs, blend %08X, color %d, depth %d)",
        static_cast<unsigned long long>(vertex.key), static_cast<unsigned long long>(pixel.key),
        input.elements.size(), r.blend_control, colour ? static_cast<int>(colour->host_format) : -1,
        depth ? static_cast<int>(depth->host_format) : -1);
  }
  // The pointer is taken before the move empties made. The map owns the pipeline, and growth of
  // the map does not move it, so the pointer holds until the cache is reset.
  cache.last_result = made.get();
  cache.pipelines[key] = std::move(made);
  return cache.last_result;
}

// The registers against the last lookup's, read in place. With the same
// inputs and the same four control words, the same optional words apply.
bool SameRegisters(const PipelineCacheState& cache, uint32_t topology, bool depth_surface) {
  const uint32_t* file = GpuRegisterFile::Words();
  const uint32_t* last = cache.last_registers.words;
  auto same = [&](int i) { return __atomic_load_n(file + kRegisters[i], __ATOMIC_ACQUIRE) == last[i]; };
  // Plain & compares all four words and branches once, where && would branch after each.
  if (!(same(0) & same(1) & same(2) & same(3))) return false;
  // The last control words equal the current ones by now, and the caller has already matched
  // topology and depth surface, so this is the set of words the last lookup read.
  const uint32_t optional = OptionalWords(topology, depth_surface, last[1], last[3]);
  if (optional == 0) return true;
  for (int i = 4; i < 11; ++i)
    if ((optional >> i & 1) && !same(i)) return false;
  return true;
}

}  // namespace

const gfx::GraphicsPipeline* GetPipeline(ShaderDesc& vertex, ShaderDesc& pixel, const VertexInput& input,
                                         uint32_t topology, const EdramSurface* colour, const EdramSurface* depth) {
  const uint32_t colour_format = colour ? static_cast<uint32_t>(colour->host_format) : 0;
  const uint32_t depth_format = depth ? static_cast<uint32_t>(depth->host_format) : 0;
  const PipelineCacheState& cache = PipelineCache();
  const PipelineInputs& last = cache.last_inputs;
  // Shaders and vertex input are matched by key and hash, not by address. The register loads come
  // last, so a changed argument skips them. The result may be null, which repeats a failure
  // without logging again.
  if (cache.last_valid && last.vertex_key == vertex.key && last.pixel_key == pixel.key && last.topology == topology &&
      last.colour == (colour != nullptr) && last.depth == (depth != nullptr) && last.colour_format == colour_format &&
      last.depth_format == depth_format && last.vertex_input_key == input.layout_hash && SameRegisters(cache, topology, depth != nullptr))
    return cache.last_result;
  const RawPipelineRegisters raw = ReadRawPipelineRegisters(topology, depth != nullptr);
  PipelineInputs in;
  in.vertex_key = vertex.key;
  in.pixel_key = pixel.key;
  in.topology = topology;
  in.colour = colour != nullptr;
  in.depth = depth != nullptr;
  in.colour_format = colour_format;
  in.depth_format = depth_format;
  in.vertex_input_key = input.layout_hash;
  return LookUpPipeline(vertex, pixel, input, topology, colour, depth, raw, in);
}

// Destroys the pipelines along with the last lookup, so pointers returned earlier must not be used
// afterwards. Shaders already made stay in their ShaderDesc.
void ResetPipelinesForTests() { PipelineCache() = PipelineCacheState(); }
