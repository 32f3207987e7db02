// The growth assistant on its layouts: topic rows in table order, level and
// label tabs laid out in rows of six, the texts of a topic, the notifier on
// a level change while hidden, logout and the controls it needs.
#include <cstdio>
#include <cstring>
#include <vector>

#include "WorldWindowTestSupport.h"

#include "DataTemplate.h"
#include "DlgGrowAssist.h"
#include "DlgGrowAssistNtfy.h"
#include "HUDButton.h"
#include "HUDListView.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDRichLabel.h"
#include "PnlGrowAssistTab.h"

namespace {

using worldtest::WorldWindowTest;

// Runs the growth assistant and its notifier against a small table of topic records kept in
// memory. A case adds records, Build indexes them and loads both windows, and the player's level
// and race then decide which topics, tabs and texts appear. SetLevel writes the player record
// first and raises the event afterwards, since the windows read the level from that record. The
// record list holds pointers into the vector, so Index must run again after the last Add.
class CGrowTestData final : public CDataTemplate {
public:
    std::vector<GrowAssist> m_Records;
    // Points into m_Records and owns nothing. A push_back may move the records, which leaves these
    // pointers stale until Index rebuilds them.
    RecordList<GrowAssist> m_List;
    const RecordList<GrowAssist>& GetGrowAssistList() const override { return m_List; }
    const GrowAssist* GetGrowAssist(uint32_t uniqueId) const override
    {
        for (const GrowAssist* record : m_List)
            if (record->nUniqueId == uniqueId)
                return record;
        return nullptr;
    }
    const GrowAssist* FindGrowAssist(uint32_t topic, uint32_t level) const override
    {
        // Both ends of the level range count, and the first match in table order wins. The race is
        // not looked at here.
        for (const GrowAssist* record : m_List)
            if (record->nTopicId == topic && record->nReqMinLv <= level && level <= record->nReqMaxLv)
                return record;
        return nullptr;
    }
    void Add(uint32_t topic, uint32_t minLv, uint32_t maxLv, uint32_t contentType = 0, uint32_t race = 0,
             const char* label = "")
    {
        GrowAssist record{};
        // Ids start at 1 and follow the order of the Add calls, so a case can tell a record's id
        // by counting them.
        record.nUniqueId = uint32_t(m_Records.size() + 1);
        record.nTopicId = topic;
        // A bit mask with one bit for each race number: 1u << 2 admits race 2. Records with 0 are
        // shown to the race 2 player too.
        record.nReqRace = race;
        record.nReqMinLv = minLv;
        record.nReqMaxLv = maxLv;
        record.nContentType = contentType;
        std::snprintf(record.szGuideContent, sizeof(record.szGuideContent),
                      "<Paragraph><String>text %u</String></Paragraph>", record.nUniqueId);
        // The record was zeroed above and its last byte is never written, so a label that is too
        // long still ends in a zero.
        std::strncpy(record.szLabel, label, sizeof(record.szLabel) - 1);
        m_Records.push_back(record);
    }
    void Index()
    {
        m_List.clear();
        for (const GrowAssist& record : m_Records)
            m_List.push_back(&record);
    }
};

class DlgGrowAssistTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgGrowAssist.xml", "DlgGrowAssist_Theme.xml", "DlgGrowAssist_MiniBtn.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // The global pointers refer to members of the fixture and are set before a case loads a
        // window.
        g_pDataTemplate = &m_Data;
        m_Objects.m_bHasPlayer = true;
        // Race 2 at level 20; cases that need another level overwrite it in the record.
        m_Objects.m_Player = logintest::MakeChar(7, "Hero", 2, 20);
        g_pServerObjectMgr = &m_Objects;
    }
    void Build()
    {
        // Indexing comes first, so the windows load with the records added so far already in the
        // list.
        m_Data.Index();
        m_pNotifier = LoadWorld<DlgGrowAssistNtfy>("DlgGrowAssist_MiniBtn.xml");
        m_pGrow = LoadWorld<DlgGrowAssist>("DlgGrowAssist.xml");
        ASSERT_NE(m_pGrow, nullptr);
        ASSERT_NE(m_pNotifier, nullptr);
    }
    void SetLevel(uint32_t level)
    {
        // The level lies at byte 136 of the record, which is word 34.
        m_Objects.m_Player.SetWordAt(136 / 4, level);
        Notify(DlgGrowAssist::kEventCharData);
    }
    std::vector<CHUDRadioButton*> ShownTabs() const
    {
        // Tabs are pooled and the unused ones stay hidden, so visibility picks out the current
        // set. The result keeps the pool's order, which the position checks rely on.
        std::vector<CHUDRadioButton*> shown;
        for (CHUDRadioButton* tab : m_pGrow->GetTabPool())
            if (tab->IsVisible())
                shown.push_back(tab);
        return shown;
    }

    CGrowTestData m_Data;
    logintest::CFakeObjects m_Objects;
    DlgGrowAssist* m_pGrow = nullptr;
    DlgGrowAssistNtfy* m_pNotifier = nullptr;
};

