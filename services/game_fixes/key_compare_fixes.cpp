// The game's database compares bit-packed keys in rows; its translated
// comparisons get them wrong, so these replace them. Key fields in rows are
// little-endian; their sizes and offsets come from the key descriptor, which
// is read again on every call. A value that can't be read counts as 0.
#include <bit>
#include <cstring>

#include "runtime/kernel/objects/overlapped.h"
#include "services/game_fixes/fix_bodies.h"
#include "services/game_fixes/guest_words.h"

namespace fixes {
namespace {

static_assert(std::endian::native == std::endian::little);

constexpr uint32_t kIgnoredSecondary = 0xAF4F21CA;

struct KeyDescriptor {
  uint32_t table = 0;
  uint8_t secondary_size = 0, primary_size = 0, shifted_size = 0, shift = 0;
  uint8_t secondary_offset = 0, primary_offset = 0, shifted_offset = 0;
};

// Read on every call: the game may point its global at another descriptor.
KeyDescriptor ReadDescriptor(const GameFixParams& game) {
  KeyDescriptor d;
  const uint32_t at = Read32OrZero(game.key_descriptor_global);
  // The fields at +20 .. +34, a 32-bit guest address like the game's own.
  const uint32_t fields = at + 20;
  if (at == 0 || !Committed(fields, 15)) return d;
  const uint8_t* p = GuestToHost(fields);
  d.table = LoadBE32(p);
  d.secondary_size = p[4];
  d.primary_size = p[5];
  d.shifted_size = p[6];
  d.shift = p[10] & 0x7F;
  d.secondary_offset = p[12];
  d.primary_offset = p[13];
  d.shifted_offset = p[14];
  return d;
}

// `size` bytes (1..8) at `p`, least significant first, in registers: the
// widest loads that fit, lowest bytes first (the host, like the rows, is
// little-endian). No bytes go through memory: a narrow store read back wide
// would stall the load.
uint64_t LittleAt(const uint8_t* p, uint32_t size) {
  if (size >= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  uint64_t v = 0;
  uint32_t at = 0;
  if (size & 4) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    v = w;
    at = 4;
  }
  if (size & 2) {
    uint16_t h;
    std::memcpy(&h, p + at, 2);
    v |= uint64_t{h} << (8 * at);
    at += 2;
  }
  if (size & 1) v |= uint64_t{p[at]} << (8 * at);
  return v;
}

// `size` bytes at `address`, kept to 64 bits; 0 when unreadable.
uint64_t ReadLittle(uint32_t address, uint32_t size) {
  if (size == 0 || !Committed(address, size)) return 0;
  return LittleAt(GuestToHost(address), size);
}

// A `size`-byte value (1..8) widened by its sign bit.
uint64_t SignWidened(uint64_t v, uint32_t size) {
  return size < 8 && (v >> (8 * size - 1) & 1) ? v | ~uint64_t{0} << (8 * size) : v;
}

uint64_t PrimaryAt(uint32_t field, const KeyDescriptor& d) {
  const uint64_t v = ReadLittle(field, d.primary_size);
  return d.primary_size == 0 ? v : SignWidened(v, d.primary_size);
}

// The secondary key; when it is not 4 bytes wide it is an index into the table.
uint32_t SecondaryAt(uint32_t field, const KeyDescriptor& d) {
  const uint32_t v = static_cast<uint32_t>(ReadLittle(field, d.secondary_size));
  if (d.secondary_size == 4) return v;
  return Read32OrZero(d.table + 4 * v);
}

template <typename T>
uint64_t Order(T a, T b) {
  return a < b ? ~uint64_t{0} : a > b ? 1 : 0;
}

}  // namespace

// Field by field, each value checked on its own: any row and descriptor.
void KeyCompareRowsChecked(PPCContext& ctx, const GameFixParams& game) {
  const KeyDescriptor d = ReadDescriptor(game);
  const uint32_t a = static_cast<uint32_t>(ctx.r3), b = static_cast<uint32_t>(ctx.r4);
  const uint64_t pa = PrimaryAt(a + d.primary_offset, d), pb = PrimaryAt(b + d.primary_offset, d);
  if (pa != pb) {
    ctx.r3 = Order(pa, pb);
    return;
  }
  ctx.r3 = Order(SecondaryAt(a + d.secondary_offset, d), SecondaryAt(b + d.secondary_offset, d));
}

void KeyCompareShifted(PPCContext& ctx, const GameFixParams& game) {
  const KeyDescriptor d = ReadDescriptor(game);
  if (d.shifted_size == 0) {
    ctx.r3 = 0;
    return;
  }
  auto shifted = [&](uint64_t row) {
    const uint64_t v = ReadLittle(static_cast<uint32_t>(row) + d.shifted_offset, d.shifted_size);
    return d.shift >= 64 ? 0 : v << d.shift;
  };
  ctx.r3 = Order(shifted(ctx.r3), shifted(ctx.r4));
}

void KeyCompareSearch(PPCContext& ctx, const GameFixParams& game) {
  const KeyDescriptor d = ReadDescriptor(game);
  const uint32_t search = static_cast<uint32_t>(ctx.r3), field = static_cast<uint32_t>(ctx.r4);
  uint32_t search_secondary = 0;
  uint64_t search_primary = 0;
  if (Committed(search, 16)) {
    search_secondary = LoadBE32(GuestToHost(search));
    search_primary = LoadBE64(GuestToHost(search + 8));
  }
  const uint64_t row_primary = PrimaryAt(field, d);
  if (search_primary != row_primary || search_secondary == kIgnoredSecondary) {
    ctx.r3 = Order(search_primary, row_primary);
    return;
  }
  ctx.r3 = Order(search_secondary, SecondaryAt(field - d.primary_offset + d.secondary_offset, d));
}

void KeyTableInit(PPCContext& ctx) {
  constexpr uint32_t kInvalidParameter = 87;
  const uint32_t count = static_cast<uint32_t>(ctx.r5), size = static_cast<uint32_t>(ctx.r7);
  const uint32_t buffer = static_cast<uint32_t>(ctx.r8), overlapped = static_cast<uint32_t>(ctx.r9);
  // In 64 bits: a huge count must not wrap to a small need.
  const uint64_t need = 4 * uint64_t{count} + 6;
  if (size < need || !Committed(buffer, static_cast<uint32_t>(need)) ||
      (overlapped != 0 && !Committed(overlapped, 28))) {
    ctx.r3 = kInvalidParameter;
    return;
  }
  uint8_t* p = GuestToHost(buffer);
  std::memset(p, 0, need);
  StoreBE16(p, static_cast<uint16_t>(count));
  StoreBE32(p + 2, buffer + 6);
  ctx.r3 = overlapped != 0 ? CompleteOverlapped(overlapped, 0, size, 0xFFFFFFFF) : 0;
}

}  // namespace fixes
