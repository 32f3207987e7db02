// The gang achievement window on its layouts: the type tree and the
// progress pairs, the one information request, the counts, the lately and
// view lists with their pooled rows, and the item rows' layout.
#include "WorldWindowTestSupport.h"

#include <cstring>
#include <deque>
#include <map>

#include <DataRecords.h>

#include "DlgGuildChallenge.h"
#include "GangSpec.h"
#include "GuiTextFormats.h"
#include "GuildChallengeSpec.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDTreeView.h"
#include "HUDTreeViewItem.h"
#include "PnlGangAchievementItem.h"
#include "PnlGangAchievementLately.h"
#include "PnlGangAchievementView.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// Serves the window's table lookups from memory. The type list holds pointers into m_TypeRecords,
// so both containers have to grow together through AddType.
class CChallengeTestData final : public CDataTemplate {
public:
    // A deque, because push_back leaves the existing elements where they are; in a vector, growth
    // would move the records and leave the pointers in m_Types dangling.
    std::deque<GuildChallengeTypeTemplate> m_TypeRecords;
    RecordList<GuildChallengeTypeTemplate> m_Types;
    std::map<uint32_t, GuildChallengeTemplate> m_Challenges;

    const RecordList<GuildChallengeTypeTemplate>& GetGuildChallengeTypeList() const override { return m_Types; }
    // An id without a record gives null. The progress test relies on this with id 99, which is in
    // the challenge list but has no template.
    const GuildChallengeTemplate* GetGuildChallengeTemplate(uint32_t id) const override
    {
        auto it = m_Challenges.find(id);
        return it == m_Challenges.end() ? nullptr : &it->second;
    }
    // A root of 0 makes a top-level type; otherwise it is the id of the parent. The name is copied
    // without a bound, so it must fit szName with its terminator.
    void AddType(uint32_t id, int32_t root, const char* name)
    {
        GuildChallengeTypeTemplate type{};
        type.nID = id;
        type.nRootID = root;
        std::strcpy(type.szName, name);
        m_TypeRecords.push_back(type);
        m_Types.push_back(&m_TypeRecords.back());
    }
    // Starts from a zeroed record, also when the id is used again, so just the first of the
    // checkpoints has a type. The returned reference stays valid while more challenges are added,
    // as map nodes do not move.
    GuildChallengeTemplate& AddChallenge(uint32_t id, int32_t node1, int32_t node2)
    {
        GuildChallengeTemplate& challenge = m_Challenges[id];
        std::memset(static_cast<void*>(&challenge), 0, sizeof(challenge));
        challenge.nChallengeId = id;
        challenge.nNode1 = node1;
        challenge.nNode2 = node2;
        std::snprintf(challenge.szName, sizeof(challenge.szName), "Challenge %u", id);
        challenge.nCheck1Type = 3;
        challenge.nCheck1Count = 10;
        return challenge;
    }
};

// Holds the challenge list that the window reads. Tests change m_List directly and then send a
// notification, because nothing here tells the window about a change.
class CChallengeTestSpec final : public CGuildChallengeSpec {
public:
    std::vector<GuildChallengeInfoEntry> m_List;
    int32_t m_nCleared = 0;
    const std::vector<GuildChallengeInfoEntry>& GetChallengeList() override { return m_List; }
    void ClearChallengeList() override
    {
        m_List.clear();
        ++m_nCleared;
    }
    // In these tests state 0 is an open challenge, 1 a completed one and 2 one that the progress
    // counts skip. Checkpoints keep their defaults; a test that needs them writes to m_List.back()
    // afterwards.
    void Add(uint32_t id, uint8_t category, uint8_t state, uint32_t time = 0)
    {
        GuildChallengeInfoEntry entry;
        entry.nChallengeId = id;
        entry.nTime = time;
        entry.byCategory = category;
        entry.byState = state;
        m_List.push_back(entry);
    }
};

