// The PvP revenge list on its layout: rows from the revenge spec, newest
// first; the five-minute window of the transport buttons against the
// server time; the 51st incident replacing the oldest row; the transport
// request at once for the gang's leaders and elites, after the cost prompt
// for the others; the chat's transport link; the cool-down after a success.
#include "WorldWindowTestSupport.h"

#include <algorithm>
#include <cstring>

#include "DAOPVPRevenge.h"
#include "Datalayer.h"
#include "DlgPVPRevenge.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "KyvFormat.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"

namespace {

using worldtest::Request;
using worldtest::WorldWindowTest;

// Position of the gang post within the player's character record. SetGangPost writes the word
// directly, so a test can change the post between two clicks.
constexpr int kRevengeTestGangPostWord = 33;

// Fills the revenge spec by hand and then sends the notification that makes the window read it.
// Changing m_Spec alone does not change the rows.
class DlgPVPRevengeTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgPVPRevenge.xml", logintest::ReadSourceFile("DlgPVPRevenge.xml"));
        // The player has to exist, since the transport click decides by the gang post in the
        // player's record.
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(7, "Own");
        g_pDAOPVPRevenge = &m_Spec;
        m_pList = LoadWorld<DlgPVPRevenge>("DlgPVPRevenge.xml");
        ASSERT_NE(m_pList, nullptr);
        ASSERT_EQ(g_pDlgPVPRevenge, m_pList);
        ClearSent();
    }
    void TearDown() override
    {
        // A prompt left open by a failed test is closed while the world screen still exists. The
        // spec pointer is cleared next, as it points into the fixture.
        CloseKyvBoxes(kScreenWorld);
        g_pDAOPVPRevenge = nullptr;
        WorldWindowTest::TearDown();
    }

    static PvpRevengeEntry Entry(uint32_t id, uint32_t time, const char* second = "Foe")
    {
        PvpRevengeEntry entry;
        // Zeroed as a whole, so fields a test does not set read as 0. strncpy adds no terminator
        // when a name fills its field, so the names passed here have to stay shorter.
        std::memset(&entry, 0, sizeof(entry));
        entry.nRecordId = id;
        // The first id differs from the record id on purpose: record 2 gets 102, so a cell that
        // carries the wrong one of the two is noticed.
        entry.nFirstId = 100 + id;
        std::strncpy(entry.szFirstName, "Mate", sizeof(entry.szFirstName));
        std::strncpy(entry.szSecondName, second, sizeof(entry.szSecondName));
        std::strncpy(entry.szThirdName, "Clan", sizeof(entry.szThirdName));
        entry.nTime = time;
        entry.nLine = 2;
        return entry;
    }
    void SetGangPost(uint32_t post) { m_Objects.m_Player.SetWordAt(kRevengeTestGangPostWord, post); }
    // Only the second word, the server time in seconds, matters here; the first is filler.
    void ServerTime(uint32_t seconds)
    {
        Notify(INLMSG_NETLAGINFO, [seconds](IMessageWriter& w) {
            w.WriteBits(0, 32);
            w.WriteBits(seconds, 32);
        });
    }
    // The record ids of the rows, in display order.
    std::vector<uint32_t> Rows() const
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < m_pList->GetList()->GetRowCount(); ++i)
            ids.push_back(m_pList->GetTransportButton(i)->GetWindowData());
        return ids;
    }
    // In display order like Rows, so the newest record comes first and not the one listed first in
    // the spec.
    std::vector<bool> Enabled() const
    {
        std::vector<bool> enabled;
        for (int32_t i = 0; i < m_pList->GetList()->GetRowCount(); ++i)
            enabled.push_back(m_pList->GetTransportButton(i)->IsEnable());
        return enabled;
    }
    std::vector<Request> Transports() const
    {
        std::vector<Request> sent;
        // The event is the second word of a request. The size is tested first because a shorter
        // message has no such word.
        for (const Request& r : Requests())
            if (r.words.size() >= 2 && r.words[1] == uint32_t(INLMSG_PVP_REVENGE_REQUEST_TRANSMIT))
                sent.push_back(r);
        return sent;
    }

    CDAOPVPRevenge m_Spec;
    DlgPVPRevenge* m_pList = nullptr;
};

