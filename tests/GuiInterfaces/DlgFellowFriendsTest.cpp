// The partner list on its layout: the members and their pages, the order by
// partner level and name (safe with members that compare neither way), the
// status and furnace icons, the refresh cool-down, the notifications that
// rebuild or refresh it, and a row click showing that partner and asking for
// a visit.
#include "FellowTestSupport.h"

#include <algorithm>

#include "HUDButton.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "PlayerStatus.h"
#include "PnlFellowRefining.h"
#include "PnlFellowRefiningPet.h"

namespace {

using fellowtest::FellowWindowTest;

// Fixture for the partner list. Tests write to the fakes (m_Social, m_Partners, m_Refine) and then
// send a notification or press a button, because writing a record alone leaves the displayed rows
// as they are.
class DlgFellowFriendsTest : public FellowWindowTest {
protected:
    void SetUp() override
    {
        FellowWindowTest::SetUp();
        LoadFellowWindows();
    }
    void TearDown() override
    {
        // The status set is reached through free functions rather than through the window, so it
        // is cleared here in case a test ends with the list still shown.
        RemovePlayerStatus(DlgFellowFriends::kPlayerStatus);
        FellowWindowTest::TearDown();
    }

    // A related character with a partner brief of the level.
    void AddFriend(uint32_t id, const char* name, uint32_t level, uint32_t status = 0, uint32_t furnace = 0)
    {
        // Membership takes both records: a social entry without a brief gives no member, as id 15
        // shows in the ordering test.
        m_Social.AddFriend(id, name);
        m_Partners.m_Briefs[id] = FriendPartnerBrief{level, status, furnace};
    }
    // Reads the character ids of the current page from top to bottom, taken from the data of the
    // cells in column 0.
    std::vector<uint32_t> RowIds() const
    {
        std::vector<uint32_t> ids;
        CHUDListView* list = m_pFriends->GetListView();
        for (int32_t row = 0; row < list->GetRowCount(); ++row)
            ids.push_back(list->GetItemAt(row, 0)->GetData());
        return ids;
    }
    // Gives null when the cell holds no picture, so callers assert on it. The row must exist,
    // since the item is dereferenced unchecked; check the row count first.
    CHUDPicture* Icon(int32_t row, int32_t column) const
    {
        return dynamic_cast<CHUDPicture*>(m_pFriends->GetListView()->GetItemAt(row, column)->GetWindow());
    }
    static bool StatusActive()
    {
        const std::vector<uint32_t>& set = GetPlayerStatusSet();
        return std::find(set.begin(), set.end(), DlgFellowFriends::kPlayerStatus) != set.end();
    }
    // Compares the whole word list, so a request with extra words is not counted. The count covers
    // what was sent since the last ClearSent.
    size_t BriefRequests() const
    {
        size_t count = 0;
        for (const worldtest::Request& r : Requests())
            if (r.words == std::vector<uint32_t>{6, INLMSG_C2S_REQUEST_FRIEND_PARTNER_BRIEF})
                ++count;
        return count;
    }
};

TEST_F(DlgFellowFriendsTest, EveryControlIsNeeded)
{
    const struct {
        const char* control;
        const char* member;
    } controls[] = {{"DlgFellow_List_Lstv", "m_pLstv"},
                    {"DlgFellow_List_BtnPageDown", "m_pBtnNextPage"},
                    {"DlgFellow_List_BtnPageUp", "m_pBtnPrevPage"},
                    {"DlgFellow_List_LblPage", "m_pLblPage"},
                    {"DlgFellow_List_BtnRefresh", "m_pBtnRefresh"}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.control);
        // Each round takes exactly one control out of the real layout, so a failed load can only
        // be put down to that control.
        m_pBed->WriteFile("HUD/FriendsBroken.xml", LayoutWithout("DlgFellow_List.xml", c.control));
        // Emptied each round so that a message from an earlier load cannot satisfy the check
        // below.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgFellowFriends>("FriendsBroken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member +
                               ", File GuiInterfaces\\DlgFellowFriends, Line "));
    }
}

