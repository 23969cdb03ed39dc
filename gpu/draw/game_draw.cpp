/*
 * Turns a draw packet and the current GPU registers into one draw on the frame's command list.
 * Indices, vertices and constants are first copied into the frame's upload buffer, and their
 * offsets are carried to the recording at the end, so a draw that stops earlier leaves no draw
 * call behind. A draw that cannot be made ends in SkipDraw with a reason, while a full upload
 * buffer ends it with a plain return. The frame caches let later draws reuse uploads; the counters
 * and the stamp run on across frames. Both active shaders must be set before RunGameDraw is
 * called, since it reads their translations at once.
 */
#include "gpu/draw/game_draw.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "gpu/command/command_processor.h"
#include "gpu/command/gpu_register_file.h"
#include "gpu/draw/active_shaders.h"
#include "gpu/draw/build_vertex_input.h"
#include "gpu/draw/draw_counters.h"
#include "gpu/draw/draw_constants.h"
#include "gpu/draw/draw_diagnostics.h"
#include "gpu/draw/draw_rules.h"
#include "gpu/draw/draw_vertex_buffers.h"
#include "gpu/draw/get_sampler.h"
#include "gpu/draw/skip_draw.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/log_once.h"
#include "gpu/physical_memory.h"
#include "gpu/pipelines/get_pipeline.h"
#include "gpu/renderer/frame_slots.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/textures/texture_cache.h"
#include "gpu/xxh3.h"
#include "runtime/log/log.h"