TEST_F(DlgPVPRevengeTest, EveryControlIsBound)
{
    for (const char* control : {"DlgPVPRevenge_Lstv", "DlgPVPRevenge_BtnTransport", "DlgPVPRevenge_Btn",
                                "DlgPVPRevenge_BtnHelp", "DlgPVPRevenge_BtnClose", "DlgPVPRevenge_LblCD"}) {
        SCOPED_TRACE(control);
        // The broken copy gets its own file name, so the real layout stays intact for the next
        // control.
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgPVPRevenge.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgPVPRevenge>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed "));
    }
}

TEST_F(DlgPVPRevengeTest, RowsShowTheRecordsNewestFirstWithTheirCells)
{
    // Times 1000, 3000 and 2000 give the order 2, 3, 1, which matches neither the order of the
    // list nor that of the ids.
    m_Spec.m_List = {Entry(1, 1000), Entry(2, 3000, "Rival"), Entry(3, 2000)};
    Notify(INLMSG_PVP_REVENGE_TELEPORT_LIST);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{2, 3, 1}));
    CHUDListView* list = m_pList->GetList();
    // Reads the top row, here record 2. The cast holds only for the text columns, so it is not to
    // be used for the columns with buttons.
    auto caption = [list](int32_t column) {
        return static_cast<CHUDLabel*>(list->GetItemAt(0, column)->GetWindow())->GetCaption();
    };
    EXPECT_EQ(caption(0), u"Mate");
    EXPECT_EQ(caption(2), u"Rival");
    EXPECT_EQ(caption(3), u"Clan");
    // The cells carry data besides their text: the name cell the first id, the time cell the raw
    // time, and the view button the second name as its window name.
    EXPECT_EQ(list->GetItemAt(0, 0)->GetWindow()->GetWindowData(), 102u);
    EXPECT_EQ(list->GetItemAt(0, 4)->GetWindow()->GetWindowData(), 3000u);
    EXPECT_EQ(m_pList->GetViewButton(0)->GetWindowName(), "Rival");
    EXPECT_EQ(m_pList->GetViewButton(0)->GetCaption(), Text("IDS_DLG_RANK_OBSERVER"));

    // A full list replaces the rows.
    m_Spec.m_List = {Entry(9, 10)};
    Notify(INLMSG_PVP_REVENGE_TELEPORT_LIST);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{9}));
}

TEST_F(DlgPVPRevengeTest, ARecordIsUsableForFiveMinutesOfServerTime)
{
    m_Spec.m_List = {Entry(1, 1000), Entry(2, 1001)};
    Notify(INLMSG_PVP_REVENGE_TELEPORT_LIST);
    m_pList->Show(true);
    // Before the first server time every row is usable.
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true}));
    EXPECT_TRUE(m_pList->GetTimerLabel()->IsVisible());
    ServerTime(1300); // record 1 exactly 300 s old
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true}));
    // Record 1 is now 301 s old and record 2 exactly 300 s. Record 2 is the top row, so true comes
    // first.
    ServerTime(1301);
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false}));
    ServerTime(1302);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false}));
    // The timer label goes once no row is usable any more.
    EXPECT_FALSE(m_pList->GetTimerLabel()->IsVisible());
    // Logout forgets the server time and hides the window.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    // A server time of 0 stands for unknown, which makes the same old records usable again below.
    EXPECT_EQ(m_pList->GetServerTime(), 0u);
    EXPECT_FALSE(m_pList->IsVisible());
    m_pList->Show(true);
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true}));
}

