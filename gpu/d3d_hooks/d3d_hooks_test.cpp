// The D3D entry wrappers against the stand-in game library: own bodies,
// hooks, call counting, the frame-300 trace report and shader capture.
#include "gpu/d3d_hooks/d3d_hooks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "gpu/d3d_hooks/d3d_switches.h"
#include "gpu/d3d_hooks/d3d_trace_state.h"
#include "gpu/video/video_objects.h"
#include "runtime/binding/game_binding.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/binding/host_table.h"
#include "runtime/startup_steps.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_game.h"
#include "tests/support/xenos_blob_writer.h"
#include "gpu/shader_cache/shader_desc.h"

namespace {

bool BindStandin() {
  static const bool ok = [] {
    wchar_t old[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, old);
    SetCurrentDirectoryW(testkit::StandinGameFolder("vosk12").c_str());
    const bool bound = LoadGameCode();
    SetCurrentDirectoryW(old);
    return bound;
  }();
  return ok;
}

// The host table slot of a hooked guest address.
PPCFunc* SlotOf(uint32_t guest) {
  // The hook slots follow nine leading entries and one slot per import, in the order of the
  // binding's hook list. An address that is not hooked gives a null pointer, which callers here
  // must not call.
  const GameBinding& game = ThisGameBinding();
  for (size_t i = 0; i < game.hook_count; ++i) {
    if (game.hooks[i].guest == guest) {
      return reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[9 + game.import_count + i]));
    }
  }
  return nullptr;
}

// Runs the report in a folder of its own, so its files land there.
class InFolder {
 public:
  InFolder() {
    GetCurrentDirectoryW(MAX_PATH, old_);
    SetCurrentDirectoryW(folder_.path().c_str());
  }
  // The destructor's body runs before folder_ is destroyed, so the process has left the folder by
  // the time it goes; Windows does not remove a directory that is some process's current one.
  ~InFolder() { SetCurrentDirectoryW(old_); }
  std::filesystem::path Path(const char* name) const { return folder_.path() / name; }

 private:
  testkit::TempFolder folder_;
  wchar_t old_[MAX_PATH];
};

// Fixture for the wrappers. The trace counters and the switches belong to the whole process, so
// SetUp resets both and TearDown turns the switches off again, whatever a test left on.
class D3dHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BindStandin());
    ResetD3dTraceForTests();
    D3dDiagnosticSwitches() = {false, false};
  }
  void TearDown() override { D3dDiagnosticSwitches() = {false, false}; }
  static uint32_t Row(int n) { return D3dEntryTable()[n].guest; }
  // Calls a row the way the game does, through its host table slot, so the wrapper runs with its
  // switches and hook. Answers the r3 that comes back.
  static uint64_t Call(int row, uint64_t r3 = 0) {
    alignas(64) PPCContext ctx{};
    ctx.r3 = r3;
    SlotOf(Row(row))(ctx, GuestBase());
    return ctx.r3;
  }
};

TEST_F(D3dHooks, TableRowsAreTheGamesHookSlotsWithTheirOwnBodies) {
  EXPECT_EQ(Row(0), 0x88090190u);
  EXPECT_EQ(Row(77), 0x880A71E0u);
  EXPECT_EQ(Row(100), 0x880B6A50u);
  EXPECT_EQ(D3dEntryTable()[84].ext, 34u);
  for (int n = 0; n < kD3dEntryCount; ++n) {
    // Also guards the dereference in Call, since SlotOf answers null for an address that is not
    // hooked.
    ASSERT_NE(SlotOf(Row(n)), nullptr) << n;
    // The wrapper runs the game's own body of its row: s_code[77 + N].
    EXPECT_EQ(Call(n), standin::kBodyAnswer + 77 + n) << n;
  }
}

