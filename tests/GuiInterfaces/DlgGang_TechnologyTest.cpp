// The gang technology and activity windows on the world windows' bed with
// their product layouts: the science tree and its learn checks, the tree
// request, the activity rows and the dispatch request.
#include "GangPostsTestSupport.h"

#include "DlgGang_Activity.h"
#include "DlgGang_Dispatch.h"
#include "DlgGang_Technology.h"
#include "DlgGang_Technology_Tree.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDLabel.h"
#include "HUDListItem.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDScrollBar.h"
#include "HUDSlot.h"
#include "PnlActivityAssistant.h"
#include "iltmessage.h"

namespace {

using paneltest::Fire;

// Drives the gang technology, activity and dispatch windows on their layouts and checks the boxes,
// requests and labels that result. Every case starts from gang 900 with the player at post 1; it
// then edits the shared fakes (m_Gang, m_GangData, m_Items) and either calls a window's method or
// raises an event with Notify. Editing a fake does not refresh a window by itself, so the event
// has to follow the edit. Requests come back as word lists with the event id in the second word,
// and they pile up until ClearSent.
class GangTechnologyTest : public gangtest::GangWindowTest {
protected:
    void SetUp() override
    {
        GangWindowTest::SetUp();
        // Level 5 and fund 10000 sit exactly on the limits PassingScience sets (iReqGuildLevel 5,
        // iCost 10000), so one less of either fails its check.
        m_Gang.SetGuild(900, 5, 10000);
        m_Gang.m_nPost = 1;
    }
    // A science that passes every check but the one the case breaks.
    GuildScienceTemplate& PassingScience()
    {
        // Id 20 on layer 2, node 1. The reference is still used after the AddScience(10) call
        // below and is handed to the case, so AddScience must keep earlier entries where they are.
        GuildScienceTemplate& science = m_GangData.AddScience(20, 2, 1);
        science.iReqGuildLevel = 5;
        science.iPreScienceId = 10;
        science.iPreLayers = 1;
        science.iPreLayerPoints = 1;
        science.iPrePoints = 1;
        science.iPreBuildingId = 12;
        science.iPreBuildingLevel = 2;
        // The value 13 matches the building id of the tower entry below. Changing that entry's
        // word 4 from 3 to 4 is what later brings message 16473.
        science.iEffectTypeB = 9;
        science.iEffectValB = 13;
        science.iCost = 10000;
        science.iBoom = 300;
        science.iItemId = 555;
        science.iItemCount = 2;
        m_GangData.AddScience(10, 1, 1);
        m_Gang.m_Sciences[10] = {10, 1};
        m_Gang.m_LayerCounts[1] = 1;
        GuildBuildingTemplate building;
        std::memset(static_cast<void*>(&building), 0, sizeof(building));
        building.nBuildingId = 12;
        m_GangData.m_Buildings[12] = building;
        GuildBuildingEntry store{};
        // Word 1 holds the building id and word 3 its level: building 12 at level 2 just meets
        // iPreBuildingLevel. The store must stay at index 0 and the tower at index 1, since the
        // failing cases reach them by position.
        store.dwValues = {900, 12, 0, 2, 3, 2, 0, 0};
        GuildBuildingEntry tower{};
        tower.dwValues = {900, 13, 0, 1, 3, 1, 0, 0};
        m_Gang.m_Buildings[900] = {store, tower};
        ItemTemplate item;
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        std::strcpy(item.szName, "Ore");
        m_GangData.m_Items[555] = item;
        m_Items.m_Counts[555] = 2;
        return science;
    }
    size_t LearnRequests() const
    {
        // Counts the learn requests alone, so other traffic cannot disturb the check; the size
        // test keeps a request of fewer than two words from being read past its end.
        size_t count = 0;
        for (const auto& words : RequestWords())
            count += words.size() >= 2 && words[1] == uint32_t(INLMSG_GUILDSCIENCE_ALLOC_POINT);
        return count;
    }
};

TEST_F(GangTechnologyTest, TheChecksFailInTableOrderAndSendNothing)
{
    auto* technology = LoadWorld<DlgGang_Technology>("DlgGang_Technology.xml");
    ASSERT_NE(technology, nullptr);
    technology->Show(true);
    GuildScienceTemplate& science = PassingScience();
    // The lambdas capture by reference, so breakIt changes the very science and fakes that the
    // next Learn call reads.
    struct Case {
        uint32_t message;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    // Each case breaks one more requirement, from the last to the first:
    // the message shown is always the earliest failing one.
    const Case cases[] = {
        {16472, [&] { m_Items.m_Counts[555] = 1; }, [] {}},
        // The prosperity check (16468) refuses nothing: the guild record
        // holds no prosperity, and the server decides.
        {16467, [&] { m_Gang.m_Guild.nFund = 9999; }, [] {}},
        {16473, [&] { m_Gang.m_Buildings[900][1].dwValues[4] = 4; }, [] {}},
        {16471, [&] { m_Gang.m_Buildings[900][0].dwValues[3] = 1; }, [] {}},
        {16466, [&] { science.iPrePoints = 3; }, [] {}},
        {16465, [&] { m_Gang.m_LayerCounts[1] = 0; }, [] {}},
        {16464, [&] { m_Gang.m_Sciences.clear(); }, [] {}},
        {16463, [&] { m_Gang.m_Guild.nLevel = 4; }, [] {}},
        {16462, [&] { m_Gang.m_nPost = 2; }, [] {}},
    };
    // All pass: 569 with the science id.
    m_Gang.m_bHas = true;
    ClearSent();
    // The answer is set before Learn, because Learn opens its box and finishes within the one
    // call. Answer 1 confirms; 8, used at the end, cancels.
    AnswerBox(1);
    technology->Learn(&science);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0], Fmt("IDS_DLG_GANGTECHNOLOGY_MONEY_REQUIRE", FormatMoney(10000, false, 0)) + u"\n" +
                              [&] {
                                  std::u16string line;
                                  FormatW(line, Text("IDS_DLG_GANGTECHNOLOGY_BOOM_REQUIRE").c_str(), 300);
                                  return line;
                              }() + u"\n" +
                              [&] {
                                  std::u16string line;
                                  FormatW(line, Text("IDS_DLG_GANGTECHNOLOGY_ITEM_REQUIRE").c_str(), u"Ore", 2);
                                  return line;
                              }() + u"\n");
    EXPECT_EQ(RequestWords(), (std::vector<std::vector<uint32_t>>{{6, uint32_t(INLMSG_GUILDSCIENCE_ALLOC_POINT), 20}}));
    // Nothing is restored between turns, so the failures add up. After turn one the item count is
    // 1 and 16472 shows; turn two also lowers the fund to 9999 and 16467 replaces it, which proves
    // that the fund is checked before the items.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        c.breakIt();
        ClearSent();
        m_GangData.m_Messages.clear();
        AnswerBox(1);
        technology->Learn(&science);
        EXPECT_EQ(m_GangData.m_Messages, (std::vector<uint32_t>{c.message}));
        EXPECT_EQ(LearnRequests(), 0u);
    }
    // Cancelled: no check, nothing sent.
    ClearSent();
    // All nine requirements are still broken here, so the absence of a message shows that the
    // checks run after the box is confirmed.
    m_GangData.m_Messages.clear();
    AnswerBox(8);
    technology->Learn(&science);
    EXPECT_TRUE(m_GangData.m_Messages.empty());
    EXPECT_TRUE(RequestWords().empty());
}

