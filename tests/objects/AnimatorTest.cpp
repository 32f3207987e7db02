// The NPC and player animators on a model with a registered "upper" set.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "Animator.h"
#include "TransformComponent.h"
#include "EngineInterfaces.h"
#include "Player.h"
#include "WorldTestSupport.h"
#include "iltmodel.h"
#include "ltserverobj.h"

namespace {

// A player bound to an engine object of the test's model.
class TestPlayer : public CPlayer {
public:
    HOBJECT GetHandle() override { return m_hTestHandle; }
    CGameObjectBase* GetMount() override { return m_pMount; }

    HOBJECT m_hTestHandle = nullptr;
    // Not owned. A test that points this at a local object sets it back to null before that object
    // goes out of scope.
    CGameObjectBase* m_pMount = nullptr;
};

class TestNpc : public CGameObjectBase {
public:
    HOBJECT GetHandle() override { return m_hTestHandle; }
    HOBJECT m_hTestHandle = nullptr;
};

// Both owners return the same body handle, so a second animator in one test starts with the
// trackers as the first one left them.
class AnimatorTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        CModelDesc model;
        // The position in this list is the index GetCurrentAnimation reports, so the names array
        // in Playing must keep the same order. Only "attack" and "wave" belong to the "upper" set,
        // and these two are what the tests play on tracker 1.
        model.m_Animations = {{"stand", 0}, {"run", 0}, {"attack", 600}, {"wave", 400}, {"ridestand", 0}};
        model.m_AnimationSets = {{"upper", {"attack", "wave"}}};
        m_Engine.RegisterModel("Models\\Body.ltb", model);
        ObjectCreateStruct record{};
        std::strcpy(record.m_Filename, "Models\\Body.ltb");
        m_hBody = HandleOf(Server()->CreateObject(Server()->GetClass("BaseClass"), &record));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a null body.
        ASSERT_NE(m_hBody, nullptr);
        m_Player.m_hTestHandle = m_hBody;
        m_Npc.m_hTestHandle = m_hBody;
    }

    // A null secondary name interns to 0, which leaves the key without a second animation.
    static AnimationKeyRecord Key(uint32_t flags, const char* primary, const char* secondary, int32_t ms)
    {
        return AnimationKeyRecord{flags, InternAnimationName(primary), InternAnimationName(secondary), ms};
    }
    // The name the tracker plays; empty for none or no tracker.
    std::string Playing(ANIMTRACKERID tracker)
    {
        // Starts as INVALID_ANI so that a call which succeeds without giving an animation still
        // reads as none.
        HMODELANIM index = INVALID_ANI;
        if (g_pLTModel->GetCurrentAnimation(m_hBody, tracker, &index) != LT_OK || index == INVALID_ANI)
            return std::string();
        const char* names[] = {"stand", "run", "attack", "wave", "ridestand"};
        return index < 5 ? names[index] : "?";
    }
    // The looping state itself does not matter here. The query serves as a probe for tracker 1:
    // LT_INVALIDPARAMS means the tracker is absent, and every other result counts as present.
    bool HasUpperTracker() { return g_pLTModel->IsAnimationLooping(m_hBody, 1) != LT_INVALIDPARAMS; }
    // Moves only the clock. A key whose time has run out is replaced when the animator's Update
    // runs, so the tests call Update after a Tick before they look at the result.
    void Tick(uint32_t ms) { KyvClockAdvance(ms); }

    HOBJECT m_hBody = nullptr;
    TestPlayer m_Player;
    TestNpc m_Npc;
};

