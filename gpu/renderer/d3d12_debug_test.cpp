// The debug aids' report lines: DRED breadcrumbs around the last completed
// operation, page faults, operation names, the message callback's limit;
// and on this runtime (Wine has no debug layer and no DRED) the start's
// settings that ask for them.
#include "gpu/renderer/d3d12_debug.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/log/wine_check.h"
#include "tests/support/log_capture.h"

namespace {

// The finished node sits behind the stalled one in the list, so a single command-list line shows
// that it was visited and left out.
TEST(DredReport, BreadcrumbsAroundTheLastCompletedOperation) {
  std::vector<int> history(20);
  // Operation numbers wrap at 16, which gives entry 17 the number 1 and lets the test tell an
  // entry's index from its operation.
  for (int i = 0; i < 20; ++i) history[i] = i % 16;
  const UINT32 completed = 10, done = 5;
  d3d12ext::AutoBreadcrumbNode finished{};
  finished.breadcrumb_count = 5;
  finished.last_breadcrumb_value = &done;  // all done: not reported
  finished.command_history = history.data();
  d3d12ext::AutoBreadcrumbNode node{};
  // A made-up pointer is enough because the report prints the address and never follows it.
  node.command_list = reinterpret_cast<ID3D12GraphicsCommandList*>(0x1234);
  node.breadcrumb_count = 20;
  node.last_breadcrumb_value = &completed;
  node.command_history = history.data();
  node.next = &finished;
  testkit::LogCapture log;
  LogDredBreadcrumbs(&node);
  EXPECT_EQ(log.Count("host video: DRED: command list "), 1u);
  EXPECT_EQ(log.Count(": 10 of 20 operations completed"), 1u);
  // The three spaces after the colon match the entry lines and not the command-list line. Eight
  // entries come before index 10, and eight start at it.
  EXPECT_EQ(log.Count("host video: DRED:   "), 16u);  // entries 2 to 17
  EXPECT_EQ(log.Count("host video: DRED:      1 "), 0u) << "from completed - 8";
  EXPECT_EQ(log.Count("host video: DRED:      2  (2)"), 0u);
  EXPECT_EQ(log.Count("host video: DRED:      2 EndEvent (2)"), 1u);
  // Operation 10 has no name, which leaves two spaces before the parenthesis.
  EXPECT_EQ(log.Count("host video: DRED:   -> 10  (10)"), 1u);
  EXPECT_EQ(log.Count("host video: DRED:      15 ResourceBarrier (15)"), 1u);
  EXPECT_EQ(log.Count("host video: DRED:      17 SetMarker (1"), 0u);
  EXPECT_EQ(log.Count("host video: DRED:      17 BeginEvent (1)"), 1u);
  EXPECT_EQ(log.Count("host video: DRED:      18 "), 0u) << "to completed + 8";
}

// With no completed value the arrow belongs on entry 0, and the count of 3 ends the window before
// its usual eight entries.
TEST(DredReport, NodeWithoutItsLastValueStartsAtZero) {
  const int history[3] = {3, 4, 8};
  d3d12ext::AutoBreadcrumbNode node{};
  node.breadcrumb_count = 3;
  node.command_history = history;
  testkit::LogCapture log;
  LogDredBreadcrumbs(&node);
  EXPECT_EQ(log.Count(": 0 of 3 operations completed"), 1u);
  EXPECT_EQ(log.Count("host video: DRED:   -> 0 DrawInstanced (3)"), 1u);
  EXPECT_EQ(log.Count("host video: DRED:      2 CopyTextureRegion (8)"), 1u);
}

TEST(DredReport, PageFaultAndItsAllocations) {
  const d3d12ext::AllocationNode freed{nullptr, nullptr, 19, nullptr};
  const d3d12ext::AllocationNode second{nullptr, nullptr, 21, nullptr};
  // Chained to a second node, so that both existing allocations are logged only if the list is
  // followed.
  const d3d12ext::AllocationNode first{nullptr, nullptr, 20, &second};
  testkit::LogCapture log;
  // Both lists are filled here, so the silence can come only from the zero address.
  LogDredPageFault({0, &first, &freed});
  EXPECT_EQ(log.Count("DRED"), 0u) << "no fault address: nothing";
  LogDredPageFault({0xABC000, &first, &freed});
  EXPECT_EQ(log.Count("host video: DRED: page fault at GPU VA ABC000"), 1u);
  EXPECT_EQ(log.Count("host video: DRED:   existing allocation type 20"), 1u);
  EXPECT_EQ(log.Count("host video: DRED:   existing allocation type 21"), 1u);
  EXPECT_EQ(log.Count("host video: DRED:   recently freed allocation type 19"), 1u);
}

// 16 and -1 sit just outside the table on either side; 5, 6, 10 and 13 are inside it but unnamed.
TEST(DredReport, OperationNames) {
  const struct {
    int op;
    const char* name;
  } cases[] = {{0, "SetMarker"}, {4, "DrawIndexedInstanced"}, {5, ""}, {6, ""}, {10, ""}, {11, "ResolveSubresource"},
               {12, "ClearRenderTargetView"}, {13, ""}, {14, "ClearDepthStencilView"}, {16, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_STREQ(DredOperationName(c.op), c.name) << c.op;
}

TEST(D3d12Messages, TwoHundredLinesThenOnlyCounted) {
  const uint32_t before = D3d12MessagesSeen();
  // The counter belongs to the process and has no reset, so a test that sends messages earlier in
  // the same run would break the numbers below.
  ASSERT_EQ(before, 0u) << "no message came before";
  testkit::LogCapture log;
  // Corruption has to carry the same ERROR label as an error.
  D3d12MessageCallback(D3D12_MESSAGE_CATEGORY_EXECUTION, D3D12_MESSAGE_SEVERITY_CORRUPTION,
                       static_cast<D3D12_MESSAGE_ID>(7), "first", nullptr);
  D3d12MessageCallback(D3D12_MESSAGE_CATEGORY_EXECUTION, D3D12_MESSAGE_SEVERITY_WARNING,
                       static_cast<D3D12_MESSAGE_ID>(8), "second", nullptr);
  for (int i = 0; i < 250; ++i)
    D3d12MessageCallback(D3D12_MESSAGE_CATEGORY_EXECUTION, D3D12_MESSAGE_SEVERITY_ERROR,
                         static_cast<D3D12_MESSAGE_ID>(9), "more", nullptr);
  EXPECT_EQ(log.Count("d3d12 ERROR 7: first"), 1u);
  EXPECT_EQ(log.Count("d3d12 warning 8: second"), 1u);
  // The first two messages used up two of the 200 lines, leaving 198 of these 250.
  EXPECT_EQ(log.Count("d3d12 ERROR 9: more"), 198u);
  // The count goes on past the limit: 2 + 250.
  EXPECT_EQ(D3d12MessagesSeen(), 252u);
}

// Wine's runtime answers the debug-interface function with an error: the
// start says DRED is unavailable and nothing of the debug layer.
TEST(DebugAids, UnavailableUnderWine) {
  // On a runtime where WineVersion() gives nothing, the interfaces may exist and the expectations
  // would not hold.
  if (!WineVersion()) GTEST_SKIP() << "Wine's runtime has neither";
  _putenv_s("VOSK_D3D12DEBUG", "1");
  _putenv_s("VOSK_DRED", "1");
  testkit::LogCapture log;
  EnableD3d12DebugAids();
  // The Windows C runtime removes a variable that is set to an empty string, so later calls in
  // this process find both aids off again.
  _putenv_s("VOSK_D3D12DEBUG", "");
  _putenv_s("VOSK_DRED", "");
  EXPECT_EQ(log.Count("host video: DRED unavailable"), 1u);
  EXPECT_EQ(log.Count("host video: DRED enabled"), 0u);
  EXPECT_EQ(log.Count("host video: D3D12 debug layer enabled"), 0u);
}

}  // namespace