TEST_F(DlgPVPRevengeTest, TheFiftyFirstIncidentReplacesTheOldestRow)
{
    // Record 7 gets time 5 and the others 101 to 150, so the oldest record sits in the middle of
    // the list and can't be found by its position.
    for (uint32_t i = 1; i <= 50; ++i)
        m_Spec.m_List.push_back(Entry(i, i == 7 ? 5 : 100 + i));
    Notify(INLMSG_PVP_REVENGE_TELEPORT_LIST);
    ASSERT_EQ(m_pList->GetList()->GetRowCount(), 50);
    // Sorted by another column, the oldest is not the last row shown.
    m_pList->GetList()->SortByColumn(0);
    // Index 6 is record 7. The spec has already dropped it when the notification comes, so the
    // window has to find the oldest among its own rows.
    m_Spec.m_List.erase(m_Spec.m_List.begin() + 6);
    m_Spec.m_List.push_back(Entry(51, 90));
    // Flag 1 asks for a replacement: record 7 goes, record 51 comes, and the count stays at 50.
    // The rows also return to time order, with record 50 (time 150) in front.
    Notify(INLMSG_PVP_REVENGE_TELEPORT_NOTIFY, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    std::vector<uint32_t> rows = Rows();
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 7u), 0);
    EXPECT_EQ(rows.back(), 51u); // time 90: the oldest now
    EXPECT_EQ(rows.front(), 50u);
    // Without the flag the row is added.
    m_Spec.m_List.push_back(Entry(52, 500));
    Notify(INLMSG_PVP_REVENGE_TELEPORT_NOTIFY, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_EQ(Rows().size(), 51u);
    EXPECT_EQ(Rows().front(), 52u);
    // A notification without its flag changes nothing.
    Notify(INLMSG_PVP_REVENGE_TELEPORT_NOTIFY);
    EXPECT_EQ(Rows().size(), 51u);
}

TEST_F(DlgPVPRevengeTest, LeadersAndElitesGoAtOnceOthersConfirmTheCost)
{
    m_Spec.m_List = {Entry(41, 1000)};
    // The cost that the prompt has to quote.
    m_Spec.m_nListValue = 5000;
    Notify(INLMSG_PVP_REVENGE_TELEPORT_LIST);
    // Posts 1, 2, 7 and 14 go at once; the neighbours 3, 6 and 15 and the post 0 have to confirm.
    // The values are not one range, so a plain comparison would fail here.
    const struct {
        uint32_t post;
        bool atOnce;
    } cases[] = {{1, true},  {2, true},  {3, false}, {6, false}, {7, true},
                 {14, true}, {15, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.post);
        SetGangPost(c.post);
        ClearSent();
        m_pList->GetTransportButton(0)->Click();
        if (c.atOnce) {
            ASSERT_EQ(Transports().size(), 1u);
            EXPECT_EQ(Transports()[0].words, (std::vector<uint32_t>{6, INLMSG_PVP_REVENGE_REQUEST_TRANSMIT, 41}));
            EXPECT_EQ(Transports()[0].restBits, 0u);
            EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty());
            // A direct transport must leave no record pending, or a later confirmation could send
            // it again.
            EXPECT_EQ(m_pList->GetPendingRecord(), 0u);
            continue;
        }
        EXPECT_TRUE(Transports().empty());
        std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
        ASSERT_EQ(boxes.size(), 1u);
        // The record waits here while the prompt is open. Button 1 sends it and button 8 drops it,
        // and both set the pending record back to 0.
        EXPECT_EQ(m_pList->GetPendingRecord(), 41u);
        std::u16string prompt;
        FormatW(prompt, Text("IDS_DLG_PVPREVENGE_PROMPT_FMT").c_str(), FormatCost(3, 5000, 0).c_str());
        EXPECT_EQ(boxes[0]->GetLabel()->GetCaption(), prompt);
        boxes[0]->PressButton(1);
        ASSERT_EQ(Transports().size(), 1u);
        EXPECT_EQ(Transports()[0].words, (std::vector<uint32_t>{6, INLMSG_PVP_REVENGE_REQUEST_TRANSMIT, 41}));
        EXPECT_EQ(m_pList->GetPendingRecord(), 0u);
    }
    // Cancel sends nothing.
    SetGangPost(4);
    ClearSent();
    m_pList->GetTransportButton(0)->Click();
    ASSERT_EQ(OpenKyvBoxes(kScreenWorld).size(), 1u);
    OpenKyvBoxes(kScreenWorld)[0]->PressButton(8);
    EXPECT_TRUE(Transports().empty());
    EXPECT_EQ(m_pList->GetPendingRecord(), 0u);
}