TEST_F(AnimatorTest, ZeroDurationKeysStayOnPlayersAndGoOnNpcs)
{
    CPlayerAnimator player;
    player.Attach(&m_Player);
    EXPECT_EQ(player.GetAnimatorType(), 1u);
    EXPECT_EQ(player.PlayKey(Key(5, "run", nullptr, 0), 0), 1);
    EXPECT_EQ(Playing(255), "run");
    Tick(100);
    EXPECT_EQ(player.Update(), 1);
    ASSERT_NE(player.IsBusy(), nullptr) << "a player's endless key stays";

    CNpcAnimator npc;
    // Played before Attach, so there is no owner to animate and the key is refused with 0.
    EXPECT_EQ(npc.PlayKey(Key(5, "run", nullptr, 0), 0), 0) << "no owner";
    npc.Attach(&m_Npc);
    EXPECT_EQ(npc.GetAnimatorType(), 2u);
    EXPECT_EQ(npc.PlayKey(Key(5, "run", nullptr, 0), 0), 1);
    EXPECT_EQ(npc.Update(), 1);
    EXPECT_EQ(npc.IsBusy(), nullptr) << "an NPC's endless key goes on the next update";
    EXPECT_EQ(Playing(255), "run") << "its looping animation keeps playing";
    // The update before this one dropped the key, so nothing is left to update and the result is
    // 0.
    EXPECT_EQ(npc.Update(), 0);
}

TEST_F(AnimatorTest, OneShotKeysEndAfterTheirTimeAtTheTrackerRate)
{
    CNpcAnimator npc;
    npc.Attach(&m_Npc);
    const AnimationKeyRecord keys[] = {Key(21, "stand", nullptr, 0)};
    npc.PlayKey(Key(4, "attack", nullptr, 600), 0);
    // The running one-shot is not cut off: "stand" is held as the follow-up key and starts when
    // "attack" ends.
    EXPECT_EQ(npc.PlayKeys(keys, 1), 1);
    EXPECT_EQ(npc.GetFollowUpKey()->nFirstName, InternAnimationName("stand"));
    g_pLTModel->SetTrackerRate(m_hBody, 255, 2.0f);
    // At rate 2 the 600 ms key needs 600 / 2 = 300 ms of clock time. At 200 ms it still runs, and
    // at 350 ms it is over, which it would not be at the normal rate.
    Tick(200);
    npc.Update();
    EXPECT_EQ(Playing(255), "attack");
    Tick(150); // 350 ms >= 600 ms at double rate
    npc.Update();
    EXPECT_EQ(Playing(255), "stand");
    EXPECT_EQ(npc.GetCurrentKey().nMode, 21u);
}

// The animator goes by what it played last, not by what the tracker shows. Changing the tracker
// directly through the engine makes this visible: "stand" stays if PlayKey skipped the engine
// call, and "run" comes back if it made it.
TEST_F(AnimatorTest, ReplayingTheCurrentAnimation)
{
    CPlayerAnimator player;
    player.Attach(&m_Player);
    player.PlayKey(Key(5, "run", nullptr, 0), 0);
    g_pLTModel->SetCurrentAnimation(m_hBody, 255, 0); // someone else plays "stand"
    player.PlayKey(Key(5, "run", nullptr, 0), 0);
    EXPECT_EQ(Playing(255), "stand") << "the player does not replay its current animation";
    // Stop makes the animator forget its current animation, so the same key counts as new.
    player.Stop();
    player.PlayKey(Key(5, "run", nullptr, 0), 0);
    EXPECT_EQ(Playing(255), "run") << "after Stop it does";

    CNpcAnimator npc;
    npc.Attach(&m_Npc);
    npc.PlayKey(Key(5, "run", nullptr, 0), 0);
    g_pLTModel->SetCurrentAnimation(m_hBody, 255, 0);
    npc.PlayKey(Key(5, "run", nullptr, 0), 0);
    EXPECT_EQ(Playing(255), "stand");
    // The second argument forces a replay even when the animation is already the current one.
    npc.PlayKey(Key(5, "run", nullptr, 0), 1);
    EXPECT_EQ(Playing(255), "run") << "forced";
}

