// The rebirth window on its layout: the price by level, the offered types
// and the payment check, the countdown, the questions and the requests,
// the revive that ends an open question, and the death drop notice.
#include "PlayerPanelTestSupport.h"

#include <algorithm>

#include "CurrencyManageSpec.h"
#include "DlgRebirth.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "PlayerStatus.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"

namespace {

using paneltest::PlayerPanelTest;

// SetUp registers this id under the name "Harbour", so the tele point text can be checked by name;
// a time message with map 0 is the case without a map.
constexpr uint32_t kMap = 12;
// Word indices for SetWordAt: 136 / 4 is word 34, and 188 / 4 below is word 47.
constexpr int kWordLevel = 136 / 4;
constexpr int kWordLifeState = 188 / 4;

// Each test sets up a death in two halves: SetPlayer writes the level and life state straight into
// the player, and the Notify helpers deliver the server messages the window reacts to. Outgoing
// requests are then read back through Rebirths, and questions through m_Boxes.
class DlgRebirthTest : public PlayerPanelTest {
protected:
    // The layout and the map must be in place before LoadWorld builds the window. ClearSent comes
    // last, so whatever loading sent is not counted as a rebirth request.
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        WriteLayouts({"DlgRebirth.xml"});
        m_Tables.AddMap(kMap, "Harbour");
        // The global borrows the fixture's own wallet, so a test changes the player's money by
        // writing to m_Money.
        g_pCurrencyManageSpec = &m_Money;
        m_pDlg = LoadWorld<DlgRebirth>("DlgRebirth.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ClearSent();
    }
    void TearDown() override
    {
        // Without this the global would still point into the fixture after its destruction, and
        // the next user would read a dead wallet.
        g_pCurrencyManageSpec = nullptr;
        PlayerPanelTest::TearDown();
    }
    // Only the two words change and no message goes out, so the tests follow this with a message
    // or a frame before they look at the window.
    void SetPlayer(uint32_t level, uint32_t lifeState)
    {
        m_World.m_Player.SetWordAt(kWordLevel, level);
        m_World.m_Player.SetWordAt(kWordLifeState, lifeState);
    }
    void NotifyTime(uint64_t seconds, uint32_t map)
    {
        // The fields go out in a fixed order, 64, 64 and 32 bits: the seconds come second and the
        // map last. A map of 0 leaves the buttons waiting.
        Notify(INLMSG_S2C_REBIRTH_TIME, [seconds, map](IMessageWriter& w) {
            w.WriteBits64(0x1234, 64);
            w.WriteBits64(seconds, 64);
            w.WriteBits(map, 32);
        });
    }
    void NotifyOptions(uint32_t mask)
    {
        // Bit n offers type n: mask 1 shows button 0 alone, 3 offers types 0 and 1, and 7 offers
        // all three.
        Notify(INLMSG_S2C_DEAD_STATE, [mask](IMessageWriter& w) { w.WriteBits(mask, 32); });
    }
    // The rebirth types requested, in order; each request is {6, 211, 8 bits}.
    std::vector<uint32_t> Rebirths() const
    {
        // A malformed request is reported but still collected. The checks are EXPECT because a
        // fatal ASSERT cannot be used in a function that returns a value.
        std::vector<uint32_t> types;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            read.U32();
            EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2D_REQUEST_REBIRTH));
            EXPECT_EQ(read.Remaining(), 8u);
            EXPECT_EQ(m.m_Flags, 0u);
            types.push_back(uint32_t(read.Bits(8)));
        }
        return types;
    }
    static bool HasStatus(uint32_t status)
    {
        const std::vector<uint32_t>& set = GetPlayerStatusSet();
        return std::find(set.begin(), set.end(), status) != set.end();
    }
    // Builds the expected text from the same string table and money format, so a comparison proves
    // which key and which price were used, whatever the wording is.
    std::u16string Question(const char* key, int64_t cost) const
    {
        std::u16string text;
        FormatW(text, GetHUDString(key).c_str(), FormatMoney(cost, false, 0));
        return text;
    }
    CCurrencyManageSpec m_Money;
    DlgRebirth* m_pDlg = nullptr;
};

