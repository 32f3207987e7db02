// Events, threads and waits behave as the system's do.
#include <gtest/gtest.h>

#include "kyvwin.h"

#include <atomic>

namespace {

// One row of the table below. The four rows cross both reset kinds with both initial states, and
// secondWait follows manualReset alone: a manual event still answers WAIT_OBJECT_0, an automatic
// one WAIT_TIMEOUT.
struct ResetCase {
    const char* name;
    BOOL manualReset;
    BOOL initialState;
    DWORD secondWait; // what a second zero wait answers after a first one succeeded
};

class EventReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(EventReset, WaitConsumesOnlyAutoResetSignals)
{
    const ResetCase& c = GetParam();
    HANDLE event = CreateEventA(nullptr, c.manualReset, c.initialState, nullptr);
    ASSERT_NE(event, nullptr);
    // Rows created unsignalled first prove that and are then set, so every row reaches the next
    // wait signalled.
    if (!c.initialState) {
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        ASSERT_TRUE(SetEvent(event));
        ASSERT_TRUE(SetEvent(event)); // setting twice still gives one signal
    }
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    // For AutoSetLater, two SetEvent calls allow one successful wait and then this timeout; a
    // counted signal would let both waits through.
    EXPECT_EQ(WaitForSingleObject(event, 0), c.secondWait);
    // This clears the manual events, which are still signalled here. On the automatic ones,
    // already cleared by the wait, it must succeed all the same.
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
}

// The names become suffixes of the gtest test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Kinds, EventReset,
                         ::testing::Values(ResetCase{"ManualSetLater", TRUE, FALSE, WAIT_OBJECT_0},
                                           ResetCase{"ManualInitiallySet", TRUE, TRUE, WAIT_OBJECT_0},
                                           ResetCase{"AutoSetLater", FALSE, FALSE, WAIT_TIMEOUT},
                                           ResetCase{"AutoInitiallySet", FALSE, TRUE, WAIT_TIMEOUT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KernelWait, WaitAnyAnswersTheLowestSignalledIndex)
{
    HANDLE events[3];
    for (HANDLE& e : events)
        e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(events[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    // Event 2 is manual-reset and still signalled, so two are ready now and the answer moves from
    // index 2 to 1.
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    for (HANDLE e : events)
        CloseHandle(e);
}

TEST(KernelWait, WaitAllNeedsEveryObjectAndTakesAutoResetOnesTogether)
{
    HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE automatic = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[2] = {manual, automatic};
    // One signalled object of two is not enough, so this runs out its 20 ms.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), WAIT_TIMEOUT);
    // The manual event was not taken by the failed wait-all.
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    SetEvent(automatic);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    // The successful wait-all consumed the automatic signal, while the manual event stays set.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST(KernelWait, TimeoutWaitsAboutThatLong)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const DWORD start = timeGetTime();
    EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
    // The unsigned difference stays right when the millisecond counter wraps. 49 leaves one
    // millisecond for rounding, and there is no upper bound, so a busy machine does not fail the
    // test.
    EXPECT_GE(timeGetTime() - start, 49u);
    CloseHandle(event);
}

TEST(KernelWait, BadArgumentsFail)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE twice[2] = {event, event};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
    // The count alone must cause the refusal, because the array holds just two handles.
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, twice, FALSE, 0), WAIT_FAILED);
    CloseHandle(event);
    // A closed handle is dead for good, even if its value were asked again.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "Named"), nullptr);
}

// Shared by the test and its worker through a pointer to the test's stack, so it must outlive the
// thread.
struct Handoff {
    HANDLE go = nullptr;
    int payload = 0; // plain: ordered by the event alone
    DWORD seenId = 0;
};

DWORD WorkerMain(LPVOID parameter)
{
    auto* h = static_cast<Handoff*>(parameter);
    h->seenId = GetCurrentThreadId();
    // The time limit keeps a lost signal from hanging the worker; its exit code 1 then differs
    // from the expected 77.
    if (WaitForSingleObject(h->go, 5000) != WAIT_OBJECT_0)
        return 1;
    return DWORD(h->payload);
}

TEST(KernelThread, HandleIsSignalledWhenTheRoutineReturns)
{
    Handoff h;
    h.go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WorkerMain, &h, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());

    DWORD code = 0;
    // The worker is blocked on the event until it is set below, so the thread is surely still
    // running here.
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    h.payload = 77;
    SetEvent(h.go);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    // Safe to read without a lock, since the thread has ended.
    EXPECT_EQ(h.seenId, id);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 77u);
    // An ended thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(h.go);
}

DWORD Quick(LPVOID)
{
    return 5;
}

TEST(KernelThread, WaitAnyOnThreadsAndAnEventAndEarlyClose)
{
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 64 * 1024, Quick, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    HANDLE objects[2] = {stop, thread};
    // The stop event is never set, so only the thread at index 1 can end this wait.
    EXPECT_EQ(WaitForMultipleObjects(2, objects, FALSE, 5000), WAIT_OBJECT_0 + 1);
    CloseHandle(thread);

    // A thread whose handle is closed at once runs to its end all the same.
    HANDLE gone = CreateThread(nullptr, 0, Quick, nullptr, 0, nullptr);
    EXPECT_TRUE(CloseHandle(gone));
    // Starting a thread suspended is refused with a null handle.
    EXPECT_EQ(CreateThread(nullptr, 0, Quick, nullptr, CREATE_SUSPENDED, nullptr), nullptr);
    CloseHandle(stop);
}

// Shared by four waiters; the count is atomic because they may raise it at the same time.
struct Counter {
    HANDLE event;
    std::atomic<int> woken{0};
};

DWORD WaitOnce(LPVOID parameter)
{
    auto* c = static_cast<Counter*>(parameter);
    if (WaitForSingleObject(c->event, 300) == WAIT_OBJECT_0)
        c->woken.fetch_add(1);
    return 0;
}

TEST(KernelThread, OneAutoResetSignalWakesOneOfManyWaiters)
{
    Counter c;
    c.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE threads[4];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, WaitOnce, &c, 0, nullptr);
    // Gives the threads time to be waiting together when the single signal comes.
    Sleep(30);
    SetEvent(c.event);
    // All four must end before the count is read and the event closed: one wakes, and the other
    // three give up after 300 ms, well within the 5000.
    EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(c.woken.load(), 1);
    for (HANDLE t : threads)
        CloseHandle(t);
    CloseHandle(c.event);
}

} // namespace
