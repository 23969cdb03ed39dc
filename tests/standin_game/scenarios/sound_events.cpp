// Game A's event ring and write watch under the host, as the game reaches
// them: a guest file read of default.xex, the coach-help package setup, and
// unpacking calls whose 256 KB outputs hold the tags "hDES", followed by a
// write into the first one's page and a file read into the second one's.
// Answers 0x600D, or 0xBAD00000 + the first step that failed.
#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin.h"
#include "tests/standin_game/tdb_engine.h"
#include "tests/support/tdb_builder.h"

namespace {

constexpr uint32_t kOutputSize = 0x40000;

void UnpackedOnce(PPCContext& ctx, uint8_t*) { ctx.r3 = 1; }

struct Guest {
  uint8_t* base;
  testkit::TdbBuilder memory;
  PPCContext& ctx;
  uint32_t iosb, handle_out;
  Guest(uint8_t* b, PPCContext& c)
      : base(b), memory(b, standin::kTdbRegionAddress, standin::kTdbRegionSize), ctx(c),
        iosb(memory.Allocate(8)), handle_out(memory.Allocate(8)) {}
  uint32_t Text(const char* text) {
    const uint32_t a = memory.Allocate(static_cast<uint32_t>(std::strlen(text) + 1));
    std::memcpy(base + a, text, std::strlen(text) + 1);
    return a;
  }
  // A page-aligned block.
  uint32_t Pages(uint32_t size) { return (memory.Allocate(size + 0x1000) + 0xFFF) & ~0xFFFu; }
  // The import on a copy of the context whose frame lies below the caller's.
  uint64_t Import(const char* name, std::initializer_list<uint64_t> args, uint32_t ninth = 0) {
    alignas(64) PPCContext c = ctx;
    c.r1 = (ctx.r1 & ~uint64_t{15}) - 512;
    uint64_t* r[] = {&c.r3, &c.r4, &c.r5, &c.r6, &c.r7, &c.r8, &c.r9, &c.r10};
    int i = 0;
    for (uint64_t a : args) *r[i++] = a;
    StoreBE32(base + c.r1 + 84, ninth);
    standin::CallImport(c, base, name);
    return c.r3;
  }
  uint32_t Open(const char* path) {
    const uint32_t attributes = memory.Allocate(32), text = Text(path);
    StoreBE32(base + attributes + 4, attributes + 16);
    StoreBE16(base + attributes + 16, static_cast<uint16_t>(std::strlen(path)));
    StoreBE16(base + attributes + 18, static_cast<uint16_t>(std::strlen(path) + 1));
    StoreBE32(base + attributes + 20, text);
    if (Import("NtCreateFile", {handle_out, 0x80000000u, attributes, iosb, 0, 0, 0, 1}) != 0) return 0;
    return LoadBE32(base + handle_out);
  }
  bool Read(uint32_t handle, uint32_t destination, uint32_t length) {
    const uint32_t offset = memory.Allocate(8);
    StoreBE64(base + offset, 0);
    return Import("NtReadFile", {handle, 0, 0, 0, iosb, destination, length, offset}) == 0 &&
           LoadBE32(base + iosb + 4) == length;
  }
  // An unpacking call (slot 385's function) whose output of 256 KB at
  // `output` holds the tags at `tag_offset`.
  void Unpack(uint32_t output, uint32_t tag_offset) {
    std::memcpy(base + output + tag_offset, "hDES", 4);
    const uint32_t stream = memory.Allocate(48), totals = memory.Allocate(24);
    StoreBE32(base + stream + 36, output + kOutputSize);
    StoreBE32(base + stream + 40, totals);
    StoreBE32(base + totals + 20, kOutputSize);
    alignas(64) PPCContext c = ctx;
    c.r3 = stream;
    standin::CallHooked(c, base, 0x8316C200);
  }
};

}  // namespace

STANDIN_SCENARIO(sound_events) {
  Guest g(base, ctx);
  uint32_t failed = 0, step = 0;
  auto expect = [&](bool ok) {
    ++step;
    if (!ok && failed == 0) failed = 0xBAD00000u + step;
  };
  // A guest read of a real file, then the coach-help package.
  const uint32_t file = g.Open("game:\\default.xex");
  expect(file != 0);
  const uint32_t buffer = g.Pages(0x1000);
  expect(g.Read(file, buffer, 0x100));
  expect(std::memcmp(base + buffer, "XEX2", 4) == 0);
  alignas(64) PPCContext c = ctx;
  c.r4 = g.Text("coachhelp");
  standin::CallHooked(c, base, 0x8253E708);

  // The write watch: an output arms its page; a write into it lands.
  standin::SetBodyOverride(76, &UnpackedOnce);
  const uint32_t first = g.Pages(kOutputSize), second = g.Pages(kOutputSize);
  g.Unpack(first, 0x3010);
  volatile uint8_t* written = base + first + 0x3020;
  *written = 0x5A;
  expect(*written == 0x5A);
  // The next output arms again; a file read into its page succeeds.
  g.Unpack(second, 0x1008);
  expect(g.Read(file, second + 0x1100, 0x100));
  expect(std::memcmp(base + second + 0x1100, "XEX2", 4) == 0);
  standin::SetBodyOverride(76, nullptr);
  ctx.r3 = failed ? failed : 0x600D;
}
