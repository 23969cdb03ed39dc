/*
 * Tests the counted import stubs through their log lines and counts. The counts belong to the
 * process and are never reset, so the tests either use names of their own or compare with the
 * count before the call.
 */
#include "runtime/binding/unimplemented_imports.h"

#include <gtest/gtest.h>

#include "runtime/binding/guest_import.h"
#include "runtime/startup_steps.h"
#include "tests/support/log_capture.h"

namespace {

// A name that was never called has no entry and counts as 0.
uint64_t CountOf(const std::string& name) {
  for (const auto& [n, count] : UnimplementedImportCounts())
    if (n == name) return count;
  return 0;
}

TEST(UnimplementedImports, FiftyCallsAreLoggedTheFiftiethSaysSoAndAllAreCounted) {
  testkit::LogCapture log;
  alignas(64) PPCContext ctx{};
  for (int i = 1; i <= 51; ++i) {
    // A different r3 per call shows which call a log line belongs to, and that r3 was logged
    // before it was set to 0.
    ctx.r3 = static_cast<uint64_t>(i);
    ctx.r4 = 0x44;
    ctx.lr = 0x82001000;
    ReportUnimplementedImport(ctx, "TestStubFiftyOne");
    EXPECT_EQ(ctx.r3, 0u);
  }
  const std::vector<std::string> lines = log.Messages();
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[0], "import TestStubFiftyOne                     r3=00000001 r4=00000044 "
                      "r5=00000000 r6=00000000 lr=82001000");
  // The 50th line has index 49 and r3 = 0x32 = 50. The 51st call adds no line but still counts.
  EXPECT_EQ(lines[49], "import TestStubFiftyOne                     r3=00000032 r4=00000044 "
                       "r5=00000000 r6=00000000 lr=82001000  (further calls only counted)");
  EXPECT_EQ(CountOf("TestStubFiftyOne"), 51u);
}

TEST(UnimplementedImports, SummaryListsNamesInByteOrderWithTheirCounts) {
  alignas(64) PPCContext ctx{};
  ReportUnimplementedImport(ctx, "__TestStubUnderscore");
  ReportUnimplementedImport(ctx, "TestStubUpper");
  ReportUnimplementedImport(ctx, "TestStubUpper");
  testkit::LogCapture log;
  PrintUnimplementedImports();
  const std::vector<std::string> lines = log.Messages();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("unimplemented imports called: ", 0), 0u);
  // The count is right-aligned in 8 columns after two blanks, which puts 9 blanks before a single
  // digit.
  const auto upper = std::find(lines.begin(), lines.end(), "         2  TestStubUpper");
  const auto under = std::find(lines.begin(), lines.end(), "         1  __TestStubUnderscore");
  ASSERT_NE(upper, lines.end());
  ASSERT_NE(under, lines.end());
  EXPECT_LT(upper, under);  // capitals sort before "_"
  // One heading and one line for each name, including names that other tests called.
  EXPECT_EQ(lines.size(), 1 + UnimplementedImportCounts().size());
}

TEST(UnimplementedImports, ListedCountedStubsAnswerZeroUnderTheirOwnName) {
  PPCFunc* stub = FindGuestImport("XamVoiceCreate");
  ASSERT_NE(stub, nullptr);
  alignas(64) PPCContext ctx{};
  ctx.r3 = 0x1234;
  const uint64_t before = CountOf("XamVoiceCreate");
  stub(ctx, nullptr);
  EXPECT_EQ(ctx.r3, 0u);
  EXPECT_EQ(CountOf("XamVoiceCreate"), before + 1);
}

}  // namespace