TEST_F(D3dHooks, RegisteredHookRunsInPlaceOfTheBody) {
  // Static because a lambda that captures nothing can still use it, and only such a lambda
  // converts to the plain function pointer D3dHook is.
  static int runs = 0;
  D3dHook hook = [](PPCContext& ctx, uint8_t* base, PPCFunc* own_body) {
    ++runs;
    own_body(ctx, base);
    ctx.r3 += 0x10;
  };
  EXPECT_TRUE(RegisterD3dHook(0x88090190, hook));
  EXPECT_TRUE(RegisterD3dHook(0x880B6A50, hook));
  // Row 0 answers body 77 and the hook adds 10 hex, which shows that the hook ran the body first
  // and changed its answer afterwards.
  EXPECT_EQ(Call(0), standin::kBodyAnswer + 77 + 0x10);
  EXPECT_EQ(Call(100), standin::kBodyAnswer + 177 + 0x10);
  EXPECT_EQ(runs, 2);
  // A later registration replaces the earlier one.
  EXPECT_TRUE(RegisterD3dHook(0x88090190, [](PPCContext& ctx, uint8_t*, PPCFunc*) { ctx.r3 = 5; }));
  EXPECT_EQ(Call(0), 5u);
  // Registering null takes the hook off: the wrapper then finds none and runs the game's own body.
  // Without this the hooks would stay for later tests in the same process.
  EXPECT_TRUE(RegisterD3dHook(0x88090190, nullptr));
  EXPECT_TRUE(RegisterD3dHook(0x880B6A50, nullptr));
  EXPECT_EQ(Call(0), standin::kBodyAnswer + 77);

  testkit::LogCapture log;
  // Four bytes past row 0, so the lookup must match entry addresses exactly and not by range.
  EXPECT_FALSE(RegisterD3dHook(0x88090194, hook));
  EXPECT_EQ(log.Count("RegisterD3dHook: 88090194 is not a D3D entry point"), 1u);
  EXPECT_EQ(FindD3dEntryRow(0x88090194), -1);
  EXPECT_EQ(FindD3dEntryRow(0x880A71E0), 77);
}

TEST_F(D3dHooks, CallsAreCountedOnlyWithTheTraceSwitch) {
  // Made with the switch still off, so only the two calls below may show in the count.
  Call(3);
  EXPECT_EQ(D3dEntryCalls(3), 0u);
  D3dDiagnosticSwitches().trace = true;
  Call(3);
  Call(3);
  EXPECT_EQ(D3dEntryCalls(3), 2u);
}

TEST_F(D3dHooks, TraceReportAfterFrame300) {
  D3dDiagnosticSwitches().trace = true;
  InFolder folder;
  std::filesystem::create_directory(folder.Path("userdata"));
  const uint32_t device = testkit::GuestScratch(32768);
  // A recognisable first word, checked again at the end in the dumped d3d_device.bin.
  StoreBE32(GuestToHost(device), 0xD3D0D3D0);
  testkit::LogCapture log;
  for (int frame = 0; frame < 300; ++frame) {
    Call(2, 0x1000);
    // Frames 240 to 299 are the 60 the report averages over. Two calls in each give the 120 calls
    // for this r3 expected below.
    if (frame >= 240) {
      Call(5, device);
      Call(5, device);
    }
    TraceD3dFrame();
  }
  EXPECT_EQ(log.Count("d3d trace: frame 300 report (calls per frame averaged over the last 60 frames)"), 1u);
  EXPECT_EQ(log.Count("  88090190  ext  5  never called"), 1u) << log.Text();
  // Only rows 2 and 5 are called, which leaves 99 of the 101.
  EXPECT_EQ(log.Count("never called"), 99u);
  // Row 2 is called once in each of the 300 frames, so the total is 300 and the average 1.00.
  EXPECT_EQ(log.Count("  88090768  ext  1  calls      300  per frame     1.00  first r3-r8 00001000 "
                      "00000000 00000000 00000000 00000000 00000000 lr 00000000"),
            1u);
  char line[160];
  snprintf(line, sizeof line,
           "d3d trace: most common r3 %08X (120 calls); 3 calls written to userdata/d3d_frame.txt", device);
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
  const std::string frame_text = testkit::ReadWholeFile(folder.Path("userdata") / "d3d_frame.txt");
  EXPECT_EQ(frame_text.rfind("# calls to the D3D entry points during frame 299: address r3 r4 r5 r6 r7 r8 "
                             "lr\r\n88090768  00001000 00000000 00000000 00000000 00000000 00000000  lr "
                             "00000000\r\n",
                             0),
            0u);
  // The header and the three calls of frame 299: one of row 2 and two of row 5.
  EXPECT_EQ(testkit::SplitLines(frame_text).size(), 4u);
  const std::string bin = testkit::ReadWholeFile(folder.Path("userdata") / "d3d_device.bin");
  ASSERT_EQ(bin.size(), 32768u);
  EXPECT_EQ(LoadBE32(bin.data()), 0xD3D0D3D0u);
  // Once per process: later frames report nothing.
  TraceD3dFrame();
  EXPECT_EQ(log.Count("d3d trace: frame 300 report"), 1u);
}

