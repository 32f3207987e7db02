#include "KyvTime.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ManualClock : public ::testing::Test {
protected:
    void SetUp() override { KyvClockSetManual(100000, 1700000000000ULL); }
    void TearDown() override { KyvClockSetReal(); }
};

struct Counter {
    int fired = 0;
    std::vector<uint32_t> at;
    void OnTimer(CTimer*)
    {
        ++fired;
        at.push_back(timeGetTime());
    }
};

using TimerTest = ManualClock;

TEST_F(TimerTest, FiresOnlyAfterStrictlyMoreThanTheInterval)
{
    Counter c;
    CTimer timer(NewTimerCallback(&c, &Counter::OnTimer), 3000);
    timer.Tick();
    EXPECT_EQ(c.fired, 0) << "constructed inactive";
    timer.Start(true);
    KyvClockAdvance(3000);
    timer.Tick();
    EXPECT_EQ(c.fired, 0) << "not at t + 3000";
    KyvClockAdvance(1);
    timer.Tick();
    EXPECT_EQ(c.fired, 1) << "at t + 3001";
    EXPECT_FALSE(timer.IsActive()) << "one-shot";
    KyvClockAdvance(10000);
    timer.Tick();
    EXPECT_EQ(c.fired, 1);
}

TEST_F(TimerTest, RepeatingTimerCatchesUpOncePerTick)
{
    Counter c;
    CTimer timer(NewTimerCallback(&c, &Counter::OnTimer), 100);
    timer.SetOneShot(false);
    timer.Start(true);
    KyvClockAdvance(1000); // ten intervals without a tick
    for (int i = 0; i < 12; ++i)
        timer.Tick();
    // last tick advances 100 per firing; it fires while now - last > 100.
    EXPECT_EQ(c.fired, 9);
    EXPECT_EQ(timer.GetLastTick(), 100000u + 900u);
    EXPECT_EQ(timer.GetElapsed(), 100u);
}

TEST_F(TimerTest, RestartAndElapsed)
{
    CTimer timer(nullptr, 50);
    timer.Start(true);
    KyvClockAdvance(30);
    EXPECT_EQ(timer.GetElapsed(), 30u);
    timer.Restart(70);
    EXPECT_EQ(timer.GetElapsed(), 0u);
    EXPECT_EQ(timer.GetInterval(), 70u);
    KyvClockAdvance(71);
    timer.Tick(); // no callback: nothing to call, the timer still runs out
    EXPECT_FALSE(timer.IsActive());
}

TEST(TimerWrap, KeepsRunningAcrossTheClockWrap)
{
    // timeGetTime wraps after 49.7 days; a timer started just before must
    // still fire after.
    KyvClockSetManual(0xFFFFFF00u, 1700000000000ULL);
    Counter c;
    CTimer timer(NewTimerCallback(&c, &Counter::OnTimer), 0x200);
    timer.Start(true);
    KyvClockAdvance(0x201);
    EXPECT_LT(timeGetTime(), 0x200u);
    timer.Tick();
    EXPECT_EQ(c.fired, 1);
    KyvClockSetReal();
}

struct SelfDeleting {
    CTimerList* list;
    CTimer* timer = nullptr;
    int fired = 0;
    void OnTimer(CTimer* t)
    {
        ++fired;
        list->Remove(t);
        delete t;
        timer = nullptr;
    }
};

TEST_F(TimerTest, ListTicksInOrderAndSurvivesRemovalFromCallbacks)
{
    CTimerList list;
    Counter a, b;
    SelfDeleting d{&list};
    CTimer ta(NewTimerCallback(&a, &Counter::OnTimer), 10);
    d.timer = new CTimer(NewTimerCallback(&d, &SelfDeleting::OnTimer), 10);
    CTimer tb(NewTimerCallback(&b, &Counter::OnTimer), 10);
    for (CTimer* t : {&ta, d.timer, &tb}) {
        t->SetOneShot(false);
        t->Start(true);
        EXPECT_EQ(IntVectorFindOrAdd(list, t), t);
    }
    IntVectorFindOrAdd(list, &ta);
    EXPECT_EQ(list.GetCount(), 3u) << "a listed timer is not added twice";

    KyvClockAdvance(11);
    list.Update(); // d deletes itself in its callback; b is still ticked
    EXPECT_EQ(a.fired, 1);
    EXPECT_EQ(d.fired, 1);
    EXPECT_EQ(b.fired, 1);
    EXPECT_EQ(list.GetCount(), 2u);

    list.QueueRemove(&ta);
    KyvClockAdvance(11);
    list.Update();
    EXPECT_EQ(a.fired, 1) << "a queued timer is not ticked again";
    EXPECT_EQ(b.fired, 2);
    EXPECT_FALSE(list.Contains(&ta));
    IntVectorRemove(list, &tb);
    IntVectorRemove(list, &tb);
    EXPECT_EQ(list.GetCount(), 0u);
}

// A timer whose callback opens a modal box (on its first call): the box's
// loop runs a frame, and so an update of the list, inside the callback.
struct ModalOpener {
    CTimerList* list = nullptr;
    int fired = 0;
    void OnTimer(CTimer*)
    {
        if (fired++ > 0)
            return;
        KyvClockAdvance(11);
        list->Update();
    }
};

