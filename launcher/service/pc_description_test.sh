#!/usr/bin/env bash
# The PC description under Wine against what Linux itself reports.
# pc_description_test.sh WINRUN TEST_PROGRAM
set -u
winrun=$1 program=$2
export GV_EXPECT_WINE=$(wine --version 2>/dev/null | head -1)
export GV_EXPECT_LINUX=$(. /etc/os-release && echo "$PRETTY_NAME")
export GV_EXPECT_CPU=$(grep -m1 '^model name' /proc/cpuinfo | sed 's/^[^:]*: *//; s/ *$//')
export GV_EXPECT_THREADS=$(grep -c '^processor' /proc/cpuinfo)
export GV_EXPECT_MEM_KB=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo)
export GV_EXPECT_USER=$(id -un) GV_EXPECT_HOST=$(hostname)
product=$(head -1 /sys/class/dmi/id/product_name 2>/dev/null | sed 's/[ \r]*$//')
vendor=$(head -1 /sys/class/dmi/id/sys_vendor 2>/dev/null | sed 's/[ \r]*$//')
if [ -n "$product" ]; then
  export GV_EXPECT_COMPUTER="${vendor:+$vendor }$product"
else
  export GV_EXPECT_COMPUTER="(none)"
fi
exec "$winrun" "$program" --gtest_brief=1 --gtest_filter='PcDescription.UnderWine'
