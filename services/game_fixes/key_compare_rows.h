// KeyCompareHook354's body, the comparison the game's database runs for
// every pair of rows it sorts. Inline, so that each game's hook holds the
// usual call in registers with its descriptor global as a constant; every
// other call goes the checked way (KeyCompareRowsChecked), which gives the
// same answer for the rows the inline path takes.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>

#include "runtime/binding/ppc_context.h"
#include "runtime/memory/committed_pages.h"
#include "runtime/memory/guest_bytes.h"
#include "services/game_fixes/game_fix_params.h"

namespace fixes {

// Rows r3 and r4, the primary key first, then the secondary; r3 := -1, 0 or
// 1. Every value is checked before it is read (0 when it can't be read), the
// descriptor is read again on every call. Out of line.
void KeyCompareRowsChecked(PPCContext& ctx, const GameFixParams& game);

// The descriptor bytes the usual call uses, as the last call saw them, with
// what follows from them. Bits 0-31: secondary size (+24), primary size
// (+25), secondary offset (+32) and primary offset (+33), a byte each from
// the low end; bits 32-47: the highest page offset a row may start at for
// its fields and the 8 bytes at its primary to lie in its page; bits 48-55:
// the bits above the primary. It only ever holds a layout the inline path
// takes (secondary 4 bytes, primary 1 to 8), one word read whole.
constexpr bool KeyRowsLayoutInline(uint32_t layout) { return (layout & 0xFF) == 4 && (layout >> 8 & 0xFF) - 1 < 8; }
constexpr uint64_t KeyRowsLayoutWord(uint32_t layout) {
  const uint32_t ps = layout >> 8 & 0xFF, so = layout >> 16 & 0xFF, po = layout >> 24;
  const uint32_t end = po + 8 > so + 4 ? po + 8 : so + 4;
  return layout | uint64_t{0x1000 - end} << 32 | uint64_t{64 - 8 * ps} << 48;
}
inline std::atomic<uint64_t> g_key_rows_layout{KeyRowsLayoutWord(0x0104)};

// The usual call, with no call and no stack: the descriptor global, the
// descriptor's fields (+20 .. +34) and each row from its start to the end of
// its secondary and of the 8 bytes at its primary lie each in one page the
// page map marks, and the descriptor's layout is the last call's. The
// descriptor is read on every call and compared with that layout; the rows
// are reached with the layout's offsets, so their reads need not wait for
// the descriptor's (the compare's branch is predicted). A row is checked
// once and its fields read straight from host memory (the bytes past a
// short primary lie in the checked page and are shifted out). Addresses are
// 32-bit guest addresses, as in the checked reads. `base` is the guest base
// the hook is called with.
[[gnu::always_inline]] inline void KeyCompareRows(PPCContext& ctx, uint8_t* base, const GameFixParams& game) {
  uint64_t word = g_key_rows_layout.load(std::memory_order_relaxed);
  const uint32_t global = game.key_descriptor_global;
  if (OnePageMarkedCommitted(global, 4)) {
    const uint32_t fields = LoadBE32(base + global) + 20;
    if (fields != 20 && OnePageMarkedCommitted(fields, 15)) {
      const uint8_t* const d = base + fields;
      uint16_t sizes, offsets;
      std::memcpy(&sizes, d + 4, 2);
      std::memcpy(&offsets, d + 12, 2);
      const uint32_t seen = sizes | uint32_t{offsets} << 16;
      if (seen != static_cast<uint32_t>(word)) {
        if (KeyRowsLayoutInline(seen)) g_key_rows_layout.store(KeyRowsLayoutWord(seen), std::memory_order_relaxed);
        KeyCompareRowsChecked(ctx, game);
        return;
      }
      // Keeps the compiler from taking the offsets from `seen`, which would
      // make the row reads wait for the descriptor's.
      asm("" : "+r"(word));
      const uint32_t so = word >> 16 & 0xFF, po = word >> 24 & 0xFF;
      const uint32_t last_start = word >> 32 & 0xFFFF, drop = static_cast<uint32_t>(word >> 48);
      const uint32_t a = static_cast<uint32_t>(ctx.r3);
      if ((a & 0xFFF) <= last_start && PageMarkedCommitted(a)) {
        const uint32_t b = static_cast<uint32_t>(ctx.r4);
        if ((b & 0xFFF) <= last_start && PageMarkedCommitted(b)) {
          // Little-endian fields on a little-endian host; the primary widened by its sign.
          uint64_t pa, pb;
          std::memcpy(&pa, base + a + po, 8);
          std::memcpy(&pb, base + b + po, 8);
          pa = static_cast<uint64_t>(static_cast<int64_t>(pa << drop) >> drop);
          pb = static_cast<uint64_t>(static_cast<int64_t>(pb << drop) >> drop);
          if (pa != pb) {
            ctx.r3 = pa < pb ? ~uint64_t{0} : 1;
            return;
          }
          uint32_t sa, sb;
          std::memcpy(&sa, base + a + so, 4);
          std::memcpy(&sb, base + b + so, 4);
          ctx.r3 = sa < sb ? ~uint64_t{0} : sa > sb ? 1 : 0;
          return;
        }
      }
    }
  }
  KeyCompareRowsChecked(ctx, game);
}

}  // namespace fixes