// Switching m_bHasGuild off makes the lookup return null, which is how the tests play a character
// without a gang.
class CChallengeTestGang final : public CGangSpec {
public:
    GuildDataEntry m_Guild{};
    bool m_bHasGuild = true;
    const GuildDataEntry* GetGuildInfo() override { return m_bHasGuild ? &m_Guild : nullptr; }
};

class DlgGuildChallengeTest : public WorldWindowTest {
protected:
    // The order matters: layouts, types and global pointers must be in place before the window is
    // loaded, because loading already fills the tree from the type list.
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // The Lately and View layouts are read as part of loading the main one. The Item layout is
        // read later, when rows are made, which lets a test break it after the load.
        for (const char* layout : {"DlgGangAchievement.xml", "DlgGangAchievement_Lately.xml",
                                   "DlgGangAchievement_View.xml", "DlgGangAchievement_Item.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // Two top-level types with a child each, the children listed after.
        m_Tables.AddType(10, 0, "Missions");
        m_Tables.AddType(20, 0, "Battles");
        m_Tables.AddType(11, 10, "Daily missions");
        m_Tables.AddType(21, 20, "Arena");
        g_pDataTemplate = &m_Tables;
        g_pGuildChallengeSpec = &m_Spec;
        g_pGangSpec = &m_Gang;
        // Every word of the guild record filled: the achievement points and
        // count are in none that a description places.
        std::memset(static_cast<void*>(&m_Gang.m_Guild), 0x01, sizeof(m_Gang.m_Guild));
        // The fill leaves 0x01010101, or 16843009, in each four-byte word, so a label that took
        // its number from the record would show digits. The id then gets a value of its own.
        m_Gang.m_Guild.nGuildId = 7;
        m_pDlg = LoadWorld<DlgGuildChallenge>("DlgGangAchievement.xml");
        ASSERT_NE(m_pDlg, nullptr);
        // Drops whatever was sent during loading, so the request counts in the tests start from
        // zero.
        ClearSent();
    }
    // The pointers cleared here lead to members of this fixture, so they must not outlive it.
    void TearDown() override
    {
        g_pGuildChallengeSpec = nullptr;
        g_pGangSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    // Counts everything recorded since the last ClearSent, so successive checks within one test
    // see a running total.
    size_t InfoRequests() const
    {
        size_t count = 0;
        for (uint32_t id : RequestIds())
            count += id == INLMSG_C2D_GUILDCHALLENGEINFO_REQUEST ? 1 : 0;
        return count;
    }
    // The challenge ids of the used rows of a list.
    static std::vector<uint32_t> RowIds(const GangAchievementList* list)
    {
        // Keeps the order of GetUsedItems, which the tests take as the order of the rows. Panels
        // that went back to the pool are not in it.
        std::vector<uint32_t> ids;
        for (const PnlGangAchievementItem* item : list->GetUsedItems())
            ids.push_back(item->GetChallengeId());
        return ids;
    }

    CChallengeTestData m_Tables;
    CChallengeTestSpec m_Spec;
    CChallengeTestGang m_Gang;
    DlgGuildChallenge* m_pDlg = nullptr;
};

// Takes one control at a time out of a layout and loads the main window again, also when the
// control belongs to a panel's layout, since a panel that fails must make the whole load fail.
TEST_F(DlgGuildChallengeTest, EveryControlIsNeeded)
{
    EXPECT_EQ(g_pDlgGuildChallenge, m_pDlg);
    EXPECT_FALSE(m_pDlg->IsVisible());
    const struct {
        const char* layout;
        const char* control;
    } cases[] = {{"DlgGangAchievement.xml", "DlgGangAchievement_PbrBusiness"},
                 {"DlgGangAchievement.xml", "DlgGangAchievement_TrevChild"},
                 {"DlgGangAchievement.xml", "DlgGangAchievement_RadAchievement"},
                 {"DlgGangAchievement_Lately.xml", "DlgGangAchievement_Lately_Lstv"},
                 {"DlgGangAchievement_View.xml", "DlgGangAchievement_View_Lstv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const std::string original = logintest::ReadSourceFile(c.layout);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        // Without this, the failure line of the previous case would satisfy the check below.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgGuildChallenge>("DlgGangAchievement.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed"));
        // Puts the whole layout back, so that the next case can fail only through its own missing
        // control.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, original);
    }
    // A row without a control is not made, and says nothing.
    m_pBed->WriteFile("HUD/DlgGangAchievement_Item.xml",
                      LayoutWithout("DlgGangAchievement_Item.xml", "DlgGangAchievement_Item_FrmCover"));
    m_Tables.AddChallenge(1, 10, 11);
    // A completed entry of category 1 would give the lately list one row, so an empty list below
    // is due to the broken row layout.
    m_Spec.Add(1, 1, 1, 100);
    m_pBed->Engine().ClearConsoleLines();
    m_pDlg->Show(true);
    EXPECT_TRUE(m_pDlg->GetLatelyPanel()->GetUsedItems().empty());
    EXPECT_FALSE(ConsoleHas("Load Control Failed"));
}

// Show is not called: the tree and the pairs are expected to be ready once the window is loaded.
// The pairs follow the order in which the top-level types were added, and the third takes its
// caption from the string table.
TEST_F(DlgGuildChallengeTest, TheTreeGivesTheTopLevelTypesTheirPairs)
{
    CHUDTreeView* tree = m_pDlg->GetTree();
    ASSERT_EQ(tree->GetItemCount(), 2);
    EXPECT_EQ(tree->GetChildCount(m_pDlg->FindNode(10)), 1);
    EXPECT_EQ(tree->GetChildCount(m_pDlg->FindNode(20)), 1);
    EXPECT_NE(m_pDlg->FindNode(21), nullptr);
    EXPECT_EQ(m_pDlg->GetPairLabel(0)->GetCaption(), u"Missions");
    EXPECT_EQ(m_pDlg->GetPairLabel(1)->GetCaption(), u"Battles");
    EXPECT_EQ(m_pDlg->GetPairType(1), 20);
    EXPECT_EQ(m_pDlg->GetPairLabel(2)->GetCaption(), GetHUDString("IDS_DLG_GANGACHIEVEMENT_LBLPVP"));
}

TEST_F(DlgGuildChallengeTest, TheInformationIsAskedForOncePerLogin)
{
    m_pDlg->Show(true);
    m_pDlg->Show(false);
    m_pDlg->Show(true);
    EXPECT_EQ(InfoRequests(), 1u);
    const std::vector<worldtest::Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // The request is two 32-bit words with no payload; restBits would reveal a trailing field.
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_GUILDCHALLENGEINFO_REQUEST}));
    EXPECT_EQ(sent[0].restBits, 0u);