// Level 0 still has a price, 10, and the price climbs faster than the level: from level 10 to 100
// it goes from 184 to 7423, about forty times as much.
TEST_F(DlgRebirthTest, ThePriceGrowsWithTheLevel)
{
    const struct {
        int32_t level;
        int64_t cost;
    } cases[] = {{0, 10}, {1, 22}, {10, 184}, {30, 911}, {100, 7423}};
    for (const auto& c : cases)
        EXPECT_EQ(DlgRebirth::RebirthCost(c.level), c.cost) << c.level;
}

TEST_F(DlgRebirthTest, TypeZeroAloneGoesAtOnceWithoutAskingOrPaying)
{
    EXPECT_FALSE(m_pDlg->IsVisible());
    SetPlayer(10, DlgRebirth::kLifeStateDead);
    NotifyTime(30, kMap);
    // No Frame call stands between this message and the next two checks, so the message itself
    // must open the window and set the status.
    NotifyOptions(1);
    EXPECT_TRUE(m_pDlg->IsVisible());
    EXPECT_TRUE(HasStatus(DlgRebirth::kPlayerStatus));
    m_pBed->Frame(1000);
    EXPECT_TRUE(m_pDlg->GetButton(0)->IsVisible());
    EXPECT_FALSE(m_pDlg->GetButton(1)->IsVisible());
    EXPECT_FALSE(m_pDlg->GetButton(2)->IsVisible());
    // No gold at all, and the button stays usable.
    EXPECT_TRUE(m_pDlg->GetButton(0)->IsEnable());
    // Emptied just before the click, so a box found afterwards can only come from the click.
    m_Boxes.clear();
    m_pDlg->GetButton(0)->Click();
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_EQ(Rebirths(), std::vector<uint32_t>{0});
    // The tele point's text names the map.
    std::u16string telePoint;
    FormatW(telePoint, GetHUDString("IDS_REBIRTH_TELEPOINT1").c_str(), std::u16string(u"Harbour"));
    EXPECT_EQ(m_pDlg->GetTelePointText(), telePoint);
    EXPECT_TRUE(m_pDlg->GetRichLabel()->IsVisible());
}

TEST_F(DlgRebirthTest, ThePaymentCheckChoosesTheButtonsAndTheQuestion)
{
    // At level 10 this is 184. The rows sit on the boundary: 184 of a currency is enough and 183
    // is not. In the first row 184 silver enables type 1, while 183 gold and 183 tickets leave
    // type 0 disabled.
    const int64_t cost = DlgRebirth::RebirthCost(10);
    const struct {
        const char* what;
        int64_t gold, silver, tickets;
        bool type0, type1;
        const char* key1;
    } cases[] = {
        {"silver only", cost - 1, cost, cost - 1, false, true, "IDS_REBIRTH_WEAK_2"},
        {"tickets first", cost, cost, cost, true, true, "IDS_REBIRTH_WEAK"},
        {"nothing", 0, cost - 1, 0, false, false, nullptr},
    };
    SetPlayer(10, DlgRebirth::kLifeStateDead);
    NotifyTime(300, kMap);
    NotifyOptions(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Money.m_Currency.nGold = uint64_t(c.gold);
        m_Money.m_Currency.nSilver = uint64_t(c.silver);
        m_Money.m_Currency.nSilverTicket = uint64_t(c.tickets);
        // The wallet was changed without a message, so a frame has to pass before the buttons show
        // the new payment check. 300 seconds leave ample time for the three frames.
        m_pBed->Frame(100);
        EXPECT_EQ(m_pDlg->GetButton(0)->IsEnable(), c.type0);
        EXPECT_EQ(m_pDlg->GetButton(1)->IsEnable(), c.type1);
        // A null key marks the row that can pay with nothing, so there is no question to compare.
        if (!c.key1)
            continue;
        // No keeps the player dead; yes sends type 1.
        ClearSent();
        m_Boxes.clear();
        // The answer is set before the press because the question is asked and answered inside
        // OnButton. Here 4 is No and 2 is Yes.
        AnswerBox(4);
        m_pDlg->OnButton(1);
        AnswerBox(2);
        m_pDlg->OnButton(1);
        // Two questions but one request, checked below: the No was asked and sent nothing.
        ASSERT_EQ(m_Boxes.size(), 2u);
        EXPECT_EQ(m_Boxes[0], Question(c.key1, cost));
        EXPECT_EQ(Rebirths(), std::vector<uint32_t>{1});
    }
    // Type 0 among others asks first; type 2 never asks.
    ClearSent();
    m_Boxes.clear();
    AnswerBox(2);
    // Called directly because the last row left button 0 disabled. One prepared answer serves both
    // calls, since type 2 opens no box.
    m_pDlg->OnButton(0);
    m_pDlg->OnButton(2);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0], Question("IDS_REBIRTH_HEALTH", cost));
    EXPECT_EQ(Rebirths(), (std::vector<uint32_t>{0, 2}));
}

