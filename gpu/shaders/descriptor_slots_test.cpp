/*
 * Tests the parsing of the slot count, the reuse and exhaustion of descriptor slots, and the
 * deferred release lists. Frame numbers are plain arguments to the allocator, so the tests move
 * time forward just by passing larger ones, while the release lists advance by calls to EndFrame.
 */
#include "gpu/shaders/descriptor_slots.h"

#include <gtest/gtest.h>

#include <memory>

#include "gpu/shaders/deferred_release.h"
#include "tests/support/log_capture.h"

namespace {

// A null text stands for an unset variable.
struct SlotCountCase {
  const char* text;
  uint32_t count;
};
class TextureSlotSetting : public testing::TestWithParam<SlotCountCase> {};

TEST_P(TextureSlotSetting, ClampedIntoItsRange) {
  EXPECT_EQ(ParseTextureSlotCount(GetParam().text), GetParam().count);
}

// Text without leading digits counts as 0 and is raised to 64, while a negative number gives the
// maximum. The twenty-digit value does not fit in 64 bits, so it passes only if parsing saturates.
INSTANTIATE_TEST_SUITE_P(
    Values, TextureSlotSetting,
    testing::Values(SlotCountCase{nullptr, 4096}, SlotCountCase{"10", 64}, SlotCountCase{"0", 64},
                    SlotCountCase{"64", 64}, SlotCountCase{"65", 65}, SlotCountCase{"1000", 1000},
                    SlotCountCase{"4096", 4096}, SlotCountCase{"100000", 4096},
                    SlotCountCase{"99999999999999999999", 4096}, SlotCountCase{"-5", 4096},
                    SlotCountCase{"abc", 64}, SlotCountCase{"", 64}, SlotCountCase{"300x", 300}));

TEST(DescriptorSlots, NewSlotsStartAfterTheDefaults) {
  DescriptorSlots slots(64);
  EXPECT_EQ(slots.AllocDescriptorSlot(0, 1), 2u);
  EXPECT_EQ(slots.AllocDescriptorSlot(1, 1), 1u);
  EXPECT_EQ(slots.AllocDescriptorSlot(2, 1), 1u);
  EXPECT_EQ(slots.Capacity(0), 64u);
  EXPECT_EQ(slots.Capacity(1), 256u);
}

TEST(DescriptorSlots, FreedSlotComesBackThreeFramesLater) {
  DescriptorSlots slots(64);
  uint32_t slot = slots.AllocDescriptorSlot(0, 10);
  ASSERT_EQ(slot, 2u);
  slots.FreeDescriptorSlot(0, slot, 10);
  EXPECT_EQ(slot, 0u);
  EXPECT_EQ(slots.Occupancy(0), 2u);  // the defaults 0 and 1 held, 2 queued
  // The queued slot 2 is due at 10 + 3 = 13, so frames 11 and 12 get the new slots 3 and 4.
  EXPECT_EQ(slots.AllocDescriptorSlot(0, 11), 3u);
  EXPECT_EQ(slots.AllocDescriptorSlot(0, 12), 4u);
  EXPECT_EQ(slots.AllocDescriptorSlot(0, 13), 2u);
}

TEST(DescriptorSlots, QueuedSlotNotYetDueAndFullHeapGivesZero) {
  DescriptorSlots slots(64);
  // Uses up slots 2 to 63, so from here on only the queue can supply one.
  for (uint32_t i = 2; i < 64; ++i) ASSERT_EQ(slots.AllocDescriptorSlot(0, 10), i);
  uint32_t slot = 5;
  slots.FreeDescriptorSlot(0, slot, 10);
  // At frame 12 slot 5 still has one frame to wait and no new slot is left, so the heap counts as
  // full.
  EXPECT_EQ(slots.AllocDescriptorSlot(0, 12), 0u);
  EXPECT_EQ(slots.AllocDescriptorSlot(0, 13), 5u);
}

TEST(DescriptorSlots, FreeingSlotZeroQueuesNothing) {
  DescriptorSlots slots(64);
  uint32_t none = 0;
  slots.FreeDescriptorSlot(1, none, 1);
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(slots.Occupancy(1), 1u);  // only the default
  // Frame 100 is far past the wait, so a wrongly queued entry would be handed out here in place of
  // the new slot 1.
  EXPECT_EQ(slots.AllocDescriptorSlot(1, 100), 1u);
}

TEST(DescriptorSlots, HeapOneHolds255NewSlotsThenSaysFullOnce) {
  DescriptorSlots slots(64);
  testkit::LogCapture log;
  for (uint32_t i = 1; i <= 255; ++i) ASSERT_EQ(slots.AllocDescriptorSlot(1, 1), i);
  EXPECT_EQ(slots.AllocDescriptorSlot(1, 1), 0u);
  // Fails in a different frame, which shows that the message is limited per heap and not per
  // frame.
  EXPECT_EQ(slots.AllocDescriptorSlot(1, 2), 0u);
  EXPECT_EQ(log.Count("host render: texture heap 1 full"), 1u);
}

TEST(DeferredRelease, ObjectsLiveUntilTheEndOfTheNextFrame) {
  DeferredReleaseLists lists;
  auto first = std::make_shared<int>(1);
  // Defer empties the caller's pointer, so this weak pointer expires exactly when the lists drop
  // their reference.
  std::weak_ptr<int> watch = first;
  std::unique_ptr<int> owned(new int(2));
  std::unique_ptr<int> none;
  lists.Defer(first);
  lists.Defer(owned);
  lists.Defer(none);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(lists.pending(), 2u);
  // The swap moves both objects to the previous list, and only the empty list that came back is
  // cleared.
  lists.EndFrame();  // the frame that used them may still run
  EXPECT_FALSE(watch.expired());
  // The second swap brings them back into the current list, which is then cleared.
  lists.EndFrame();  // its fence has passed
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(lists.pending(), 0u);
}

}  // namespace
