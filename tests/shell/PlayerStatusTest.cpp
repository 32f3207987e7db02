// The player status set: blocking rules, window rules, the leadership
// hand-over special case, entry actions, triggers and the rule messages.
#include "ShellTestSupport.h"

#include "FakePropertyWindowService.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "PvpWindowService.h"
#include "TradeWindowService.h"
#include "FakeChatService.h"
#include "FakeWorldWindowService.h"

namespace {

using shelltest::AddDialog;
using shelltest::AddScreen;
using shelltest::ClientTest;
using shelltest::CRecordReader;

// The friend presents as the shell sees them through the PvP windows.
class CStatusPresentWindows final : public IPvpWindowService {
public:
    bool HasFriendLargess() override { return m_bExists; }
    // A window that does not exist is not shown either, whatever m_bShown says.
    bool IsAnyPresentWindowShown() override { return m_bExists && m_bShown; }
    bool m_bExists = true;
    bool m_bShown = false;
};

class PlayerStatusTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // The three numbers are the words that stand before the text in the message; Shown() reads
        // past them.
        m_Data.AddError(9001, "first", 1, 2, 3);
        m_Data.AddError(9002, "second", 1, 2, 3);
    }
    void TearDown() override
    {
        // Clears the pointers to fakes that were locals of a test body, before the base class
        // tears down.
        SetPvpWindowService(nullptr);
        SetPropertyWindowService(nullptr);
        ClientTest::TearDown();
    }
    // The system messages shown, by their texts.
    std::vector<std::string> Shown() const
    {
        // The record is not emptied, so the texts add up over a test. Each message to the client
        // itself is decoded as a system message without looking at its id, so these tests must not
        // cause other kinds.
        std::vector<std::string> texts;
        for (const CRecordedMessage& m : SentToSelf()) {
            CRecordReader read(m, 64);
            read.U32();
            read.U32();
            read.U32();
            texts.push_back(read.Text());
        }
        return texts;
    }

    // Collects the tips of the rules that are shown in the chat, with their colours.
    shelltest::CFakeChatService m_Prompt;
};

TEST_F(PlayerStatusTest, WindowRulesDecideOnlyWithAnActiveStatus)
{
    // Windows are found on every screen, the active one or not.
    ASSERT_NE(AddDialog(AddScreen(2), 40, false), nullptr);
    ASSERT_NE(AddDialog(AddScreen(3), 41, true), nullptr);
    // A window rule has its kind in the place of the status and the window's id at the end. 40 is
    // hidden and 41 is shown, so the conditions for 111 and 112 hold and the one for 113 does not.
    m_Data.AddRule(kWindowRuleHidden, 111, 0, 0, 9001, "", 40);
    m_Data.AddRule(kWindowRuleShown, 112, 0, 0, 9002, "", 41);
    m_Data.AddRule(kWindowRuleShown, 113, 0, 0, 0, "", 40); // window 40 is hidden

    // Both conditions are already met, yet nothing is blocked while no status is active. Any
    // status will do, even one without rules of its own, as 1001 shows below.
    EXPECT_FALSE(IsActionBlocked(111, true));
    EXPECT_FALSE(IsActionBlocked(112, true));
    EXPECT_TRUE(Shown().empty());

    AddPlayerStatus(1001); // a status without rules
    EXPECT_TRUE(IsActionBlocked(111, true));
    // The second argument says whether to show the message; with false the answer is the same but
    // "second" stays unshown.
    EXPECT_TRUE(IsActionBlocked(112, false));
    EXPECT_FALSE(IsActionBlocked(113, true));
    EXPECT_EQ(Shown(), std::vector<std::string>{"first"});
    EXPECT_TRUE(IsActionBlockedByWindowRules(112, true));
}

