// A host program cut down to the game-code binding, for tests while the rest
// of start-up is not there: "load" binds code\game_code.dll of the working
// folder; "entry" then runs the stand-in's entry function (its scenario) on
// the main thread and exits with its r3; "tables-entry" first fills the
// modules' function tables in guest memory as the loader would; "hooks" tells
// what each hook slot holds (a host hook, the game's body, a placeholder) and
// calls the slots that hold the game's body; "call <hex>" makes one indirect
// call with no module loaded. Every run ends with the summary of
// unimplemented imports, as the host does; an unhandled exception ends it
// with the exception's code.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "runtime/binding/call_indirect.h"
#include "runtime/binding/game_binding.h"
#include "runtime/binding/host_table.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/image/guest_module.h"
#include "runtime/log/log.h"
#include "runtime/log/process_exit.h"
#include "runtime/startup_steps.h"
#include "tests/standin_game/standin_layout.h"

namespace {
PPCFunc* MappedFunction(const GuestModule& m, uint32_t guest) {
  for (const PPCFuncMapping* p = m.mappings; p && p->host; ++p) {
    if (p->guest == guest) return p->host;
  }
  return nullptr;
}

// Stands in for the crash report until start-up installs one: an unhandled
// exception ends the process with its code (and no debugger is started).
LONG WINAPI EndWithExceptionCode(EXCEPTION_POINTERS* info) {
  Log("probe: exception %08lX", info->ExceptionRecord->ExceptionCode);
  EndProcess(info->ExceptionRecord->ExceptionCode);
}

// What the module loader does for the function tables, without an image:
// commit each module's table and fill it from its mapping list.
bool FillFunctionTables() {
  if (!ReserveGuestMemory()) return false;
  for (GuestModule& m : GuestModules()) {
    if (!CommitGuestMemory(m.FunctionTable(), m.code_size * 2)) return false;
    for (const PPCFuncMapping* p = m.mappings; p && p->host; ++p) {
      const uint32_t offset = static_cast<uint32_t>(p->guest) - m.code_base;
      if (offset < m.code_size) std::memcpy(GuestToHost(m.FunctionTable() + offset * 2), &p->host, 8);
    }
    m.loaded.store(true);
  }
  return true;
}

// One line per slot that holds a host hook or a placeholder, then the counts;
// a slot that holds the game's body N is called and must answer as body N
// does. Answers the number of slots that answered otherwise.
uint32_t ReportHookSlots(PPCContext& ctx) {
  const GameBinding& game = ThisGameBinding();
  const size_t first = 9 + game.import_count;
  uint32_t hooks = 0, bodies = 0, placeholders = 0, mismatches = 0;
  for (size_t i = 0; i < game.hook_count; ++i) {
    const GameBindingHook& row = game.hooks[i];
    const void* held = HostTable()[first + i];
    if (held != reinterpret_cast<const void*>(row.call_original)) {
      ++hooks;
      Log("probe: slot %zu (%08X) holds a host hook", first + i, row.guest);
    } else if (row.body < 0) {
      ++placeholders;
      Log("probe: slot %zu (%08X) holds a placeholder", first + i, row.guest);
    } else {
      ++bodies;
      ctx.r3 = 7;
      row.call_original(ctx, nullptr);
      mismatches += ctx.r3 != standin::kBodyAnswer + static_cast<uint64_t>(row.body);
    }
  }
  Log("probe: hook slots: %u host hooks, %u game bodies, %u placeholders", hooks, bodies, placeholders);
  return mismatches;
}

uint32_t Run(int argc, char** argv) {
  SetUnhandledExceptionFilter(&EndWithExceptionCode);
  const char* what = argc >= 2 ? argv[1] : "load";
  alignas(64) static PPCContext ctx;
  if (std::strcmp(what, "call") == 0 && argc >= 3) {
    ctx.lr = 0x82001234;
    VoskCallIndirect(ctx, nullptr, static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 16)));
    return 0;
  }
  if (!LoadGameCode()) return 1;
  if (std::strcmp(what, "hooks") == 0) {
    const uint32_t mismatches = ReportHookSlots(ctx);
    PrintUnimplementedImports();
    return mismatches;
  }
  const bool tables = std::strcmp(what, "tables-entry") == 0;
  if (tables && !FillFunctionTables()) {
    Log("probe: the function tables can't be made");
    return 2;
  }
  if (tables || std::strcmp(what, "entry") == 0) {
    GuestModule& main = MainGuestModule();
    PPCFunc* entry = MappedFunction(main, main.code_base + standin::kEntryOffset);
    if (!entry) {
      Log("probe: the library has no entry function");
      return 2;
    }
    entry(ctx, tables ? GuestBase() : nullptr);
    PrintUnimplementedImports();
    Log("probe: entry returned %08X", static_cast<uint32_t>(ctx.r3));
    return static_cast<uint32_t>(ctx.r3);
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) { EndProcess(Run(argc, argv)); }
