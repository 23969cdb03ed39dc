#include "net/online_settings.h"

#include <gtest/gtest.h>

TEST(OnlineSettings, Switch) {
  EXPECT_FALSE(OnlineSwitchOn(nullptr));
  EXPECT_FALSE(OnlineSwitchOn(""));
  EXPECT_FALSE(OnlineSwitchOn("0"));
  EXPECT_TRUE(OnlineSwitchOn("00"));
  EXPECT_TRUE(OnlineSwitchOn("1"));
  EXPECT_TRUE(OnlineSwitchOn("no"));
}

TEST(OnlineSettings, DottedAddresses) {
  const uint32_t loopback = 0x0100007F;
  EXPECT_EQ(ParseDottedIpv4(nullptr), loopback);
  EXPECT_EQ(ParseDottedIpv4("10.1.2.3"), 0x0302010Au);
  EXPECT_EQ(ParseDottedIpv4("255.255.255.255"), 0xFFFFFFFFu);
  for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", "a.b.c.d", "1..2.3",
                          "0001.2.3.4"}) {
    EXPECT_EQ(ParseDottedIpv4(bad), loopback) << bad;
  }
}
