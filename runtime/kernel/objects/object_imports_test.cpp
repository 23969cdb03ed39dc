// The object imports: create, signal, wait, duplicate, close and reference
// by handle or guest record, and the network library's events.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "runtime/binding/guest_import.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/host_events.h"
#include "runtime/kernel/test_support/guest_functions.h"
#include "runtime/kernel/test_support/kernel_fixture.h"
#include "runtime/kernel/objects/waits.h"
#include "tests/support/log_capture.h"

namespace {
using namespace kerneltest;

// Fixture that drives the imports as guest code would: by name, with arguments in registers and
// results read back from guest memory. The tests look behind a handle with ObjectFromHandle to
// check that host object and guest header agree.
class ObjectImports : public KernelTest {
 protected:
  // Loads the arguments into r3 upward, runs the import on ctx_ and answers r3. The table has
  // eight registers, so more than eight arguments would run past it. Registers without an argument
  // keep what the previous call left there, so an optional address must be passed as an explicit
  // 0.
  uint64_t Call(const char* name, std::initializer_list<uint64_t> args) {
    PPCFunc* f = FindGuestImport(name);
    EXPECT_NE(f, nullptr) << name;
    uint64_t* reg[] = {&ctx_.r3, &ctx_.r4, &ctx_.r5, &ctx_.r6,
                       &ctx_.r7, &ctx_.r8, &ctx_.r9, &ctx_.r10};
    int i = 0;
    for (uint64_t a : args) *reg[i++] = a;
    if (f) f(ctx_, GuestBase());
    return ctx_.r3;
  }
  // Guest memory for an out parameter, its first word set big-endian. A start value the import
  // would not write shows whether the cell was touched.
  uint32_t Cell(uint32_t value = 0) {
    const uint32_t a = RuntimeHeapAlloc(8, 8);
    StoreBE32(GuestToHost(a), value);
    return a;
  }
  uint32_t Word(uint32_t address) { return LoadBE32(GuestToHost(address)); }
  // OBJECT_ATTRIBUTES naming `name`.
  uint32_t Attributes(const std::string& name) {
    // The name's address goes at +4 of the attributes; the string record holds the length at +0
    // and the buffer address at +4. The bytes are copied without a terminator, so the length alone
    // marks the end.
    const uint32_t attributes = RuntimeHeapAlloc(12, 4);
    const uint32_t string = RuntimeHeapAlloc(8, 4);
    const uint32_t buffer = RuntimeHeapAlloc(static_cast<uint32_t>(name.size()) + 1, 4);
    std::memcpy(GuestToHost(buffer), name.data(), name.size());
    StoreBE16(GuestToHost(string), static_cast<uint16_t>(name.size()));
    StoreBE32(GuestToHost(string + 4), buffer);
    StoreBE32(GuestToHost(attributes + 4), string);
    return attributes;
  }
  // Covers create imports that take the handle address in r3, the attributes in r4 (0 for an
  // unnamed object) and two arguments of their own in r5 and r6. Answers the new handle.
  uint32_t Created(const char* import, uint64_t a5, uint64_t a6, uint32_t attributes = 0) {
    const uint32_t out = Cell();
    EXPECT_EQ(Call(import, {out, attributes, a5, a6}), 0u) << import;
    return Word(out);
  }
  // A non-alertable wait. With 0 ms it polls: the object is tried once before the deadline is
  // looked at.
  uint64_t WaitOne(uint32_t handle, int64_t timeout_ms) {
    return Call("NtWaitForSingleObjectEx", {handle, 1, 0, GuestTimeout(Ms(timeout_ms))});
  }
};

TEST_F(ObjectImports, AutoResetEventCreatedSignalledSatisfiesOneWait) {
  const uint32_t event = Created("NtCreateEvent", 1, 1);
  EXPECT_EQ(WaitOne(event, 0), 0u);
  // The first wait took the signal, so this one runs its full 20 ms.
  EXPECT_EQ(WaitOne(event, 20), kWaitTimeout);
  // Starts at 7 so that a stored previous state of 0 differs from an untouched cell.
  const uint32_t previous = Cell(7);
  EXPECT_EQ(Call("NtSetEvent", {event, previous}), 0u);
  EXPECT_EQ(Word(previous), 0u);
  EXPECT_EQ(Call("NtSetEvent", {event, previous}), 0u);
  EXPECT_EQ(Word(previous), 1u);
  // An event holds a state and not a count: one clear undoes both sets above.
  EXPECT_EQ(Call("NtClearEvent", {event}), 0u);
  EXPECT_EQ(WaitOne(event, 0), kWaitTimeout);
  auto* object = dynamic_cast<kernel::EventObj*>(ObjectFromHandle(event));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(LoadBE8(GuestToHost(object->header)), kernel::kTypeSynchronizationEvent);
  EXPECT_EQ(LoadBE8(GuestToHost(object->header + 2)), 4);
}

TEST_F(ObjectImports, NamedCreateGivesTheExistingObject) {
  const uint32_t attributes = Attributes("objects-test-name");
  const uint32_t first = Created("NtCreateSemaphore", 0, 4, attributes);
  const uint32_t out = Cell();
  // The name belongs to a semaphore, yet creating an event under it still stores a handle. The
  // status reports the clash, the handle is a new one, and both handles lead to the semaphore.
  EXPECT_EQ(Call("NtCreateEvent", {out, attributes, 0, 0}), kStatusObjectNameExists);
  EXPECT_NE(Word(out), first);
  EXPECT_EQ(ObjectFromHandle(Word(out)), ObjectFromHandle(first));
}

// One release: the starting count and limit, the amount released, and the status and count
// expected afterwards. The release is signed here but reaches the import as its unsigned 32-bit
// pattern.
struct SemaphoreCase {
  int32_t count, limit, release;
  uint32_t status;
  int32_t count_after;
};
class SemaphoreRelease : public ObjectImports,
                         public ::testing::WithParamInterface<SemaphoreCase> {};

TEST_P(SemaphoreRelease, ChecksTheLimit) {
  const SemaphoreCase& c = GetParam();
  const uint32_t semaphore =
      Created("NtCreateSemaphore", static_cast<uint32_t>(c.count), static_cast<uint32_t>(c.limit));
  // A refused release must leave this marker in place; a successful one replaces it with the count
  // before the release.
  const uint32_t previous = Cell(0xAAAA);
  EXPECT_EQ(Call("NtReleaseSemaphore", {semaphore, static_cast<uint32_t>(c.release), previous}),
            c.status);
  auto* object = dynamic_cast<kernel::KSemaphore*>(ObjectFromHandle(semaphore));
  // The host count and the guest header must agree, whether the release was accepted or refused.
  EXPECT_EQ(object->count, c.count_after);
  EXPECT_EQ(SignalState(object->header), c.count_after);
  EXPECT_EQ(Word(previous), c.status == 0 ? static_cast<uint32_t>(c.count) : 0xAAAAu);
}

// Reaching the limit is allowed (2 + 1 = 3), passing it is not (2 + 2 = 4). In the fourth row a
// signed 32-bit sum would wrap to -32 and look small. A release of -1 arrives as 4294967295 and
// INT32_MIN as 2147483648, so both sums lie above the limit.
INSTANTIATE_TEST_SUITE_P(
    Counts, SemaphoreRelease,
    ::testing::Values(SemaphoreCase{0, 3, 2, 0, 2}, SemaphoreCase{2, 3, 1, 0, 3},
                      SemaphoreCase{2, 3, 2, 0xC0000047, 2},
                      // The sum is formed in 64 bits: no wrap below the limit.
                      SemaphoreCase{0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFF0, 0xC0000047, 0x7FFFFFF0},
                      // A release count with the top bit set never lowers the count.
                      SemaphoreCase{2, 3, -1, 0xC0000047, 2},
                      SemaphoreCase{2, 0x7FFFFFFF, INT32_MIN, 0xC0000047, 2}));

TEST_F(ObjectImports, MutantOwnership) {
  // Ownership is compared with the current guest thread, so the test thread has to be one before
  // it creates or waits.
  AsGuestThread self;
  // The 1 in r5 makes the creator the owner, which is recursion 1 before any wait.
  const uint32_t owned = Created("NtCreateMutant", 1, 0);
  const uint32_t previous = Cell();
  EXPECT_EQ(WaitOne(owned, 0), 0u);  // recursion 2
  EXPECT_EQ(Call("NtReleaseMutant", {owned, previous}), 0u);
  // The previous value is 1 minus the recursion count before the release: 1 - 2 = -1 here, then 1
  // - 1 = 0 for the last release, which frees the mutant.
  EXPECT_EQ(static_cast<int32_t>(Word(previous)), -1);
  auto* mutant = dynamic_cast<kernel::KMutant*>(ObjectFromHandle(owned));
  EXPECT_EQ(mutant->owner, self.get());
  EXPECT_EQ(Call("NtReleaseMutant", {owned, previous}), 0u);
  EXPECT_EQ(Word(previous), 0u);
  EXPECT_EQ(mutant->owner, nullptr);
  EXPECT_EQ(SignalState(mutant->header), 1);
  EXPECT_EQ(Call("NtReleaseMutant", {owned, 0}), 0xC0000046u);  // not owned any more

  uint32_t other = 0;
  // The second mutant is created and owned by another guest thread. That thread uses a context of
  // its own, and the join makes the handle in `other` ready to read.
  std::thread([&] {
    AsGuestThread another;
    PPCContext ctx{};
    const uint32_t out = Cell();
    ctx.r3 = out;
    ctx.r5 = 1;
    FindGuestImport("NtCreateMutant")(ctx, GuestBase());
    other = Word(out);
  }).join();
  EXPECT_EQ(Call("NtReleaseMutant", {other, previous}), 0xC0000046u);
  EXPECT_EQ(WaitOne(other, 20), kWaitTimeout);
  // The handle is valid but names a mutant; an object of the wrong kind gets the same status as a
  // bad handle.
  EXPECT_EQ(Call("NtReleaseSemaphore", {other, 1, 0}), kStatusInvalidHandle);
}

TEST_F(ObjectImports, GuestRecordEventsAndWaits) {
  // No create import is involved: the record is written straight into guest memory, and the first
  // call that receives its address has to pick up the signalled state from it.
  const uint32_t record = GuestRecord(kernel::kTypeNotificationEvent, 1, 16);
  EXPECT_EQ(Call("KeSetEvent", {record, 1, 0}), 1u);  // pulled from the unseen record
  EXPECT_EQ(Call("KeResetEvent", {record}), 1u);
  EXPECT_EQ(SignalState(record), 0);
  EXPECT_EQ(Call("KeWaitForSingleObject", {record, 0, 0, 0, GuestTimeout(0)}), kWaitTimeout);
  EXPECT_EQ(Call("KeSetEvent", {record, 1, 0}), 0u);

  // The unsignalled event comes first in the array, so wait-any must answer index 1, while
  // wait-all on the same pair times out.
  const uint32_t second = GuestRecord(kernel::kTypeNotificationEvent, 0, 16);
  const uint32_t array = RuntimeHeapAlloc(8, 4);
  StoreBE32(GuestToHost(array), second);
  StoreBE32(GuestToHost(array + 4), record);
  EXPECT_EQ(Call("KeWaitForMultipleObjects", {2, array, 1, 0, 0, 0, GuestTimeout(0), 0}), 1u);
  EXPECT_EQ(Call("KeWaitForMultipleObjects", {2, array, 0, 0, 0, 0, GuestTimeout(0), 0}),
            kWaitTimeout);
  // 65 is one over the maximum. The count is checked before the array is read, so the two-entry
  // array is enough.
  EXPECT_EQ(Call("KeWaitForMultipleObjects", {65, array, 1, 0, 0, 0, 0, 0}), 0xC000000Du);
}

TEST_F(ObjectImports, BadHandleWaitIsLogged) {
  testkit::LogCapture log;
  // The link register holds the guest's return address; logging it tells which guest call passed
  // the bad handle.
  ctx_.lr = 0x82012340;
  EXPECT_EQ(WaitOne(0x5555, 0), kStatusInvalidHandle);
  EXPECT_EQ(log.Count("NtWaitForSingleObjectEx: bad handle 00005555 (lr 82012340)"), 1u);
}

TEST_F(ObjectImports, DuplicateCloseAndReference) {
  const uint32_t event = Created("NtCreateEvent", 0, 0);
  kernel::KObject* object = ObjectFromHandle(event);
  const int32_t references = object->reference_count;
  const uint32_t target = Cell();
  // Option 1 closes the source handle as part of the duplication. The object gains one handle and
  // loses one, so its reference count ends where it began.
  EXPECT_EQ(Call("NtDuplicateObject", {event, target, 1}), 0u);
  const uint32_t copy = Word(target);
  EXPECT_NE(copy, event);
  EXPECT_EQ(ObjectFromHandle(copy), object);
  EXPECT_EQ(ObjectFromHandle(event), nullptr);
  EXPECT_EQ(object->reference_count, references);
  EXPECT_EQ(Call("NtDuplicateObject", {event, target, 0}), kStatusInvalidHandle);

  const uint32_t header = Cell();
  EXPECT_EQ(Call("ObReferenceObjectByHandle", {copy, 0, header}), 0u);
  EXPECT_EQ(Word(header), object->header);
  // Looking up the header address leaves no extra reference behind.
  EXPECT_EQ(object->reference_count, references);
  EXPECT_EQ(Call("NtClose", {copy}), 0u);
  EXPECT_EQ(Call("NtClose", {copy}), kStatusInvalidHandle);
  EXPECT_EQ(Call("ObReferenceObjectByHandle", {copy, 0, header}), kStatusInvalidHandle);
}

TEST_F(ObjectImports, ObjectWithoutHeaderIsReportedWithARecordWaitsRefuse) {
  // This kind has no dispatcher header in guest memory, so referencing it must produce a record
  // for the guest to hold.
  auto* headerless = new kernel::KObject(kernel::kTypeHostOnly);
  const uint32_t handle = CreateHandle(headerless);
  const uint32_t out = Cell();
  EXPECT_EQ(Call("ObReferenceObjectByHandle", {handle, 0, out}), 0u);
  const uint32_t record = Word(out);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(LoadBE8(GuestToHost(record)), kernel::kTypeHostOnly);
  EXPECT_EQ(Call("ObReferenceObjectByHandle", {handle, 0, out}), 0u);
  EXPECT_EQ(Word(out), record);  // one record per object
  // The timeout address 0 means no time limit: without the refusal this wait would block for good.
  EXPECT_EQ(Call("KeWaitForSingleObject", {record, 0, 0, 0, 0}), kernel::kStatusObjectTypeMismatch);
}

TEST_F(ObjectImports, TimersAreCreatedUnsignalled) {
  const uint32_t timer = Created("NtCreateTimer", 1, 0);
  auto* object = dynamic_cast<kernel::TimerObj*>(ObjectFromHandle(timer));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->type, kernel::kTypeSynchronizationTimer);
  EXPECT_EQ(LoadBE8(GuestToHost(object->header + 2)), 10);
  // Nothing has started the timer, so a poll finds it unsignalled.
  EXPECT_EQ(WaitOne(timer, 0), kWaitTimeout);
}

