/*
 * Carries out the guest's resolves: a rectangle of an EDRAM surface is copied into a host texture
 * kept by guest address, optionally written back to guest memory, and the EDRAM is then cleared if
 * asked. Registers supply the source, destination and scissor; the shared ResolveState holds the
 * targets, readback buffers and queues. Write-backs either flush at once or wait in two queues
 * that swap at frame end. Dumps are queued during the frame and decoded later, and the front
 * buffer lookup reads the same address map the resolves fill.
 */
#include "gpu/targets/resolve_targets.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "gpu/bmp_writer.h"
#include "gpu/command/gpu_register_file.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/log_once.h"
#include "gpu/physical_memory.h"
#include "gpu/renderer/frame_slots.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/shaders/region_fingerprint.h"
#include "gpu/targets/depth_resolve_pass.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/reinterpret_pass.h"
#include "gpu/targets/resolve_dump.h"
#include "gpu/targets/resolve_snapshot.h"
#include "runtime/log/log.h"

namespace {

ResolveState* g_state = nullptr;
// These hooks stay null until their setters run, so callers test them before the call.
bool (*g_removed_check)(const char*) = nullptr;
bool (*g_alias_update)(ResolveTarget&, int32_t, int32_t, int32_t, int32_t) = nullptr;
bool (*g_framelog_check)() = nullptr;
constexpr uint32_t kColourInfoRegisters[4] = {RB_COLOR_INFO, RB_COLOR1_INFO, RB_COLOR2_INFO, RB_COLOR3_INFO};
constexpr D3D12_RESOURCE_STATES kShaderResource = static_cast<D3D12_RESOURCE_STATES>(
    int{D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE} | int{D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE});
constexpr size_t kReadbackPoolLimit = 17;
constexpr size_t kRecentWriteBackLimit = 12;

// Scissor edges are kept without the offset; users add it themselves and clamp the sum as they
// need.
struct Window {
  int32_t offset_x = 0, offset_y = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // scissor
};

Window ReadWindow(const ScissorRegisters& r) {
  Window w;
  // The top bit of the top-left scissor word switches the window offset off, leaving both offsets
  // at 0.
  if ((r.scissor_tl & 0x80000000u) == 0) {
    w.offset_x = SignedField15(r.window_offset, 0);
    w.offset_y = SignedField15(r.window_offset, 16);
  }
  w.left = static_cast<int32_t>(r.scissor_tl & 0x7FFF);
  w.top = static_cast<int32_t>((r.scissor_tl >> 16) & 0x7FFF);
  w.right = static_cast<int32_t>(r.scissor_br & 0x7FFF);
  w.bottom = static_cast<int32_t>((r.scissor_br >> 16) & 0x7FFF);
  return w;
}

// Scissor with the window offset, clamped to [0, the surface's size].
gfx::Rect OffsetScissor(const Window& w, uint32_t width, uint32_t height) {
  gfx::Rect r;
  r.left = std::max(w.left + w.offset_x, 0);
  r.top = std::max(w.top + w.offset_y, 0);
  // Clamping to the left edge last turns an outside rectangle into an empty one instead of an
  // inverted one: on a 640-wide surface, 700 to 900 becomes 700 to 700.
  r.right = std::max(std::min(std::max(w.right + w.offset_x, 0), static_cast<int32_t>(width)), r.left);
  r.bottom = std::max(std::min(std::max(w.bottom + w.offset_y, 0), static_cast<int32_t>(height)), r.top);
  return r;
}

// Takes the first pooled buffer that is large enough, not the tightest fit. When none fits and the
// pool is full, its oldest entry is dropped before a new buffer is made. Ownership passes to the
// caller, and WriteBackResolve later returns the buffer to the pool.
std::unique_ptr<gfx::Buffer> TakeReadbackBuffer(ResolveState& s, uint64_t size) {
  for (auto it = s.readback_pool.begin(); it != s.readback_pool.end(); ++it) {
    if ((*it)->size() >= size) {
      std::unique_ptr<gfx::Buffer> b = std::move(*it);
      s.readback_pool.erase(it);
      return b;
    }
  }
  if (s.readback_pool.size() >= kReadbackPoolLimit) s.readback_pool.erase(s.readback_pool.begin());
  gfx::Device* device = GetRenderDevice();
  std::unique_ptr<gfx::Buffer> b = device ? device->CreateBuffer(size, gfx::HeapKind::Readback) : nullptr;
  return BufferIsValid(b.get()) ? std::move(b) : nullptr;
}

// Looks a target up by address, size, host format and swap, so one address can own several
// textures. Returns null when there is no device or the texture cannot be made.
ResolveTarget* FindOrCreateTarget(ResolveState& s, uint32_t address, uint32_t width, uint32_t height,
                                  HostFormat host_format, bool swap, uint32_t bytes_per_texel,
                                  uint32_t dest_info, const EdramSurface& source) {
  const ResolveTargetKey key{address, width, height, static_cast<uint32_t>(host_format), swap};
  // The lookup inserts an empty entry when the key is new. The failure paths below erase it again,
  // after which this reference must not be used.
  std::unique_ptr<ResolveTarget>& t = s.targets[key];
  if (!t) {
    gfx::Device* device = GetRenderDevice();
    if (!device) {
      s.targets.erase(key);
      return nullptr;
    }
    auto made = std::make_unique<ResolveTarget>();
    made->host_format = host_format;
    made->address = address;
    made->width = width;
    made->height = height;
    made->swap = swap;
    // Both sides are rounded up to 32 texels for the guest footprint: 1280x720 at 4 bytes counts
    // as 1280 * 736 * 4 = 3768320 bytes, while the host texture stays 720 high.
    made->byte_size = ((width + 31) & 0x7FE0) * ((height + 31) & 0x7FE0) * bytes_per_texel;
    gfx::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = static_cast<DXGI_FORMAT>(host_format);
    desc.layout = kShaderResource;
    // Depth resolves draw into their float targets.
    if (host_format == HostFormat::R32_FLOAT) desc.usage = gfx::kTextureRenderTarget;
    made->texture = device->CreateTexture(desc);
    if (!made->texture) {
      s.targets.erase(key);
      return nullptr;
    }
    made->sequence = s.next_sequence++;
    Log("host render: resolve target %08X, %ux%u, info %08X, from format %u at %u", address, width, height,
        dest_info, source.edram_format, source.base_tile);
    t = std::move(made);
  }
  // Done for found targets too: the address must lead to the target resolved last, not to one of
  // another size or format.
  s.by_address[address] = t.get();
  return t.get();
}

// Copies the target's rectangle into a readback buffer and performs or
// queues its write-back.
void WriteBack(ResolveState& s, ResolveTarget& t, uint32_t x, uint32_t y,
               uint32_t width, uint32_t height, uint32_t dest_info) {
  const uint32_t row_length = ReadbackRowLength(width);
  // The 4 matches the R8G8B8A8 footprint below; another texel size would need both changed.
  std::unique_ptr<gfx::Buffer> buffer = TakeReadbackBuffer(s, uint64_t{row_length} * height * 4);
  gfx::CommandList* list = FrameCommandList();
  if (!buffer || !list) return;
  list->Barriers(gfx::Stage::Copy, {}, {{t.texture.get(), D3D12_RESOURCE_STATE_COPY_SOURCE}});
  gfx::Footprint footprint;
  footprint.format = DXGI_FORMAT_R8G8B8A8_UNORM;
  footprint.width = width;
  footprint.height = height;
  footprint.row_pitch = row_length * 4;
  // The box selects the rectangle in the target, while the buffer receives it from its own first
  // row. The scatter record keeps x and y so the texels can be placed again.
  gfx::Box box{x, y, 0, x + width, y + height, 1};
  list->CopyTextureRegion(gfx::CopyLocation::Of(buffer.get(), footprint), 0, 0, 0,
                          gfx::CopyLocation::Of(t.texture.get()), &box);
  list->Barriers(gfx::Stage::Graphics, {}, {{t.texture.get(), kShaderResource}});
  ResolveWriteBack wb;
  wb.buffer = std::move(buffer);
  wb.target = &t;
  wb.address = t.address;
  wb.scatter = ResolveScatter{t.width, t.byte_size, x, y, width, height, row_length, dest_info};
  // A target with 61 or more uses has its write-back queued and avoids a flush here; the guest
  // then sees the texels later. Below that, the write-back is finished before this function
  // returns.
  if (t.stats.uses >= 61) {
    s.pending.push_back(std::move(wb));
    return;
  }
  if (s.recent.size() < kRecentWriteBackLimit)
    s.recent.push_back({t.address, t.width << 16 | t.height, t.stats.uses, t.stats.consecutive_frames});
  ++s.synchronous_write_backs;
  // The copies must be submitted before their buffers are read. Those already in the pending queue
  // are covered by the same flush and go first, so guest memory receives the writes in resolve
  // order.
  FlushCommands();
  for (ResolveWriteBack& p : s.pending) WriteBackResolve(p);
  s.pending.clear();
  WriteBackResolve(wb);
}

// Applies the clears requested by two control bits: 0x100 for colour, 0x200 for depth and stencil.
// The colour clear needs a colour source, whereas the depth clear looks up its own surface.
void ClearAfterResolve(const ResolveState&, EdramSurface* colour, uint32_t control, const Window& w,
                       uint32_t surface_info, bool merged) {
  if ((control & 0x100) && colour) {
    const uint32_t packed = GpuRegisterFile::Read(RB_COLOR_CLEAR);
    const int32_t left = w.left + w.offset_x;
    const int32_t top = std::max(w.top + w.offset_y, 0);
    const int32_t right =
        std::max(std::min(std::max(w.right + w.offset_x, 0), static_cast<int32_t>(colour->width)), left);
    const int32_t bottom = std::min(std::max(w.bottom + w.offset_y, 0), static_cast<int32_t>(colour->height));
    // A clear across the full width can be described as a range of rows, so it goes to ClearEdram
    // as an EDRAM region. For a surface 1280 wide, a scissor from 0 to 1280 takes this path and
    // one from 0 to 640 takes the other.
    if (left <= 0 && right >= static_cast<int32_t>(colour->width) && bottom > top) {
      EdramClear c;
      c.base_tile = colour->base_tile;
      c.pitch = colour->width;
      c.msaa_mode = SurfaceMsaaMode(surface_info);
      c.wide = colour->wide;
      c.top_row = static_cast<uint32_t>(top);
      c.bottom_row = static_cast<uint32_t>(bottom);
      c.edram_format = colour->edram_format;
      c.colour = ConvertClearValue(packed, colour->edram_format);
      c.packed = packed;
      c.depth_value = 0;
      ClearEdram(c);
    } else {
      // A partial clear: every colour surface at the same place and width.
      for (auto& entry : Edram().surfaces) {
        EdramSurface& s = *entry.second;
        // Surfaces that differ only in format share this place, so they are cleared as well, with
        // the packed value converted for their own format.
        if (!s.texture || s.depth || s.base_tile != colour->base_tile || s.width != colour->width ||
            s.wide != colour->wide)
          continue;
        const gfx::Rect r = OffsetScissor(w, s.width, s.height);
        if (r.right <= r.left || r.bottom <= r.top) continue;
        // The clear below addresses colour slot 0, so the surface has to be bound there first.
        BindRenderTargets(&s, nullptr);
        const ClearColour value = ConvertClearValue(packed, s.edram_format);
        if (gfx::CommandList* list = FrameCommandList()) list->ClearColor(0, value.data(), &r, 1);
      }
    }
  }
  if (control & 0x200) {
    const uint32_t depth_info = GpuRegisterFile::Read(RB_DEPTH_INFO);
    EdramSurface* d = merged ? BindEdramSurface(depth_info, true)
                             : GetEdramSurface(depth_info, true, static_cast<uint32_t>(std::max(w.bottom + w.offset_y, 0)));
    if (!d) return;
    BindRenderTargets(nullptr, d);
    const gfx::Rect r = OffsetScissor(w, d->width, d->height);
    const uint32_t value = GpuRegisterFile::Read(RB_DEPTH_CLEAR);
    // The register holds 24 bits of depth above 8 bits of stencil: 0xFFFFFF00 gives depth 16777215
    // / 16777215 = 1.0 and stencil 0.
    const float depth = static_cast<float>(value >> 8) / 16777215.0f;
    const uint32_t stencil = value & 0xFF;
    if (r.right > r.left && r.bottom > r.top) {
      if (gfx::CommandList* list = FrameCommandList())
        list->ClearDepth(true, depth, true, static_cast<uint8_t>(stencil), &r, 1);
    }
    // The surface remembers its clear values only from a rectangle that starts at row 0; one that
    // starts lower leaves them as they were.
    if (r.top == 0) {
      d->clear_depth = depth;
      d->clear_stencil = stencil;
    }
  }
}

// VOSK_DUMPRESOLVE: copies of this size are read back for their picture.
uint32_t DumpResolveSize() {
  static const uint32_t size = ParseDumpResolveSize(std::getenv("VOSK_DUMPRESOLVE"));
  return size;
}

// Records a copy of a whole target into a readback buffer of its own; nothing is decoded until
// WriteResolveDumps. A base without an entry falls back to that of the last colour resolve, and if
// that has none either, nothing is queued.
void QueueDump(ResolveState& s, uint32_t dest_base) {
  auto it = s.by_address.find(dest_base);
  if (it == s.by_address.end()) it = s.by_address.find(s.last_colour_resolve);
  if (it == s.by_address.end()) return;
  ResolveTarget& t = *it->second;
  gfx::Device* device = GetRenderDevice();
  gfx::CommandList* list = FrameCommandList();
  if (!device || !list) return;
  const uint32_t bytes = HostFormatBytes(t.host_format);
  // The row pitch is rounded up to 256 bytes, as D3D12 texture copies require, and then expressed
  // in texels: 100 texels of 4 bytes are 400 bytes, padded to 512, so the row length is 128.
  const uint32_t row_length = ((t.width * bytes + 255) & ~255u) / bytes;
  std::unique_ptr<gfx::Buffer> buffer =
      device->CreateBuffer(uint64_t{row_length} * t.height * bytes, gfx::HeapKind::Readback);
  if (!BufferIsValid(buffer.get())) return;
  list->Barriers(gfx::Stage::Copy, {}, {{t.texture.get(), D3D12_RESOURCE_STATE_COPY_SOURCE}});
  gfx::Footprint footprint;
  footprint.format = static_cast<DXGI_FORMAT>(t.host_format);
  footprint.width = t.width;
  footprint.height = t.height;
  footprint.row_pitch = row_length * bytes;
  list->CopyTextureRegion(gfx::CopyLocation::Of(buffer.get(), footprint), 0, 0, 0,
                          gfx::CopyLocation::Of(t.texture.get()));
  list->Barriers(gfx::Stage::Graphics, {}, {{t.texture.get(), kShaderResource}});
  ResolveDump dump;
  dump.buffer = std::move(buffer);
  dump.host_format = t.host_format;
  dump.width = t.width;
  dump.height = t.height;
  dump.row_length = row_length;
  dump.address = t.address;
  // Read before ResolveEdram advances the counter, so the first resolve of a frame is number 0.
  dump.number = s.resolves_this_frame;
  s.dumps.push_back(std::move(dump));
}

}  // namespace