TEST_F(DlgRebirthTest, WithoutAMapEveryButtonWaitsUntilTheNextTime)
{
    SetPlayer(10, DlgRebirth::kLifeStateDead);
    // Plenty of gold, so the disabled buttons below can only be due to the missing map and not to
    // the payment check.
    m_Money.m_Currency.nGold = 100000;
    NotifyOptions(7);
    NotifyTime(60, 0);
    m_pBed->Frame(500);
    for (int32_t type = 0; type < 3; ++type)
        EXPECT_FALSE(m_pDlg->GetButton(type)->IsEnable()) << type;
    EXPECT_FALSE(m_pDlg->GetRichLabel()->IsVisible());
    std::u16string duration;
    // 60 s less the 500 ms frame leaves 59.5 s, shown as 59.
    FormatDurationByFlags(duration, 59, 10);
    EXPECT_EQ(m_pDlg->GetLabel()->GetCaption(), GetHUDString("IDS_REBIRTH_WAIT") + duration);

    NotifyTime(60, kMap);
    // Button 2 is usable before another frame runs; button 0, which depends on payment, is checked
    // after one.
    EXPECT_TRUE(m_pDlg->GetButton(2)->IsEnable());
    m_pBed->Frame(100);
    EXPECT_TRUE(m_pDlg->GetButton(0)->IsEnable());
}

TEST_F(DlgRebirthTest, TheLabelChangesOnlyWhenAWholeSecondPasses)
{
    SetPlayer(10, DlgRebirth::kLifeStateDead);
    NotifyOptions(1);
    NotifyTime(30, kMap);
    auto expected = [](int64_t seconds) {
        std::u16string duration;
        FormatDurationByFlags(duration, seconds, 10);
        return GetHUDString("IDS_REBIRTH_TELEPOINT2") + duration;
    };
    // 30 s less 0.5 s is 29.5 s, shown as 29. The next 400 ms leave 29.1 s, still 29, so the mark
    // survives; 200 ms more give 28.9 s and the label is rewritten as 28.
    m_pBed->Frame(500);
    EXPECT_EQ(m_pDlg->GetLabel()->GetCaption(), expected(29));
    m_pDlg->GetLabel()->SetCaption(u"mark");
    m_pBed->Frame(400);
    EXPECT_EQ(m_pDlg->GetLabel()->GetCaption(), u"mark");
    m_pBed->Frame(200);
    EXPECT_EQ(m_pDlg->GetLabel()->GetCaption(), expected(28));

    // Below zero the countdown stops: 1 s, then -0.5 s (0), then -1.5 s.
    NotifyTime(1, kMap);
    m_pBed->Frame(1500);
    m_pBed->Frame(1000);
    // Marked once the time is already negative. Had the countdown gone on, the next frame would
    // take it from -1.5 s to -2.5 s, a new whole second, and overwrite the mark.
    m_pDlg->GetLabel()->SetCaption(u"mark");
    m_pBed->Frame(1000);
    EXPECT_EQ(m_pDlg->GetLabel()->GetCaption(), u"mark");
}