TEST_F(DlgGrowAssistTest, TopicsFollowTheTableAndTheRaceMask)
{
    m_Data.Add(1, 1, 30);
    m_Data.Add(1, 1, 30);
    m_Data.Add(2, 10, 30);
    m_Data.Add(1, 15, 25);
    m_Data.Add(3, 1, 30, 0, 1u << 5); // another race only
    m_Data.Add(4, 1, 30, 0, 1u << 2); // the player's race 2
    Build();
    m_pGrow->Show(true);
    // Topics 1, 1, 2, 1, 4: adjacent repeats fold, the others do not.
    ASSERT_EQ(m_pGrow->GetTopicRowCount(), 4);
    EXPECT_EQ(m_pGrow->GetTopic(), 1);
    EXPECT_EQ(m_pGrow->GetLevel(), 20);
    EXPECT_EQ(m_pGrow->GetRace(), 2);
    // Topic 3 needs bit 5 and the player has race 2, so it gets no row.
    EXPECT_EQ(m_pGrow->GetTopicRow(3), nullptr);
    ASSERT_NE(m_pGrow->GetTopicRow(4), nullptr);
    EXPECT_EQ(m_pGrow->GetTopicRow(2)->GetOpenButton()->GetWindowName(), "IDS_GROW_ASSIT_TYPE02");
    EXPECT_TRUE(m_pGrow->GetTopicRow(1)->GetSelectPicture()->IsVisible());
    EXPECT_FALSE(m_pGrow->GetTopicRow(2)->GetSelectPicture()->IsVisible());
    // Topic 1's three records at level 20, one document each.
    EXPECT_EQ(CollectTopicRecords(1, 20, 2).size(), 3u);
    EXPECT_FALSE(m_pGrow->GetRichLabel()->GetParagraphs().empty());
    m_pGrow->GetTopicRow(2)->GetOpenButton()->Click();
    EXPECT_EQ(m_pGrow->GetTopic(), 2);
    EXPECT_TRUE(m_pGrow->GetTopicRow(2)->GetSelectPicture()->IsVisible());
    // Escape and the close button hide it.
    CHUDKeyMessage escape(27, 0);
    m_pGrow->OnKeyDown(&escape);
    EXPECT_FALSE(m_pGrow->IsVisible());
    m_pGrow->Show(true);
    m_pGrow->GetCloseButton()->Click();
    EXPECT_FALSE(m_pGrow->IsVisible());
}

TEST_F(DlgGrowAssistTest, SevenLevelTabsWrapUnderTheFirst)
{
    for (uint32_t level = 1; level <= 7; ++level)
        m_Data.Add(5, level, level, 1);
    m_Data.Add(5, 30, 40, 1); // not reached: no tab
    Build();
    // Written straight into the record without an event; Show(true) picks the level up.
    m_Objects.m_Player.SetWordAt(136 / 4, 7);
    m_pGrow->Show(true);
    const std::vector<CHUDRadioButton*> tabs = ShownTabs();
    ASSERT_EQ(tabs.size(), 7u);
    const HUD_RECT& base = m_pGrow->GetTemplateTab()->GetRect();
    EXPECT_EQ(tabs[0]->GetRect().x, base.x);
    EXPECT_EQ(tabs[1]->GetRect().x, base.x + base.width + 1);
    // Six tabs fill a row, so the seventh starts the next one: the same x as the first and one tab
    // height plus 4 lower.
    EXPECT_EQ(tabs[6]->GetRect().x, base.x);
    EXPECT_EQ(tabs[6]->GetRect().y, base.y + base.height + 4);
    // The tab of the current level is checked.
    EXPECT_EQ(tabs[6]->GetCheck(), 1);
    EXPECT_EQ(tabs[0]->GetCheck(), 0);
}

TEST_F(DlgGrowAssistTest, OtherWindowsOpenItOnOneRecord)
{
    m_Data.Add(3, 1, 99);
    for (uint32_t level = 1; level <= 4; ++level)
        m_Data.Add(5, level, level, 1); // unique ids 2 to 5
    Build();
    m_Objects.m_Player.SetWordAt(136 / 4, 4);
    m_pGrow->Show(true);
    m_pGrow->Show(false);
    OpenGrowAssistRecord(99); // no such record: nothing
    EXPECT_FALSE(m_pGrow->IsVisible());
    // The first Add took id 1 and levels 1 to 4 took ids 2 to 5, so id 3 is level 2. The player is
    // at level 4, yet the record's own level is the one selected.
    OpenGrowAssistRecord(3); // topic 5, level 2
    EXPECT_TRUE(m_pGrow->IsVisible());
    EXPECT_EQ(m_pGrow->GetTopic(), 5);
    bool levelTwoChecked = false;
    for (CHUDRadioButton* tab : ShownTabs())
        levelTwoChecked |= tab->GetWindowData() == 2 && tab->GetCheck() != 0;
    EXPECT_TRUE(levelTwoChecked);
}

