/*
 * Derives the host input layout for the active vertex shader and caches it by microcode hash.
 * MakeVertexInput works from two versions of the microcode: the created one, whose fetches have
 * known usages, and the loaded one, whose fetches may have been patched with other formats,
 * offsets and constants. It pairs them by destination register, then gathers elements, buffer
 * slots and one packed word per fetch. BuildVertexInput relies on SelectShader having set the
 * active shader, its key and its words together.
 */
#include "gpu/draw/build_vertex_input.h"

#include <algorithm>

#include "gpu/draw/active_shaders.h"
#include "gpu/log_once.h"
#include "gpu/xxh3.h"

namespace {

// DXGI numbers of the vertex formats.
enum : uint32_t {
  kRgba32Float = 2, kRgba32Uint = 3, kRgb32Float = 6, kRgb32Uint = 7,
  kRgba16Float = 10, kRgba16Unorm = 11, kRgba16Uint = 12, kRgba16Snorm = 13,
  kRg32Float = 16, kRg32Uint = 17,
  kRgba8Unorm = 28, kRgba8Uint = 30, kRgba8Snorm = 31,
  kRg16Float = 34, kRg16Unorm = 35, kRg16Uint = 36, kRg16Snorm = 37, kRg16Sint = 38,
  kR32Float = 41, kR32Uint = 42,
};

// Per data format: the raw form, then the normalised (or float) forms
// unsigned and signed, then the integer forms unsigned and signed.
struct FormatRow {
  uint32_t data_format, raw, plain, plain_signed, integer, integer_signed;
};
// Only format 25 has integer forms of its own; the other rows repeat their normalised or float
// forms there. No row yields 0, which leaves 0 free to mean unsupported.
constexpr FormatRow kFormats[] = {
    {6, kRgba8Uint, kRgba8Unorm, kRgba8Snorm, kRgba8Unorm, kRgba8Snorm},
    {7, kR32Uint, kR32Float, kR32Float, kR32Float, kR32Float},
    {16, kR32Uint, kR32Float, kR32Float, kR32Float, kR32Float},
    {17, kR32Uint, kR32Float, kR32Float, kR32Float, kR32Float},
    {25, kRg16Uint, kRg16Unorm, kRg16Snorm, kRg16Uint, kRg16Sint},
    {26, kRgba16Uint, kRgba16Unorm, kRgba16Snorm, kRgba16Unorm, kRgba16Snorm},
    {31, kRg16Uint, kRg16Float, kRg16Float, kRg16Float, kRg16Float},
    {32, kRgba16Uint, kRgba16Float, kRgba16Float, kRgba16Float, kRgba16Float},
    {33, kR32Uint, kR32Float, kR32Float, kR32Float, kR32Float},
    {34, kRg32Uint, kRg32Float, kRg32Float, kRg32Float, kRg32Float},
    {35, kRgba32Uint, kRgba32Float, kRgba32Float, kRgba32Float, kRgba32Float},
    {36, kR32Uint, kR32Float, kR32Float, kR32Float, kR32Float},
    {37, kRg32Uint, kRg32Float, kRg32Float, kRg32Float, kRg32Float},
    {38, kRgba32Uint, kRgba32Float, kRgba32Float, kRgba32Float, kRgba32Float},
    {57, kRgb32Uint, kRgb32Float, kRgb32Float, kRgb32Float, kRgb32Float},
};

constexpr const char* kSemanticNames[14] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE",
                                            "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR",
                                            "POSITIONT", "COLOR",      "FOG",          "DEPTH", "SAMPLE"};

// Blend indices, normals, tangents and binormals are fetched as unsigned integers, and a decode
// kind in the element word tells how to read them.
bool RawUsage(uint32_t usage) { return usage == 2 || usage == 3 || usage == 6 || usage == 7; }

// Destination register and the components written (select not 7).
uint32_t Signature(uint32_t a0, uint32_t a1) {
  uint32_t mask = 0;
  for (uint32_t j = 0; j < 4; ++j)
    if (((a1 >> (3 * j)) & 7) != 7) mask |= 1u << j;
  // Register in bits 4 to 9, mask below: register 5 with all four components written gives 0x5F.
  return ((a0 >> 12) & 0x3F) << 4 | mask;
}

}  // namespace

