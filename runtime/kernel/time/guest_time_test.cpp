/*
 * Tests the counter scaling, the conversion between file times and calendar fields, the guest time
 * imports and the clock thread. Pure conversions run from tables of values, while running clocks
 * are checked against a second clock with a tolerance. The import tests put big-endian input in
 * guest memory, call the import by name with its arguments in r3 and r4, and read the result back
 * from guest memory.
 */
#include "runtime/kernel/time/guest_time.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "runtime/binding/guest_import.h"
#include "runtime/binding/host_table.h"
#include "runtime/kernel/time/clock_thread.h"
#include "runtime/kernel/test_support/kernel_fixture.h"
#include "runtime/kernel/time/time_fields.h"
#include "runtime/log/log.h"

namespace {
using namespace kerneltest;

struct ScaleCase {
  uint64_t count, frequency, rate, expected;
};

class CounterScaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CounterScaling, IsExactAndFreeOfOverflow) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(ScaleCounter(c.count, c.frequency, c.rate), c.expected);
}

// The expected values can be worked by hand: 3 counts at 10 MHz are 3 x 100 = 300 ns, 1 count at 3
// Hz gives 50,000,000 / 3 cut to 16,666,666, and 2^62 / 2^30 leaves 2^32 seconds of 50,000,000
// ticks.
INSTANTIATE_TEST_SUITE_P(
    Values, CounterScaling,
    ::testing::Values(ScaleCase{10'000'000, 10'000'000, 50'000'000, 50'000'000},
                      ScaleCase{3, 10'000'000, 1'000'000'000, 300},
                      ScaleCase{1, 3, 50'000'000, 16'666'666},  // truncated
                      // A counter near 2^62: count x rate alone would overflow.
                      ScaleCase{1ull << 62, 1ull << 30, 50'000'000, 50'000'000ull << 32},
                      ScaleCase{(1ull << 62) + 12345, 3'000'000'000, 1'000'000'000,
                                1537228672809133416ull},
                      ScaleCase{~0ull, 1, 2, ~0ull}));  // saturates

TEST(GuestTime, TimeBaseRunsAtTheReportedFrequency) {
  PPCContext ctx{};
  FindGuestImport("KeQueryPerformanceFrequency")(ctx, nullptr);
  EXPECT_EQ(ctx.r3, 50'000'000u);
  // The nanosecond readings enclose the time base readings, so any delay between the paired calls
  // makes the expected value slightly larger than the measured one.
  const int64_t ns0 = NowNs();
  const uint64_t tb0 = VoskMftb();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const uint64_t tb1 = VoskMftb();
  const int64_t ns1 = NowNs();
  // Both read the same counter: the time base advances 50 ticks per microsecond.
  const double expected = static_cast<double>(ns1 - ns0) * 0.05;
  // A 200 ms sleep is 200,000,000 ns x 0.05 = 10,000,000 ticks, with 1% plus 100 ticks allowed for
  // the gap between paired readings.
  EXPECT_NEAR(static_cast<double>(tb1 - tb0), expected, expected * 0.01 + 100);
  // At least 100 ms of ticks must have passed. Without this, two clocks that both stood still
  // would satisfy the check above with a difference of 0.
  EXPECT_GT(tb1 - tb0, 50'000'000u / 10);
}

TEST(GuestTime, HostTableSlotOneIsTheTimeBase) {
  EXPECT_EQ(HostTable()[1], reinterpret_cast<const void*>(&VoskMftb));
}

TEST(GuestTime, HostFileTimeIsTheSystemTime) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const uint64_t system = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  const uint64_t ours = HostFileTime();
  // The smaller value is taken from the larger because the types are unsigned; the wrong order
  // would wrap to a huge number.
  EXPECT_LT(ours > system ? ours - system : system - ours, 10'000'000u);  // within 1 s
}

struct CalendarCase {
  uint64_t file_time;
  TimeFields fields;
};

class Calendar : public ::testing::TestWithParam<CalendarCase> {};