TEST_F(AnimatorTest, ALoopingStateKeyWaitsForTheLayeredActionsEnd)
{
    CPlayerAnimator player;
    player.Attach(&m_Player);
    player.PlayKey(Key(21, "stand", nullptr, 0), 0);
    // With 8 in the mode and a second name, the key plays on two trackers at once: "run" on the
    // main tracker 255 and "attack" on the upper tracker 1.
    ASSERT_EQ(player.PlayKey(Key(4 | 8, "run", "attack", 600), 0), 1);
    EXPECT_TRUE(HasUpperTracker());
    EXPECT_EQ(Playing(255), "run");
    EXPECT_EQ(Playing(1), "attack");

    Tick(100);
    player.PlayKey(Key(21, "stand", nullptr, 0), 0);
    EXPECT_EQ(Playing(255), "attack") << "the action moves to the main tracker";
    // Marks that "stand" was accepted but not yet played. Update clears the mark when it starts
    // the animation.
    EXPECT_EQ(player.GetData().bReplayPending, 1);
    ASSERT_NE(player.IsBusy(), nullptr);

    // The clock now stands at 100 + 600 = 700 ms, so the action's 600 ms are over whether counted
    // from its start or from its move to the main tracker.
    Tick(600);
    player.Update();
    EXPECT_FALSE(HasUpperTracker());
    EXPECT_EQ(Playing(255), "stand") << "played once the action's time is up";
    EXPECT_EQ(player.GetData().bReplayPending, 0);
}

// The counterpart of the waiting state key: mode 4 alone, without the 1 and 16 that are also in
// 21, replaces the main animation without waiting for the layered action.
TEST_F(AnimatorTest, AOneShotDuringALayeredActionPlaysAtOnce)
{
    CPlayerAnimator player;
    player.Attach(&m_Player);
    player.PlayKey(Key(4 | 8, "run", "attack", 600), 0);
    player.PlayKey(Key(4, "wave", nullptr, 400), 0);
    EXPECT_EQ(Playing(255), "wave");
}

TEST_F(AnimatorTest, ATransformedPlayerGetsNoUpperTracker)
{
    CTransformComponent shape;
    m_Player.SetComponent(&shape);
    CPlayerAnimator player;
    player.Attach(&m_Player);
    player.PlayKey(Key(4 | 8, "run", "attack", 600), 0);
    EXPECT_FALSE(HasUpperTracker());
    EXPECT_EQ(player.GetData().bUpperActive, 0);
    EXPECT_EQ(player.GetData().fUpperStart, 0.0f) << "no timer";
    // The shape is a local while m_Player belongs to the fixture and outlives it, so the component
    // is taken off before the test returns.
    m_Player.SetComponent(nullptr);
}

TEST_F(AnimatorTest, KeyListsAndTheSequenceFlag)
{
    CPlayerAnimator player;
    player.Attach(&m_Player);
    player.PlayKey(Key(5, "run", nullptr, 0), 0);
    // The result is 1 although nothing is played, so a caller cannot tell from it whether the key
    // took effect.
    EXPECT_EQ(player.PlayKeyList({Key(4, "wave", nullptr, 400)}, true), 1);
    EXPECT_EQ(Playing(255), "run") << "a lone conditional key is ignored while the flag is clear";

    // A list of several keys plays its first key, keeps the next as the follow-up and sets the
    // owner's sequence flag. The flag lets the lone conditional key below through, and that key
    // clears it again.
    player.PlayKeyList({Key(4, "wave", nullptr, 400), Key(21, "stand", nullptr, 0)}, true);
    EXPECT_TRUE(m_Player.GetKeySequenceFlag());
    EXPECT_EQ(Playing(255), "wave");
    EXPECT_EQ(player.GetFollowUpKey()->nFirstName, InternAnimationName("stand"));
    player.PlayKeyList({Key(4, "attack", nullptr, 600)}, true);
    EXPECT_EQ(Playing(255), "attack") << "with the flag set it cuts in";
    EXPECT_FALSE(m_Player.GetKeySequenceFlag());
}

