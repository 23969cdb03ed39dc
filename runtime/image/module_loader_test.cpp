// The module loader and the XEX services in process: synthetic module files
// loaded into the built-in module records (with mapping lists of the test's
// own functions), and the XEX imports called as the game calls them.
#include "runtime/image/module_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/binding/call_indirect.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/image/guest_module.h"
#include "runtime/image/ordinal_names.h"
#include "runtime/startup_steps.h"
#include "runtime/test_support/import_call.h"
#include "runtime/log/text_convert.h"
#include "runtime/image/xex_image.h"
#include "runtime/image/xex_imports.h"
#include "runtime/image/xex_services.h"
#include "services/fs/guest_paths.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_program.h"
#include "tests/support/xex_writer.h"

namespace {

using testkit::kGameAMain;
using testkit::kGameASecond;

// The test's "recompiled" functions.
int g_entry_calls = 0;
// r3, r4 and r5 of the latest Entry call; SetUp doesn't clear them, so they mean something only
// after a call in the same test.
uint64_t g_entry_args[3];
// What Entry returns in r3. A test sets it to 0 to play a module that refuses to start; SetUp puts
// it back to 1.
uint64_t g_entry_answer = 1;
// Stands in for a module's entry point: it records its arguments before it overwrites r3, which is
// both the first argument and the return value.
void Entry(PPCContext& ctx, uint8_t*) {
  ++g_entry_calls;
  g_entry_args[0] = ctx.r3;
  g_entry_args[1] = ctx.r4;
  g_entry_args[2] = ctx.r5;
  ctx.r3 = g_entry_answer;
}
// A second function with an address of its own, so a lookup that lands in the wrong table slot is
// told apart from Entry.
void Other(PPCContext& ctx, uint8_t*) { ctx.r3 = 77; }

// Two mappings inside the code range and one below it. The loader stores the first two and logs
// the third, but its count is 3.
const PPCFuncMapping kMainMappings[] = {{kGameAMain.code_base, &Entry},
                                        {kGameAMain.code_base + 0x40, &Other},
                                        {0x82000000, &Other},  // outside the code range
                                        {0, nullptr}};
const PPCFuncMapping kSecondMappings[] = {{kGameASecond.code_base, &Entry}, {0, nullptr}};
// The null host ends the list at its first row although the guest address is set, so the loader
// counts 0 functions.
const PPCFuncMapping kNoMappings[] = {{kGameAMain.code_base, nullptr}};

GuestModule& Main() { return MainGuestModule(); }
// Dereferenced without a check: the tests rely on a built-in record under this name.
GuestModule& Second() { return *FindGuestModuleRecord("RenderPlugin.xex.dll"); }

// What a test changes in a module record, kept to be put back afterwards so
// the tests of this program that bind the stand-in library see its records.
struct SavedModule {
  // Copies the fields that Reset and LoadModule change. The loaded flag is atomic, so it is read
  // with load() and kept as a plain bool.
  explicit SavedModule(GuestModule& m)
      : module(m), loaded(m.loaded.load()), mappings(m.mappings), entry_point(m.entry_point),
        xex_header(m.xex_header), module_record(m.module_record), export_table(m.export_table) {}
  // Puts back the record's fields only. Guest memory, heap blocks and the loader's data import map
  // keep what a test left there, so later tests run on top of it.
  void Restore() const {
    module.loaded.store(loaded);
    module.mappings = mappings;
    module.entry_point = entry_point;
    module.xex_header = xex_header;
    module.module_record = module_record;
    module.export_table = export_table;
  }
  // A reference to the live record, not a copy, so Restore writes to the same object that the
  // loader changed.
  GuestModule& module;
  bool loaded;
  const PPCFuncMapping* mappings;
  uint32_t entry_point, xex_header, module_record, export_table;
};

// Each test starts from modules that are not loaded.
void Reset(GuestModule& m, const PPCFuncMapping* mappings) {
  m.loaded.store(false);
  m.mappings = mappings;
  // Zeroed so that a nonzero value seen later must come from the load under test, and a zero one
  // shows that the load left the field alone.
  m.entry_point = m.xex_header = m.module_record = m.export_table = 0;
}

// Reads guest memory as the game does, big-endian; a word still in host order comes out with its
// bytes reversed.
uint32_t Word(uint32_t a) { return LoadBE32(GuestToHost(a)); }

// Puts a zero-terminated string in guest memory for imports that take a name pointer. The block is
// not freed.
uint32_t GuestText(const std::string& text) {
  const uint32_t a = RuntimeHeapAlloc(static_cast<uint32_t>(text.size()) + 1);
  std::memcpy(GuestToHost(a), text.c_str(), text.size() + 1);
  return a;
}

// Gives each test both modules unloaded and a temporary folder as the game's disc. The order in
// SetUp matters: the records are saved before Reset clears them, otherwise TearDown would restore
// the cleared values.
class ModuleLoader : public testing::Test {
 protected:
  // Once for the whole suite: the tests share one guest address space.
  static void SetUpTestSuite() { ASSERT_TRUE(ReserveGuestMemory()); }
  void SetUp() override {
    saved_.emplace_back(Main());
    saved_.emplace_back(Second());
    Reset(Main(), kMainMappings);
    Reset(Second(), kSecondMappings);
    g_entry_calls = 0;
    g_entry_answer = 1;
    // File names such as game:\RenderPlugin.xex.dll then resolve inside this test's own folder, so
    // a file written by another test isn't found.
    InitFileSystem(WideToUtf8((temp_.path() / L"disc").wstring()),
                   WideToUtf8((temp_.path() / L"userdata").wstring()));
    std::filesystem::create_directories(temp_.path() / L"disc");
  }
  void TearDown() override {
    for (const SavedModule& m : saved_) m.Restore();
  }
  // Writes a file into the disc folder and returns its host path, which LoadModule takes directly;
  // XexLoadImage reaches the same file through game:\.
  std::wstring Write(const wchar_t* name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path p = temp_.path() / L"disc" / name;
    testkit::WriteWholeFile(p, std::string(bytes.begin(), bytes.end()));
    return p.wstring();
  }
  testkit::TempFolder temp_;
  // Empty at the start of each test, because the framework makes a new fixture object for each
  // one.
  std::vector<SavedModule> saved_;
};

// Import records go at 0x82001100, inside the main module's image, so binding finds committed
// memory there.
constexpr uint32_t kRecords = 0x82001000 + 0x100;

// Follows one load from the file to each result: image bytes, module record, header copy, function
// table, log lines, and the XEX services that read the header copy.
TEST_F(ModuleLoader, MapsTheImageAndMakesItsRecords) {
  testkit::XexOptions o;
  o.image_base = kGameAMain.image_base;
  o.image_size = kGameAMain.image_size;
  o.entry_point = kGameAMain.code_base;
  o.compression = testkit::XexCompression::kBasic;
  o.stack_size = 0x80000;
  o.system_flags = 1u << 10;
  o.tls = testkit::XexTlsInfo{8, 0x82005000, 0x40, 0x20};
  std::vector<uint8_t> image = testkit::MakePeImage(o.image_size);
  // A marker at image offset 0x5000, which must appear at 0x82000000 + 0x5000 once the image is
  // mapped.
  image[0x5000] = 0xAB;
  const std::vector<uint8_t> file = testkit::WriteXex(o, image);
  testkit::LogCapture log;
  ASSERT_TRUE(LoadModule(Main(), Write(L"default.xex", file)));

  EXPECT_TRUE(Main().loaded.load());
  EXPECT_EQ(*GuestToHost(0x82005000), 0xAB);
  // The first page compared byte for byte shows that the image is copied without a change of byte
  // order.
  EXPECT_EQ(std::memcmp(GuestToHost(0x82000000), image.data(), 0x1000), 0);
  // Module record.
  const uint32_t r = Main().module_record;
  ASSERT_NE(r, 0u);
  // Offsets are written as numbers here, not through the module_record constants, so a changed
  // constant fails the test.
  EXPECT_EQ(Word(r + 24), 0x82000000u);
  EXPECT_EQ(Word(r + 28), 0x82000000u);
  EXPECT_EQ(Word(r + 32), 0x013B0000u);
  EXPECT_EQ(Word(r + 60), kGameAMain.code_base);
  EXPECT_EQ(LoadBE16(GuestToHost(r + 64)), 1u);
  EXPECT_EQ(Word(r + 88), Main().xex_header);
  // A field the loader doesn't write reads as zero.
  EXPECT_EQ(Word(r + 0), 0u);
  // Header copy: the file's first `header size` bytes, page aligned.
  const uint32_t h = Main().xex_header;
  EXPECT_EQ(h % 4096, 0u);
  EXPECT_EQ(std::memcmp(GuestToHost(h), file.data(), LoadBE32(file.data() + 8)), 0);
  EXPECT_EQ(MainXexHeader(), h);
  // Function table: the mappings inside the code range, counted all.
  EXPECT_EQ(FindGuestFunction(kGameAMain.code_base), &Entry);
  EXPECT_EQ(FindGuestFunction(kGameAMain.code_base + 0x40), &Other);
  // No mapping names +0x44. Its slot is at table + 0x88, right after that of +0x40 at table +
  // 0x80, so a wrong scale or an overlong write would show here.
  EXPECT_EQ(FindGuestFunction(kGameAMain.code_base + 0x44), nullptr);
  const std::vector<std::string> lines = log.Messages();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "loader: default.xex mapping 82000000 outside code range"),
            lines.end());
  // 0x013B0000 bytes are 20160 KB. The count of 3 includes the mapping that was reported as
  // outside the code range.
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "loader: default.xex mapped at 82000000 (20160 KB), 3 functions, entry 82240000"),
      lines.end())
      << log.Text();

  // Header fields by the three kinds of keys.
  EXPECT_EQ(XexHeaderField(h, 0x00020200), 0x80000u);
  EXPECT_EQ(MainStackSizeField(), 0x80000u);
  // This key gives the guest address of the field inside the header copy, not the value, so the
  // test reads through it to find the image base.
  const uint32_t base_field = XexHeaderField(h, 0x00010201);
  EXPECT_GT(base_field, h);
  EXPECT_EQ(Word(base_field), 0x82000000u);
  // This key gives the address of a larger structure; its first two words are the slot count and
  // the data address set in the options above.
  const uint32_t tls = XexHeaderField(h, 0x00020104);
  EXPECT_EQ(Word(tls), 8u);
  EXPECT_EQ(Word(tls + 4), 0x82005000u);
  // A key the header doesn't hold gives 0, and so does a null header on the next line.
  EXPECT_EQ(XexHeaderField(h, 0x00040006), 0u);
  EXPECT_EQ(XexHeaderField(0, 0x00020200), 0u);
  EXPECT_EQ(CallImport("RtlImageXexHeaderField", {h, 0x00020200})->r3, 0x80000u);
  // system_flags has just bit 10 set, so privilege 10 is granted and 11 is not.
  EXPECT_EQ(CallImport("XexCheckExecutablePrivilege", {10})->r3, 1u);
  EXPECT_EQ(CallImport("XexCheckExecutablePrivilege", {11})->r3, 0u);
  // Privileges past bit 31 must be refused, not wrapped: a shift count taken modulo 32 would turn
  // 42 into 10, which is set. The bit above the low 32 must not matter either.
  EXPECT_EQ(CallImport("XexCheckExecutablePrivilege", {32})->r3, 0u);
  EXPECT_EQ(CallImport("XexCheckExecutablePrivilege", {42 + (1ull << 32)})->r3, 0u);
}