// The field conversion is checked for each member, then reversed from the expected fields, so an
// error in one direction can't hide one in the other.
TEST_P(Calendar, ConvertsBothWays) {
  const CalendarCase& c = GetParam();
  TimeFields f{};
  ASSERT_TRUE(FileTimeToTimeFields(c.file_time, &f));
  EXPECT_EQ(f.year, c.fields.year);
  EXPECT_EQ(f.month, c.fields.month);
  EXPECT_EQ(f.day, c.fields.day);
  EXPECT_EQ(f.hour, c.fields.hour);
  EXPECT_EQ(f.minute, c.fields.minute);
  EXPECT_EQ(f.second, c.fields.second);
  EXPECT_EQ(f.milliseconds, c.fields.milliseconds);
  EXPECT_EQ(f.weekday, c.fields.weekday);
  uint64_t back = 0;
  ASSERT_TRUE(TimeFieldsToFileTime(c.fields, &back));
  // Fields hold nothing finer than a millisecond, so the way back loses the remainder:
  // 134421264000009999 returns as 134421264000000000.
  EXPECT_EQ(back, c.file_time / 10000 * 10000);
}

// The rows cover the epoch itself, the Unix epoch, a leap day in a century year divisible by 400,
// and a time 9999 units past a full second that must not round up.
INSTANTIATE_TEST_SUITE_P(
    Dates, Calendar,
    ::testing::Values(
        CalendarCase{0, {1601, 1, 1, 0, 0, 0, 0, 1}},  // a Monday
        CalendarCase{116444736000000000ull, {1970, 1, 1, 0, 0, 0, 0, 4}},
        CalendarCase{125963012967890000ull, {2000, 2, 29, 12, 34, 56, 789, 2}},
        CalendarCase{134421264000009999ull, {2026, 12, 19, 4, 0, 0, 0, 6}}));

// Refusals cover a file time with its top bit set, then fields out of range one at a time,
// including 29 February in a common year and 31 April. The value 42 must survive them all, which
// shows that a refusal leaves the output alone.
TEST(Calendar, RefusesWhatHasNoCalendarForm) {
  TimeFields f{};
  EXPECT_FALSE(FileTimeToTimeFields(0x8000000000000000ull, &f));
  uint64_t out = 42;
  for (const TimeFields& bad : {TimeFields{2020, 13, 1, 0, 0, 0, 0, 0},
                                TimeFields{2020, 0, 1, 0, 0, 0, 0, 0},
                                TimeFields{2021, 2, 29, 0, 0, 0, 0, 0},
                                TimeFields{2020, 4, 31, 0, 0, 0, 0, 0},
                                TimeFields{2020, 1, 1, 24, 0, 0, 0, 0},
                                TimeFields{2020, 1, 1, 0, 60, 0, 0, 0},
                                TimeFields{2020, 1, 1, 0, 0, 0, 1000, 0},
                                TimeFields{1600, 12, 31, 0, 0, 0, 0, 0}}) {
    EXPECT_FALSE(TimeFieldsToFileTime(bad, &out)) << bad.year << "-" << bad.month << "-" << bad.day;
  }
  EXPECT_EQ(out, 42u);
}

class TimeImports : public KernelTest {
 protected:
  void Call(const char* name, uint32_t r3, uint32_t r4) {
    ctx_.r3 = r3;
    ctx_.r4 = r4;
    FindGuestImport(name)(ctx_, GuestBase());
  }
};

TEST_F(TimeImports, TimeToFieldsWritesEightBigEndianFields) {
  const uint32_t time = RuntimeHeapAlloc(8, 8);
  const uint32_t fields = RuntimeHeapAlloc(16, 8);
  StoreBE64(GuestToHost(time), 125963012967890000ull);
  Call("RtlTimeToTimeFields", time, fields);
  const uint16_t expected[8] = {2000, 2, 29, 12, 34, 56, 789, 2};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(LoadBE16(GuestToHost(fields + 2 * i)), expected[i]) << i;
  EXPECT_EQ(ctx_.r3, time);  // kept

  // This value has its top bit set and no calendar form. The fields still hold the date from the
  // first call, so reading zeros proves that the import cleared them.
  StoreBE64(GuestToHost(time), 0xFFFFFFFFFFFFFFFFull);
  Call("RtlTimeToTimeFields", time, fields);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(LoadBE16(GuestToHost(fields + 2 * i)), 0) << i;
}