TEST_F(AnimatorTest, PlayByNameOverAStateKey)
{
    CPlayerAnimator player;
    player.Attach(&m_Player);
    // No key has been played yet, so this relies on the animator holding a state key from the
    // start.
    EXPECT_EQ(player.PlayKeyByName("wave"), 1) << "the stand key is a state key";
    EXPECT_EQ(Playing(255), "wave");
    EXPECT_EQ(player.GetCurrentKey().nMode, 4u | 16u);
    // The call passes only a name, so the 400 ms come from the length registered for "wave" in the
    // model.
    EXPECT_EQ(player.GetCurrentKey().nValue, 400);
    EXPECT_EQ(player.PlayKeyByName(nullptr), 0);

    player.PlayKey(Key(5, "run", nullptr, 0), 0);
    // Mode 5 is 4 + 1 and lacks the 16 found in 21 and in the 4 | 16 above, so the named animation
    // is refused.
    EXPECT_EQ(player.PlayKeyByName("wave"), 0) << "not over a non-state key";

    TestNpc horse;
    m_Player.m_pMount = &horse;
    player.PlayKey(Key(21, "ridestand", nullptr, 0), 0);
    EXPECT_EQ(player.PlayKeyByName("wave"), 1);
    // On a mount the ride key stays current instead of being replaced: its mode gains 8 (21 | 8 =
    // 29) and "wave" becomes its second name, so the rider keeps the ride animation below.
    EXPECT_EQ(player.GetCurrentKey().nMode, 21u | 8u);
    EXPECT_EQ(player.GetCurrentKey().nFirstName, InternAnimationName("ridestand"));
    EXPECT_EQ(player.GetCurrentKey().nSecondName, InternAnimationName("wave"));
    EXPECT_EQ(Playing(1), "wave") << "layered over the ride";
    m_Player.m_pMount = nullptr;
}

} // namespace

namespace {

// Only nValue is set, and the queue checks read only nValue, so the number serves as the key's
// identity.
AnimationKeyRecord AnimatorQueueKey(int32_t value)
{
    AnimationKeyRecord key;
    key.nValue = value;
    return key;
}

} // namespace

// The key queue against a deque doing the same: pushes and pops that wrap
// round its ring, growth in the middle of a wrapped run, clears, and keys
// handed back in from the queue itself.
TEST(AnimatorKeyQueueTest, KeepsTheOrderOfADequeThroughWrapsAndGrowth)
{
    CAnimationKeyQueue queue;
    std::deque<int32_t> model;
    // A failed ASSERT leaves only this lambda, not the test, so later steps still run.
    auto same = [&] {
        ASSERT_EQ(queue.size(), model.size());
        ASSERT_EQ(queue.empty(), model.empty());
        std::vector<int32_t> walked;
        for (const AnimationKeyRecord& key : queue)
            walked.push_back(key.nValue);
        ASSERT_EQ(walked, std::vector<int32_t>(model.begin(), model.end()));
        if (!model.empty()) {
            EXPECT_EQ(queue.front().nValue, model.front());
            EXPECT_EQ(queue.back().nValue, model.back());
        }
    };
    // Values are never reused between steps, so a lost, repeated or swapped key shows up in the
    // comparison.
    int32_t next = 1;
    // Steps: a number of pushes, then of pops; 0 pushes and -1 pops clear.
    const int steps[][2] = {{3, 2}, {3, 3}, {2, 0}, {5, 1}, {9, 4}, {0, -1}, {1, 1}, {30, 29}, {40, 0}, {0, 70}};
    // The sizes after each step are 1, 1, 3, 7, 12, 0, 0, 1, 41 and 0.
    for (const auto& step : steps) {
        for (int i = 0; i < step[0]; ++i) {
            queue.push_back(AnimatorQueueKey(next));
            model.push_back(next++);
        }
        if (step[1] < 0) {
            queue.clear();
            model.clear();
        }
        // The check for an empty model stops the last step after 41 of its 70 pops, so neither
        // container is popped while empty.
        for (int i = 0; i < step[1] && !model.empty(); ++i) {
            queue.pop_front();
            model.pop_front();
        }
        same();
    }

    // A key of the queue itself appended while the ring is full and grows.
    queue.clear();
    for (int32_t value = 1; value <= 4; ++value)
        queue.push_back(AnimatorQueueKey(value));
    // Taking out key 1 and adding 5 keeps four keys but moves the start of the run, so the growth
    // below has to put a wrapped run back in order.
    queue.pop_front();
    queue.push_back(AnimatorQueueKey(5));
    // The argument refers to a slot in the storage that growth replaces. The queue must copy the
    // key before that slot goes away, or the last value would not be 2.
    queue.push_back(queue.front());
    ASSERT_EQ(queue.size(), 5u);
    const int32_t expected[] = {2, 3, 4, 5, 2};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(queue[i].nValue, expected[i]) << i;
    std::vector<AnimationKeyRecord> copied(queue.begin(), queue.end());
    ASSERT_EQ(copied.size(), 5u);
    EXPECT_EQ(copied.back().nValue, 2);
}