TEST_F(GangTechnologyTest, ALearnedScienceAsksNothing)
{
    auto* technology = LoadWorld<DlgGang_Technology>("DlgGang_Technology.xml");
    ASSERT_NE(technology, nullptr);
    GuildScienceTemplate& learned = m_GangData.AddScience(30, 1, 2);
    m_Gang.m_Sciences[30] = {30, 1};
    m_Boxes.clear();
    technology->Learn(&learned);
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_TRUE(RequestWords().empty());
}

TEST_F(GangTechnologyTest, TheTreeStatesAndTheTreeRequest)
{
    m_GangData.AddScience(1, 1, 1);
    m_GangData.AddScience(2, 1, 2);
    GuildScienceTemplate& third = m_GangData.AddScience(3, 2, 1);
    third.iPreScienceId = 1;
    third.bShowArrow2PreScience = 1;
    auto* technology = LoadWorld<DlgGang_Technology>("DlgGang_Technology.xml");
    ASSERT_NE(technology, nullptr);
    // The slots are counted right after this login event, so the sciences have to be in the table
    // before it.
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    DlgGang_Technology_Tree* tree = technology->GetTree();
    ASSERT_EQ(tree->GetSlots().size(), 3u);
    // The grid: node steps right, layer steps down.
    EXPECT_LT(tree->GetSlot(1)->GetRect().x, tree->GetSlot(2)->GetRect().x);
    EXPECT_LT(tree->GetSlot(1)->GetRect().y, tree->GetSlot(3)->GetRect().y);
    // A tree that fits shows no scroll bar.
    EXPECT_FALSE(technology->GetScrollBar()->IsVisible());
    // The mask 5 keeps bits 1 and 4 of the state; a result of 1 means not learned and without the
    // mark for value 2.
    for (uint32_t id : {1u, 2u, 3u})
        EXPECT_EQ(tree->GetSlot(id)->GetObjectState() & 5, 1) << id;
    // 565: learned ones lose bit 1; value 2 adds bit 4.
    m_Gang.m_Sciences[1] = {1, 1};
    m_Gang.m_Sciences[3] = {3, 2};
    Notify(INLMSG_GANG_TECHNOLOGY_UPDATE);
    EXPECT_EQ(tree->GetSlot(1)->GetObjectState() & 5, 0);
    EXPECT_EQ(tree->GetSlot(2)->GetObjectState() & 5, 1);
    EXPECT_EQ(tree->GetSlot(3)->GetObjectState() & 5, 4);
    // A click on a slot runs the learn step: a learned science asks nothing.
    m_Boxes.clear();
    Fire(tree->GetSlot(1), DlgGang_Technology_Tree::kEventSlotClick);
    EXPECT_TRUE(m_Boxes.empty());

    // {6, 570, gang} goes once per arming.
    ClearSent();
    m_Gang.m_bHas = true;
    technology->RequestTree();
    technology->RequestTree();
    EXPECT_EQ(RequestWords(), (std::vector<std::vector<uint32_t>>{{6, uint32_t(INLMSG_GUILDSCIENCE_REQUEST_TREE), 900}}));
    technology->ArmTreeRequest();
    m_Gang.m_bHas = false;
    // Without a gang nothing goes out and the arming is kept: the next call, with the gang back,
    // sends the second request although ArmTreeRequest was not called again.
    technology->RequestTree();
    EXPECT_EQ(RequestWords().size(), 1u);
    m_Gang.m_bHas = true;
    technology->RequestTree();
    EXPECT_EQ(RequestWords().size(), 2u);
    // The labels follow 551; without a gang they are empty.
    Notify(INLMSG_GANG_DATA_NOTIFY);
    std::u16string level;
    FormatW(level, Text("IDS_DLGMANAGE_TECHNOLOGY_LBLLEVEL").c_str(), 5);
    EXPECT_EQ(technology->GetLabel(1)->GetCaption(), level);
    m_Gang.m_bHas = false;
    Notify(INLMSG_GANG_DATA_NOTIFY);
    EXPECT_EQ(technology->GetLabel(1)->GetCaption(), u"");
}