TEST_F(TimerTest, AnUpdateInsideACallbackTicksTheOtherTimersButNotThatOne)
{
    CTimerList list;
    SelfDeleting first{&list};
    ModalOpener opener{&list};
    Counter after;
    // The first timer is due only in the frame inside, where it takes
    // itself out of the list ahead of both running updates.
    first.timer = new CTimer(NewTimerCallback(&first, &SelfDeleting::OnTimer), 15);
    CTimer tOpener(NewTimerCallback(&opener, &ModalOpener::OnTimer), 10);
    CTimer tAfter(NewTimerCallback(&after, &Counter::OnTimer), 10);
    for (CTimer* t : {first.timer, &tOpener, &tAfter}) {
        t->SetOneShot(false);
        t->Start(true);
        list.FindOrAdd(t);
    }

    KyvClockAdvance(11);
    list.Update();
    EXPECT_EQ(opener.fired, 1) << "the opener is not ticked into its callback again";
    EXPECT_EQ(first.fired, 1);
    // Once in the frame inside, once more (it is behind) in the outer
    // update, which went on at the right timer after the removal.
    EXPECT_EQ(after.fired, 2);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_FALSE(tOpener.IsInCallback());
}

// An update that finds no timer due remembers how long none can be, and
// looks at no timer until then. Each change below comes after such an
// update; the changed timer must still fire in the very millisecond it is
// due: not one update too late, and not one too early.
TEST_F(TimerTest, AnUpdateWithNothingDueMissesNoChangeThatMakesATimerDue)
{
    struct Case {
        const char* name;
        // Makes the change (the clock stands at 'start' + 40); answers the
        // milliseconds from then until the changed timer is due.
        uint32_t (*change)(CTimerList& list, CTimer& slow, CTimer& other);
    };
    const Case cases[] = {
        {"another listed timer started",
         [](CTimerList&, CTimer&, CTimer& other) {
             other.Start(true);
             return 10u;
         }},
        {"a running timer listed",
         [](CTimerList& list, CTimer&, CTimer& other) {
             list.Remove(&other);
             other.Start(true);
             KyvClockAdvance(3);
             list.Update();
             list.FindOrAdd(&other);
             return 7u;
         }},
        {"the slow timer restarted on a shorter interval",
         [](CTimerList&, CTimer& slow, CTimer&) {
             slow.Restart(5);
             return 5u;
         }},
        {"nothing: the slow timer comes due",
         [](CTimerList&, CTimer&, CTimer&) { return 60u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTimerList list;
        Counter slowFired, otherFired;
        CTimer slow(NewTimerCallback(&slowFired, &Counter::OnTimer), 100);
        CTimer other(NewTimerCallback(&otherFired, &Counter::OnTimer), 10);
        slow.SetOneShot(false);
        slow.Start(true);
        list.FindOrAdd(&slow);
        list.FindOrAdd(&other);
        for (int i = 0; i < 4; ++i) {
            KyvClockAdvance(10);
            list.Update();
        }
        const uint32_t due = c.change(list, slow, other);
        const int before = slowFired.fired + otherFired.fired;
        KyvClockAdvance(due);
        list.Update();
        EXPECT_EQ(slowFired.fired + otherFired.fired, before) << "one millisecond early";
        KyvClockAdvance(1);
        list.Update();
        EXPECT_EQ(slowFired.fired + otherFired.fired, before + 1);
        KyvClockAdvance(1);
        list.Update();
        EXPECT_EQ(slowFired.fired + otherFired.fired, before + 1);
    }
}

TEST_F(TimerTest, ModuleWideList)
{
    EXPECT_EQ(CTimerList::GetInstance(), nullptr);
    CTimerList* list = CTimerList::CreateInstance();
    EXPECT_EQ(CTimerList::GetInstance(), list);
    CTimerList::DestroyInstance();
    EXPECT_EQ(CTimerList::GetInstance(), nullptr);
}

TEST_F(TimerTest, StopwatchAndCountdown)
{
    EXPECT_EQ(GetPerfTicksPerMs(), KYV_PERF_FREQUENCY / 1000);
    CPerfTimer watch;
    watch.Start();
    KyvClockAdvance(250);
    EXPECT_EQ(watch.GetElapsedMs(), 250);

    CCountdownTimer countdown;
    countdown.Start(1000);
    KyvClockAdvance(400);
    EXPECT_EQ(countdown.GetRemaining(), 600);
    KyvClockAdvance(600);
    EXPECT_EQ(countdown.GetRemaining(), 0);
    KyvClockAdvance(5000);
    EXPECT_EQ(countdown.GetRemaining(), 0) << "never negative";
    countdown.Start(1000);
    countdown.Reset();
    EXPECT_EQ(countdown.GetRemaining(), 0);

    EXPECT_FLOAT_EQ(GetTimeSeconds(), static_cast<float>(timeGetTime() * 0.001));
}

TEST(Locks, RecursiveForTheOwner)
{
    CRITICAL_SECTION* lock = CreateLock();
    ASSERT_NE(lock, nullptr);
    Lock(lock);
    Lock(lock);
    EXPECT_EQ(Unlock(lock), 0);
    EXPECT_EQ(Unlock(lock), 0);
    DestroyLock(lock);
}

} // namespace

namespace {

DWORD AddOne(void* parameter)
{
    auto* value = static_cast<int*>(parameter);
    ++*value;
    return 7;
}

TEST(Threads, StartThreadSimpleRunsAtOnce)
{
    int value = 1;
    HANDLE thread = StartThreadSimple(AddOne, &value);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(value, 2);
    CloseHandle(thread);
}

} // namespace