// Covers what binding has to tell apart: known names, an unknown ordinal, an unknown library, a
// repeated name, a repeated record and both forms of thunk.
TEST_F(ModuleLoader, BindsDataImportsToSharedBlocks) {
  constexpr uint32_t a = kRecords;
  // The order of the addresses matters, as the loader decides by looking at the next record: a +
  // 0x40 is skipped because a + 0x44 after it is a thunk.
  const std::vector<testkit::XexImportLibrarySpec> libs = {
      {"xboxkrnl.exe", {a, a + 4, a + 8, a + 12, a + 16, a + 20, a + 0x40, a + 0x44, a + 0x60}},
      {"foo.dll", {a + 0x80, a}}};  // a record of the first library listed again
  // The words stored at those addresses. The low 16 bits are the ordinal, so 0x01000011 is a thunk
  // for ordinal 17, the same as its descriptor.
  const std::vector<std::pair<uint32_t, uint32_t>> words = {
      {a, 344},
      {a + 4, 403},
      {a + 8, 430},
      {a + 12, 448},
      {a + 16, 9999},
      {a + 20, 344},  // the same name twice
      {a + 0x40, 17},
      {a + 0x44, 0x01000011},  // a descriptor and its thunk
      {a + 0x60, 0x01000012},  // a thunk alone
      {a + 0x80, 1}};
  testkit::LogCapture log;
  ASSERT_TRUE(LoadModule(
      Main(), Write(L"default.xex", testkit::MakeModuleXex(kGameAMain, 0, libs, words))));

  // The record now holds the address of the block, so each value below is read through one more
  // step: record, then block.
  const uint32_t version = Word(a);
  EXPECT_EQ(version, FindDataExport("XboxKrnlVersion"));
  // Two records with ordinal 344 get one block, since blocks are kept by name and not by record.
  EXPECT_EQ(Word(a + 20), version);
  EXPECT_EQ(version % 256, 0u);
  EXPECT_EQ(LoadBE16(GuestToHost(version)), 2u);
  EXPECT_EQ(LoadBE16(GuestToHost(version + 4)), 17559u);
  EXPECT_EQ(Word(Word(a + 4)), Main().module_record);  // XexExecutableModuleHandle
  // Also checks the closing zero, without which the comparison would run on into the block.
  EXPECT_STREQ(reinterpret_cast<const char*>(GuestToHost(Word(a + 8))), "\"default.xex\"");
  EXPECT_EQ(Word(Word(a + 12)), 500u);  // VdGpuClockInMHz
  // Ordinal 9999 has no name and foo.dll has no name table, so both records get the block kept
  // under "?".
  EXPECT_EQ(Word(a + 16), FindDataExport("?"));
  EXPECT_EQ(Word(a + 0x80), FindDataExport("?"));
  // Nothing here imports this name, and asking for it gives 0 instead of making a block.
  EXPECT_EQ(FindDataExport("KeTimeStampBundle"), 0u);
  // The descriptor and both thunks stay as ParseXex left them.
  EXPECT_EQ(Word(a + 0x40), 0x11000000u);
  // The first and the last word of the stub, a PowerPC no-operation and a return, which are the
  // two words the loader compares.
  EXPECT_EQ(Word(a + 0x44), 0x60000000u);
  EXPECT_EQ(Word(a + 0x60 + 12), 0x4E800020u);

  const std::vector<std::string> lines = log.Messages();
  char expected[160];
  // The log shows the name with its "__imp__" prefix, while FindDataExport above is asked without
  // it: the loader strips it from the map key only.
  snprintf(
      expected, sizeof expected,
      "loader: default.xex data import xboxkrnl.exe!__imp__XboxKrnlVersion (#344) at %08X -> %08X",
      a, version);
  EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << log.Text();
  snprintf(expected, sizeof expected,
           "loader: default.xex data import foo.dll!? (#1) at %08X -> %08X", a + 0x80,
           FindDataExport("?"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << log.Text();
  // Six records at a to a + 20 and one at a + 0x80. The second listing of a, the descriptor and
  // the thunks add no line.
  EXPECT_EQ(log.Count("data import"), 7u);

  // A second module importing the same name shares the block and keeps its contents.
  StoreBE16(GuestToHost(version + 6), 0x5555);
  // The record lies in the second module's own image; only the block it ends up pointing to is
  // shared.
  const uint32_t b = kGameASecond.image_base + 0x1000;
  ASSERT_TRUE(LoadModule(
      Second(),
      Write(L"RenderPlugin.xex.dll", testkit::MakeModuleXex(kGameASecond, kGameASecond.code_base,
                                                            {{"xboxkrnl.exe", {b}}}, {{b, 344}}))));
  EXPECT_EQ(Word(b), version);
  // Filling the block again would have put 0 at this offset, so 0x5555 shows that the second load
  // left the contents alone.
  EXPECT_EQ(LoadBE16(GuestToHost(version + 6)), 0x5555u);
}

// Builds an export table at image offset 0x3000: high half 0x8800, count 2, first ordinal 5, then
// the words 0x1234 and 0. Ordinal 5 therefore gives 0x8800 * 65536 + 0x1234 = 0x88001234.
TEST_F(ModuleLoader, ExportsByOrdinal) {
  testkit::XexOptions o;
  o.image_base = kGameASecond.image_base;
  o.image_size = kGameASecond.image_size;
  o.export_table = 0x88003000;
  std::vector<uint8_t> image = testkit::MakePeImage(o.image_size);
  for (auto [at, v] : std::initializer_list<std::pair<uint32_t, uint32_t>>{
           {0x3020, 0x8800}, {0x3024, 2}, {0x3028, 5}, {0x302C, 0x1234}, {0x3030, 0}}) {
    StoreBE32(image.data() + at, v);
  }
  ASSERT_TRUE(LoadModule(Second(), Write(L"RenderPlugin.xex.dll", testkit::WriteXex(o, image))));
  EXPECT_EQ(ModuleExportAddress(Second(), 5), 0x88001234u);
  EXPECT_EQ(ModuleExportAddress(Second(), 6), 0u);  // listed as 0
  EXPECT_EQ(ModuleExportAddress(Second(), 7), 0u);  // base + count
  // Below the first ordinal: without its own check, 4 - 5 would wrap to a huge index.
  EXPECT_EQ(ModuleExportAddress(Second(), 4), 0u);
  EXPECT_EQ(ModuleExportAddress(Main(), 5), 0u);  // not loaded

  const uint32_t out = RuntimeHeapAlloc(4);
  testkit::LogCapture log;
  auto ctx = CallImport("XexGetProcedureAddress", {Second().module_record, 5, out});
  EXPECT_EQ(ctx->r3, 0u);
  EXPECT_EQ(Word(out), 0x88001234u);
  // The output word still holds the address from the call before, so the 0 below shows that a
  // failed lookup clears it.
  ctx = CallImport("XexGetProcedureAddress", {Second().module_record, 7, out});
  EXPECT_EQ(ctx->r3, 0xC000007Au);
  EXPECT_EQ(Word(out), 0u);
  char expected[120];
  snprintf(expected, sizeof expected,
           "XexGetProcedureAddress(%08X, #7 RenderPlugin.xex.dll) -> 00000000 (not found)",
           Second().module_record);
  const auto lines = log.Messages();
  EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << log.Text();
}

// Two ends of what the loader accepts: a module without functions, and an ELF file, which has no
// XEX header to copy.
TEST_F(ModuleLoader, EmptyMappingListAndElfModule) {
  Reset(Main(), kNoMappings);
  testkit::LogCapture log;
  ASSERT_TRUE(LoadModule(Main(), Write(L"default.xex", testkit::MakeModuleXex(kGameAMain, 0))));
  EXPECT_EQ(log.Count("(20160 KB), 0 functions, entry 00000000"), 1u) << log.Text();

  const std::vector<uint8_t> elf =
      testkit::MakeElf(kGameASecond.image_size, kGameASecond.image_base, kGameASecond.code_base);
  ASSERT_TRUE(LoadModule(Second(), Write(L"RenderPlugin.xex.dll", elf)));
  // Both stay 0 because the file doesn't start with the XEX2 magic. The image, the entry point and
  // the function table are still set up.
  EXPECT_EQ(Second().module_record, 0u);
  EXPECT_EQ(Second().xex_header, 0u);
  EXPECT_EQ(Second().entry_point, kGameASecond.code_base);
  EXPECT_EQ(FindGuestFunction(kGameASecond.code_base), &Entry);
}

// A missing file and a file made for the other module both fail before anything is mapped, so the
// module stays unloaded.
TEST_F(ModuleLoader, RefusesFilesThatDontFitTheRecord) {
  testkit::LogCapture log;
  EXPECT_FALSE(LoadModule(Second(), (temp_.path() / L"disc" / L"none.xex").wstring()));
  EXPECT_EQ(log.Count("loader: can't read "), 1u);
  // A valid file, but built for the main module: its base 82000000 and size 013B0000 don't match
  // the second module's record.
  const std::wstring wrong = Write(L"wrong.xex", testkit::MakeModuleXex(kGameAMain, 0));
  EXPECT_FALSE(LoadModule(Second(), wrong));
  EXPECT_EQ(log.Count("wrong.xex has base 82000000 size 013B0000, expected 88000000/00510000 (did "
                      "the recompile use a different file?)"),
            1u)
      << log.Text();
  EXPECT_FALSE(Second().loaded.load());
}

// Three calls in a row: the file is missing, then it is loaded and its entry called, then it is
// found loaded and only counted.
TEST_F(ModuleLoader, XexLoadImageLoadsTheSecondModuleAndCallsItsEntryOnce) {
  const uint32_t out = RuntimeHeapAlloc(4);
  // Filled with ones so that the 0 expected after the failed call must have been written by it.
  StoreBE32(GuestToHost(out), 0xFFFFFFFF);
  testkit::LogCapture log;
  // Not there yet.
  auto ctx = CallImport("XexLoadImage", {GuestText("game:\\RenderPlugin.xex.dll"), 8, 0, out});
  EXPECT_EQ(ctx->r3, 0xC0000135u);
  EXPECT_EQ(Word(out), 0u);
  EXPECT_EQ(g_entry_calls, 0);

  // The same call succeeds once the file exists, so the earlier failure must not have left the
  // module marked as loaded or failed.
  Write(L"RenderPlugin.xex.dll", testkit::MakeModuleXex(kGameASecond, kGameASecond.code_base));
  ctx = CallImport("XexLoadImage", {GuestText("game:\\RenderPlugin.xex.dll"), 8, 0, out});
  EXPECT_EQ(ctx->r3, 0u);
  const uint32_t handle = Second().module_record;
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(Word(out), handle);
  EXPECT_EQ(g_entry_calls, 1);
  // The entry gets the module handle, the reason 1 for process attach, and 0.
  EXPECT_EQ(g_entry_args[0], handle);
  EXPECT_EQ(g_entry_args[1], 1u);
  EXPECT_EQ(g_entry_args[2], 0u);

  // Another spelling of the path must find the same module. The output pointer is 0 here, which
  // has to be accepted.
  ctx = CallImport("XexLoadImage", {GuestText("GAME:\\RENDERPLUGIN.XEX.DLL"), 0, 0, 0});
  EXPECT_EQ(ctx->r3, 0u);
  EXPECT_EQ(g_entry_calls, 1);
  // The loader stores a load count of 1 and the second successful call raises it to 2.
  EXPECT_EQ(LoadBE16(GuestToHost(handle + 64)), 2u);

  const auto lines = log.Messages();
  auto has = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_TRUE(has("XexLoadImage: calling RenderPlugin.xex.dll entry 88090000 (process attach)"))
      << log.Text();
  EXPECT_TRUE(has("XexLoadImage: RenderPlugin.xex.dll entry returned 1")) << log.Text();
  char expected[120];
  snprintf(expected, sizeof expected,
           "XexLoadImage(game:\\RenderPlugin.xex.dll, flags 8) -> handle %08X, status 00000000",
           handle);
  EXPECT_TRUE(has(expected)) << log.Text();
  EXPECT_TRUE(
      has("XexLoadImage(game:\\RenderPlugin.xex.dll, flags 8) -> handle 00000000, status C0000135"))
      << log.Text();
}

// An entry that returns 0 makes the call fail with C0000142, but the module isn't unloaded. The
// next call finds it loaded, answers 0 and doesn't run the entry again.
TEST_F(ModuleLoader, EntryAnsweringZeroFailsButTheModuleStays) {
  g_entry_answer = 0;
  Write(L"RenderPlugin.xex.dll", testkit::MakeModuleXex(kGameASecond, kGameASecond.code_base));
  auto ctx = CallImport("XexLoadImage", {GuestText("game:\\RenderPlugin.xex.dll"), 0, 0, 0});
  EXPECT_EQ(ctx->r3, 0xC0000142u);
  EXPECT_TRUE(Second().loaded.load());
  EXPECT_EQ(CallImport("XexLoadImage", {GuestText("game:\\RenderPlugin.xex.dll"), 0, 0, 0})->r3,
            0u);
  EXPECT_EQ(g_entry_calls, 1);
}

// A module's handle is the address of its record, and an ELF module has none. The load itself
// works, yet the caller gets C0000135 because there is no handle to give.
TEST_F(ModuleLoader, ElfModuleHasNoHandleToCountIn) {
  Write(L"RenderPlugin.xex.dll",
        testkit::MakeElf(kGameASecond.image_size, kGameASecond.image_base, kGameASecond.code_base));
  const uint32_t out = RuntimeHeapAlloc(4);
  auto ctx = CallImport("XexLoadImage", {GuestText("game:\\RenderPlugin.xex.dll"), 0, 0, out});
  EXPECT_TRUE(Second().loaded.load());
  EXPECT_EQ(ctx->r3, 0xC0000135u);
  // Loaded already: nothing is written through handle 0.
  ctx = CallImport("XexLoadImage", {GuestText("game:\\RenderPlugin.xex.dll"), 0, 0, out});
  // The load count would be at handle + 64, so counting through handle 0 would write to guest
  // address 64.
  EXPECT_EQ(ctx->r3, 0xC0000135u);
  EXPECT_EQ(Word(out), 0u);
}

TEST_F(ModuleLoader, SystemModulesAndHandles) {
  ASSERT_TRUE(LoadModule(Main(), Write(L"default.xex", testkit::MakeModuleXex(kGameAMain, 0))));
  const uint32_t out = RuntimeHeapAlloc(4);
  testkit::LogCapture log;
  // A null name asks for the main module, and the log prints it as (null).
  auto ctx = CallImport("XexGetModuleHandle", {0, out});
  EXPECT_EQ(ctx->r3, 0u);
  EXPECT_EQ(Word(out), Main().module_record);
  char expected[80];
  snprintf(expected, sizeof expected, "XexGetModuleHandle((null)) -> %08X", Main().module_record);
  EXPECT_EQ(log.Count(expected), 1u) << log.Text();

  // The system modules have handles although no such file was written to the disc folder.
  ctx = CallImport("XexLoadImage", {GuestText("xam.xex"), 0, 0, out});
  EXPECT_EQ(ctx->r3, 0u);
  const uint32_t xam = Word(out);
  EXPECT_NE(xam, 0u);
  // The folder part and the letter case are ignored when a system module is looked up.
  EXPECT_EQ(FindModuleHandle("\\System\\XAM.XEX"), xam);
  const uint32_t kernel = FindModuleHandle("xboxkrnl.exe");
  EXPECT_NE(kernel, 0u);
  EXPECT_NE(kernel, xam);
  EXPECT_EQ(FindModuleHandle("RenderPlugin.xex.dll"), 0u);  // not loaded
  EXPECT_EQ(CallImport("XexGetModuleHandle", {GuestText("foo.dll"), out})->r3, 0xC0000135u);
  EXPECT_EQ(Word(out), 0u);
  EXPECT_EQ(CallImport("XexUnloadImage", {xam})->r3, 0u);

  // A system export the host implements is handed out as a host thunk.
  ctx = CallImport("XexGetProcedureAddress", {xam, 490, out});
  EXPECT_EQ(ctx->r3, 0u);
  const uint32_t thunk = Word(out);
  // Host thunks lie in a range of their own, with 4 bytes for each, so the address must be inside
  // it and divisible by 4.
  EXPECT_GE(thunk, kHostThunkBase);
  EXPECT_LT(thunk, kHostThunkBase + 4 * kHostThunkCapacity);
  EXPECT_EQ(thunk % 4, 0u);
  EXPECT_EQ(CallImport("XexGetProcedureAddress", {xam, 490, 0})->r3, 0u);
  // Asking again must give the same thunk: the range is limited, and a new one per call would use
  // it up.
  ctx = CallImport("XexGetProcedureAddress", {xam, 490, out});
  EXPECT_EQ(Word(out), thunk);
  snprintf(expected, sizeof expected, "XexGetProcedureAddress(%08X, #490 __imp__XamAlloc) -> %08X",
           xam, thunk);
  // At least one, because this lookup was made several times above.
  EXPECT_GE(log.Count(expected), 1u) << log.Text();
  // A data export is no procedure; an unknown ordinal has no name.
  EXPECT_EQ(CallImport("XexGetProcedureAddress", {kernel, 173, out})->r3, 0xC000007Au);
  EXPECT_EQ(CallImport("XexGetProcedureAddress", {kernel, 2, out})->r3, 0xC000007Au);
  // A handle that belongs to no module fails in the same way as a missing ordinal.
  EXPECT_EQ(CallImport("XexGetProcedureAddress", {0x12345678, 1, out})->r3, 0xC000007Au);
  snprintf(expected, sizeof expected, "XexGetProcedureAddress(%08X, #2 ?) -> 00000000 (not found)",
           kernel);
  EXPECT_EQ(log.Count(expected), 1u) << log.Text();
}

// Checks the ordinal tables the loader names imports from, and the table that binds imports by
// name.
TEST(ImportNames, TablesOfBothKinds) {
  EXPECT_STREQ(KernelOrdinalNames().at(173), "__imp__KeTimeStampBundle");
  EXPECT_STREQ(KernelOrdinalNames().at(344), "__imp__XboxKrnlVersion");
  EXPECT_STREQ(KernelOrdinalNames().at(403), "__imp__XexExecutableModuleHandle");
  EXPECT_STREQ(KernelOrdinalNames().at(430), "__imp__ExLoadedCommandLine");
  EXPECT_STREQ(KernelOrdinalNames().at(448), "__imp__VdGpuClockInMHz");
  EXPECT_STREQ(XamOrdinalNames().at(490), "__imp__XamAlloc");
  // Compares addresses: the lookup hands out the table itself, not a copy. The next line shows
  // that library names are matched with their case.
  EXPECT_EQ(OrdinalNamesOf("xam.xex"), &XamOrdinalNames());
  EXPECT_EQ(OrdinalNamesOf("XAM.XEX"), nullptr);

  size_t n = 0;
  const ImportNameRow* rows = ImportNameTable();
  // A row with a null name ends the table. Neighbours are compared without case, and equal ones
  // are allowed, so the order holds for names that differ in case only.
  for (; rows[n].name; ++n) {
    EXPECT_NE(rows[n].host, nullptr) << rows[n].name;
    if (n > 0) {
      EXPECT_LE(strcasecmp(rows[n - 1].name, rows[n].name), 0) << rows[n].name;
    }
  }
  EXPECT_EQ(n, 299u + 11u);  // the host table's named imports and the name-only ones
  for (const char* name : {"HidReadKeys", "XMsgCompleteIORequest", "XamShowMessageBoxUI",
                           "NetDll_WSASendTo", "sprintf", "DbgBreakPoint"}) {
    EXPECT_NE(FindImportByName(name), nullptr) << name;
  }
  EXPECT_EQ(FindImportByName("xamalloc"), nullptr);  // exact compare
  // Both lookups must lead to the same function, or an import would behave differently depending
  // on how it was found.
  EXPECT_EQ(FindImportByName("XamAlloc"), FindGuestImport("XamAlloc"));
}

}  // namespace
