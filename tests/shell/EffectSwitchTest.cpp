// The near and far switch of effect objects, through the engine's switch
// calls.
#include <gtest/gtest.h>

#include "EffectSwitch.h"
#include "ShellTestSupport.h"

namespace shelltest {
namespace {

using Calls = std::vector<std::string>;

// Drives CEffectSwitch directly and checks both the state it reports and the switch calls that
// reach the test engine. The tests read those calls through TakeCalls, which empties the record as
// it returns it, so an expectation covers just the steps since the previous one.
class EffectSwitchTest : public ClientTest {
protected:
    Calls TakeCalls()
    {
        Calls calls = m_Engine.GetSwitchCalls();
        m_Engine.ClearSwitchCalls();
        return calls;
    }
};

TEST_F(EffectSwitchTest, ANewObjectIsNearWithItsHandlesOffUntilTheFirstFar)
{
    CEffectSwitch effect;
    effect.SetLists({7, 8}, {3});
    EXPECT_EQ(TakeCalls(), (Calls{"handle 7 0", "handle 8 0"}));
    EXPECT_EQ(effect.GetState(), 1);

    // Near again changes nothing: the codes stay untouched.
    effect.SetNear(1);
    EXPECT_TRUE(TakeCalls().empty());
    // The first far switches code 3 on and sends the handles off again, although SetLists already
    // did; the near that follows reverses both.
    effect.SetNear(0);
    EXPECT_EQ(TakeCalls(), (Calls{"code 3 1", "handle 7 0", "handle 8 0"}));
    EXPECT_EQ(effect.GetState(), 0);
    effect.SetNear(1);
    EXPECT_EQ(TakeCalls(), (Calls{"code 3 0", "handle 7 1", "handle 8 1"}));
    EXPECT_EQ(effect.GetState(), 1);
}

TEST_F(EffectSwitchTest, EmptyListsOnlyChangeTheStateAndHandlesStopAtTen)
{
    CEffectSwitch empty;
    empty.SetLists({}, {});
    empty.SetNear(0);
    EXPECT_EQ(empty.GetState(), 0);
    EXPECT_TRUE(TakeCalls().empty());

    CEffectSwitch many;
    // Of twelve handles only kMaxHandles are kept, and a dropped handle gets no switch call
    // either.
    many.SetLists(std::vector<uint32_t>(12, 5), {});
    EXPECT_EQ(many.GetHandles().size(), CEffectSwitch::kMaxHandles);
    EXPECT_EQ(TakeCalls().size(), CEffectSwitch::kMaxHandles);
    many.SetLists({}, std::vector<uint8_t>(25, 4));
    EXPECT_EQ(many.GetCodes().size(), CEffectSwitch::kMaxCodes);
}

} // namespace
} // namespace shelltest
