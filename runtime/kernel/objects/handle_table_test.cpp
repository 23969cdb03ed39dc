/*
 * Checks handle numbering on a local table and the rest on the process-wide kernel tables:
 * closing, names, dispatcher records and event state. The dispatcher tests write bytes straight
 * into guest records, as a game would, and then look the record up or wait on it to see that the
 * host object follows. Tests that create a named object each use a name of their own, because the
 * name map is shared.
 */
#include "runtime/kernel/objects/handle_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "runtime/kernel/objects/named_objects.h"
#include "runtime/kernel/test_support/kernel_fixture.h"
#include "runtime/kernel/objects/waits.h"
#include "runtime/test_support/console_capture.h"

namespace {
using namespace kerneltest;

// A local table numbers from the start, whatever handles other tests have taken from the kernel's
// table.
TEST(HandleNumbering, StartsAt10000004StepsBy4AndNeverReuses) {
  HandleTable table;
  kernel::KEvent event(0);
  EXPECT_EQ(table.Add(&event), 0x10000004u);
  EXPECT_EQ(table.Add(&event), 0x10000008u);
  // Starts true so that the check below proves Remove wrote false.
  bool last = true;
  EXPECT_EQ(table.Remove(0x10000008u, &last), &event);
  EXPECT_FALSE(last);
  EXPECT_EQ(table.Add(&event), 0x1000000Cu);  // the closed value stays retired
  // Three adds and one successful remove leave two references.
  EXPECT_EQ(event.reference_count, 2);
  EXPECT_EQ(table.Remove(0x10000008u, &last), nullptr);  // closed twice
}

// Counts OnClose calls and checks that they run outside KernelMutex.
class ClosingObject : public kernel::KObject {
 public:
  ClosingObject() : kernel::KObject(kernel::kTypeHostOnly) {}
  void OnClose() override {
    closes += 1;
    if (KernelMutex.try_lock()) {
      unlocked_at_close = true;
      KernelMutex.unlock();
    }
  }
  // Counts calls rather than setting a flag, so a second OnClose would show.
  int closes = 0;
  bool unlocked_at_close = false;
};

class HandleTableTest : public KernelTest {};

TEST_F(HandleTableTest, CloseRunsOnCloseOnlyAfterTheLastHandleAndTwiceFails) {
  // The table does not delete the object, so its fields can still be read after the last handle is
  // closed.
  auto* object = new ClosingObject();
  const uint32_t first = CreateHandle(object);
  const uint32_t second = CreateHandle(object);
  EXPECT_EQ(second, first + 4);
  EXPECT_EQ(ObjectFromHandle(first), object);
  EXPECT_TRUE(CloseObjectHandle(first));
  EXPECT_EQ(object->closes, 0);
  EXPECT_EQ(ObjectFromHandle(first), nullptr);
  EXPECT_EQ(ObjectFromHandle(second), object);
  EXPECT_TRUE(CloseObjectHandle(second));
  EXPECT_EQ(object->closes, 1);
  EXPECT_TRUE(object->unlocked_at_close);
  EXPECT_FALSE(CloseObjectHandle(second));  // NtClose answers 0xC0000008 for it
  EXPECT_EQ(object->closes, 1);
  EXPECT_EQ(object->reference_count, 0);
}

TEST_F(HandleTableTest, PseudoHandleIsTheCallingGuestThread) {
  // No guest thread is bound to this host thread yet, so the pseudo handle has nothing to name.
  EXPECT_EQ(ObjectFromHandle(kCurrentThreadHandle), nullptr);
  AsGuestThread self;
  EXPECT_EQ(ObjectFromHandle(kCurrentThreadHandle), self.get());
}

TEST_F(HandleTableTest, NamedCreationAnswersTheFirstObject) {
  const kernel::CreateResult first =
      kernel::CreateObject("GvTestEvent", [] { return kernel::NewHostEvent(0, false); });
  ASSERT_EQ(first.status, kStatusSuccess);
  ASSERT_NE(first.object, nullptr);
  EXPECT_EQ(first.object->name, "GvTestEvent");
  EXPECT_EQ(LoadBE8(GuestToHost(first.object->header)), 0);
  EXPECT_EQ(LoadBE8(GuestToHost(first.object->header + 2)), 4);  // size in words

  // Set only inside the factory, so it shows whether the second call built an object that would
  // then be thrown away.
  bool made = false;
  const kernel::CreateResult again = kernel::CreateObject("GvTestEvent", [&] {
    made = true;
    return kernel::NewHostSemaphore(0, 1);  // another kind: still the first object
  });
  EXPECT_EQ(again.status, kStatusObjectNameExists);
  EXPECT_FALSE(made);
  EXPECT_EQ(again.object, first.object);
  EXPECT_NE(again.handle, first.handle);
  EXPECT_EQ(ObjectFromHandle(again.handle), first.object);
  // One reference for each of the two handles; the name and the dispatcher entry add none.
  EXPECT_EQ(first.object->reference_count, 2);
  EXPECT_EQ(FindNamedObject("GvTestEvent"), first.object);
  EXPECT_EQ(FindNamedObject("gvtestevent"), nullptr);  // names are case-sensitive
  EXPECT_EQ(ObjectFromDispatcher(first.object->header), first.object);
}

TEST_F(HandleTableTest, ConcurrentCreationOfOneNameMakesOneObject) {
  constexpr int kThreads = 8;
  std::atomic<int> made{0};
  // Holds the threads back until all of them have been started, so that their create calls overlap
  // as much as possible.
  std::atomic<bool> go{false};
  // Sized before the threads start and written one slot per thread, so the results need no lock;
  // they are read only after the joins.
  std::vector<kernel::CreateResult> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      results[i] = kernel::CreateObject("GvTestRace", [&] {
        made += 1;
        return kernel::NewHostEvent(1, false);
      });
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(made.load(), 1);
  // One call reports success and the other seven report that the name exists, yet all eight get
  // the same object through different handles.
  int created = 0;
  std::set<uint32_t> handles;
  for (const auto& r : results) {
    created += r.status == kStatusSuccess;
    EXPECT_EQ(r.object, results[0].object);
    handles.insert(r.handle);
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(handles.size(), static_cast<size_t>(kThreads));
}

TEST_F(HandleTableTest, HostMadeRecordsHaveTheirSizesAndInitialStates) {
  // The byte at +2 is the record size in 32-bit words: 5 words are 20 bytes, which just reaches
  // past the limit stored at +16. The mutant below has 8 words and the timer 10.
  auto* semaphore = kernel::NewHostSemaphore(2, 5);
  EXPECT_EQ(LoadBE8(GuestToHost(semaphore->header)), 5);
  EXPECT_EQ(LoadBE8(GuestToHost(semaphore->header + 2)), 5);
  EXPECT_EQ(SignalState(semaphore->header), 2);
  EXPECT_EQ(LoadBE32(GuestToHost(semaphore->header + 16)), 5u);
  AsGuestThread self;
  auto* owned = kernel::NewHostMutant(self.get());
  EXPECT_EQ(LoadBE8(GuestToHost(owned->header + 2)), 8);
  // An owned mutant is not signalled and counts its owner's first acquisition; one made without an
  // owner starts at 1, free to take.
  EXPECT_EQ(SignalState(owned->header), 0);
  EXPECT_EQ(owned->recursion_count, 1);
  EXPECT_EQ(SignalState(kernel::NewHostMutant(nullptr)->header), 1);
  auto* timer = kernel::NewHostTimer(9);
  EXPECT_EQ(LoadBE8(GuestToHost(timer->header)), 9);
  EXPECT_EQ(LoadBE8(GuestToHost(timer->header + 2)), 10);
}

TEST_F(HandleTableTest, DispatcherRecordsFollowTheGuestsWrites) {
  const uint32_t record = GuestRecord(kernel::kTypeNotificationEvent);
  kernel::KObject* event = ObjectFromDispatcher(record);
  ASSERT_NE(dynamic_cast<kernel::KEvent*>(event), nullptr);
  EXPECT_EQ(ObjectFromDispatcher(record), event);
  EXPECT_EQ(WaitForObjectsUntil(ctx_, &event, 1, false, false, false, 0), kWaitTimeout);
  // The event is not looked up again before the next wait, so that wait itself has to pull the new
  // state from the record.
  StoreBE32(GuestToHost(record + 4), 1);  // the game signals the record itself
  EXPECT_EQ(WaitForObjectsUntil(ctx_, &event, 1, false, false, false, 0), 0u);

  // Re-initialised as a semaphore with count 1: a fresh semaphore object.
  StoreBE8(GuestToHost(record), kernel::kTypeSemaphore);
  // Only the type and the limit are written. The state word at +4 still holds the 1 stored for the
  // event, and it becomes the semaphore's count.
  StoreBE32(GuestToHost(record + 16), 3);
  kernel::KObject* semaphore = ObjectFromDispatcher(record);
  ASSERT_NE(semaphore, event);
  auto* as_semaphore = dynamic_cast<kernel::KSemaphore*>(semaphore);
  ASSERT_NE(as_semaphore, nullptr);
  EXPECT_EQ(as_semaphore->count, 1);
  EXPECT_EQ(as_semaphore->limit, 3);
}

TEST_F(HandleTableTest, ThreadRecordKeepsItsThread) {
  const uint32_t kthread = GuestRecord(kernel::kTypeThread);
  auto* thread = new kernel::GuestThread();
  RegisterDispatcher(thread, kthread);
  EXPECT_EQ(thread->header, kthread);
  // 0 is the notification event type, which for a non-thread entry would replace the object.
  StoreBE8(GuestToHost(kthread), 0);  // whatever the byte says
  EXPECT_EQ(ObjectFromDispatcher(kthread), thread);
}

TEST_F(HandleTableTest, UnsupportedTypeIsLoggedOnceAndActsAsANotificationEvent) {
  ConsoleCapture capture;
  const uint32_t record = GuestRecord(4);
  kernel::KObject* first = ObjectFromDispatcher(record);
  EXPECT_EQ(first->type, kernel::kTypeNotificationEvent);
  EXPECT_EQ(WaitForObjectsUntil(ctx_, &first, 1, false, false, false, 0), kWaitTimeout);
  StoreBE32(GuestToHost(record + 4), 1);
  kernel::KObject* second = ObjectFromDispatcher(record);
  EXPECT_EQ(WaitForObjectsUntil(ctx_, &second, 1, false, false, false, 0), 0u);
  char expected[80];
  snprintf(expected, sizeof expected, "kernel: unsupported dispatcher type 4 at %08X", record);
  const std::string text = capture.Text();
  const size_t at = text.find(expected);
  ASSERT_NE(at, std::string::npos) << text;
  // Searching on from one character past the first match finds any repeat of the line.
  EXPECT_EQ(text.find(expected, at + 1), std::string::npos) << "logged more than once";
}

TEST_F(HandleTableTest, WaitOnAHostOnlyRecordAnswersTypeMismatchAtOnce) {
  const uint32_t record = GuestRecord(kernel::kTypeHostOnly, 0, 16);
  kernel::KObject* object = ObjectFromDispatcher(record);
  // Asks for an infinite wait, so if the record were not refused this test would hang instead of
  // failing.
  uint32_t infinite_wait = WaitForObjectsUntil(ctx_, &object, 1, false, false, true, 0);
  EXPECT_EQ(infinite_wait, kernel::kStatusObjectTypeMismatch);
  EXPECT_FALSE(SetEventState(object, true));
}

TEST_F(HandleTableTest, ObjectAttributesNameIsExactlyLengthBytes) {
  const uint32_t attributes = RuntimeHeapAlloc(32, 16);
  const uint32_t ansi = RuntimeHeapAlloc(8, 8);
  const uint32_t text = RuntimeHeapAlloc(16, 16);
  // Eleven bytes are copied without a terminator and Length is set to 10, so the final X shows
  // whether the length alone ends the name.
  std::memcpy(GuestToHost(text), "AudioEventX", 11);
  StoreBE32(GuestToHost(attributes + 4), ansi);
  StoreBE16(GuestToHost(ansi), 10);
  StoreBE32(GuestToHost(ansi + 4), text);
  EXPECT_EQ(ObjectAttributesName(attributes), "AudioEvent");
  EXPECT_EQ(ObjectAttributesName(0), "");
  // Clears the inner pointer first and the outer one next, so each null check is reached on its
  // own.
  StoreBE32(GuestToHost(ansi + 4), 0);
  EXPECT_EQ(ObjectAttributesName(attributes), "");
  StoreBE32(GuestToHost(attributes + 4), 0);
  EXPECT_EQ(ObjectAttributesName(attributes), "");
}

TEST_F(HandleTableTest, SetEventStateAnswersThePreviousStateAndWritesTheRecord) {
  const uint32_t record = GuestRecord(kernel::kTypeSynchronizationEvent, 1);
  kernel::KObject* event = ObjectFromDispatcher(record);
  // The record starts signalled, so true is the old state and not a sign of success; the next call
  // answers false because the event was just cleared.
  EXPECT_TRUE(SetEventState(event, false));
  EXPECT_EQ(SignalState(record), 0);
  EXPECT_FALSE(SetEventState(event, true));
  EXPECT_EQ(SignalState(record), 1);
  // This semaphore has a count of 1 and so is signalled, yet the answer is false because it is not
  // an event.
  EXPECT_FALSE(SetEventState(kernel::NewHostSemaphore(1, 1), true));
  EXPECT_FALSE(SetEventState(nullptr, true));
}

}  // namespace