uint32_t VertexHostFormat(uint32_t data_format, bool raw, bool is_signed, bool integer) {
  for (const FormatRow& r : kFormats) {
    if (r.data_format != data_format) continue;
    // Raw takes precedence, so the sign and integer flags do not matter for those usages.
    if (raw) return r.raw;
    if (integer) return is_signed ? r.integer_signed : r.integer;
    return is_signed ? r.plain_signed : r.plain;
  }
  return 0;
}

uint32_t VertexDecodeKind(uint32_t usage, uint32_t f, bool is_signed) {
  // Blend indices ignore the sign: formats 31 and 32 give 8, higher ones 0 and lower ones 10.
  if (usage == 2) {
    if (f == 31 || f == 32) return 8;
    return f >= 33 ? 0 : 10;
  }
  if (!RawUsage(usage)) return 0;
  switch (f) {
    case 6: return is_signed ? 4 : 5;
    case 7: return is_signed ? 2 : 3;
    case 16: return 1;
    case 17: return 9;
    case 25:
    case 26: return is_signed ? 6 : 7;
    case 31:
    case 32: return 8;
    default: return 0;
  }
}

const char* VertexSemanticName(uint32_t usage) { return usage < 14 ? kSemanticNames[usage] : "POSITION"; }

// Builds into a local and moves it out at the end, so a false return leaves the caller's input
// untouched.
bool MakeVertexInput(const ShaderDesc& vertex, const std::vector<uint32_t>& active, VertexInput* out) {
  const std::vector<uint32_t>& created = vertex.microcode;
  std::vector<VertexFetch> sorted = vertex.vertex_fetches;
  // Microcode order matters because a fetch can take its constant and stride from an earlier one.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const VertexFetch& a, const VertexFetch& b) { return a.instruction < b.instruction; });
  for (const VertexFetch& f : sorted) {
    // Checked up front for all fetches, so the indexing below stays inside both word arrays. A
    // fetch at instruction 10 needs word 32.
    const size_t last = 3 * size_t{f.instruction} + 2;
    if (last >= active.size() || last >= created.size()) return false;
  }
  auto created_signature = [&](const VertexFetch& f) {
    return Signature(created[3 * size_t{f.instruction}], created[3 * size_t{f.instruction} + 1]);
  };

  VertexInput in;
  for (uint32_t& w : in.element_words) w = 0;
  std::vector<uint64_t> added;  // (usage << 32) | usage index
  // Carried from one iteration to the next for fetches that do not name their own constant.
  uint32_t full_constant = 0, full_stride = 0;
  for (size_t k = 0; k < sorted.size(); ++k) {
    const uint32_t i = sorted[k].instruction;
    const uint32_t a0 = active[3 * size_t{i}], a1 = active[3 * size_t{i} + 1], a2 = active[3 * size_t{i} + 2];
    const uint32_t signature = Signature(a0, a1);
    const VertexFetch* match = nullptr;
    // The order of preference is the same position, any fetch with equal register and mask, any
    // with equal register, and finally the same position regardless. The match supplies the usage;
    // format and offset still come from the loaded fetch.
    if (created_signature(sorted[k]) == signature) match = &sorted[k];
    for (size_t r = 0; !match && r < sorted.size(); ++r)
      if (created_signature(sorted[r]) == signature) match = &sorted[r];
    for (size_t r = 0; !match && r < sorted.size(); ++r)
      if ((created_signature(sorted[r]) >> 4) == (signature >> 4)) match = &sorted[r];
    if (!match) match = &sorted[k];
    const uint32_t u = match->usage, x = match->usage_index, c = match->instruction;
    const uint32_t c1 = created[3 * size_t{c} + 1];

    if ((a0 & 0x1F) != 0) {
      LogOncePerKey(0x400, "host render: vertex input at %u is not a vertex fetch", i);
      return false;
    }
    // With bit 30 set the fetch reuses the constant and stride of the last full fetch.
    if (!(a1 & (1u << 30))) {
      // Three vertex constants share one group: group 31, entry 2 gives constant 95.
      full_constant = 3 * ((a0 >> 20) & 0x1F) + ((a0 >> 25) & 3);
      full_stride = a2 & 0xFF;
      if (a0 & 0xC00007E0) in.replicate = true;
    }
    const uint32_t f = (a1 >> 16) & 0x3F;
    // Shifting left drops bit 31, and the signed right shift extends bit 30. 0x00000300 gives 3
    // dwords, 0x7FFFFF00 gives -1.
    const int32_t offset = static_cast<int32_t>(a2 << 1) >> 9;  // bits 8-30, signed
    const bool is_signed = (a1 >> 12) & 1, integer = (a1 >> 13) & 1;
    const uint32_t host = VertexHostFormat(f, RawUsage(u), is_signed, integer);
    if (host == 0) {
      LogOncePerKey(0x500 + f, "host render: vertex format %u not supported yet", f);
      return false;
    }

    uint32_t word = 0x688;  // selects x y z w
    for (uint32_t j = 0; j < 4; ++j) {
      const uint32_t s = (c1 >> (3 * j)) & 7;
      // For each component the created fetch took from source s, field s receives the loaded
      // fetch's select. If the created selects are x y z w and the loaded ones z y x w, 0x688
      // becomes 0x60A. Constant or masked selects leave the default in place.
      if (s < 4) word = (word & ~(7u << (3 * s))) | ((a1 >> (3 * j)) & 7) << (3 * s);
    }
    // The kinds go up to 10 and fit in bits 12 to 15, above the four 3-bit selects.
    word |= VertexDecodeKind(u, f, is_signed) << 12;
    // Indexed by the fetch's place in the shader description, not in the sorted copy; at most 32
    // words are filled.
    for (size_t n = 0; n < vertex.vertex_fetches.size() && n < 32; ++n)
      if (vertex.vertex_fetches[n].instruction == c) in.element_words[n] = word;

    // Slots are numbered in order of first use, so fetches from the same constant share one slot
    // and the stride first seen for it.
    uint32_t slot = 0;
    while (slot < in.fetch_slots.size() && in.fetch_slots[slot] != full_constant) ++slot;
    if (slot == in.fetch_slots.size()) {
      in.fetch_slots.push_back(full_constant);
      // The stride is in dwords: 6 becomes 24 bytes.
      in.slots.push_back({slot, full_stride * 4});
      in.strides.push_back(full_stride * 4);
    }
    const uint64_t pair = uint64_t{u} << 32 | x;
    // Direct3D needs each semantic name and index to be unique in a layout, so the first fetch of
    // a pair supplies the element. Repeats have still written their element word above.
    if (std::find(added.begin(), added.end(), pair) == added.end()) {
      added.push_back(pair);
      in.elements.push_back({VertexSemanticName(u), x, host, slot, static_cast<uint32_t>(offset * 4)});
    }
  }
  // The hash covers formats, slots, offsets and strides, not semantics or element words. Format 6
  // in slot 0 at offset 12 packs to 0x60000000C.
  std::vector<uint64_t> layout;
  for (const VertexInputElement& e : in.elements)
    layout.push_back(uint64_t{e.host_format} << 32 | uint64_t{e.slot} << 24 | e.offset);
  for (const VertexInputSlot& s : in.slots) layout.push_back(s.stride);
  in.layout_hash = XXH3_64bits(layout.data(), layout.size() * sizeof(uint64_t));
  *out = std::move(in);
  return true;
}

VertexInputCache& VertexInputs() {
  static VertexInputCache* const cache = new VertexInputCache();
  return *cache;
}

// Returns null without an active vertex shader or when the build fails. Failures are not cached,
// so the next call tries again; the cache owns the returned input.
const VertexInput* BuildVertexInput() {
  const ActiveShaderState& active = ActiveShaders();
  if (!active.vertex) return nullptr;
  VertexInputCache& cache = VertexInputs();
  const auto found = cache.find(active.key[0]);
  if (found != cache.end() && found->second) return found->second.get();
  auto made = std::make_unique<VertexInput>();
  if (!MakeVertexInput(*active.vertex, active.vertex_microcode, made.get())) return nullptr;
  const VertexInput* result = made.get();
  cache[active.key[0]] = std::move(made);
  return result;
}
