/*
 * Calls the input imports by name as the guest would, with arguments in r3 to r5 and records in
 * one committed guest page, then checks the result in r3 and the bytes written. Each test has its
 * own fake devices, whose clock, keys and pads it changes between calls. The keystroke queue and
 * the packet numbers belong to the imports and outlive a single test, so the queue is drained
 * before each one and packet numbers are compared only with an earlier reading.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"
#include "services/xam/test_support/fake_input_devices.h"

namespace {

constexpr uint32_t kRecord = 0x00F00000;  // guest scratch page
// Far enough into the page that the user word and the records written at kRecord don't overlap.
constexpr uint32_t kUser = kRecord + 0x100;

class InputImports : public ::testing::Test {
 protected:
  // Done once for all tests here; the range must be reserved before a page of it can be committed.
  static void SetUpTestSuite() {
    ASSERT_TRUE(ReserveGuestMemory());
    ASSERT_TRUE(CommitGuestMemory(kRecord, 0x1000));
  }
  // The devices member already exists at this point, so these calls read the fresh fake. The
  // record address is 0, so the events are dropped.
  void SetUp() override {
    // Start from an empty keystroke queue with every key released.
    while (Call("XamInputGetKeystrokeEx", 0, 1, 0) == 0) {
    }
  }

  uint32_t Call(const char* name, uint64_t r3, uint64_t r4, uint64_t r5) {
    PPCFunc* fn = FindGuestImport(name);
    EXPECT_NE(fn, nullptr) << name;
    // This value is none of the codes the tests expect, and being nonzero it also ends the loop in
    // SetUp.
    if (!fn) return 0xFFFFFFFF;
    PPCContext ctx{};
    ctx.r3 = r3;
    ctx.r4 = r4;
    ctx.r5 = r5;
    fn(ctx, GuestBase());
    return static_cast<uint32_t>(ctx.r3);
  }
  uint8_t* Guest(uint32_t address) { return GuestToHost(address); }

  FakeInputDevices devices;
};

TEST_F(InputImports, PadsOneToThreeAnswer1167WithoutControllers) {
  for (const char* name : {"XamInputGetState", "XamInputGetCapabilities", "XamInputSetState"}) {
    // Pads 1 to 3 have no controller, while 4 and 9 are outside the range; both cases give the
    // same code.
    for (uint32_t pad : {1u, 2u, 3u, 4u, 9u}) {
      EXPECT_EQ(Call(name, pad, 0, kRecord), 1167u) << name << " pad " << pad;
    }
    EXPECT_EQ(Call(name, 0, 0, kRecord), 0u) << name;
    EXPECT_EQ(Call(name, 255, 0, kRecord), 0u) << name << " (255 means pad 0)";
  }
}

TEST_F(InputImports, StateWritesBigEndianAndCountsPacketsOnChange) {
  devices.connected[0] = true;
  // In field order: buttons, two triggers, four axes. The axes include both 16-bit extremes to
  // show that the sign survives.
  devices.pads[0] = {0x1010, 7, 200, -2, 300, -32768, 32767};
  ASSERT_EQ(Call("XamInputGetState", 0, 0, kRecord), 0u);
  const uint8_t* p = Guest(kRecord);
  // Kept as the base for the later checks, since earlier tests may already have raised the number.
  const uint32_t packet = LoadBE32(p);
  EXPECT_EQ(LoadBE16(p + 4), 0x1010);
  EXPECT_EQ(p[6], 7);
  EXPECT_EQ(p[7], 200);
  EXPECT_EQ(static_cast<int16_t>(LoadBE16(p + 8)), -2);
  EXPECT_EQ(static_cast<int16_t>(LoadBE16(p + 10)), 300);
  EXPECT_EQ(static_cast<int16_t>(LoadBE16(p + 12)), -32768);
  EXPECT_EQ(static_cast<int16_t>(LoadBE16(p + 14)), 32767);

  ASSERT_EQ(Call("XamInputGetState", 0, 0, kRecord), 0u);
  EXPECT_EQ(LoadBE32(p), packet) << "no change, same packet";
  // The keystroke and capability imports do not advance the packet number.
  devices.pads[0].right_y = 5;
  // These two write 0x200 further on, so the state record behind p isn't overwritten.
  Call("XamInputGetCapabilities", 0, 0, kRecord + 0x200);
  Call("XamInputGetKeystrokeEx", 0, 1, kRecord + 0x200);
  ASSERT_EQ(Call("XamInputGetState", 0, 0, kRecord), 0u);
  EXPECT_EQ(LoadBE32(p), packet + 1);
  EXPECT_EQ(LoadBE16(p + 14), 5);
}

TEST_F(InputImports, CapabilitiesOfAConnectedPad) {
  devices.connected[3] = true;
  // The fill shows that the zero bytes in the expected record are really written.
  memset(Guest(kRecord), 0xAB, 20);
  ASSERT_EQ(Call("XamInputGetCapabilities", 3, 0, kRecord), 0u);
  const uint8_t expected[20] = {1,    1,    0,    0,    0xF3, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0,
                                0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(memcmp(Guest(kRecord), expected, 20), 0);
}

TEST_F(InputImports, VibrationGoesToTheHostPad) {
  StoreBE16(Guest(kRecord), 0x1234);
  StoreBE16(Guest(kRecord + 2), 0xFEDC);
  ASSERT_EQ(Call("XamInputSetState", 0, 0, kRecord), 0u);
  EXPECT_EQ(devices.vibrated_pad, 0u);
  EXPECT_EQ(devices.left_motor, 0x1234);
  EXPECT_EQ(devices.right_motor, 0xFEDC);
  // Needed for the next call to succeed, because pads other than 0 answer by whether they can be
  // read.
  devices.connected[1] = true;
  EXPECT_EQ(Call("XamInputSetState", 1, 0, kRecord), 0u);
  EXPECT_EQ(devices.vibrated_pad, 1u);
}

TEST_F(InputImports, KeystrokesForOneUserOrAny) {
  devices.keys = {VK_SPACE, VK_RETURN};
  devices.now_ms += 1;  // the keyboard is read again 1 ms after the last read
  // A null user pointer takes any pad's oldest event and writes no user.
  ASSERT_EQ(Call("XamInputGetKeystrokeEx", 0, 1, kRecord), 0u);
  const uint8_t* k = Guest(kRecord);
  // The event of the space key comes first; the one of the return key stays in the queue as
  // 0x5814.
  EXPECT_EQ(LoadBE16(k), 0x5800);
  EXPECT_EQ(LoadBE16(k + 2), 0);
  EXPECT_EQ(LoadBE16(k + 4), 1);
  EXPECT_EQ(k[6], 0);
  EXPECT_EQ(k[7], 0);

  // Asking for user 1 must neither return nor use up the event waiting for pad 0.
  StoreBE32(Guest(kUser), 1);
  EXPECT_EQ(Call("XamInputGetKeystrokeEx", kUser, 1, kRecord), 4306u)
      << "only pad 0 has events";
  // An empty answer leaves the user word as it was.
  EXPECT_EQ(LoadBE32(Guest(kUser)), 1u);

  StoreBE32(Guest(kUser), 0);
  ASSERT_EQ(Call("XamInputGetKeystrokeEx", kUser, 1, kRecord), 0u);
  EXPECT_EQ(LoadBE16(k), 0x5814) << "pad 0's START stayed queued";
  EXPECT_EQ(LoadBE16(k + 4), 1);

  // Both keys go up at once, and the release of 0x5800 is again the first to come out.
  devices.keys.clear();
  devices.now_ms += 1;
  StoreBE32(Guest(kUser), 255);
  // Flags of 0 are accepted like 1, and a stored 255 asks for any pad as a null pointer does.
  ASSERT_EQ(Call("XamInputGetKeystrokeEx", kUser, 0, kRecord), 0u);
  EXPECT_EQ(LoadBE16(k), 0x5800);
  EXPECT_EQ(LoadBE16(k + 4), 2) << "released";
  EXPECT_EQ(LoadBE32(Guest(kUser)), 0u) << "the user index is written back";
}

TEST_F(InputImports, KeystrokeFlagsOtherThanTheGamepadAnswer1167) {
  EXPECT_EQ(Call("XamInputGetKeystrokeEx", 0, 2, kRecord), 1167u);
  // Cut to 8 bits this is 3, which has bit 0 set, so the call gets past the flag check and finds
  // the queue empty.
  EXPECT_EQ(Call("XamInputGetKeystrokeEx", 0, 0x103, kRecord), 4306u);
}

}  // namespace