TEST_F(DlgRebirthTest, ARevivalClosesTheOpenQuestionAndSendsNothing)
{
    SetPlayer(10, DlgRebirth::kLifeStateDead);
    m_Money.m_Currency.nGold = 100000;
    NotifyTime(30, kMap);
    // Two types are offered because type 0 on its own would be sent at once, without a question to
    // interrupt.
    NotifyOptions(3);
    ASSERT_TRUE(m_pDlg->IsVisible());
    // These steps are queued before the click because they run while the question is open: first
    // the life state changes, then a frame lets the window notice it.
    m_pBed->QueueInput([this] { SetPlayer(10, 1); });
    m_pBed->QueueFrame(16);
    // Left in the queue when the frame itself ended the question.
    m_pBed->QueueInput([] {});
    m_pDlg->GetButton(0)->Click();
    // One step left means the frame closed the question; had it stayed open, the empty input would
    // have been used up too.
    EXPECT_EQ(m_pBed->GetQueuedSteps(), 1u);
    EXPECT_TRUE(Rebirths().empty());
    EXPECT_FALSE(m_pDlg->IsVisible());
    EXPECT_FALSE(HasStatus(DlgRebirth::kPlayerStatus));
    EXPECT_EQ(m_pDlg->OnGameEvent(207, nullptr), 0u);
}

TEST_F(DlgRebirthTest, TheDeathDropNoticeStaysAboveTheWindow)
{
    Notify(INLMSG_NOTIFY_DEATH_DROP_ITEM);
    TKyvMessageBox* notice = m_pDlg->GetDeathDropNotice();
    ASSERT_NE(notice, nullptr);
    // Comparing the whole list also proves that exactly one box is open.
    EXPECT_EQ(OpenKyvTexts(kScreenWorld), std::vector<std::u16string>{GetHUDString("IDS_DEAD_DROP")});
    SetPlayer(10, DlgRebirth::kLifeStateDead);
    NotifyOptions(1);
    // The options message opens the rebirth window after the notice, yet the focus must stay with
    // the notice.
    EXPECT_EQ(GetWindowManager()->FindScreen(kScreenWorld)->GetFocusWindow(), notice);
    // OK closes the notice, and the window must drop its pointer to it at once, with no frame in
    // between.
    notice->PressButton(kKyvBoxOK);
    EXPECT_EQ(m_pDlg->GetDeathDropNotice(), nullptr);
}

// The notice closed without its OK (the way back to the login closes the
// screen's boxes) and gone with the next frame: the window keeps nothing of
// it, and showing the window touches nothing that went.
TEST_F(DlgRebirthTest, ADeathDropNoticeClosedFromOutsideIsForgotten)
{
    Notify(INLMSG_NOTIFY_DEATH_DROP_ITEM);
    ASSERT_NE(m_pDlg->GetDeathDropNotice(), nullptr);
    // Closes the box without its OK, so the window has to learn of the loss some other way than
    // through the button's answer.
    CloseKyvBoxes(kScreenWorld);
    m_pBed->Frame();
    m_pBed->Frame();
    EXPECT_EQ(m_pDlg->GetDeathDropNotice(), nullptr);
    SetPlayer(10, DlgRebirth::kLifeStateDead);
    // Showing the window is the moment it would bring the notice forward, so a stale pointer would
    // be used here.
    NotifyOptions(1);
    EXPECT_TRUE(m_pDlg->IsVisible());
    EXPECT_NE(GetWindowManager()->FindScreen(kScreenWorld)->GetFocusWindow(), nullptr);
}

} // namespace