// Sixteen a page: 16 members make one page, 17 two, the second with one
// row; the player without a partner record has no row but still counts.
TEST_F(DlgFellowFriendsTest, SeventeenMembersMakeTwoPages)
{
    // The player's own detail makes it the sixteenth member beside the 15 friends. Its level 50 is
    // above their 40, which puts it on the first page.
    m_Partners.AddDetail(kPlayer, 900, 50);
    for (uint32_t i = 0; i < 15; ++i)
        AddFriend(100 + i, ("F" + std::to_string(10 + i)).c_str(), 40);
    Notify(INLMSG_FRIEND_PARTNER_BRIEF);
    EXPECT_EQ(m_pFriends->GetMemberIds().size(), 16u);
    EXPECT_EQ(m_pFriends->GetListView()->GetRowCount(), 16);
    // Sixteen members fill page one exactly, so no second page may be offered.
    EXPECT_FALSE(m_pFriends->GetNextButton()->IsEnable());
    EXPECT_FALSE(m_pFriends->GetPrevButton()->IsEnable());

    // Level 1 is below all the others, so this friend sorts last and is the one row that spills
    // onto page two.
    AddFriend(200, "Last", 1);
    // This message carries the partner's id as 32 bits; the new member is counted after it without
    // a full brief notification.
    Notify(INLMSG_O2C_PARTNER_UPDATE, [](IMessageWriter& w) { w.WriteBits(200, 32); });
    ASSERT_EQ(m_pFriends->GetMemberIds().size(), 17u);
    EXPECT_EQ(m_pFriends->GetListView()->GetRowCount(), 16);
    ASSERT_TRUE(m_pFriends->GetNextButton()->IsEnable());
    m_pFriends->GetNextButton()->Click();
    EXPECT_EQ(m_pFriends->GetPage(), 1);
    // Pages are counted from 0 inside and from 1 on the label, so page 1 reads "2".
    EXPECT_EQ(m_pFriends->GetPageLabel()->GetCaption(), u"2");
    EXPECT_EQ(RowIds(), std::vector<uint32_t>{200});
    EXPECT_FALSE(m_pFriends->GetNextButton()->IsEnable());
    EXPECT_TRUE(m_pFriends->GetPrevButton()->IsEnable());
    // A click on the disabled button must not run past the last page.
    m_pFriends->GetNextButton()->Click();
    EXPECT_EQ(m_pFriends->GetPage(), 1);

    // Without its partner record the player keeps its place in the count.
    m_Partners.m_Details.clear();
    // Turning the page reads the records again. The player's place is among the first 16, so 16
    // places give 15 rows, while the 17 counted members still keep the next button enabled.
    m_pFriends->GetPrevButton()->Click();
    EXPECT_EQ(m_pFriends->GetPage(), 0);
    EXPECT_EQ(m_pFriends->GetListView()->GetRowCount(), 15);
    EXPECT_TRUE(m_pFriends->GetNextButton()->IsEnable());
}

TEST_F(DlgFellowFriendsTest, MembersGoByLevelThenNameAndOddOnesKeepTheirPlace)
{
    // Level 10 is the lowest here, so the player belongs in the last row. Levels 45, 30, 20, 20,
    // 10 give 14, 11, then 12 and 13 by name, then the player.
    m_Partners.AddDetail(kPlayer, 900, 10);
    AddFriend(11, "Cole", 30);
    AddFriend(12, "abel", 20);
    AddFriend(13, "Bran", 20);
    AddFriend(14, "Dora", 45);
    m_Social.AddFriend(15, "NoPartner"); // no brief: not a member
    m_Social.AddFriend(16, "Cousin", 0x1);
    m_Partners.m_Briefs[16] = FriendPartnerBrief{90, 0, 0}; // not flagged 0x2
    Notify(INLMSG_FRIEND_PARTNER_BRIEF);
    std::vector<uint32_t> members = m_pFriends->GetMemberIds();
    ASSERT_EQ(members.size(), 5u);
    // The member list starts with the player although its row comes last: the order by level shows
    // in the rows, not in GetMemberIds.
    EXPECT_EQ(members[0], kPlayer);

    std::vector<uint32_t> rows = RowIds();
    // Names compare without regard to case: abel before Bran.
    EXPECT_EQ(rows, (std::vector<uint32_t>{14, 11, 12, 13, kPlayer}));

    // An id without records compares neither way; the sort stays whole.
    std::vector<uint32_t> odd = {14, 999, 11, 998, 12};
    DlgFellowFriends::SortMembers(odd);
    EXPECT_EQ(odd.size(), 5u);
    // Only the contents are compared, through a sorted copy: no id may be lost or doubled, while
    // the places of 998 and 999 are left open.
    std::vector<uint32_t> sorted = odd;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<uint32_t>{11, 12, 14, 998, 999}));
}