    // Gives the login something to discard, so the empty list below proves that the window called
    // ClearChallengeList.
    m_Spec.Add(1, 1, 1);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_TRUE(m_Spec.m_List.empty());
    // Hidden first, so that the following call is a real opening of the window.
    m_pDlg->Show(false);
    m_pDlg->Show(true);
    EXPECT_EQ(InfoRequests(), 2u);

    // Losing the gang hides the window and asks again next time.
    m_Gang.m_bHasGuild = false;
    // The handler finds no guild record now. It hides the window and marks the request as needed,
    // which the next opening turns into the third one.
    Notify(INLMSG_GANG_DATA_NOTIFY);
    EXPECT_FALSE(m_pDlg->IsVisible());
    EXPECT_TRUE(m_pDlg->IsRequestNeeded());
    m_Gang.m_bHasGuild = true;
    m_pDlg->Show(true);
    EXPECT_EQ(InfoRequests(), 3u);
}

// With category 1 showing, type 10 gets challenge 1 (completed) and challenge 2 (open), hence
// "1/2". Counting challenge 2 once for each node would give "1/3". Type 20 has just the skipped
// challenge 3, hence "0/0".
TEST_F(DlgGuildChallengeTest, ProgressCountsTheCategoryOnce)
{
    m_Tables.AddChallenge(1, 10, 11); // counts for 10
    m_Tables.AddChallenge(2, 10, 10); // both nodes 10: once
    m_Tables.AddChallenge(3, 20, 21);
    m_Tables.AddChallenge(4, 10, 11);
    m_Spec.Add(1, 1, 1, 100);
    m_Spec.Add(2, 1, 0);
    m_Spec.Add(3, 1, 2); // left out of every count
    m_Spec.Add(4, 2, 1); // another category
    m_Spec.Add(99, 1, 1); // no template
    m_pDlg->Show(true);
    EXPECT_EQ(m_pDlg->GetPairBar(0)->GetCaption(), u"1/2");
    EXPECT_EQ(m_pDlg->GetPairBar(0)->GetProgress(), 1);
    EXPECT_EQ(m_pDlg->GetPairBar(1)->GetCaption(), u"0/0");
    // The guild record holds no achievement numbers: the labels show none.
    EXPECT_EQ(m_pDlg->GetPointLabel()->GetCaption(), u"");
    EXPECT_EQ(m_pDlg->GetCountLabel()->GetCaption(), u"");

    // The weekly challenges: challenge 4 alone.
    m_pDlg->GetCategoryRadio(1)->SetCheck(1);
    // Event 109 is raised by hand with the radio as its sender. The category is the radio's index
    // plus one, so radio 1 selects category 2.
    m_pDlg->GetCategoryRadio(1)->RaiseEvent(109, [this] { return CHUDMessage(109, m_pDlg->GetCategoryRadio(1), 0); });
    EXPECT_EQ(m_pDlg->GetCategory(), 2);
    EXPECT_EQ(m_pDlg->GetPairBar(0)->GetCaption(), u"1/1");

    // Without gang data the numbers are empty.
    m_Gang.m_bHasGuild = false;
    // Refresh is called directly because the gang notification would hide the window as well.
    m_pDlg->Refresh();
    EXPECT_EQ(m_pDlg->GetPointLabel()->GetCaption(), u"");
    EXPECT_EQ(m_pDlg->GetCountLabel()->GetCaption(), u"");
}