ResolveState& Resolves() {
  if (!g_state) g_state = new ResolveState();
  return *g_state;
}

void ResetResolvesForTests() {
  delete g_state;
  g_state = nullptr;
  ResetResolveSnapshotForTests();
}

void SetDeviceRemovedCheck(bool (*check)(const char* where)) { g_removed_check = check; }
// Reports false while no check is installed.
bool DeviceRemoved(const char* where) { return g_removed_check && g_removed_check(where); }
void SetFramelogCheck(bool (*active)()) { g_framelog_check = active; }

void SetAliasUpdate(bool (*update)(ResolveTarget&, int32_t, int32_t, int32_t, int32_t)) { g_alias_update = update; }

// Runs one resolve from the current register values. The order matters: the source is found and
// brought up to date, then copied, and cleared only at the end, since the clear destroys the
// texels being copied. The resolve number is advanced after the snapshot and the dump have used
// it.
void ResolveEdram() {
  ResolveState& s = Resolves();
  EdramState& e = Edram();
  RendererState& renderer = Renderer();
  const uint32_t frame = renderer.frame_number;
  const ScissorRegisters regs = ReadScissorRegisters();
  const Window w = ReadWindow(regs);

  // 1. Strip check.
  const bool merged = e.strips.ResolveStripCheck(regs, frame);
  const uint32_t strip_offset = merged ? e.strips.strip_offset() : 0;

  // 2. Source.
  const uint32_t control = GpuRegisterFile::Read(RB_COPY_CONTROL);
  // Values 0 to 3 pick a colour surface and 4 the depth surface; 5 to 7 leave the source null,
  // which skips the copy.
  const uint32_t source_index = control & 7;
  const bool depth_source = source_index == 4;
  EdramSurface* source = nullptr;
  if (source_index <= 4) {
    const uint32_t info =
        depth_source ? GpuRegisterFile::Read(RB_DEPTH_INFO) : GpuRegisterFile::Read(kColourInfoRegisters[source_index]);
    // A merged strip binds the surface without a height; otherwise the bottom edge of the offset
    // scissor is passed along, with negative values raised to 0.
    source = merged ? BindEdramSurface(info, depth_source)
                    : GetEdramSurface(info, depth_source, static_cast<uint32_t>(std::max(w.bottom + w.offset_y, 0)));
  }
  EdramSurface* colour_source = depth_source ? nullptr : source;

  // 3. Count; a copy without a source is reported.
  ++s.resolves_total;
  // Command 3 copies nothing: the steps for source, copy and dump are skipped, but the clears
  // still run and the resolve still counts.
  const uint32_t command = (control >> 20) & 3;
  const uint32_t dest_base = GpuRegisterFile::Read(RB_COPY_DEST_BASE);
  const uint32_t dest_pitch = GpuRegisterFile::Read(RB_COPY_DEST_PITCH);
  if (command != 3 && !source && s.missing_source_logs < 6) {
    ++s.missing_source_logs;
    Log("host render: resolve without a source: copy %08X surface %08X to %08X pitch %08X", control,
        regs.surface_info, dest_base, dest_pitch);
  }

  // 4. A 2_10_10_10 surface drawn through a newer 2_10_10_10_FLOAT surface at
  // its place: the float texels are re-encoded into it, and it takes that
  // surface's draw stamp (also when the pass could not run).
  if (command != 3 && colour_source && colour_source->edram_format == 2) {
    // Several float surfaces may lie at this place; the one with the highest draw stamp above the
    // source's is taken.
    EdramSurface* newer = nullptr;
    for (auto& entry : e.surfaces) {
      EdramSurface& f = *entry.second;
      if (f.texture && !f.depth && f.edram_format == 3 && f.base_tile == colour_source->base_tile &&
          f.width == colour_source->width && f.draw_stamp > colour_source->draw_stamp &&
          (!newer || f.draw_stamp > newer->draw_stamp))
        newer = &f;
    }
    if (newer) {
      RunReinterpretPass(*newer, *colour_source);
      // With equal stamps the strict comparison above fails, so the same float texels are not
      // encoded again at the next resolve unless something newer was drawn.
      colour_source->draw_stamp = newer->draw_stamp;
    } else if (s.missing_float_logs < 4) {
      ++s.missing_float_logs;
      Log("host render: 2_10_10_10 resolve at %08X found no 2_10_10_10_FLOAT source (if the 3D looks flat, that is "
          "why)",
          colour_source->base_tile);
    }
  }

  // 5. Copy.
  if (command != 3 && source) {
    const GuestPhysicalMemory memory;
    int32_t src_left = std::max(w.left + w.offset_x, 0);
    int32_t src_top = std::max(w.top + w.offset_y, 0);
    const int32_t src_right =
        std::max(std::min(std::max(w.right + w.offset_x, 0), static_cast<int32_t>(source->width)), src_left);
    const int32_t src_bottom =
        std::max(std::min(std::max(w.bottom + w.offset_y, 0), static_cast<int32_t>(source->height)), src_top);
    // The strip offset moves only the row read from the source. With an offset of 256 and a top of
    // 0, row 256 of the source lands in row 0 of the target.
    const int32_t shift_y = static_cast<int32_t>(strip_offset);

    const uint32_t dest_info = GpuRegisterFile::Read(RB_COPY_DEST_INFO);
    const uint32_t dest_format = (dest_info >> 7) & 0x3F;
    const uint32_t bytes_per_texel = ResolveBytesPerTexel(dest_format);
    const uint32_t dest_width = ResolveDestWidth(dest_pitch);
    const uint32_t dest_height = ResolveDestHeight(dest_pitch);
    // Depth goes to a single float channel whatever the destination format says; colour keeps the
    // host format of its surface.
    const HostFormat host_format = depth_source ? HostFormat::R32_FLOAT : source->host_format;
    const bool swap = (dest_info >> 24) & 1;

    // Sub-target: the resolve lands inside a wider target of this frame.
    std::vector<ResolveTargetSpan> spans;
    // Filled in step with spans, so the index in the match picks the target as well.
    std::vector<ResolveTarget*> span_targets;
    // The early exit relies on the map being ordered by address. Only a target that starts below
    // the destination can contain it at an offset, so later entries need no look.
    for (const auto& entry : s.by_address) {
      if (entry.first >= dest_base) break;
      const ResolveTarget& t = *entry.second;
      spans.push_back({t.address, t.width, t.height, t.host_format, t.stats.last_frame, t.byte_size});
      span_targets.push_back(entry.second);
    }
    SubTargetMatch match;
    ResolveTarget* target = nullptr;
    uint32_t offset_x = 0, offset_y = 0;
    if (FindSubTarget(spans, dest_base, dest_width, host_format, bytes_per_texel, frame,
                      static_cast<uint32_t>(src_right - src_left), static_cast<uint32_t>(src_bottom - src_top),
                      match)) {
      target = span_targets[match.index];
      offset_x = match.x;
      offset_y = match.y;
      // The texels now live inside the wider target, so an older target registered at this exact
      // address must no longer be found by lookups.
      s.by_address.erase(dest_base);
    } else {
      target = FindOrCreateTarget(s, dest_base, dest_width, dest_height, host_format, swap, bytes_per_texel,
                                  dest_info, *source);
    }
    if (target) {
      ResolveTarget& t = *target;
      // Must precede the write-back decision, which reads the use and consecutive-frame counts
      // updated here.
      NoteResolve(t.stats, frame);
      // Covers the target's whole guest region, even when a smaller part is resolved. The
      // write-back is later given this value together with the recorded rectangles.
      t.region_fingerprint = FingerprintRegion(memory, t.address, t.byte_size);

      // Clip.
      int32_t dx = src_left + static_cast<int32_t>(offset_x);
      int32_t dy = src_top + static_cast<int32_t>(offset_y);
      int32_t sx = src_left, sy = src_top + shift_y;
      // A start cut off in the target moves the source start by the same amount, keeping the
      // texels aligned.
      if (dx < 0) { sx -= dx; dx = 0; }
      if (dy < 0) { sy -= dy; dy = 0; }
      // The extent is limited by the room left in the target: at x 640 of a 1280-wide target, a
      // source 800 wide copies 640 columns. A result of 0 or less skips the copy.
      const int32_t extent_w = std::min(static_cast<int32_t>(t.width) - dx, src_right - src_left);
      const int32_t extent_h = std::min(static_cast<int32_t>(t.height) - dy, src_bottom - src_top);
      gfx::CommandList* list = FrameCommandList();
      if (extent_w > 0 && extent_h > 0 && list) {
        if (depth_source) {
          // Depth is drawn into the float target by a pass instead of copied, and this path
          // records no rectangle and makes no write-back.
          ResolveDepthRect(*list, *source, *t.texture, t.framebuffer, sx, sy, dx, dy, extent_w, extent_h, t.address);
        } else {
          list->Barriers(gfx::Stage::Copy, {},
                         {{source->texture.get(), D3D12_RESOURCE_STATE_COPY_SOURCE},
                          {t.texture.get(), D3D12_RESOURCE_STATE_COPY_DEST}});
          gfx::Box box{static_cast<uint32_t>(sx), static_cast<uint32_t>(sy), 0,
                       static_cast<uint32_t>(sx + extent_w), static_cast<uint32_t>(sy + extent_h), 1};
          list->CopyTextureRegion(gfx::CopyLocation::Of(t.texture.get()), static_cast<uint32_t>(dx),
                                  static_cast<uint32_t>(dy), 0, gfx::CopyLocation::Of(source->texture.get()), &box);
          // Only the target returns to shader resource here; the source is left in the copy-source
          // state.
          list->Barriers(gfx::Stage::Graphics, {}, {{t.texture.get(), kShaderResource}});
          if (dest_format == 6 && t.host_format == HostFormat::R8G8B8A8_UNORM) {
            // The sequence number gives rectangles their order, and the fingerprint ties this one
            // to the guest memory beneath it at the time of the resolve.
            ResolveRect rect{dx, dy, extent_w, extent_h, s.next_rect_sequence++, 0};
            rect.fingerprint = ResolveFingerprint(memory, t.address, t.width, rect);
            AddResolveRect(t.rects, rect);
          }
          WriteBackInputs in;
          // The alias hook runs before the decision because its answer is one of the inputs;
          // without a hook the input keeps its default.
          if (dest_format == 6 && t.host_format == HostFormat::R8G8B8A8_UNORM && g_alias_update)
            in.updated_recent_alias = g_alias_update(t, dx, dy, extent_w, extent_h);
          in.consecutive_frames = t.stats.consecutive_frames;
          in.uses = t.stats.uses;
          in.dest_format = dest_format;
          in.host_format = t.host_format;
          in.dest_pitch = dest_pitch;
          // The whole region has to map as one block; mapping just its first bytes would not
          // answer this.
          in.maps_contiguously = memory.Map(t.address, t.byte_size) != nullptr;
          if (ResolveWriteBackWanted(in)) {
            WriteBack(s, t, static_cast<uint32_t>(dx), static_cast<uint32_t>(dy),
                      static_cast<uint32_t>(extent_w), static_cast<uint32_t>(extent_h), dest_info);
          }
        }
      }
      // Comes after the copy is recorded so the snapshot takes the new texels. It is also reached
      // when the clipped rectangle was empty.
      SnapshotResolve(s.resolves_this_frame, t);
    }
    // Stores the requested base, not the address of a wider target that may have received the
    // texels.
    if (!depth_source) s.last_colour_resolve = dest_base;
  }

  // 6. Dumps of copies of the wanted size.
  const uint32_t dump_size = DumpResolveSize();
  const bool logged = g_framelog_check && g_framelog_check();
  // The mask leaves 14 bits each for height and width, the same packing as the setting: 1280x720
  // is 720 << 16 | 1280 = 0x02D00500. An active frame log queues a dump whatever the size.
  if (command != 3 && source && (logged || (dump_size != 0 && (dest_pitch & ~0xC000C000u) == dump_size)))
    QueueDump(s, dest_base);

  // 7. Every resolve counts, clear-only ones included.
  ++s.resolves_this_frame;

  // 8, 9. Clears.
  ClearAfterResolve(s, colour_source, control, w, regs.surface_info, merged);
}

