// XMsg, the message channel between the game and system apps, routed by app:
// 0xFE content (system services), 0xFB/0xFC online services (online mode
// only), 0xFA the music player; everything else is counted as unimplemented.
// Sessions are the online services' handles.
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "net/online_settings.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/system/music_player.h"
#include "runtime/kernel/objects/overlapped.h"
#include "runtime/log/log.h"
#include "runtime/binding/unimplemented_imports.h"
#include "services/xam/content/content_messages.h"

namespace {

constexpr uint32_t kAppMusicPlayer = 0xFA;
constexpr uint32_t kAppOnlineA = 0xFB;
constexpr uint32_t kAppOnlineB = 0xFC;
constexpr uint32_t kAppContent = 0xFE;
// Goes into overlapped records as the result of a failed request; 0 there stands for success.
constexpr uint32_t kErrorFunctionFailed = 1627;

// Guest registers are 64 bits wide; these arguments are 32-bit values, so the upper half is
// dropped.
uint32_t Arg(uint64_t reg) { return static_cast<uint32_t>(reg); }

bool IsOnlineApp(uint32_t app) { return app == kAppOnlineA || app == kAppOnlineB; }

// A null or out-of-range guest address is skipped silently, so the caller can pass a guest pointer
// on unchecked but doesn't learn whether the value was stored.
void StoreWord(uint32_t address, uint32_t value) {
  if (address && GuestRangeValid(address, 4)) StoreBE32(GuestToHost(address), value);
}

std::mutex g_xlive_mutex;
// The key is app and message only: the same message with another size or from another call site
// isn't logged again.
std::set<std::pair<uint32_t, uint32_t>> g_xlive_seen;

void LogXliveMessageOnce(const char* kind, uint32_t app, uint32_t message, uint32_t size, uint32_t lr) {
  bool first;
  {
    // The lock covers the insert alone; its answer is kept in a local so that logging happens
    // after the mutex is released.
    std::lock_guard<std::mutex> lock(g_xlive_mutex);
    first = g_xlive_seen.insert({app, message}).second;
  }
  if (first) {
    Log("xlive: %s app %02X message %08X (%u bytes), lr %08X", kind, app, message, size, lr);
  }
}

// Answers 0 for all online messages. Only message 0x58004 of app 0xFC also writes a result, a zero
// word at the address in param1.
void XliveInProcessCall(PPCContext& ctx, uint32_t app, uint32_t message, uint32_t param1) {
  LogXliveMessageOnce("call", app, message, 0, Arg(ctx.lr));
  if (app == kAppOnlineB && message == 0x58004) StoreWord(param1, 0);
  ctx.r3 = 0;
}

// Shared body of both request imports. The work is done before the call returns, so an overlapped
// record is completed here and not later by another thread.
void StartIORequest(PPCContext& ctx, const char* import_name) {
  const uint32_t app = Arg(ctx.r3), message = Arg(ctx.r4), overlapped = Arg(ctx.r5);
  const uint32_t block = Arg(ctx.r6), size = Arg(ctx.r7);
  if (IsOnlineApp(app) && IsOnline()) {
    LogXliveMessageOnce("request", app, message, size, Arg(ctx.lr));
    ctx.r3 = overlapped ? CompleteOverlapped(overlapped, 0, 0, 0xFFFFFFFF) : 0;
    return;
  }
  if (app == kAppMusicPlayer) {
    // r3 keeps the player's own result while the record gets only success or failure: a result of
    // 5 leaves 5 in r3 and 1627 in the record.
    const uint32_t result = HandleXmpMessage(message, block, Arg(ctx.lr));
    if (overlapped) CompleteOverlapped(overlapped, result ? kErrorFunctionFailed : 0, 0, 0xFFFFFFFF);
    ctx.r3 = result;
    return;
  }
  ReportUnimplementedImport(ctx, import_name);
  // Nothing serves this message: a waiter on its overlapped record must not
  // wait for ever, so the record completes with a failure.
  if (overlapped) ctx.r3 = CompleteOverlapped(overlapped, kErrorFunctionFailed, 0, 0xFFFFFFFF);
}

std::mutex g_session_mutex;
std::map<uint32_t, uint32_t> g_sessions;  // handle -> 256-byte guest block
// Guarded by g_session_mutex. Handles go up in steps of 4: F5000004, F5000008 and so on.
uint32_t g_next_session = 0xF5000004;

}  // namespace

GUEST_IMPORT(XMsgInProcessCall) {
  const uint32_t app = Arg(ctx.r3), message = Arg(ctx.r4), param1 = Arg(ctx.r5);
  // Content messages are tested first and work offline too. An online app's message while offline
  // matches no branch and ends in the unimplemented report.
  if (app == kAppContent) {
    ctx.r3 = HandleContentMessage(message, param1);
  } else if (IsOnlineApp(app) && IsOnline()) {
    XliveInProcessCall(ctx, app, message, param1);
  } else if (app == kAppMusicPlayer) {
    ctx.r3 = HandleXmpMessage(message, param1, Arg(ctx.lr));
  } else {
    ReportUnimplementedImport(ctx, "XMsgInProcessCall");
  }
}

GUEST_IMPORT(XMsgStartIORequest) { StartIORequest(ctx, "XMsgStartIORequest"); }
GUEST_IMPORT(XMsgStartIORequestEx) { StartIORequest(ctx, "XMsgStartIORequestEx"); }

GUEST_IMPORT(XamSessionCreateHandle) {
  if (!IsOnline()) {
    ReportUnimplementedImport(ctx, "XamSessionCreateHandle");
    return;
  }
  uint32_t handle;
  {
    // Number, block and map entry are made under one lock, so two creators can't get the same
    // handle and a lookup can't find one half entered.
    std::lock_guard<std::mutex> lock(g_session_mutex);
    handle = g_next_session;
    g_next_session += 4;
    g_sessions[handle] = RuntimeHeapAlloc(256, 16);
  }
  StoreWord(Arg(ctx.r3), handle);
  Log("xlive: session handle %08X", handle);
  ctx.r3 = 0;
}

GUEST_IMPORT(XamSessionRefObjByHandle) {
  if (!IsOnline()) {
    ReportUnimplementedImport(ctx, "XamSessionRefObjByHandle");
    return;
  }
  uint32_t block = 0;
  bool known;
  {
    std::lock_guard<std::mutex> lock(g_session_mutex);
    auto it = g_sessions.find(Arg(ctx.r3));
    known = it != g_sessions.end();
    if (known) block = it->second;
  }
  // Written for an unknown handle too, so the guest then reads a null block beside the
  // invalid-handle status 0xC0000008.
  StoreWord(Arg(ctx.r4), block);
  ctx.r3 = known ? 0 : 0xC0000008;
}