TEST_F(DlgGuildChallengeTest, TheLatelyListShowsTheNewestCompletedFirst)
{
    for (uint32_t id = 1; id <= 12; ++id) {
        m_Tables.AddChallenge(id, 10, 11);
        // The two categories alternate in the list: 1, 101, 2, 102 and so on. Category 5 gets the
        // times 1001 to 1012 and category 1 gets 2001 to 2012; the refill further down depends on
        // this order.
        m_Spec.Add(id, 5, 1, 1000 + id);
        m_Tables.AddChallenge(100 + id, 10, 11);
        m_Spec.Add(100 + id, 1, 1, 2000 + id);
    }
    // Carries the latest time of all but is still open, so it would come first if the list ignored
    // the state.
    m_Spec.Add(200, 1, 0, 9999);
    m_Tables.AddChallenge(200, 10, 11);
    m_pDlg->Show(true);
    PnlGangAchievementLately* lately = m_pDlg->GetLatelyPanel();
    EXPECT_TRUE(lately->IsVisible());
    EXPECT_EQ(lately->GetUsedItems().size(), 12u);
    EXPECT_EQ(RowIds(lately).front(), 112u);
    EXPECT_EQ(RowIds(lately).back(), 101u);

    m_pDlg->GetCategoryRadio(4)->SetCheck(1);
    m_pDlg->GetCategoryRadio(4)->RaiseEvent(109, [this] { return CHUDMessage(109, m_pDlg->GetCategoryRadio(4), 0); });
    // Category 5 also has twelve completed entries, yet the list stops at ten and keeps the
    // newest, ids 12 down to 3.
    EXPECT_EQ(lately->GetUsedItems().size(), 10u);
    EXPECT_EQ(lately->GetList()->GetRowCount(), 10);
    EXPECT_EQ(RowIds(lately).front(), 12u);
    // The earlier rows came back from the pool.
    EXPECT_EQ(lately->GetAllItems().size(), 12u);

    // A shorter refill of the same category gives its rows back.
    m_Spec.m_List.resize(12);
    // The resize kept 1, 101, 2, 102 up to 6, 106. Dropping four more leaves 3, 4, 5 and 6 for
    // category 5, with four rows in use and eight of the twelve panels in the pool.
    m_Spec.m_List.erase(m_Spec.m_List.begin(), m_Spec.m_List.begin() + 4);
    Notify(INLMSG_D2C_GUILDCHALLENGEINFO_NOTIFY);
    EXPECT_EQ(RowIds(lately), (std::vector<uint32_t>{6, 5, 4, 3}));
    EXPECT_EQ(lately->GetList()->GetRowCount(), 4);
    EXPECT_EQ(lately->GetPool().size(), 8u);
}