// Moves one finished readback into guest memory. The commands that fill the buffer must have
// completed. If the region does not map, the device was removed or the buffer cannot be mapped,
// the write is only counted; in either case the buffer returns to the pool.
void WriteBackResolve(ResolveWriteBack& wb) {
  ResolveState& s = Resolves();
  const GuestPhysicalMemory memory;
  const ResolveScatter& sc = wb.scatter;
  bool written = false;
  if (wb.buffer && memory.Map(wb.address, sc.byte_size) != nullptr &&
      !(g_removed_check && g_removed_check("a write-back"))) {
    if (const void* texels = wb.buffer->MapBuffer()) {
      // Fingerprint and rectangles are read from the target now, not from the time of queueing, so
      // a delayed write-back sees the state left by later resolves. The target must therefore
      // outlive its queued write-backs.
      WriteResolveToGuest(memory, wb.address, static_cast<const uint8_t*>(texels), sc,
                          wb.target->region_fingerprint, wb.target->rects);
      wb.buffer->UnmapBuffer();
      written = true;
    }
  }
  if (!written) CountResolveWriteBack(wb.address, sc.width, sc.height);
  if (wb.buffer) s.readback_pool.push_back(std::move(wb.buffer));
}

// Restarts the resolve numbering and advances the delayed write-backs by one frame.
void EndFrameResolves() {
  ResolveState& s = Resolves();
  s.resolves_this_frame = 0;
  // After the swap, pending holds what the previous frame end set aside. A write-back queued in
  // frame 10 is parked at the end of frame 10 and written at the end of frame 11, unless a
  // synchronous one drains it first during frame 10.
  s.pending.swap(s.pending_previous);
  for (ResolveWriteBack& wb : s.pending) WriteBackResolve(wb);
  s.pending.clear();
}