TEST_F(DlgPVPRevengeTest, ALinkRunsItsRowEvenWhenExpiredAndTheResultStartsTheCoolDown)
{
    // Post 1 avoids the cost prompt, so each link shows directly whether a request went out.
    SetGangPost(1);
    m_Spec.m_List = {Entry(41, 1000), Entry(42, 10)};
    Notify(INLMSG_PVP_REVENGE_TELEPORT_LIST);
    // Both records are far past 300 s now, 4000 and 4990 s old. Their buttons are disabled, but a
    // link goes by the record id and does not ask the button.
    ServerTime(5000);
    m_pList->TransportByRecordId(42);
    m_pList->TransportByRecordId(77); // no row
    ASSERT_EQ(Transports().size(), 1u);
    EXPECT_EQ(Transports()[0].words[2], 42u);

    // Another record's or a failed result changes nothing; success counts
    // down 120 s in the cool-down format.
    auto result = [this](uint32_t id, uint32_t code) {
        Notify(INLMSG_PVP_REVENGE_TELEPORT_RES, [id, code](IMessageWriter& w) {
            w.WriteBits(id, 32);
            w.WriteBits(code, 32);
        });
    };
    // Code 3 is a failure for the right record, and the next call is a success for a record that
    // was never requested. Neither may start the countdown.
    result(42, 3);
    result(77, 0);
    EXPECT_EQ(m_pList->GetTimerLabel()->GetCaption().find(u"120"), std::u16string::npos);
    result(42, 0);
    // The caption is read only after a frame has run, which lets the timer label write its
    // remaining time.
    m_pBed->Frame();
    CHUDTimerLabel* timer = m_pList->GetTimerLabel();
    const std::u16string format = GetHUDString("IDS_DLG_PVPREVENGE_COOL_TIME_FMT");
    // Just the text before the placeholder is compared, because the remaining time after it
    // depends on the frame.
    const std::u16string lead = format.substr(0, format.find(u"%s"));
    // An empty lead would match every caption and make the next check worthless.
    ASSERT_FALSE(lead.empty());
    EXPECT_EQ(timer->GetCaption().rfind(lead, 0), 0u) << "the remaining time inside the cool-down format";
    EXPECT_GT(timer->GetCaption().size(), lead.size());
    // Once the time is up the start-up text comes back.
    m_pList->Show(true);
    // Shown separately and after the window, since the label is hidden while no row is usable and
    // both records here have expired.
    timer->Show(true);
    // 121000 ms takes the timer past its 120 s.
    m_pBed->Frame(121000);
    EXPECT_EQ(timer->GetCaption(), GetHUDString("IDS_DLG_PVPREVENGE_VALID"));
}

TEST_F(DlgPVPRevengeTest, EscapeAndCloseHideAndTheWindowLeavesTheBus)
{
    m_pList->Show(true);
    // 27 is the key code of Escape.
    CHUDKeyMessage escape(27, 0);
    m_pList->OnKeyDown(&escape);
    EXPECT_FALSE(m_pList->IsVisible());
    m_pList->Show(true);
    static_cast<CHUDButton*>(m_pList->GetChildByName("DlgPVPRevenge_BtnClose"))->Click();
    EXPECT_FALSE(m_pList->IsVisible());

    // m_pList is not used after this; the checks below go through the globals only.
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pList, true);
    EXPECT_EQ(g_pDlgPVPRevenge, nullptr);
    // A handler left on the bus would be called for a window that is gone, so the counts have to
    // drop to 0.
    EXPECT_EQ(Datalayer::GetInstance()->GetHandlerCount(INLMSG_PVP_REVENGE_TELEPORT_LIST), 0u);
    EXPECT_EQ(Datalayer::GetInstance()->GetHandlerCount(INLMSG_NETLAGINFO), 0u);
}

} // namespace
