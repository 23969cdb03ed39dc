// A removed device (simulated: Wine's device is never removed) is reported
// once, where it was first seen; every check answers true from then on.
#include <gtest/gtest.h>

#include "gpu/renderer/video_device.h"
#include "gpu/video/video_objects.h"
#include "tests/support/log_capture.h"

namespace {

TEST(CheckDeviceRemoved, ReportedOnceAndAnsweredEveryTime) {
  ASSERT_TRUE(CreateVideoDevice());
  testkit::LogCapture log;
  EXPECT_FALSE(CheckDeviceRemoved("a frame"));
  SimulateDeviceRemovalForTests(static_cast<HRESULT>(0x887A0005));
  EXPECT_TRUE(CheckDeviceRemoved("one draw"));
  EXPECT_TRUE(CheckDeviceRemoved("a frame"));
  SimulateDeviceRemovalForTests(S_OK);
  EXPECT_EQ(log.Count("host video: the D3D12 device was removed"), 1u);
  EXPECT_EQ(log.Count("host video: the D3D12 device was removed (reason 887A0005), seen after one draw"), 1u);
  EXPECT_EQ(log.Count("host video: DRED:"), 0u) << "this device has no DRED data";
  EXPECT_FALSE(CheckDeviceRemoved("a frame"));
}

}  // namespace