// Decodes the queued dumps, logs their statistics and writes them as BMP files. The GPU must have
// finished the copies, as the buffers are read directly.
void WriteResolveDumps(uint32_t frame) {
  ResolveState& s = Resolves();
  for (ResolveDump& d : s.dumps) {
    const void* texels = d.buffer->MapBuffer();
    // A dump whose buffer cannot be mapped is dropped without a log line, since the queue is
    // emptied at the end regardless.
    if (!texels) continue;
    const ResolveDumpPicture picture =
        DecodeResolveDump(static_cast<const uint8_t*>(texels), d.host_format, d.width, d.height, d.row_length);
    d.buffer->UnmapBuffer();
    Log("%s", ResolveDumpLine(d.number, d.address, d.width, d.height, d.host_format, picture).c_str());
    // An existing folder makes this call fail harmlessly, so the result is not checked.
    CreateDirectoryW(L"userdata", nullptr);
    wchar_t name[96];
    // Frame 2, resolve 3 at 0x00ABC000 becomes userdata/resolve_2_003_00ABC000.bmp; the padded
    // number keeps a frame's files in resolve order when sorted by name.
    swprintf(name, 96, L"userdata/resolve_%u_%03u_%08X.bmp", frame, d.number, d.address);
    WriteBmpFile(name, d.width, d.height, picture.pixels.data());
  }
  s.dumps.clear();
}