TEST_F(DlgGuildChallengeTest, TheViewListOrdersAndPoolsItsRows)
{
    for (uint32_t id : {9u, 4u, 7u, 3u})
        m_Tables.AddChallenge(id, 10, 11);
    m_Tables.AddChallenge(5, 20, 21); // another type
    // The entries go in out of order, so the result cannot come from the list's own order.
    // Completed rows come first (4, 9), then the open ones (3, 7); challenge 5 belongs to another
    // type.
    m_Spec.Add(7, 1, 0);
    m_Spec.Add(9, 1, 1, 300);
    m_Spec.Add(3, 1, 0);
    m_Spec.Add(4, 1, 1, 200);
    m_Spec.Add(5, 1, 1, 100);
    m_pDlg->Show(true);
    m_pDlg->SelectType(11);
    PnlGangAchievementView* view = m_pDlg->GetViewPanel();
    EXPECT_TRUE(view->IsVisible());
    EXPECT_FALSE(m_pDlg->GetLatelyPanel()->IsVisible());
    EXPECT_EQ(RowIds(view), (std::vector<uint32_t>{4, 9, 3, 7}));

    // Three fewer: three panels back to the pool.
    m_Spec.m_List.erase(m_Spec.m_List.begin(), m_Spec.m_List.begin() + 3);
    // Entries 7, 9 and 3 are gone. Of the remaining 4 and 5, just 4 lies under type 11.
    Notify(INLMSG_D2C_GUILDCHALLENGEINFO_NOTIFY);
    EXPECT_EQ(RowIds(view), (std::vector<uint32_t>{4}));
    EXPECT_EQ(view->GetPool().size(), 3u);
    EXPECT_EQ(view->GetList()->GetRowCount(), 1);
    // Growing again reuses them.
    m_Spec.Add(7, 1, 0);
    m_Spec.Add(3, 1, 0);
    Notify(INLMSG_D2C_GUILDCHALLENGEINFO_NOTIFY);
    EXPECT_EQ(RowIds(view), (std::vector<uint32_t>{4, 3, 7}));
    // Still the four panels from the first fill: three in use and one waiting in the pool.
    EXPECT_EQ(view->GetAllItems().size(), 4u);

    // A lately row jumps to its type with the challenge expanded there.
    m_pDlg->GetCategoryRadio(0)->SetCheck(1);
    // Choosing a category also resets the selected type to 0, which brings the lately list back.
    m_pDlg->GetCategoryRadio(0)->RaiseEvent(109, [this] { return CHUDMessage(109, m_pDlg->GetCategoryRadio(0), 0); });
    EXPECT_EQ(m_pDlg->GetSelectedType(), 0);
    PnlGangAchievementLately* lately = m_pDlg->GetLatelyPanel();
    ASSERT_EQ(RowIds(lately), (std::vector<uint32_t>{4, 5}));
    CHUDListView* list = lately->GetList();
    // Row 1 is challenge 5, as the newer 4 is above it. The jump goes to its second node, 21, and
    // not to the top-level type 20.
    list->SetSelectedRow(list->GetItemAt(1, 0));
    list->RaiseEvent(119, [list] { return CHUDMessage(119, list, list->GetID()); });
    EXPECT_EQ(m_pDlg->GetSelectedType(), 21);
    ASSERT_EQ(RowIds(view), (std::vector<uint32_t>{5}));
    EXPECT_TRUE(view->GetUsedItems()[0]->IsExpanded());
}

