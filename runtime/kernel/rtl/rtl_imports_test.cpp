/*
 * Checks the runtime library's string, memory and status imports, along with the configuration
 * query, by calling each by name on a guest context and then reading guest memory and r3. Inputs
 * and results are laid out big-endian in guest scratch blocks. Many tests fill a buffer with a
 * marker or look just past the expected end, so that writing too much fails as surely as writing
 * too little. Some reuse one context for several calls, setting again the registers that the next
 * call depends on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/nt_status.h"
#include "tests/support/guest_scratch.h"

namespace {

using testkit::CallImport;
using testkit::GuestCString;
using testkit::GuestScratch;
using testkit::MakeGuestContext;

// Host copy of the 8-byte guest string record: two 16-bit sizes in bytes, then the 32-bit guest
// address of the text.
struct Counted {
  uint16_t length, maximum;
  uint32_t buffer;
};
// Reads the fields at offsets 0, 2 and 4, swapping each from big-endian.
Counted ReadCounted(uint32_t a) {
  return {LoadBE16(GuestToHost(a)), LoadBE16(GuestToHost(a + 2)), LoadBE32(GuestToHost(a + 4))};
}

TEST(RtlStrings, InitAnsiAndUnicode) {
  PPCContext ctx = MakeGuestContext();
  const uint32_t rec = GuestScratch(8);
  const uint32_t text = GuestCString("abc");
  ctx.r3 = rec;
  ctx.r4 = text;
  CallImport("RtlInitAnsiString", ctx);
  Counted s = ReadCounted(rec);
  EXPECT_EQ(s.length, 3);
  // The maximum includes the terminator, the length doesn't: 3 and 3 + 1.
  EXPECT_EQ(s.maximum, 4);
  EXPECT_EQ(s.buffer, text);
  EXPECT_EQ(ctx.r3, rec);  // kept

  const uint32_t wide = testkit::GuestWideString(u"abcd");
  ctx.r3 = rec;
  ctx.r4 = wide;
  CallImport("RtlInitUnicodeString", ctx);
  s = ReadCounted(rec);
  // Sizes are bytes, not units: four units make 8, and the 2-byte terminator makes the maximum 10.
  EXPECT_EQ(s.length, 8);
  EXPECT_EQ(s.maximum, 10);

  // A null source must clear the record, which still holds the previous call's values.
  ctx.r3 = rec;
  ctx.r4 = 0;
  CallImport("RtlInitAnsiString", ctx);
  s = ReadCounted(rec);
  EXPECT_EQ(s.length | s.maximum | s.buffer, 0u);
}

TEST(RtlStrings, UnicodeToAnsiWithoutAllocation) {
  const uint32_t src = GuestScratch(8), dst = GuestScratch(8), out = GuestScratch(8);
  // Prepares both records again before each call. The destination has room for 5 bytes, its length
  // starts as the marker 0x7777 and its text as 0xAA, so an untouched destination can be
  // recognized.
  auto setup = [&](const std::u16string& text) {
    StoreBE16(GuestToHost(src), static_cast<uint16_t>(2 * text.size()));
    StoreBE16(GuestToHost(src + 2), static_cast<uint16_t>(2 * text.size() + 2));
    StoreBE32(GuestToHost(src + 4), testkit::GuestWideString(text));
    StoreBE16(GuestToHost(dst), 0x7777);
    StoreBE16(GuestToHost(dst + 2), 5);
    StoreBE32(GuestToHost(dst + 4), out);
    std::memset(GuestToHost(out), 0xAA, 8);
  };
  PPCContext ctx = MakeGuestContext();
  // Five characters and a terminator need 6 bytes but only 5 fit. The call must answer 0x80000005
  // and leave both the length and the text as they were.
  setup(u"abcde");
  ctx.r3 = dst;
  ctx.r4 = src;
  ctx.r5 = 0;
  CallImport("RtlUnicodeStringToAnsiString", ctx);
  EXPECT_EQ(ctx.r3, 0x80000005u);
  EXPECT_EQ(ReadCounted(dst).length, 0x7777);
  EXPECT_EQ(*GuestToHost(out), 0xAA);

  // Four characters and the terminator fill the 5 bytes exactly. U+00E9 fits in one byte and is
  // kept as 0xE9, while U+20AC doesn't and becomes '?'.
  setup(u"a\u00e9\u20acd");
  ctx.r3 = dst;
  ctx.r4 = src;
  ctx.r5 = 0;
  CallImport("RtlUnicodeStringToAnsiString", ctx);
  EXPECT_EQ(ctx.r3, 0u);
  EXPECT_EQ(ReadCounted(dst).length, 4);
  EXPECT_EQ(ReadCounted(dst).maximum, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(GuestToHost(out)), 5), std::string("a\xE9?d\0", 5));
}

TEST(RtlStrings, UnicodeToAnsiAllocatesAndFrees) {
  const uint32_t src = GuestScratch(8), dst = GuestScratch(8);
  StoreBE16(GuestToHost(src), 6);
  StoreBE16(GuestToHost(src + 2), 8);
  StoreBE32(GuestToHost(src + 4), testkit::GuestWideString(u"xyz"));
  PPCContext ctx = MakeGuestContext();
  ctx.r3 = dst;
  ctx.r4 = src;
  // With r5 set the import provides the text buffer itself, so the destination record needs no
  // setup.
  ctx.r5 = 1;
  CallImport("RtlUnicodeStringToAnsiString", ctx);
  ASSERT_EQ(ctx.r3, 0u);
  const Counted s = ReadCounted(dst);
  EXPECT_EQ(s.length, 3);
  EXPECT_EQ(s.maximum, 4);
  // Stops here on a null buffer, since the next check reads through that address.
  ASSERT_NE(s.buffer, 0u);
  EXPECT_EQ(testkit::ReadGuestCString(s.buffer), "xyz");
  // The free takes the record, not the text address, and must also zero its three fields.
  ctx.r3 = dst;
  CallImport("RtlFreeAnsiString", ctx);
  const Counted freed = ReadCounted(dst);
  EXPECT_EQ(freed.length | freed.maximum | freed.buffer, 0u);
}

TEST(RtlStrings, CountedConversions) {
  PPCContext ctx = MakeGuestContext();
  const uint32_t dst = GuestScratch(16), written = GuestScratch(4);
  ctx.r3 = dst;
  ctx.r4 = 6;  // room for 3 units
  ctx.r5 = written;
  ctx.r6 = GuestCString("abcdef");
  ctx.r7 = 6;
  CallImport("RtlMultiByteToUnicodeN", ctx);
  // The count written back is in bytes: three units are 6, although six characters were offered.
  EXPECT_EQ(LoadBE32(GuestToHost(written)), 6u);
  EXPECT_EQ(LoadBE16(GuestToHost(dst + 4)), 'c');
  // The unit after the third must still be 0, so the output stopped at its limit.
  EXPECT_EQ(LoadBE16(GuestToHost(dst + 6)), 0);

  const uint32_t narrow = GuestScratch(8);
  ctx.r3 = narrow;
  ctx.r4 = 8;
  ctx.r5 = written;
  ctx.r6 = testkit::GuestWideString(u"\u20acb");
  // Source size in bytes: two units give two output characters.
  ctx.r7 = 4;
  CallImport("RtlUnicodeToMultiByteN", ctx);
  EXPECT_EQ(LoadBE32(GuestToHost(written)), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(GuestToHost(narrow)), 2), "?b");
}

TEST(RtlStrings, CompareStringN) {
  struct Case {
    const char* a;
    uint32_t la;
    const char* b;
    uint32_t lb;
    bool ignore_case;
    int64_t expected;
  };
  // The result is a difference, not just a sign: 'W' - 'w' is 87 - 119 = -32. When one text is a
  // prefix of the other the lengths decide, 2 - 3 = -1.
  const Case cases[] = {
      {"abc", 3, "abd", 3, false, -1},
      {"ab", 2, "abc", 3, false, -1},
      {"Word", 4, "wORD", 4, true, 0},
      {"Word", 4, "wORD", 4, false, 'W' - 'w'},
      {"abc", 0xFFFFFFFF, "abc", 0xFFFFFFFF, false, 0},
  };
  for (const Case& c : cases) {
    PPCContext ctx = MakeGuestContext();
    ctx.r3 = GuestCString(c.a);
    ctx.r4 = c.la;
    ctx.r5 = GuestCString(c.b);
    ctx.r6 = c.lb;
    ctx.r7 = c.ignore_case;
    CallImport("RtlCompareStringN", ctx);
    // Compared as a signed 64-bit value, so a negative result must be sign-extended through the
    // whole register.
    EXPECT_EQ(static_cast<int64_t>(ctx.r3), c.expected) << c.a << " " << c.b;
  }
}

TEST(RtlStrings, UpcaseUnicodeChar) {
  PPCContext ctx = MakeGuestContext();
  ctx.r3 = 'q';
  CallImport("RtlUpcaseUnicodeChar", ctx);
  EXPECT_EQ(ctx.r3, static_cast<uint64_t>('Q'));
}

TEST(RtlMemory, FillAndCompareWords) {
  const uint32_t block = GuestScratch(16);
  PPCContext ctx = MakeGuestContext();
  ctx.r3 = block;
  // 11 / 4 leaves two whole words; the 3 bytes left over aren't filled, so the word at offset 8
  // stays 0.
  ctx.r4 = 11;  // two whole words
  ctx.r5 = 0xDEADBEEF;
  CallImport("RtlFillMemoryUlong", ctx);
  EXPECT_EQ(LoadBE32(GuestToHost(block + 4)), 0xDEADBEEFu);
  EXPECT_EQ(LoadBE32(GuestToHost(block + 8)), 0u);
  ctx.r3 = block;
  ctx.r4 = 16;
  ctx.r5 = 0xDEADBEEF;
  CallImport("RtlCompareMemoryUlong", ctx);
  // The compare answers the matching length in bytes: two words match and the third, 0, ends the
  // run at 8.
  EXPECT_EQ(ctx.r3, 8u);
  ctx.r3 = block;
  ctx.r4 = 3;
  CallImport("RtlFillMemoryUlong", ctx);  // fewer than 4 bytes: nothing
  EXPECT_EQ(LoadBE32(GuestToHost(block + 8)), 0u);
}

TEST(RtlStatus, ErrorNumbers) {
  // Pairs of status and expected error number. Different statuses may share an error, as
  // 0xC000000F and 0xC0000034 both give 2, and 0x80070057 gives its own low 16 bits, 0x57.
  const std::pair<uint32_t, uint32_t> rows[] = {
      {0, 0},          {0x102, 258},    {0x80000005, 234}, {0xC0000008, 6},  {0xC000000D, 87},
      {0xC000000F, 2}, {0xC0000011, 38}, {0xC0000017, 8},  {0xC0000022, 5},  {0xC0000034, 2},
      {0xC0000035, 183}, {0xC000003A, 3}, {0x80070057, 0x57}, {0xC0000001, 317},
      {0x80000006, 18}, {0x103, 997}};
  for (auto [status, error] : rows) {
    PPCContext ctx = MakeGuestContext();
    ctx.r3 = status;
    CallImport("RtlNtStatusToDosError", ctx);
    EXPECT_EQ(ctx.r3, error) << std::hex << status;
  }
}

TEST(XConfig, SettingsAndSizes) {
  struct Case {
    uint16_t category, setting, size;
    uint32_t expected;
  };
  // A size of 4 or more expects the value as a big-endian word at the start; the size of 2 expects
  // just its low byte there. Setting 14 is therefore asked for with both 8 and 2 bytes.
  const Case cases[] = {{3, 9, 4, 1}, {3, 14, 8, 103}, {7, 7, 8, 0}, {3, 14, 2, 103 & 0xFF}};
  for (const Case& c : cases) {
    const uint32_t buffer = GuestScratch(8), size_out = GuestScratch(2);
    std::memset(GuestToHost(buffer), 0xAA, 8);
    PPCContext ctx = MakeGuestContext();
    ctx.r3 = c.category;
    ctx.r4 = c.setting;
    ctx.r5 = buffer;
    ctx.r6 = c.size;
    ctx.r7 = size_out;
    CallImport("ExGetXConfigSetting", ctx);
    EXPECT_EQ(ctx.r3, 0u);
    EXPECT_EQ(LoadBE16(GuestToHost(size_out)), c.size);
    if (c.size >= 4) EXPECT_EQ(LoadBE32(GuestToHost(buffer)), c.expected);
    else EXPECT_EQ(*GuestToHost(buffer), c.expected);
    // Bytes after the value and within the requested size must be zeroed: 4 to 7 for a size of 8,
    // byte 1 for a size of 2.
    for (uint32_t i = std::max<uint32_t>(c.size >= 4 ? 4 : 1, 1); i < c.size; ++i)
      EXPECT_EQ(*GuestToHost(buffer + i), 0) << i;
    // Beyond the requested size the 0xAA fill must survive.
    for (uint32_t i = c.size; i < 8; ++i) EXPECT_EQ(*GuestToHost(buffer + i), 0xAA) << i;
  }
}

}  // namespace