TEST_F(DlgFellowFriendsTest, StatusAndFurnaceIconsFollowTheSummary)
{
    // Statuses 1 and 4 map to 2220 plus the status, but 7 maps to 2220 itself, so the style cannot
    // be had by adding alone.
    const struct {
        uint32_t status;
        int32_t statusStyle; // 0: hidden
    } statuses[] = {{0, 0}, {1, 2221}, {4, 2224}, {7, 2220}};
    m_Partners.AddDetail(kPlayer, 900, 1);
    m_Social.AddFriend(kPlayer, "Me");
    for (const auto& s : statuses) {
        SCOPED_TRACE(s.status);
        // Only the status changes between rounds; the notification brings it into the row, and the
        // icon is fetched afresh afterwards.
        m_Partners.m_Details[kPlayer].nStatus = s.status;
        Notify(INLMSG_FRIEND_PARTNER_BRIEF);
        ASSERT_EQ(m_pFriends->GetListView()->GetRowCount(), 1);
        CHUDPicture* icon = Icon(0, 2);
        ASSERT_NE(icon, nullptr);
        // A style the sheets lack leaves the picture hidden.
        const HUDBGStyle* style = s.statusStyle ? GetHUDRes()->GetBGStyle(s.statusStyle) : nullptr;
        EXPECT_EQ(icon->IsVisible(), style != nullptr);
        if (style) {
            EXPECT_EQ(icon->GetBGStyle(), style);
        }
    }

    // A finished furnace shows 2 for the player; a friend's only with a
    // product to take.
    m_Refine.AddFurnace(kPlayer, 0, CRefineState::kFinished);
    EXPECT_EQ(DlgFellowFriends::GetFurnaceActivity(kPlayer), 2);
    m_Refine.AddFurnace(30, 0, 2, 0x4);
    m_Refine.AddFurnace(30, 1, CRefineState::kFinished);
    // The furnace in state 2 with 0x4 gives 1. The finished one beside it adds nothing until there
    // is a product; then its 2 outranks the 1.
    EXPECT_EQ(DlgFellowFriends::GetFurnaceActivity(30), 1);
    m_Refine.m_bHasProduct = true;
    EXPECT_EQ(DlgFellowFriends::GetFurnaceActivity(30), 2);
    // The same state 2 without the 0x4 flag counts as no activity, just like character 32, who has
    // no furnace at all.
    m_Refine.AddFurnace(31, 0, 2, 0);
    EXPECT_EQ(DlgFellowFriends::GetFurnaceActivity(31), 0);
    EXPECT_EQ(DlgFellowFriends::GetFurnaceActivity(32), 0);

    // A friend's summary takes the brief; a detail overrides level and status.
    AddFriend(30, "Rook", 12, 3, 1);
    FellowSummary summary;
    ASSERT_TRUE(DlgFellowFriends::GetSummary(30, summary));
    EXPECT_EQ(summary.nLevel, 12);
    EXPECT_EQ(summary.nStatus, 3);
    // The brief's own 1 is used here, although GetFurnaceActivity(30) already gives 2.
    EXPECT_EQ(summary.nFurnace, 1);
    m_Partners.AddDetail(30, 900, 14).nStatus = 2;
    ASSERT_TRUE(DlgFellowFriends::GetSummary(30, summary));
    EXPECT_EQ(summary.nLevel, 14);
    EXPECT_EQ(summary.nStatus, 2);
    // With a detail present the furnace value changes too: it now equals GetFurnaceActivity(30),
    // which is 2 because m_bHasProduct is still set.
    EXPECT_EQ(summary.nFurnace, 2);
    // Character 33 has neither brief nor detail, so there is nothing to sum up.
    EXPECT_FALSE(DlgFellowFriends::GetSummary(33, summary));
}