// An r3 that is common but points at uncommitted memory must cost only the device dump; the list
// of calls is still written.
TEST_F(D3dHooks, DeviceDumpNeedsCommittedMemory) {
  D3dDiagnosticSwitches().trace = true;
  InFolder folder;
  testkit::LogCapture log;
  for (int frame = 0; frame < 300; ++frame) {
    if (frame >= 240) Call(7, 0x00700000);  // nothing committed there
    TraceD3dFrame();
  }
  EXPECT_EQ(log.Count("d3d trace: 00700000 is not 32768 bytes of committed guest memory; d3d_device.bin "
                      "not written"),
            1u);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("userdata") / "d3d_device.bin"));
  // This test makes no userdata folder, so the file also shows that the report creates it.
  EXPECT_TRUE(std::filesystem::exists(folder.Path("userdata") / "d3d_frame.txt"));
}

TEST_F(D3dHooks, ShaderBlobsAreCapturedOnce) {
  D3dDiagnosticSwitches().shader_dump = true;
  InFolder folder;
  // Builds a blob header in guest memory: a flags word, then two sizes, 16 and the rest, that add
  // up to the whole. For 36 bytes they are 16 and 20.
  auto blob = [](uint32_t size, uint32_t flags, uint8_t fill) {
    const uint32_t a = testkit::GuestScratch(size < 64 ? 64 : size);
    uint8_t* p = GuestToHost(a);
    std::memset(p, fill, size);
    StoreBE32(p, flags);
    // Rewrites the upper three bytes of the flags word, so only the low byte of the flags argument
    // makes a difference.
    p[0] = 0x10, p[1] = 0x2A, p[2] = 0x11;
    StoreBE32(p + 4, 16);
    StoreBE32(p + 8, size - 16);
    return a;
  };
  const uint32_t small = blob(36, 0x102A1101, 0x5A);
  // One byte more than 1 MiB. Its header is otherwise well formed, and it must not be captured.
  const uint32_t huge = blob(0x100001, 0x102A1100, 0x11);
  testkit::LogCapture log;
  alignas(64) PPCContext ctx{};
  ctx.r3 = 0x8000;  // below 0x10000: not looked at
  ctx.r4 = huge;
  ctx.r5 = small;
  ctx.r6 = 0x00700000;  // not committed
  ctx.lr = 0x82001234;
  // Four argument registers hold candidates, but only r5 points at a blob that qualifies, so one
  // message and one file are expected.
  SlotOf(Row(18))(ctx, GuestBase());
  ctx.r3 = small;
  // The same blob again, through another entry and another register, must add neither a message
  // nor a file.
  SlotOf(Row(21))(ctx, GuestBase());
  const auto messages = log.Messages();
  ASSERT_EQ(log.Count("shader capture:"), 1u) << log.Text();
  EXPECT_EQ(log.Count("shader capture: vertex shader "), 1u);
  char tail[120];
  snprintf(tail, sizeof tail, " (36 bytes, flags 102A1101) passed to 88093360 at %08X, lr 82001234", small);
  EXPECT_EQ(log.Count(tail), 1u) << log.Text();
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder.Path("userdata") / "shaders")) {
    ++files;
    EXPECT_EQ(std::filesystem::file_size(e.path()), 36u);
  }
  EXPECT_EQ(files, 1);
}

}  // namespace