namespace {

constexpr uint32_t RB_COLOR_MASK = 0x2104, RB_MODECONTROL = 0x2208;
constexpr uint32_t PA_CL_VTE_CNTL = 0x2206, RB_STENCILREFMASK = 0x210D, RB_ALPHA_REF = 0x210E;
constexpr uint32_t VGT_MULTI_PRIM_IB_RESET_INDX = 0x2103;
// Limits for the whole run, checked against the counters in GameDrawCounters.
constexpr uint32_t kNoTargetLines = 6, kDrawLines = 3;

// The identity of a draw for strip merging: the shader pair and the packet.
uint64_t DrawIdentity(const DrawPacket& p) {
  // Two 8-byte keys and four 4-byte fields fill the 32 bytes exactly, so no unset byte gets into
  // the hash. Register values are not part of the identity.
  uint8_t bytes[32];
  const uint64_t* keys = ActiveShaders().key;
  const uint32_t fields[4] = {p.index_count, p.primitive_type, p.index_base, p.source_select};
  std::memcpy(bytes, keys, 16);
  std::memcpy(bytes + 16, fields, 16);
  return XXH3_64bits(bytes, sizeof bytes);
}

// One matching shader of the pair is enough. An empty list skips nothing.
bool SkippedByKey() {
  const std::vector<uint64_t>& keys = LoadSkipShaderKeys();
  const ActiveShaderState& a = ActiveShaders();
  for (uint64_t k : keys)
    if (k == a.vertex->key || k == a.pixel->key) return true;
  return false;
}

void LogNoTarget(const DrawPacket& p, uint32_t mode) {
  // The limit silences the log line alone; the caller still counts the skip.
  if (GameDraws().no_target_logged >= kNoTargetLines) return;
  ++GameDraws().no_target_logged;
  Log("host render: no render target: mode %u mask %X surface %08X colour %08X depth %08X scissor %08X %08X prim %u "
      "count %u vs %016llX",
      mode, GpuRegisterFile::Read(RB_COLOR_MASK), GpuRegisterFile::Read(RB_SURFACE_INFO),
      GpuRegisterFile::Read(RB_COLOR_INFO), GpuRegisterFile::Read(RB_DEPTH_INFO),
      GpuRegisterFile::Read(kRegScissorTopLeft), GpuRegisterFile::Read(kRegScissorBottomRight), p.primitive_type,
      p.index_count, static_cast<unsigned long long>(ActiveShaders().vertex->key));
}

// The scissor of a merged draw: the strip's own corners without the window
// offset, the bottom of the first strip grown to the scene.
ScissorRect MergedScissor(int32_t width) {
  const uint32_t tl = GpuRegisterFile::Read(kRegScissorTopLeft), br = GpuRegisterFile::Read(kRegScissorBottomRight);
  const StripMerger& strips = Edram().strips;
  ScissorRect r;
  r.left = FieldX15(tl);
  r.top = FieldY15(tl);
  r.bottom = FieldY15(br);
  // With a strip of 256 rows and a scene of 720, a bottom of 256 at strip offset 0 becomes 720. A
  // bottom of 200 is a scissor smaller than the strip and stays 200.
  if (strips.strip_offset() == 0 && r.bottom == static_cast<int32_t>(strips.strip_height()))
    r.bottom = static_cast<int32_t>(strips.scene_height());
  r.right = std::min(FieldX15(br), width);
  // Keeps the rectangle from turning inside out. With left 1300 and width 1280, right is first cut
  // to 1280 and then raised to 1300, which is empty but well formed.
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

// Takes the register's bits as a float without converting the number: 0x3F800000 gives 1.0.
float RegisterFloat(uint32_t index) { return std::bit_cast<float>(GpuRegisterFile::Read(index)); }

// The two ALU constant groups: reused while their range is unchanged in the
// frame, else copied from the register file. False when the upload is full.
bool UploadConstantGroups(DrawFrameCaches& caches, uint32_t frame, uint64_t offsets[2]) {
  for (uint32_t g = 0; g < 2; ++g) {
    // Read before the copy, so a change counted later makes the record out of date and the next
    // draw uploads the group again.
    const uint32_t changes = TheCommandProcessor().constant_changes[g].load(std::memory_order_relaxed);
    ConstantUploadRecord& record = caches.constants[g];
    if (!record.Valid(changes, frame)) {
      // D3D12 needs constant buffers to start on a multiple of 256 bytes. If there is no room the
      // record stays as it was, so a group is not marked as uploaded without its data.
      const UploadAllocation at = AllocUpload(Renderer().upload, kConstantGroupBytes, 256);
      if (!at.address) return false;
      // The groups lie 0x400 registers apart, which is 256 vectors of four floats. Group 1 holds
      // the pixel shader's constants.
      CopyConstantGroup(GpuRegisterFile::Words() + kRegAluConstants + g * 0x400, at.address);
      record = {changes, frame, at.offset, true};
    }
    offsets[g] = record.offset;
  }
  return true;
}

}  // namespace

GameDrawCounters& GameDraws() {
  static GameDrawCounters counters;
  return counters;
}

uint64_t& DrawStamp() {
  static uint64_t stamp = 0;
  return stamp;
}

void RunGameDraw(const DrawPacket& p) {
  ActiveShaderState& shaders = ActiveShaders();
  if (!shaders.vertex->cache_entry || !shaders.pixel->cache_entry) {
    SkipDraw(kSkipNoTranslation);
    return;
  }
  // Asked before the remaining checks, so the merger also sees draws that are skipped further
  // down. A repeat is left out on purpose and gets no skip reason.
  const StripDecision merge = MergeStrip(DrawIdentity(p));
  if (merge == kStripSkipRepeat) return;
  const bool merged = merge == kStripDrawMerged;
  // All six viewport enables must be set, because the viewport below is computed from all six
  // scale and offset registers.
  if ((GpuRegisterFile::Read(PA_CL_VTE_CNTL) & 0x3F) != 0x3F) {
    SkipDraw(kSkipScreenSpace);
    return;
  }
  uint32_t topology = 0;
  bool expand = false;
  // Some primitives have no direct match and are drawn as triangle lists, such as fans and quads.
  // For these, expand asks for a rewritten index list.
  if (!MapPrimitiveType(p.primitive_type, &topology, &expand)) {
    SkipDraw(kSkipPrimitiveBase + p.primitive_type);
    return;
  }
  const VertexInput* input = BuildVertexInput();
  if (!input) {
    SkipDraw(kSkipVertexInput);
    return;
  }
  if (SkippedByKey()) {
    SkipDraw(kSkipByShaderKey);
    return;
  }
  // Placed after the checks that need only registers and shader data, and before the first use of
  // the frame's surfaces, command list and upload buffer.
  BeginFrameCommands();

  // Surfaces.
  const uint32_t mode = GpuRegisterFile::Read(RB_MODECONTROL) & 7;
  // A draw in another mode, or with all four colour channels masked off, may still go on with the
  // depth surface alone.
  const bool colour_written = mode == 4 && (GpuRegisterFile::Read(RB_COLOR_MASK) & 0xF) != 0;
  const uint32_t colour_info = GpuRegisterFile::Read(RB_COLOR_INFO), depth_info = GpuRegisterFile::Read(RB_DEPTH_INFO);
  EdramSurface* colour = nullptr;
  EdramSurface* depth = nullptr;
  // A merged draw stands for the whole scene, so it binds its surfaces without the row count that
  // a single draw works out.
  if (merged) {
    if (colour_written) colour = BindEdramSurface(colour_info, false);
    depth = BindEdramSurface(depth_info, true);
  } else {
    const uint32_t rows = static_cast<uint32_t>(SurfaceRowsNeeded());
    if (colour_written) colour = GetEdramSurface(colour_info, false, rows);
    depth = GetEdramSurface(depth_info, true, rows);
  }
  if (!colour && !depth) {
    LogNoTarget(p, mode);
    SkipDraw(kSkipNoRenderTarget);
    return;
  }
  // Raised before the pipeline and upload steps, so a draw that stops there has still used up a
  // number. Depth-only draws leave the stamp alone.
  if (colour) colour->draw_stamp = ++DrawStamp();

  const gfx::GraphicsPipeline* pipeline = GetPipeline(*shaders.vertex, *shaders.pixel, *input, topology, colour, depth);
  if (!pipeline) {
    SkipDraw(kSkipPipeline);
    return;
  }

  // Indices.
  DrawCycles& cycles = PeriodDrawCycles();
  RendererState& renderer = Renderer();
  DrawFrameCaches& caches = FrameDrawCaches(renderer.frame_number);
  GuestPhysicalMemory memory;
  // Expansion needs an index list even when the packet has none, so such a draw takes the indexed
  // path with source select 2 as well.
  const bool indexed = p.source_select != 2 || expand;
  IndexInfo indices;
  // Without an index buffer the vertices run from 0, so a count of 3 reads up to vertex 2. The
  // count must be at least 1, as 0 would wrap round to 0xFFFFFFFF.
  uint32_t largest = p.index_count - 1;
  if (indexed) {
    const PhaseCycles timed(cycles.indices);
    bool full = false;
    if (!PrepareIndexBuffer(p, expand, memory, renderer.upload, caches.indices, &caches.index_scratch, &indices,
                            &full)) {
      if (!full) SkipDraw(kSkipIndexBuffer);
      return;
    }
    if (GpuRegisterFile::Read(PA_SU_SC_MODE_CNTL) & (1u << 21))
      LogOncePerKey(0x600, "host render: a draw uses primitive restart (index %X), not supported yet",
                    GpuRegisterFile::Read(VGT_MULTI_PRIM_IB_RESET_INDX));
    largest = indices.largest;
  }

  // Vertex buffers.
  uint32_t fetch_words[192];
  std::vector<VertexBufferView> views;
  uint64_t vertex_result = 0;
  {
    const PhaseCycles timed(cycles.vertex_upload);
    // The 192 registers are the same ones the texture loop below reads as 32 constants of 6 words.
    // The copy gives the vertex upload one fixed set of values.
    for (uint32_t i = 0; i < 192; ++i) fetch_words[i] = GpuRegisterFile::Read(kRegFetchConstants + i);
    // The counter covers the whole run, so the difference is what this draw added. It is 0 when
    // every buffer was already uploaded in the frame.
    const uint64_t bytes_before = GameDraws().vertex_bytes;
    vertex_result = UploadVertexBuffers(*input, largest, fetch_words, memory, renderer.upload, caches, &views,
                                        &GameDraws().vertex_bytes);
    cycles.vertex_bytes += GameDraws().vertex_bytes - bytes_before;
  }
  // Full is told apart first because it is no skip reason. Other nonzero results are themselves
  // the reason passed to SkipDraw.
  if (vertex_result == kVertexUploadFull) return;
  if (vertex_result != 0) {
    SkipDraw(vertex_result);
    return;
  }

  // Textures: each fetch constant the shaders read, bound through the
  // texture cache, with its sampler.
  const uint32_t mask = shaders.vertex->texture_mask | shaders.pixel->texture_mask;
  DrawTexture textures[32];
  uint32_t texture_count = 0;
  const uint64_t textures_start = __rdtsc();
  for (uint32_t n = 0; n < 32; ++n) {
    if (!(mask & (1u << n))) continue;
    TextureFetchConstant fetch;
    for (uint32_t w = 0; w < 6; ++w) fetch.words[w] = GpuRegisterFile::Read(kRegFetchConstants + 6 * n + w);
    uint32_t heap = 0;
    const uint32_t slot = BindTextures(&fetch, &heap);
    textures[texture_count++] = {n, heap, slot, GetSampler(fetch.words)};
  }
  cycles.textures += __rdtsc() - textures_start;

  // Constants.
  uint64_t constant_offsets[2];
  UploadAllocation shared, alpha_block;
  {
    const PhaseCycles timed(cycles.constants);
    if (!UploadConstantGroups(caches, renderer.frame_number, constant_offsets)) return;
    shared = AllocUpload(renderer.upload, kSharedConstantWords * 4, 256);
    if (!shared.address) return;
    // Takes a whole 256-byte block of its own, although just the first word is written.
    alpha_block = AllocUpload(renderer.upload, 256, 256);
    if (!alpha_block.address) return;
    SharedConstantInputs in;
    in.textures = textures;
    in.texture_count = texture_count;
    in.booleans_low = GpuRegisterFile::Read(kRegBoolConstants);
    in.booleans_high = GpuRegisterFile::Read(kRegBoolConstants + 4);
    in.alpha_reference = GpuRegisterFile::Read(RB_ALPHA_REF);
    in.element_words = input->element_words;
    in.colour_edram_format_3 = colour && colour->edram_format == 3;
    // Put together on the stack, so that the mapped upload memory is written in one straight copy.
    uint32_t shared_words[kSharedConstantWords];
    FillSharedConstants(in, shared_words);
    std::memcpy(shared.address, shared_words, sizeof shared_words);
    const uint32_t alpha_word = AlphaTestWord(GpuRegisterFile::Read(kRegColourControl));
    std::memcpy(alpha_block.address, &alpha_word, 4);
  }

  // Viewport.
  float scale_offset[6];
  for (uint32_t i = 0; i < 6; ++i) scale_offset[i] = RegisterFloat(kRegViewportXScale + i);
  int32_t ox = 0, oy = 0;
  // The window offset places a single strip. Applied to a merged draw, it would shift the whole
  // scene by that strip's position.
  if (!merged && (GpuRegisterFile::Read(PA_SU_SC_MODE_CNTL) & (1u << 16))) {
    const uint32_t offset = GpuRegisterFile::Read(kRegWindowOffset);
    ox = FieldX15(offset);
    oy = FieldY15(offset);
  }
  const DrawViewport v = ComputeViewport(scale_offset, ox, oy);
  // The registers can hold any bit pattern. Written as a negated comparison, the test also catches
  // NaN, which a check for <= 0 would let through.
  if (!(v.width > 0) || !(v.height > 0)) {
    SkipDraw(kSkipEmptyViewport);
    return;
  }

  // Recording.
  const PhaseCycles recording_timed(cycles.recording);
  // At least one surface exists here, since a draw with neither has already returned. Colour sets
  // the size when both are bound.
  const EdramSurface* target = colour ? colour : depth;
  const ScissorRect s = merged ? MergedScissor(static_cast<int32_t>(target->width))
                               : ComputeScissor(static_cast<int32_t>(target->width),
                                                static_cast<int32_t>(target->height));
  gfx::CommandList& list = *renderer.slots[renderer.current_slot].list;
  const gfx::Buffer* upload = renderer.slots[renderer.current_slot].upload.get();
  BindRenderTargets(colour, depth);
  list.SetPipeline(pipeline);
  list.SetPrimitiveTopology(static_cast<D3D12_PRIMITIVE_TOPOLOGY>(topology));
  const gfx::Viewport viewport{v.x, v.y, v.width, v.height, v.min_depth, v.max_depth};
  list.SetViewports(&viewport, 1);
  const gfx::Rect rect{s.left, s.top, s.right, s.bottom};
  list.SetScissors(&rect, 1);
  list.SetStencilRef(GpuRegisterFile::Read(RB_STENCILREFMASK) & 0xFF);
  // The root indices 0 to 3 have to agree with the layout the pipelines are built on: the two
  // constant groups, the shared block, then the alpha test word.
  list.SetGraphicsRootDescriptor(upload, constant_offsets[0], 0);
  list.SetGraphicsRootDescriptor(upload, constant_offsets[1], 1);
  list.SetGraphicsRootDescriptor(upload, shared.offset, 2);
  list.SetGraphicsRootDescriptor(upload, alpha_block.offset, 3);
  D3D12_VERTEX_BUFFER_VIEW buffer_views[32];
  const uint32_t view_count = static_cast<uint32_t>(std::min<size_t>(views.size(), 32));
  // Views and strides are matched by position, so the upload must keep the order of the vertex
  // input.
  for (uint32_t i = 0; i < view_count; ++i)
    buffer_views[i] = {upload->gpu_address() + views[i].offset, views[i].size, input->strides[i]};
  if (view_count) list.SetVertexBuffers(0, buffer_views, view_count);
  if (indexed) {
    // A list can come out empty, as a fan of two vertices holds no triangle. The state set above
    // stays on the list, but nothing is drawn or counted.
    if (indices.count == 0) return;
    // The uploaded indices are 32-bit whatever the packet used, hence 4 bytes for each.
    const D3D12_INDEX_BUFFER_VIEW index_view{upload->gpu_address() + indices.offset, indices.count * 4,
                                             DXGI_FORMAT_R32_UINT};
    list.SetIndexBuffer(&index_view);
    list.DrawIndexedInstanced(indices.count, 1, 0, 0, 0);
  } else {
    list.DrawInstanced(p.index_count, 1, 0, 0);
  }
  // Runs after the draw call is recorded. The facts point into arrays on this stack frame, so they
  // are valid just for the duration of the call.
  if (DrawDiagnosticsWanted()) {
    DrawBufferFacts buffers[32];
    for (uint32_t i = 0; i < view_count; ++i) buffers[i] = {views[i].offset, views[i].size, input->strides[i]};
    DrawTextureFacts texture_facts[32];
    for (uint32_t i = 0; i < texture_count; ++i)
      texture_facts[i] = {textures[i].fetch, textures[i].heap, textures[i].slot, textures[i].sampler};
    RecordedDrawFacts facts;
    facts.vertex_key = shaders.vertex->key;
    facts.pixel_key = shaders.pixel->key;
    facts.primitive_type = p.primitive_type;
    facts.index_count = p.index_count;
    facts.draw_stamp = DrawStamp();
    facts.upload = renderer.upload.mapped;
    facts.upload_used = renderer.upload.used;
    facts.constant_offsets[0] = constant_offsets[0];
    facts.constant_offsets[1] = constant_offsets[1];
    facts.constant_offsets[2] = shared.offset;
    facts.constant_offsets[3] = alpha_block.offset;
    facts.buffers = buffers;
    facts.buffer_count = view_count;
    facts.textures = texture_facts;
    facts.texture_count = texture_count;
    if (colour) {
      facts.colour_width = colour->width;
      facts.colour_height = colour->height;
    }
    if (depth) {
      facts.depth_width = depth->width;
      facts.depth_height = depth->height;
    }
    DiagnoseRecordedDraw(p, facts, *input);
  }

  // Reached once the draw call is on the list, so skipped draws take no number. The first draw is
  // number 0.
  const uint64_t number = GameDraws().recorded++;
  if (number < kDrawLines)
    Log("host render: draw %llu: prim %u, %u vertices", static_cast<unsigned long long>(number), p.primitive_type,
        p.index_count);
}

// Pipelines and active shaders are left alone; a test that changes them resets them separately.
void ResetGameDrawsForTests() {
  VertexInputs().clear();
  ForgetFrameDrawCaches();
  GameDraws() = GameDrawCounters{};
  DrawStamp() = 0;
}