TEST_F(ObjectImports, NetworkEvents) {
  const uint32_t event = static_cast<uint32_t>(Call("NetDll_WSACreateEvent", {}));
  ASSERT_NE(event, 0u);
  const uint32_t handles = RuntimeHeapAlloc(8, 4);
  StoreBE32(GuestToHost(handles), event);
  EXPECT_EQ(Call("NetDll_WSAWaitForMultipleEvents", {1, handles, 0, 0, 0}), kWaitTimeout);
  EXPECT_EQ(Call("NetDll_WSASetEvent", {event}), 1u);
  // 0xFFFFFFFF is the infinite timeout; the event is already set, so the call returns at once.
  EXPECT_EQ(Call("NetDll_WSAWaitForMultipleEvents", {1, handles, 0, 0xFFFFFFFF, 0}), 0u);
  EXPECT_EQ(Call("NetDll_WSAWaitForMultipleEvents", {1, handles, 0, 0, 0}), 0u);  // manual reset
  EXPECT_EQ(Call("NetDll_WSAResetEvent", {event}), 1u);
  // Answers the state before the call: false after the reset, then true.
  EXPECT_EQ(SetEventByHandle(event, true), false);
  EXPECT_EQ(SetEventByHandle(event, true), true);
  EXPECT_EQ(Call("NetDll_WSAWaitForMultipleEvents", {0, handles, 0, 0, 0}), 0xFFFFFFFFu);
  EXPECT_EQ(Call("NetDll_WSAWaitForMultipleEvents", {65, handles, 0, 0, 0}), 0xFFFFFFFFu);
  // The first event is signalled, but one bad handle in the array fails the whole wait.
  StoreBE32(GuestToHost(handles + 4), 0x4444);
  EXPECT_EQ(Call("NetDll_WSAWaitForMultipleEvents", {2, handles, 0, 0, 0}), 0xFFFFFFFFu);
  EXPECT_EQ(Call("NetDll_WSACloseEvent", {event}), 1u);
  // These calls answer 1 or 0 instead of a status, and a closed handle gives 0.
  EXPECT_EQ(Call("NetDll_WSACloseEvent", {event}), 0u);
  EXPECT_EQ(Call("NetDll_WSASetEvent", {event}), 0u);
}

TEST_F(ObjectImports, WaitForMultipleNetworkEventsEndsWhenSet) {
  const uint32_t event = CreateHostEvent();
  const uint32_t handles = RuntimeHeapAlloc(4, 4);
  StoreBE32(GuestToHost(handles), event);
  std::thread setter([event] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SetEventByHandle(event, true);
  });
  // The limit of 20 s far exceeds the 30 ms delay, so 0 shows that the set ended the wait.
  EXPECT_EQ(Call("NetDll_WSAWaitForMultipleEvents", {1, handles, 1, 20000, 0}), 0u);
  setter.join();
}

}  // namespace
