// CallOriginal<N> and hook registration against the stand-in game library,
// bound in this process once.
#include "runtime/binding/call_original.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/binding/guest_hook.h"
#include "runtime/image/guest_module.h"
#include "runtime/binding/host_table.h"
#include "runtime/startup_steps.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_program.h"
#include "tests/support/shader_archive_writer.h"
#include "tests/support/standin_game.h"

// Game A's hook on 0x82269DD0 (s_code 3): for any callback name but its own
// at r6 it runs the game's body.
namespace hooks {
void ShowNameInitialsHook(PPCContext&, uint8_t*);
}

namespace {

using BodyCallsFn = uint64_t (*)(int);

// LoadGameCode with the stand-in's folder as the working folder.
BodyCallsFn BindStandin() {
  static const BodyCallsFn calls = [] {
    wchar_t old[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, old);
    SetCurrentDirectoryW(testkit::StandinGameFolder("vosk12").c_str());
    const bool ok = LoadGameCode();
    SetCurrentDirectoryW(old);
    HMODULE lib = GetModuleHandleW(L"game_code.dll");
    return ok && lib ? reinterpret_cast<BodyCallsFn>(GetProcAddress(lib, "StandinBodyCalls"))
                     : nullptr;
  }();
  return calls;
}

PPCFunc* Slot(size_t slot) { return reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[slot])); }

PPCFunc* Mapped(const GuestModule& m, uint32_t guest) {
  for (const PPCFuncMapping* p = m.mappings; p && p->host; ++p)
    if (p->guest == guest) return p->host;
  return nullptr;
}

TEST(CallOriginal, ReachesTheLibrarysBodyN) {
  BodyCallsFn calls = BindStandin();
  ASSERT_NE(calls, nullptr);
  alignas(64) PPCContext ctx{};
  const uint64_t before = calls(2);
  CallOriginal<2>(ctx, nullptr);
  EXPECT_EQ(ctx.r3, standin::kBodyAnswer + 2);
  EXPECT_EQ(calls(2), before + 1);
  CallOriginal<187>(ctx, nullptr);
  EXPECT_EQ(ctx.r3, standin::kBodyAnswer + 187);
  // An unhooked slot is the thunk itself: slot 496 is 0x882FB930, body 187.
  Slot(496)(ctx, nullptr);
  EXPECT_EQ(ctx.r3, standin::kBodyAnswer + 187);
}

TEST(CallOriginal, RegisteredHookFillsItsSlotAndGeneratedCallsReachIt) {
  BodyCallsFn calls = BindStandin();
  ASSERT_NE(calls, nullptr);
  EXPECT_EQ(FindGuestHook(0x82269DD0), &hooks::ShowNameInitialsHook);
  EXPECT_EQ(HostTable()[310], reinterpret_cast<const void*>(&hooks::ShowNameInitialsHook));
  // The library's body at the hooked address goes to the hook's slot, and
  // the hook (no callback name at r6) on to the game's body.
  PPCFunc* generated = Mapped(MainGuestModule(), 0x82269DD0);
  ASSERT_NE(generated, nullptr);
  alignas(64) PPCContext ctx{};
  const uint64_t before = calls(3);
  generated(ctx, nullptr);
  EXPECT_EQ(ctx.r3, standin::kBodyAnswer + 3);
  EXPECT_EQ(calls(3), before + 1);
}

TEST(LoadGameCode, StoresEachModulesMappingList) {
  ASSERT_NE(BindStandin(), nullptr);
  const GuestModule& main = GuestModules()[0];
  const GuestModule& second = GuestModules()[1];
  EXPECT_EQ(main.mappings, static_cast<const PPCFuncMapping*>(g_s_code[0]));
  EXPECT_EQ(second.mappings, static_cast<const PPCFuncMapping*>(g_s_code[1]));
  EXPECT_NE(Mapped(main, main.code_base + standin::kEntryOffset), nullptr);
  EXPECT_NE(Mapped(second, second.code_base + standin::kSecondAddTwoOffset), nullptr);
  EXPECT_NE(Mapped(second, 0x88090190), nullptr);  // D3D entry row 0
}

TEST(StandinShaders, BuildsEmptyArchiveIsTheWritersOutput) {
  const std::string built =
      testkit::ReadWholeFile(testkit::StandinGameFolder("vosk12") / L"code" / L"shaders.bin");
  EXPECT_EQ(built, testkit::MakeShaderArchive({}));
}

}  // namespace

namespace hooks {
void LongSchoolNameSaveHook(PPCContext&, uint8_t*);
}

namespace {
void LateHook(PPCContext& ctx, uint8_t*) { ctx.r3 = 1; }

TEST(GuestHooks, RegistrationAfterTheTableIsMadeIsReportedAndNotUsed) {
  ASSERT_NE(HostTable(), nullptr);
  testkit::LogCapture log;
  RegisterGuestHook(0x8235C468, &LateHook, "LateHook");
  EXPECT_EQ(log.Count("hooks: LateHook for 8235C468 comes after the host table was made"), 1u);
  // The hook registered before the table stays in its slot.
  EXPECT_EQ(FindGuestHook(0x8235C468), &hooks::LongSchoolNameSaveHook);
  EXPECT_EQ(HostTable()[314], reinterpret_cast<const void*>(&hooks::LongSchoolNameSaveHook));
}
}  // namespace