// Picks the texture to present: first the address from VOSK_SHOWRESOLVE, then the front buffer,
// then the last colour resolve. The returned pointer is borrowed; the ResolveState keeps
// ownership.
gfx::Texture* FrontResolveTexture(uint32_t front_buffer, uint32_t* width, uint32_t* height) {
  ResolveState& s = Resolves();
  static OnceSet reported;
  // Targets of another host format count as not found, so the search moves on to the next
  // candidate.
  auto shown = [&](uint32_t address) -> ResolveTarget* {
    auto it = s.by_address.find(address);
    if (it == s.by_address.end() || it->second->host_format != HostFormat::R8G8B8A8_UNORM) return nullptr;
    return it->second;
  };
  // Read once as hexadecimal, so later changes to the environment have no effect; 0 means no
  // override.
  static const uint32_t show = [] {
    const char* v = std::getenv("VOSK_SHOWRESOLVE");
    return v ? static_cast<uint32_t>(std::strtoul(v, nullptr, 16)) : 0u;
  }();
  ResolveTarget* t = show ? shown(show) : nullptr;
  if (!t) t = shown(front_buffer);
  if (!t && s.last_colour_resolve != 0) {
    t = shown(s.last_colour_resolve);
    // The set remembers front buffer addresses already reported, which keeps a fallback repeated
    // over many frames to one log line per address.
    if (t && front_buffer != 0 && reported.Insert(front_buffer))
      Log("host render: front buffer %08X was never resolved; showing %08X", front_buffer, s.last_colour_resolve);
  }
  // With no candidate the size is zeroed too, so the caller does not keep stale dimensions.
  if (!t) {
    *width = *height = 0;
    return nullptr;
  }
  *width = std::min(t->width, 1280u);
  *height = std::min(t->height, 720u);
  return t->texture.get();
}