TEST_F(GangTechnologyTest, ATallTreeScrolls)
{
    // One science on each of 30 layers makes the tree taller than its window.
    for (uint32_t layer = 1; layer <= 30; ++layer)
        m_GangData.AddScience(layer, int32_t(layer), 1);
    auto* technology = LoadWorld<DlgGang_Technology>("DlgGang_Technology.xml");
    ASSERT_NE(technology, nullptr);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    ASSERT_TRUE(technology->GetScrollBar()->IsVisible());
    technology->ScrollTo(40);
    EXPECT_EQ(technology->GetTree()->GetClientOffset().y, -technology->GetScrollBar()->GetScrollPos());
    // Without this check a tree that never moved would pass the line above, as 0 equals -0.
    EXPECT_NE(technology->GetScrollBar()->GetScrollPos(), 0);
}

// --- activities ----------------------------------------------------------------------------------

TEST_F(GangTechnologyTest, ActivitiesListAndDispatch)
{
    auto* activity = LoadWorld<DlgGang_Activity>("DlgGang_Activity.xml");
    auto* dispatch = LoadWorld<DlgGang_Dispatch>("DlgGang_Dispatch.xml");
    ASSERT_NE(activity, nullptr);
    ASSERT_NE(dispatch, nullptr);
    // Login asks for the list and keeps the window hidden.
    ClearSent();
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(RequestWords(), (std::vector<std::vector<uint32_t>>{{6, uint32_t(INLMSG_GUILD_ACT_LIST), 7}}));
    EXPECT_FALSE(activity->IsVisible());
    // Two rows, then one: the second panel returns to the pool.
    ActivityEntry first{};
    first.nActId = 1;
    first.nStartTime = 3600;
    // The row's span ends at nStartTime plus nValue2: 3600 + 1800 = 5400.
    first.nValue2 = 1800;
    ActivityEntry second = first;
    second.nActId = 2;
    m_Gang.m_States = {first, second};
    Notify(INLMSG_NOTIFY_GUILD_ACT_LIST);
    EXPECT_EQ(activity->GetList()->GetRowCount(), 2);
    EXPECT_EQ(activity->GetAllRows()[0]->GetSpanEnd(), 5400u);
    m_Gang.m_States = {first};
    Notify(INLMSG_NOTIFY_GUILD_ACT_LIST);
    EXPECT_EQ(activity->GetList()->GetRowCount(), 1);
    // Both panels still exist after the shorter list, one in use and one free for the next longer
    // list.
    EXPECT_EQ(activity->GetAllRows().size(), 2u);
    EXPECT_EQ(activity->GetFreeRows().size(), 1u);
    // Only the leader may dispatch; 801 updates it.
    activity->Show(true);
    EXPECT_TRUE(activity->GetDispatchButton()->IsEnable());
    m_Gang.m_nPost = 3;
    Notify(801);
    EXPECT_FALSE(activity->GetDispatchButton()->IsEnable());
    m_Gang.m_nPost = 1;
    Notify(801);

    // Dispatch: the release list, then the times (a passed one left out) and templates.
    ClearSent();
    Fire(activity->GetDispatchButton(), 107);
    EXPECT_EQ(RequestWords(),
              (std::vector<std::vector<uint32_t>>{{6, uint32_t(INLMSG_GACTIVITY_REQUEST_RELEASELIST), 7}}));
    m_SystemInfo.m_ServerMs = 100000ull * 1000;
    // The server's clock stands at 100000 seconds, so 99000 is dropped while the time equal to now
    // stays. The combo holds a leading entry and two times. An item's data is its one-based place
    // in this full list: item 1 is 100000 and carries 2, item 2 is 100600.
    m_Gang.m_Times = {99000, 100000, 100600};
    GuildActTemplateEntry offer{};
    offer.nTemplateId = 77;
    offer.nCost = 5000;
    offer.nLevels = {10, 40};
    offer.nCounts = {3, 20};
    std::strcpy(offer.szName, "Hunt");
    m_Gang.m_Templates = {offer};
    Notify(INLMSG_NOTIFY_GUILD_ACT_TIMES);
    Notify(INLMSG_NOTIFY_GUILD_ACT_TEMPLATE);
    ASSERT_TRUE(dispatch->IsVisible());
    CHUDComboBox* times = dispatch->GetTimeCombo();
    ASSERT_EQ(times->GetItemCount(), 3);
    EXPECT_EQ(times->GetItem(1)->GetData(), 2u);
    // Confirming without a template sends nothing.
    ClearSent();
    times->SelectItem(times->GetItem(2));
    Fire(dispatch->GetCheckButton(), 107);
    EXPECT_TRUE(RequestWords().empty());
    CHUDComboBox* names = dispatch->GetNameCombo();
    // Item 0 is not a template, so the single offer is item 1; event 117 then fills the count
    // label from its counts 3 and 20.
    names->SelectItem(names->GetItem(1));
    Fire(names, 117);
    std::u16string count;
    FormatW(count, Text("IDS_NUM_DIV_NUM").c_str(), 3, 20);
    EXPECT_EQ(dispatch->GetCountLabel()->GetCaption(), count);
    Fire(dispatch->GetCheckButton(), 107);
    EXPECT_EQ(RequestWords(), (std::vector<std::vector<uint32_t>>{{6, uint32_t(INLMSG_MAKE_GUILD_ACT), 7, 100600, 77}}));
    EXPECT_FALSE(dispatch->IsVisible());
    EXPECT_TRUE(activity->IsVisible());
    EXPECT_EQ(dispatch->GetCountLabel()->GetCaption(), u"");
    // The empty template clears the labels; hiding the list hides an open dispatch.
    Notify(INLMSG_NOTIFY_GUILD_ACT_TEMPLATE);
    ASSERT_TRUE(dispatch->IsVisible());
    // The dispatch window was reopened by the template event just above, so hiding the list has
    // something to hide.
    activity->Show(false);
    EXPECT_FALSE(dispatch->IsVisible());
}

} // namespace