TEST_F(TimeImports, FieldsToTimeIgnoresWeekdayAndRefusesMonth13) {
  const uint32_t fields = RuntimeHeapAlloc(16, 8);
  const uint32_t time = RuntimeHeapAlloc(8, 8);
  // 1601-01-01 is file time 0. The output is preset to 0x1111 so that a zero there can only come
  // from the call.
  const uint16_t values[8] = {1601, 1, 1, 0, 0, 0, 0, 5};  // wrong weekday
  for (int i = 0; i < 8; ++i) StoreBE16(GuestToHost(fields + 2 * i), values[i]);
  StoreBE64(GuestToHost(time), 0x1111);
  Call("RtlTimeFieldsToTime", fields, time);
  EXPECT_EQ(ctx_.r3, 1u);
  EXPECT_EQ(LoadBE64(GuestToHost(time)), 0u);

  // Offset 2 is the month, the second of the 16-bit fields.
  StoreBE16(GuestToHost(fields + 2), 13);
  StoreBE64(GuestToHost(time), 0x2222);
  Call("RtlTimeFieldsToTime", fields, time);
  EXPECT_EQ(ctx_.r3, 0u);
  EXPECT_EQ(LoadBE64(GuestToHost(time)), 0x2222u);  // untouched
}

TEST_F(TimeImports, QuerySystemTimeWritesTheFileTime) {
  const uint32_t time = RuntimeHeapAlloc(8, 8);
  // The written time must lie between a reading taken before the call and one taken after it.
  const uint64_t before = HostFileTime();
  Call("KeQuerySystemTime", time, 0);
  const uint64_t written = LoadBE64(GuestToHost(time));
  EXPECT_GE(written, before);
  EXPECT_LE(written, HostFileTime());
  EXPECT_EQ(ctx_.r3, time);
}

class ClockThreadTest : public KernelTest {};

TEST_F(ClockThreadTest, BundleTicksAreInterruptTimeInMilliseconds) {
  const uint32_t bundle = RuntimeHeapAlloc(kTimeStampBundleSize, 8);
  // Called directly, without the thread, so the values are exact: 123,456,789 / 10,000 is cut to
  // 12,345 ticks.
  WriteTimeStampBundle(bundle, 123'456'789, 0x0123456789ABCDEFull);
  EXPECT_EQ(LoadBE64(GuestToHost(bundle)), 123'456'789u);
  EXPECT_EQ(LoadBE64(GuestToHost(bundle + 8)), 0x0123456789ABCDEFull);
  EXPECT_EQ(LoadBE32(GuestToHost(bundle + 16)), 12'345u);
}

TEST_F(ClockThreadTest, RunsOnlyForAnImportedBundle) {
  EXPECT_FALSE(StartClockThreadAt(0));  // the image doesn't import it: no thread
  const uint32_t bundle = RuntimeHeapAlloc(kTimeStampBundleSize, 8);
  ASSERT_TRUE(StartClockThreadAt(bundle));
  // The thread keeps the bundle current: interrupt time since program load,
  // the system time, and the tick count derived from the same interrupt time.
  uint64_t first = 0;
  // Polls instead of trusting one sleep, since the new thread may be scheduled late; it gives up
  // after 5000 tries.
  for (int i = 0; i < 5000 && first == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    first = LoadBE64(GuestToHost(bundle));
  }
  ASSERT_NE(first, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const uint64_t later = LoadBE64(GuestToHost(bundle));
  EXPECT_GT(later, first);
  // The bundle value was read before this counter reading, so it can't be larger; the + 1 lets the
  // two be equal.
  EXPECT_LT(later, Counter100ns() - ClockStart100ns() + 1);
  const uint64_t system = LoadBE64(GuestToHost(bundle + 8));
  EXPECT_LT(HostFileTime() - system, 10'000'000u);
  const auto threads = RegisteredThreads();
  EXPECT_TRUE(std::any_of(threads.begin(), threads.end(), [](const RegisteredThread& t) {
    return std::string(t.name) == "clock";
  }));
}

}  // namespace