TEST_F(PlayerStatusTest, TheFirstBlockingStatusShowsItsMessageOnce)
{
    m_Data.AddRule(1003, 104, 0, 0, 9001, "trading");
    m_Data.AddRule(1006, 104, 0, 0, 9002, "warehouse");
    // Both statuses block action 104. 1003 was added first, so its message and tip are the ones
    // shown, and those of 1006 are not.
    AddPlayerStatus(1003);
    AddPlayerStatus(1006);
    EXPECT_FALSE(IsActionBlocked(105, true));
    EXPECT_TRUE(IsActionBlocked(104, false));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(IsActionBlocked(104, true));
    EXPECT_EQ(Shown(), std::vector<std::string>{"first"});
    EXPECT_EQ(m_Prompt.m_Lines, std::vector<std::string>{"trading"});
    EXPECT_EQ(m_Prompt.m_Colours, std::vector<int32_t>{-1});
}

TEST_F(PlayerStatusTest, TheLeadershipHandOverAsksOnlyTheFriendPresents)
{
    m_Data.AddRule(1003, kActionLeaderHandOver, 0, 0, 9001);
    AddPlayerStatus(1003);
    EXPECT_TRUE(IsActionBlocked(kActionLeaderHandOver, true));
    CStatusPresentWindows presents;
    presents.m_bExists = false;
    SetPvpWindowService(&presents);
    EXPECT_TRUE(IsActionBlocked(kActionLeaderHandOver, true)) << "no notice window: the rules decide";
    presents.m_bExists = true;
    // Status 1003 is still active and its rule still blocks, but once the present window exists
    // only its visibility counts.
    EXPECT_FALSE(IsActionBlocked(kActionLeaderHandOver, true));
    presents.m_bShown = true;
    // With no status left, the block that follows can come from the shown window alone.
    ClearPlayerStatus();
    EXPECT_TRUE(IsActionBlocked(kActionLeaderHandOver, true));
}

TEST_F(PlayerStatusTest, AddingRunsTheEntryActionsAndKeepsOneCopy)
{
    CHUDDialog* window = AddDialog(AddScreen(2), 77, false);
    ASSERT_NE(window, nullptr);
    // On entry 1010 shows window 77 (201 with 1), disables it (202 with 0) and stops the emotion
    // (207).
    m_Data.AddRule(1010, 201, 77, 1);
    m_Data.AddRule(1010, 202, 77, 0);
    m_Data.AddRule(1010, 207);
    AddPlayerStatus(1010);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_FALSE(window->IsEnable());
    // Hidden by hand, so that its return shows that adding the active status again repeats the
    // entry actions, although the set keeps a single copy.
    window->Show(false);
    AddPlayerStatus(1010);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(GetPlayerStatusSet(), std::vector<uint32_t>{1010});
    EXPECT_EQ(SentToServer(6).size(), 2u); // {6, INLMSG_STOP_EMOTION} each time

    RemovePlayerStatus(1010);
    // Removing a status that is no longer there is allowed and changes nothing.
    RemovePlayerStatus(1010);
    EXPECT_TRUE(GetPlayerStatusSet().empty());
}

TEST_F(PlayerStatusTest, EntryActions)
{
    shelltest::CFakePropertyWindowService property;
    property.m_bAutoFighting = true;
    SetPropertyWindowService(&property);
    // An answer of 1 means that the type is known, even when its window service is not set, as for
    // 119 here; 150 and 301 are not entry actions and give 0.
    const struct {
        uint32_t type;
        int32_t answer;
    } cases[] = {{101, 1}, {119, 1}, {203, 1}, {204, 1}, {205, 1}, {206, 1}, {207, 1}, {150, 0}, {301, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ApplyStatusRuleAction(c.type, 0, 0), c.answer) << c.type;
    EXPECT_FALSE(property.m_bAutoFighting);
    ASSERT_EQ(SentToServer(100).size(), 1u); // 203: the stop
    ASSERT_EQ(SentToServer(23).size(), 1u);  // 205
    // 32 bits are the leading word alone: the request has no content.
    EXPECT_EQ(SentToServer(23)[0].m_SizeBits, 32u);
}

// The trade window and the casting bar are reached through their windows'
// services: their entry actions act while they are shown.
class CPlayerStatusTradeService final : public ITradeWindowService {
public:
    bool IsTradeWindowShown() override { return m_bShown; }
    void FinishTrade() override { ++m_nFinishes; }
    bool m_bShown = false;
    int m_nFinishes = 0;
};

TEST_F(PlayerStatusTest, TheTradeAndCastingWindowsThroughTheirServices)
{
    // Without the trade windows nothing happens.
    EXPECT_EQ(ApplyStatusRuleAction(119, 0, 0), 1);
    CPlayerStatusTradeService trade;
    SetTradeWindowService(&trade);
    shelltest::CFakeWorldWindowService casting;
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        trade.m_bShown = shown;
        trade.m_nFinishes = 0;
        casting.m_bCasting = shown;
        EXPECT_EQ(ApplyStatusRuleAction(119, 0, 0), 1);
        EXPECT_EQ(ApplyStatusRuleAction(204, 0, 0), 1);
        EXPECT_EQ(trade.m_nFinishes, shown ? 1 : 0);
        // Unlike the finishes, the cancels are not reset between the rounds. The shown round
        // brings the count to 1, and the hidden round must leave it there.
        EXPECT_EQ(casting.m_nCancels, 1);
    }
    // The fixture's TearDown does not clear this service, so the test must do it before its local
    // fake is destroyed.
    SetTradeWindowService(nullptr);
}