TEST_F(DlgGrowAssistTest, LabelTabsSkipUnreachedLevels)
{
    // The player's level 20 is past this record's maximum of 10 and its tab is still shown; only a
    // minimum above the level, as with "Late" at 40, leaves a tab out.
    m_Data.Add(6, 1, 10, 3, 0, "First");
    m_Data.Add(6, 5, 30, 3, 0, "Second");
    m_Data.Add(6, 40, 50, 3, 0, "Late");
    Build();
    m_pGrow->Show(true);
    const std::vector<CHUDRadioButton*> tabs = ShownTabs();
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0]->GetCaption(), u"First");
    EXPECT_EQ(tabs[1]->GetRect().x, tabs[0]->GetRect().x + tabs[0]->GetRect().width + 5);
}

TEST_F(DlgGrowAssistTest, TheNotifierShowsOnlyWhileTheAssistantIsHidden)
{
    m_Data.Add(1, 1, 30);
    m_Data.Add(2, 25, 30);
    // Content type 1 ignores the maximum, while the type 0 topic 2 below its minimum of 25 stays
    // closed until SetLevel(25).
    m_Data.Add(3, 22, 22, 1); // open from 22 on, above its maximum too
    Build();
    m_pGrow->Show(true);
    m_pGrow->Show(false);
    EXPECT_FALSE(m_pNotifier->IsVisible());
    // Nothing new at 21.
    SetLevel(21);
    EXPECT_FALSE(m_pNotifier->IsVisible());
    // Topic 3 opens at 22 (and its record stays open at 23).
    SetLevel(22);
    EXPECT_TRUE(m_pNotifier->IsVisible());
    EXPECT_EQ(m_pGrow->GetTopic(), 3);
    m_pNotifier->GetButton()->Click();
    EXPECT_FALSE(m_pNotifier->IsVisible());
    EXPECT_TRUE(m_pGrow->IsVisible());
    // Shown: never the notifier; the new topic's row gets its mark.
    SetLevel(25);
    EXPECT_FALSE(m_pNotifier->IsVisible());
    ASSERT_NE(m_pGrow->GetTopicRow(2), nullptr);
    EXPECT_TRUE(m_pGrow->GetTopicRow(2)->GetNewPicture()->IsVisible());
    // Logout forgets everything and hides both.
    m_pNotifier->Show(true);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pGrow->IsVisible());
    EXPECT_FALSE(m_pNotifier->IsVisible());
    EXPECT_EQ(m_pGrow->GetTopic(), -1);
    EXPECT_EQ(m_pGrow->GetLevel(), -1);
}

TEST_F(DlgGrowAssistTest, TheWindowsNeedTheirControls)
{
    Build();
    const struct {
        const char* layout;
        const char* control;
        const char* line;
    } cases[] = {
        {"DlgGrowAssist.xml", "DlgGrowAssist_Rad", "Load Control Failed m_ui.m_pRBtnLv, File DlgGrowAssist, Line "},
        {"DlgGrowAssist.xml", "DlgGrowAssist_Lstv", "Load Control Failed m_ui.m_pLstv, File DlgGrowAssist, Line "},
        {"DlgGrowAssist_MiniBtn.xml", "DlgGrowAssist_MiniBtn_Btn",
         "Load Control Failed m_ui.m_pBtn, File DlgGrowAssistNtfy, Line "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Lines from an earlier turn would otherwise satisfy ConsoleHas. The expected text stops
        // at "Line " so that it does not depend on the number.
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout(c.layout, c.control));
        if (std::string(c.layout) == "DlgGrowAssist_MiniBtn.xml")
            EXPECT_EQ(LoadWorld<DlgGrowAssistNtfy>("Broken.xml"), nullptr);
        else
            EXPECT_EQ(LoadWorld<DlgGrowAssist>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(c.line));
    }
    // A topic row without its new mark is not made.
    m_Data.Add(1, 1, 30);
    m_Data.Index();
    // Replaces the row's own layout after the windows are loaded; the rows made by the next
    // RebuildTopics use it.
    m_pBed->WriteFile("HUD/DlgGrowAssist_Theme.xml",
                      LayoutWithout("DlgGrowAssist_Theme.xml", "DlgGrowAssist_Theme_PicNew"));
    m_pBed->Engine().ClearConsoleLines();
    // The call still returns 1, but the row that failed to load is not added to the list.
    EXPECT_EQ(m_pGrow->RebuildTopics(20, 2), 1);
    EXPECT_EQ(m_pGrow->GetTopicRowCount(), 0);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_pPicNew, File PnlGrowAssistTab, Line "));
}

} // namespace