TEST_F(DlgGuildChallengeTest, ARowLaysOutItsCheckpointsAndPrizes)
{
    GuildChallengeTemplate& challenge = m_Tables.AddChallenge(1, 10, 11);
    // Type 9 makes the row write its amounts as money; challenge 2 keeps type 3 and plain numbers.
    // The trailing space in the description separates it from the amount.
    challenge.nCheck1Type = 9;
    challenge.nCheck1Count = 30000;
    std::strcpy(challenge.szCheck1Desc, "Funds ");
    m_Tables.AddChallenge(2, 10, 11);
    m_Spec.Add(1, 1, 0);
    m_Spec.m_List.back().stCheckpoints[0].nValue = 12345;
    m_Spec.Add(2, 1, 1, 100);
    m_Spec.m_List.back().stCheckpoints[0] = {1, 0, 10};
    m_pDlg->Show(true);
    m_pDlg->SelectType(11);
    const std::vector<PnlGangAchievementItem*>& rows = m_pDlg->GetViewPanel()->GetUsedItems();
    ASSERT_EQ(rows.size(), 2u);
    // The completed challenge is sorted first, so row 0 is challenge 2 and row 1 is challenge 1.
    PnlGangAchievementItem* done = rows[0];
    PnlGangAchievementItem* open = rows[1];
    EXPECT_EQ(open->GetChallengeId(), 1u);

    // Checkpoint types (9, 0, 0, 0): one line, with money texts.
    EXPECT_TRUE(open->GetCheckpointBar(0)->IsVisible());
    EXPECT_EQ(open->GetCheckpointBar(0)->GetCaption(),
              u"Funds " + FormatMoney(12345, false, 0) + u"/" + FormatMoney(30000, false, 0));
    for (int32_t k = 1; k < 4; ++k)
        EXPECT_FALSE(open->GetCheckpointBar(k)->IsVisible());
    // Not completed: the cover and no date, collapsed down to the date.
    EXPECT_TRUE(open->GetCover()->IsVisible());
    EXPECT_FALSE(open->GetDateLabel()->IsVisible());
    // Read before any toggle, as the base for the height checks that follow.
    const int32_t collapsed = open->GetCollapsedHeight();
    EXPECT_EQ(open->GetSize().height, collapsed);
    // Without reward items and prizes the heading still shows.
    EXPECT_TRUE(open->GetPrizeHeading()->IsVisible());
    const int32_t bar = open->GetCheckpointBar(0)->GetSize().height;
    const int32_t heading = open->GetPrizeHeading()->GetSize().height;
    // One visible bar and the heading, with 4 added after each. A collapsed row of 60 with a bar
    // of 16 and a heading of 20 would open to 104.
    EXPECT_EQ(open->GetFullHeight(), collapsed + bar + 4 + heading + 4);

    EXPECT_EQ(done->GetCheckpointBox(0)->GetCheck(), 1);
    std::u16string caption;
    // Challenge 2 has no description, so the first argument is an empty string and the caption is
    // made from 10 and 10.
    FormatW(caption, GetHUDString("IDS_DLG_GANGACHIEVEMENT_ITEM_LBLCHECKPOINT_0").c_str(), std::u16string(), 10, 10);
    EXPECT_EQ(done->GetCheckpointBar(0)->GetCaption(), caption);
    EXPECT_TRUE(done->GetDateLabel()->IsVisible());
    EXPECT_FALSE(done->GetCover()->IsVisible());

    // Toggling twice comes back to the collapsed height.
    open->ToggleExpand();
    EXPECT_EQ(open->GetSize().height, open->GetFullHeight());
    EXPECT_EQ(open->GetRelateCheck()->GetCheck(), 1);
    open->ToggleExpand();
    EXPECT_EQ(open->GetSize().height, collapsed);
    EXPECT_EQ(open->GetRelateCheck()->GetCheck(), 0);
}

} // namespace
