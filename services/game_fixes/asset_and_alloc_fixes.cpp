// An asset reader asked for an entry's size before it has an index, and the
// failed allocations of the game's memory managers: the first answers size 0
// with the error -13, the second is logged with the manager's name.
#include <atomic>

#include "runtime/log/log.h"
#include "services/game_fixes/fix_bodies.h"
#include "services/game_fixes/guest_text.h"
#include "services/game_fixes/guest_words.h"

namespace fixes {
namespace {

constexpr uint32_t kLines = 40;
constexpr uint32_t kReaderNameOffset = 12;
constexpr uint32_t kManagerNameOffset = 480;
constexpr uint32_t kManagerNameLimit = 200;
// Catches a null manager: 0 + 480 gives a name address of 480, far below this limit, so the line
// shows "(null)".
constexpr uint32_t kLowestNameAddress = 0x10000;

std::atomic<uint32_t> g_asset_lines{0};
std::atomic<uint32_t> g_alloc_lines{0};

}  // namespace

void AssetEntrySize(PPCContext& ctx, uint8_t* base, const GameFixParams& game, PPCFunc* own_body) {
  const uint32_t reader = static_cast<uint32_t>(ctx.r3);
  uint32_t index = 0;
  // Only an index word that was read and is 0 gets the answer below; an unreadable one goes to the
  // game's body.
  if (!Read32(reader + game.asset_index_offset, index) || index != 0) return own_body(ctx, base);
  const uint32_t answer = static_cast<uint32_t>(ctx.r5);
  Write32(answer, 0);
  Write32(answer + 4, 0);
  // The load stops the counter from climbing once the limit is reached, so it can't wrap to 0 and
  // start logging again; fetch_add decides which threads get the last lines.
  if (g_asset_lines.load() < kLines && g_asset_lines.fetch_add(1) < kLines) {
    const int entry = static_cast<int32_t>(ctx.r4);
    const uint32_t lr = static_cast<uint32_t>(ctx.lr);
    if (game.quote_reader_name != nullptr) {
      Log("asset: reader %08X ('%s') has no index; size of entry %d answered as 0, lr %08X", reader,
          game.quote_reader_name(reader + kReaderNameOffset).c_str(), entry, lr);
    } else {
      Log("asset: reader %08X has no index; size of entry %d answered as 0, lr %08X", reader, entry, lr);
    }
  }
  // Sign-extended to 64 bits, so r3 reads as -13 both whole and in its low word.
  ctx.r3 = static_cast<uint64_t>(int64_t{-13});
}

void AllocFailureLog(PPCContext& ctx, uint8_t* base, PPCFunc* own_body) {
  // Taken before the body runs, which puts its answer in r3 and may change the other registers.
  const uint32_t manager = static_cast<uint32_t>(ctx.r3), size = static_cast<uint32_t>(ctx.r4);
  const uint32_t lr = static_cast<uint32_t>(ctx.lr);
  own_body(ctx, base);
  // A null answer to a zero-byte request isn't counted as a failure and uses up no line.
  if (static_cast<uint32_t>(ctx.r3) != 0 || size == 0) return;
  if (g_alloc_lines.load() >= kLines || g_alloc_lines.fetch_add(1) >= kLines) return;
  const uint32_t name_at = manager + kManagerNameOffset;
  const std::string name = name_at < kLowestNameAddress ? "(null)" : ReadGuestLogText(name_at, kManagerNameLimit);
  Log("alloc: '%s' manager %08X could not give %u bytes, lr %08X", name.c_str(), manager, size, lr);
}

}  // namespace fixes
