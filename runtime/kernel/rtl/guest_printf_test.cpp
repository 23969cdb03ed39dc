/*
 * Runs guest format strings through the sprintf, _snprintf and _vsnprintf imports and checks the
 * text, and in most tests the returned count, that comes back. Each test puts its format, strings
 * and result buffer in guest memory, loads the argument registers of a guest context as a guest
 * caller would, and calls the import by name. The expected values therefore cover the formatter,
 * the fetching of arguments from registers, stack or va_list, and the copy into the guest buffer
 * together.
 */
#include "runtime/kernel/rtl/guest_printf.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"

namespace {

using testkit::CallImport;
using testkit::GuestCString;
using testkit::MakeGuestContext;

// sprintf into a fresh buffer with the given register arguments (from r5 on).
std::string Sprintf(const std::string& format, std::initializer_list<uint64_t> args,
                    PPCContext* custom = nullptr) {
  // Works on a copy, so the caller's context keeps its registers. A custom context matters when
  // arguments were already stored relative to its r1.
  PPCContext ctx = custom ? *custom : MakeGuestContext();
  const uint32_t buffer = testkit::GuestScratch(8192);
  ctx.r3 = buffer;
  ctx.r4 = GuestCString(format);
  int index = 2;
  // Index 2 is r5, the first register after buffer and format. Six arguments reach r10; further
  // ones must be put on the guest stack by the test.
  for (uint64_t a : args) GuestRegister(ctx, 3 + index++) = a;
  CallImport("sprintf", ctx);
  std::string out = testkit::ReadGuestCString(buffer);
  EXPECT_EQ(ctx.r3, out.size());
  return out;
}

// One row of the table: args go to r5, r6 and so on, so a row holds at most six.
struct FormatCase {
  const char* format;
  std::vector<uint64_t> args;
  const char* expected;
};

class GuestPrintfCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(GuestPrintfCases, FormatsFromRegisters) {
  const FormatCase& c = GetParam();
  PPCContext ctx = MakeGuestContext();
  const uint32_t buffer = testkit::GuestScratch(8192);
  ctx.r3 = buffer;
  ctx.r4 = GuestCString(c.format);
  int index = 2;
  for (uint64_t a : c.args) GuestRegister(ctx, 3 + index++) = a;
  CallImport("sprintf", ctx);
  EXPECT_EQ(testkit::ReadGuestCString(buffer), c.expected) << c.format;
}

// Integers without a 64-bit prefix keep their low 32 bits: 0x1FFFFFFFF becomes 0xFFFFFFFF, printed
// as -1 or 4294967295. The h prefix doesn't narrow to 16 bits, so 70000 stays whole. A "*" width
// of -5 is written into the conversion as "-5", which pads on the right. %c masks 0x141 to 0x41,
// 'A'. Unknown or unfinished conversions come out as they were written.
INSTANTIATE_TEST_SUITE_P(
    Conversions, GuestPrintfCases,
    ::testing::Values(
        FormatCase{"%d", {0x1FFFFFFFFull}, "-1"},
        FormatCase{"%I64d", {static_cast<uint64_t>(-12345678901234ll)}, "-12345678901234"},
        FormatCase{"%lld|%llx", {0xFFFFFFFFFFull, 0xABCDEF012ull}, "1099511627775|abcdef012"},
        FormatCase{"%u %x %X %o", {0x1FFFFFFFFull, 255, 255, 8}, "4294967295 ff FF 10"},
        FormatCase{"%f", {0x3FF0000000000000ull}, "1.000000"},
        FormatCase{"%.2f|%e", {0x400921FB54442D18ull, 0x3FF0000000000000ull}, "3.14|1.000000e+00"},
        FormatCase{"%*d|", {static_cast<uint64_t>(-5), 42}, "42   |"},
        FormatCase{"%5d|%-5d|%05d", {42, 42, 42}, "   42|42   |00042"},
        FormatCase{"%hd", {70000}, "70000"},
        FormatCase{"%c%c", {0x141, 'b'}, "Ab"},
        FormatCase{"%p", {0x82001234}, "82001234"},
        FormatCase{"100%%", {}, "100%"},
        FormatCase{"%y", {}, "%y"},
        FormatCase{"end %", {}, "end %"},
        FormatCase{"%Iq", {}, "%Iq"},
        FormatCase{"%s", {0}, "(null)"}));

TEST(GuestPrintf, Strings) {
  const uint32_t ten = GuestCString("abcdefghij");
  // The precision also limits how many characters are read from the guest, so the read stops after
  // "abc".
  EXPECT_EQ(Sprintf("%.3s", {ten}), "abc");
  EXPECT_EQ(Sprintf("[%5s]", {GuestCString("ab")}), "[   ab]");
  EXPECT_EQ(Sprintf("%.*s", {3, ten}), "abc");
  // A negative "*" precision counts as none: the whole string.
  EXPECT_EQ(Sprintf("%.*s|", {static_cast<uint64_t>(-2), ten}), "abcdefghij|");
  EXPECT_EQ(Sprintf("%.*d|", {static_cast<uint64_t>(-1), 42}), "42|");

  // A UTF-16 string: "%S" and "%ls" print the low bytes; "%hS" and "%s" the
  // raw bytes of the same address up to the first 0 byte.
  const uint32_t wide = testkit::GuestWideString(u"Hi\u00e9");
  // Units are big-endian, so 'H' is stored as 00 48. The wide read gives 0x48, while a byte read
  // meets the 0 first and yields an empty text.
  EXPECT_EQ(Sprintf("%S", {wide}), "Hi\xE9");
  EXPECT_EQ(Sprintf("%ls", {wide}), "Hi\xE9");
  EXPECT_EQ(Sprintf("%hS", {wide}), "");
  EXPECT_EQ(Sprintf("%s", {wide}), "");
}

TEST(GuestPrintf, ArgumentsBeyondR10ComeFromTheStack) {
  // sprintf's arguments start at index 2 (r5); index 8 is the ninth word:
  // an integer at r1 + 80 (u64), a pointer at r1 + 84 (u32).
  PPCContext ctx = MakeGuestContext();
  const uint32_t sp = static_cast<uint32_t>(ctx.r1);
  // Index 8 lies at r1 + 16 + 8 * 8 = r1 + 80, and %d fetches all 8 bytes before keeping the low
  // half.
  StoreBE64(GuestToHost(sp + 80), 0xFFFFFFFFFFFFFFF9ull);  // -7 as 64 bits
  StoreBE64(GuestToHost(sp + 88), 0);
  // Index 9 has its slot at r1 + 88; a 32-bit fetch reads the low half, at r1 + 20 + 8 * 9 = r1 +
  // 92.
  StoreBE32(GuestToHost(sp + 92), GuestCString("stack"));
  // Six register arguments fill indices 2 to 7, so the seventh %d is the first to read the stack.
  // Passing ctx keeps the r1 that the slots were stored against.
  EXPECT_EQ(Sprintf("%d %d %d %d %d %d %d %s", {1, 2, 3, 4, 5, 6}, &ctx), "1 2 3 4 5 6 -7 stack");
}

TEST(GuestPrintf, CharacterZeroIsWrittenAndCounted) {
  PPCContext ctx = MakeGuestContext();
  const uint32_t buffer = testkit::GuestScratch(8);
  // The 0xAA fill shows which bytes the import wrote.
  std::memset(GuestToHost(buffer), 0xAA, 8);
  ctx.r3 = buffer;
  ctx.r4 = GuestCString("a%cb");
  ctx.r5 = 0;
  CallImport("sprintf", ctx);
  EXPECT_EQ(ctx.r3, 3u);
  // Three characters and the terminator make four bytes; the fifth must still be 0xAA.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(GuestToHost(buffer)), 5), std::string("a\0b\0\xAA", 5));
}

TEST(GuestPrintf, PercentNStoresTheLengthSoFar) {
  const uint32_t slot = testkit::GuestScratch(4);
  // %n consumes an argument but prints nothing; three characters precede it, so 3 is stored.
  EXPECT_EQ(Sprintf("abc%nde", {slot}), "abcde");
  EXPECT_EQ(LoadBE32(GuestToHost(slot)), 3u);
}

TEST(GuestPrintf, HugeWidthsAreCappedAndCut) {
  // A conversion other than a string is cut to 511 characters.
  EXPECT_EQ(Sprintf("%*d", {0x7FFFFFFF, 1}), std::string(511, ' '));
  // Digits stop accumulating once the value passes 4096: 9, 99, 999, 9999, then the cap makes it
  // 4096. The digit 1 would sit at the far right and is lost in the cut.
  EXPECT_EQ(Sprintf("%999999999d", {1}), std::string(511, ' '));
  // A string conversion keeps its full (capped) width.
  const std::string padded = Sprintf("%*s", {0x7FFFFFFF, GuestCString("x")});
  // 4095 spaces and the "x": the string path sizes its buffer from the width cap plus the text.
  EXPECT_EQ(padded.size(), 4096u);
  EXPECT_EQ(padded.back(), 'x');
}

TEST(GuestPrintf, SnprintfCountRules) {
  struct Case {
    uint32_t count;
    uint32_t result;
    std::string bytes;  // what the buffer holds afterwards (8 bytes)
  };
  // The text needs 7 bytes with its terminator, and min(7, count) bytes are copied. Only a count
  // below 6 makes the result 0xFFFFFFFF.
  const Case cases[] = {
      {4, 0xFFFFFFFF, std::string("abcd\xAA\xAA\xAA\xAA", 8)},  // cut, no terminator
      {6, 6, std::string("abcdef\xAA\xAA", 8)},                  // exactly count: no terminator
      {7, 6, std::string("abcdef\0\xAA", 8)},
  };
  for (const Case& c : cases) {
    PPCContext ctx = MakeGuestContext();
    const uint32_t buffer = testkit::GuestScratch(8);
    std::memset(GuestToHost(buffer), 0xAA, 8);
    ctx.r3 = buffer;
    ctx.r4 = c.count;
    ctx.r5 = GuestCString("%s");
    ctx.r6 = GuestCString("abcdef");
    CallImport("_snprintf", ctx);
    EXPECT_EQ(static_cast<uint32_t>(ctx.r3), c.result) << c.count;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(GuestToHost(buffer)), 8), c.bytes) << c.count;
  }
}

TEST(GuestPrintf, VsnprintfReadsTheVaList) {
  // Each va_list slot is 8 bytes: u64 values, u32 pointers in the low half.
  const uint32_t list = testkit::GuestScratch(32);
  StoreBE64(GuestToHost(list), static_cast<uint64_t>(-3));
  // The second slot starts at list + 8; its low half, where a 32-bit fetch reads, is at list + 12.
  StoreBE32(GuestToHost(list + 12), GuestCString("x"));
  StoreBE64(GuestToHost(list + 16), 0x3FF0000000000000ull);
  PPCContext ctx = MakeGuestContext();
  const uint32_t buffer = testkit::GuestScratch(64);
  ctx.r3 = buffer;
  ctx.r4 = 64;
  ctx.r5 = GuestCString("%d %s %.1f");
  ctx.r6 = list;
  CallImport("_vsnprintf", ctx);
  EXPECT_EQ(testkit::ReadGuestCString(buffer), "-3 x 1.0");
  EXPECT_EQ(ctx.r3, 8u);
}

}  // namespace