namespace {
TEST_F(D3dHooks, DeviceCreationIsHookedAtStartUp) {
  // No window or device in this program: the start only counts its calls.
  static int starts = 0;
  SetVideoStartForTests([] {
    ++starts;
    return false;
  });
  InstallD3dHooks();
  testkit::LogCapture log;
  const uint32_t slot = testkit::GuestScratch(4);
  // The slot stands for the place where CreateDevice leaves the new device's address; the hook
  // finds the slot through r8.
  StoreBE32(GuestToHost(slot), 0x4D000010);
  alignas(64) PPCContext ctx{};
  ctx.r8 = slot;
  SlotOf(0x880A71E0)(ctx, GuestBase());
  // Row 77 runs body 77 + 77, so the hook kept the game's answer.
  EXPECT_EQ(ctx.r3, standin::kBodyAnswer + 77 + 77);  // the game's own CreateDevice ran
  ctx.r8 = 0;  // no slot: the recorded device is logged again
  SlotOf(0x880A71E0)(ctx, GuestBase());
  EXPECT_EQ(log.Count("host video: CreateDevice -> device 4D000010"), 2u) << log.Text();
  EXPECT_EQ(starts, 1);  // the second CreateDevice starts nothing
  EXPECT_FALSE(VideoReady());  // a failed start stays failed
  EXPECT_EQ(GuestDevice(), 0x4D000010u);
  // The device-value entry runs the game's own body and keeps its answer.
  ctx.r3 = 0;
  SlotOf(0x8809B9C0)(ctx, GuestBase());
  // The exact answer is not checked here, only that it is above the base value all bodies add to.
  EXPECT_GT(ctx.r3, standin::kBodyAnswer);  // the game's own body answered
  EXPECT_EQ(GuestDeviceValue(), static_cast<uint32_t>(ctx.r3));
  // Hooks stay in a table shared by the whole process, so they are taken off for the tests that
  // expect plain bodies.
  RegisterD3dHook(0x8809B9C0, nullptr);
  RegisterD3dHook(0x880A71E0, nullptr);
}
}  // namespace

namespace {
// Both shader-creation entries register the blob their caller passes and run
// the game's own body.
TEST_F(D3dHooks, ShaderCreationIsHookedAtStartUp) {
  SetVideoStartForTests([] { return false; });
  InstallD3dHooks();
  // Starts from an empty registry, so that the count at the end covers just the two blobs made
  // here.
  ResetShaderRegistryForTests();
  for (uint32_t entry : {0x88093740u, 0x88093360u}) {
    testkit::XenosBlobFields fields;
    // The entry address serves as the first microcode word only to make the two blobs differ;
    // equal blobs could not be relied on to give two keys.
    fields.microcode = {entry, 2, 3};
    const std::string blob = testkit::MakeXenosShaderBlob(fields);
    const uint32_t at = testkit::GuestScratch(static_cast<uint32_t>(blob.size()));
    std::memcpy(GuestToHost(at), blob.data(), blob.size());
    alignas(64) PPCContext ctx{};
    ctx.r3 = at;
    SlotOf(entry)(ctx, GuestBase());
    EXPECT_GT(ctx.r3, standin::kBodyAnswer) << "the game's own body answered";
  }
  EXPECT_EQ(Shaders().by_key.size(), 2u);
  ResetShaderRegistryForTests();
}
}  // namespace