TEST_F(PlayerStatusTest, Triggers)
{
    CHUDDialog* window = AddDialog(AddScreen(2), 60, true);
    ASSERT_NE(window, nullptr);
    // A trigger rule names a status whose entry actions are to run, and a last value that says
    // whether that status is then removed (1) or left as it is (0).
    m_Data.AddRule(1004, kTriggerOwnMove, 1035, 0);
    m_Data.AddRule(1006, kTriggerOwnMove, 1004, 1);
    m_Data.AddRule(1035, 201, 60, 1);
    m_Data.AddRule(1004, 201, 60, 1);
    m_Data.AddRule(1004, 999, 1004, 1); // not a trigger

    EXPECT_EQ(TriggerStatusRule(kTriggerOwnMove), 0);
    AddPlayerStatus(1006);
    AddPlayerStatus(1004);
    window->Show(false);
    // The first status with a matching rule fires, once: 1006 applies and
    // removes 1004.
    EXPECT_EQ(TriggerStatusRule(kTriggerOwnMove), 1);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(GetPlayerStatusSet(), std::vector<uint32_t>{1006});
    EXPECT_EQ(TriggerStatusRule(999), 0);

    // Keeping the named status: its rules apply though it is not active.
    ClearPlayerStatus();
    AddPlayerStatus(1004);
    window->Show(false);
    // The rule of 1004 names 1035 with 0: the window is shown by the rule of 1035, but 1035 is not
    // added to the set and 1004 stays.
    EXPECT_EQ(TriggerStatusRule(kTriggerOwnMove), 1);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(GetPlayerStatusSet(), std::vector<uint32_t>{1004});
}

TEST_F(PlayerStatusTest, DialogsThatMayNotOpen)
{
    m_Data.AddRule(1021, kLimitDialogOpen, 321, 0, 9001);
    // The rule exists, but its status 1021 is not active yet. Together with the unlisted 322
    // below, this gives two calls that may not show a message.
    EXPECT_FALSE(IsItemUseBlocked(321, true));
    AddPlayerStatus(1021);
    EXPECT_FALSE(IsItemUseBlocked(322, true));
    EXPECT_TRUE(IsItemUseBlocked(321, true));
    EXPECT_EQ(Shown(), std::vector<std::string>{"first"});
}

TEST_F(PlayerStatusTest, ATipFillingItsFieldIsCutAtTheField)
{
    OperateRule& rule = m_Data.AddRule(1001, 104);
    // The field is filled to its last byte and has no terminating zero, so the length has to come
    // from the size of the field; reading up to a zero would run past it.
    std::memset(rule.szTips, 'x', sizeof(rule.szTips));
    EXPECT_EQ(ShowStatusRuleMessage(rule), std::string(sizeof(rule.szTips), 'x'));
    ASSERT_EQ(m_Prompt.m_Lines.size(), 1u);
    EXPECT_EQ(m_Prompt.m_Lines[0].size(), sizeof(rule.szTips));
}

} // namespace