TEST_F(DlgFellowFriendsTest, RefreshWaitsThreeSecondsAndNotificationsRefreshTheRows)
{
    m_pFriends->Show(true);
    // Showing the list asks for the briefs by itself. That request does not start the cool-down,
    // since the first click below still sends one.
    EXPECT_EQ(BriefRequests(), 1u);
    EXPECT_TRUE(StatusActive());
    ClearSent();
    m_pFriends->GetRefreshButton()->Click();
    m_pFriends->GetRefreshButton()->Click();
    EXPECT_EQ(BriefRequests(), 1u);
    EXPECT_FALSE(m_pFriends->GetRefreshButton()->IsEnable());
    // One millisecond past the three seconds. The timer list is updated by hand, as no frame runs
    // here to do it.
    m_pBed->AdvanceClock(3001);
    CTimerList::GetInstance()->Update();
    EXPECT_TRUE(m_pFriends->GetRefreshButton()->IsEnable());
    m_pFriends->Show(false);
    EXPECT_FALSE(StatusActive());

    m_Partners.AddDetail(kPlayer, 900, 1);
    Notify(INLMSG_FRIEND_PARTNER_BRIEF);
    ASSERT_EQ(m_pFriends->GetListView()->GetRowCount(), 1);
    // A removal without the partner flag leaves the rows; with it they are
    // refreshed (the record is gone now).
    m_Partners.m_Details.clear();
    Notify(INLMSG_NOTIFY_RELATION_REMOVE, [](IMessageWriter& w) {
        w.WriteBits64(5, 64);
        w.WriteBits(0x1, 32);
    });
    EXPECT_EQ(m_pFriends->GetListView()->GetRowCount(), 1);
    // This message ends after the id, so it has no flags to read; the rows must stay as with 0x1.
    Notify(INLMSG_NOTIFY_RELATION_REMOVE, [](IMessageWriter& w) { w.WriteBits64(5, 64); });
    EXPECT_EQ(m_pFriends->GetListView()->GetRowCount(), 1);
    // Id 5 is no member at all: the flag 0x2 decides on the refresh, not whose relation was
    // removed.
    Notify(INLMSG_NOTIFY_RELATION_REMOVE, [](IMessageWriter& w) {
        w.WriteBits64(5, 64);
        w.WriteBits(0x2, 32);
    });
    EXPECT_EQ(m_pFriends->GetListView()->GetRowCount(), 0);

    m_Partners.AddDetail(kPlayer, 900, 1);
    Notify(INLMSG_S2C_REFINE_FURNACE_NOTIFY);
    EXPECT_EQ(m_pFriends->GetListView()->GetRowCount(), 1);
    // The player's record still exists here, so the empty list comes from the logout itself and
    // not from missing data.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pFriends->GetListView()->GetRowCount(), 0);
    EXPECT_TRUE(m_pFriends->GetMemberIds().empty());
}

TEST_F(DlgFellowFriendsTest, ARowClickShowsThatPartnerAndAsksForAVisit)
{
    m_Partners.AddDetail(kPlayer, 900, 3);
    m_Data.AddPartner(900, 4);
    AddFriend(21, "Wren", 8);
    // The partner's name "Moss" differs from the character's name "Wren", so the caption check
    // below shows which of the two the panel takes.
    m_Partners.AddDetail(21, 900, 8, "Moss");
    m_pFellow->Show(true);
    Notify(INLMSG_FRIEND_PARTNER_BRIEF);
    // Drops the requests sent while opening, so that the visit request found later stems from the
    // click.
    ClearSent();
    CHUDListView* list = m_pFriends->GetListView();
    ASSERT_EQ(list->GetRowCount(), 2);
    CHUDLVItem* row = list->FindItem(0, 21);
    ASSERT_NE(row, nullptr);
    // Selecting the row and raising the list's event 119 by hand stand in for the mouse click.
    list->GetRowsWindow()->SelectRowById(row->GetRowID());
    list->RaisePlainEvent(119);
    EXPECT_EQ(m_pFriends->GetSelectedCharacter(), 21);
    bool visited = false;
    for (const worldtest::Request& r : Requests())
        visited = visited || r.words == std::vector<uint32_t>{6, INLMSG_C2S_FRIEND_VISIT_REQUEST, 21};
    EXPECT_TRUE(visited);
    EXPECT_EQ(g_pPnlFellowRefining->GetOwnerId(), 21u);
    EXPECT_FALSE(g_pPnlFellowRefining->IsOwnPartner());
    EXPECT_EQ(g_pPnlFellowRefiningPet->GetOwnerId(), 21u);
    EXPECT_EQ(g_pPnlFellowRefiningPet->GetNameLabel()->GetCaption(), u"Moss");

    // The selection survives a refresh.
    Notify(INLMSG_NOTIFY_CHAR_STATUS);
    ASSERT_NE(list->GetSelectedRow(), nullptr);
    // Checked by character id, because a row's index or object need not outlast a refresh.
    EXPECT_EQ(list->GetSelectedRow()->GetData(), 21u);
}

} // namespace
