// The PvP contest page on its layout in a small host dialog (the social
// window is not built yet): the area tree and the first show, the area's
// state, start time and holder, the contest points with their countdowns,
// the four camp score rows and the three notifications.
#include "PlayerPanelTestSupport.h"

#include <ctime>

#include "DialogFactory.h"
#include "HUDDialog.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDScreen.h"
#include "HUDTimerLabel.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "HUDTreeWindow.h"
#include "HUDWindowManager.h"
#include "KyvFormat.h"
#include "PVPContestDAO.h"
#include "PanelPVPContestInfo.h"
#include "kyvwin.h"

namespace {

using paneltest::PlayerPanelTest;

// The test's server clock in seconds. SetUp multiplies it by 1000 for the millisecond clock, and
// the points' end times are set relative to it, so the expected countdowns do not depend on the
// real time.
constexpr uint64_t kPvpTestNow = 1700000000;

// Stands in for the contest data the page reads through g_pPVPContestDao. Tests edit the three
// tables directly, then call the page or send a notification to make it read them again. The
// lookups return a pointer into the table, or null for an area that has no entry.
class CPvpTestContests final : public CPVPContestDAO {
public:
    BaseInfoMap m_Areas;
    std::unordered_map<uint32_t, ContestMap> m_Points;
    std::unordered_map<uint32_t, PvpContestScoreGroup> m_Scores;
    const BaseInfoMap& GetBaseInfoMap() override { return m_Areas; }
    const PvpContestBaseEntry* FindBaseInfo(uint32_t key) override
    {
        auto it = m_Areas.find(key);
        return it == m_Areas.end() ? nullptr : &it->second;
    }
    const ContestMap* GetMapContestInfo(uint32_t key) override
    {
        auto it = m_Points.find(key);
        return it == m_Points.end() ? nullptr : &it->second;
    }
    const PvpContestScoreGroup* FindStandInfo(uint32_t key) override
    {
        auto it = m_Scores.find(key);
        return it == m_Scores.end() ? nullptr : &it->second;
    }
    void AddArea(uint32_t id, const char* name, uint32_t start, uint32_t state, uint32_t camp, const char* campName)
    {
        // The entry starts zeroed and each copy stops one byte before the end of its field, so a
        // name that is too long is cut but still terminated.
        PvpContestBaseEntry area{};
        area.nKey = id;
        area.nStartTime = start;
        area.nState = state;
        area.nCampId = camp;
        std::strncpy(area.szText, name, sizeof(area.szText) - 1);
        std::strncpy(area.szName, campName, sizeof(area.szName) - 1);
        // Adding an id again replaces the whole entry; the state test relies on this to run area
        // 30 through several states.
        m_Areas[id] = area;
    }
    void AddPoint(uint32_t area, uint32_t key, const char* name, uint32_t mode, uint32_t state, uint32_t end,
                  const char* occupant)
    {
        PvpContestEntry point{};
        point.nKey = key;
        std::strncpy(point.szText, name, sizeof(point.szText) - 1);
        point.nMode = mode;
        point.nState = state;
        point.nEndTime = end;
        std::strncpy(point.szName, occupant, sizeof(point.szName) - 1);
        // The first point of an area also creates that area's map, so until then GetMapContestInfo
        // answers null for it.
        m_Points[area][key] = point;
    }
    // Camp number n gets n times 100 points, so three camps score 100, 200 and 300. A count of 0
    // still creates the group, with an empty list, which is a different case from an area without
    // any group.
    void SetScores(uint32_t area, int camps)
    {
        PvpContestScoreGroup& group = m_Scores[area];
        group.nKey = area;
        // Without the clear, a second call would append to the earlier camps: 6 and then 1 would
        // leave seven instead of one.
        group.vScores.clear();
        for (int i = 0; i < camps; ++i) {
            PvpContestScore score{};
            score.nScore = uint32_t(100 * (i + 1));
            std::snprintf(score.szName, sizeof(score.szName), "Camp %d", i + 1);
            group.vScores.push_back(score);
        }
    }
};

// Puts the page in a visible host dialog with two known areas. The page itself is loaded but not
// shown, so each test decides when the first show happens.
class PanelPVPContestInfoTest : public PlayerPanelTest {
protected:
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        WriteLayouts({"DlgSocial_PVPInfo.xml"});
        // The data source and the clock are in place before the page is loaded, so whatever the
        // page reads while loading comes from the test's tables.
        g_pPVPContestDao = &m_Contests;
        m_SystemInfo.m_ServerMs = kPvpTestNow * 1000;
        // The larger id is added first on purpose: the tree is expected to list 10 before 20, so
        // its order cannot come from the order of these calls.
        m_Contests.AddArea(20, "North Pass", 0, 0, 0, "");
        m_Contests.AddArea(10, "Red Valley", 0, 1, 3, "Dawn");
        m_pHost = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 600, 460));
        m_pHost->SetWindowName("SocialHost");
        ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pHost));
        m_pHost->Show(true);
        m_pPage = LoadPanelUi<PanelPVPContestInfo>("DlgSocial_PVPInfo.xml", m_pHost);
        ASSERT_NE(m_pPage, nullptr);
    }
    void TearDown() override
    {
        // m_Contests is a member of the fixture and dies with it, so the global pointer must not
        // outlast the test.
        g_pPVPContestDao = nullptr;
        PlayerPanelTest::TearDown();
    }

    std::vector<std::u16string> TreeTexts() const
    {
        std::vector<std::u16string> texts;
        CHUDTree* tree = m_pPage->GetAreaTree();
        for (int32_t i = 0; i < tree->GetItemCount(); ++i)
            texts.push_back(tree->GetItem(i)->GetCaption());
        return texts;
    }
    std::u16string Cell(int32_t row, int32_t column) const
    {
        // A missing cell, or one that holds no label, gives the marker text, which keeps it apart
        // from a label whose caption is really empty.
        CHUDLVItem* cell = m_pPage->GetPointList()->GetItemAt(row, column);
        auto* label = cell ? dynamic_cast<CHUDLabel*>(cell->GetWindow()) : nullptr;
        return label ? label->GetCaption() : u"<none>";
    }
    // What a timer label started now with that many seconds shows.
    std::u16string Countdown(uint32_t seconds)
    {
        // The expected text is taken from a second timer label with the same format text, so the
        // tests do not have to know how a countdown is written.
        auto* reference = new CHUDTimerLabel(m_pHost, -1, HUD_RECT(0, 0, 40, 34));
        reference->SetFormatText(Text("IDS_NONE"));
        reference->SetTime(seconds);
        return reference->GetCaption();
    }
    // The name, score and sign labels of a row must appear and vanish together; the count follows
    // the name label, and a row that disagrees is reported with its index.
    int32_t ShownScoreRows() const
    {
        int32_t shown = 0;
        for (int32_t row = 0; row < PanelPVPContestInfo::kScoreRows; ++row) {
            const bool visible = m_pPage->GetScoreNameLabel(row)->IsVisible();
            EXPECT_EQ(m_pPage->GetScoreLabel(row)->IsVisible(), visible) << row;
            EXPECT_EQ(m_pPage->GetScoreSignLabel(row)->IsVisible(), visible) << row;
            shown += visible ? 1 : 0;
        }
        return shown;
    }

    CPvpTestContests m_Contests;
    CHUDDialog* m_pHost = nullptr;
    PanelPVPContestInfo* m_pPage = nullptr;
};

// Each round removes one control from the layout; the load must return null and name the missing
// control on the console.
TEST_F(PanelPVPContestInfoTest, EveryControlIsNeeded)
{
    const struct {
        const char* control;
        // Part of the expected console line. The score row controls are loaded through an array,
        // so their failure logs the array expression and not a member name.
        const char* logged;
    } cases[] = {
        {"DlgSocial_PVPInfo_TreeArea", "m_ui.m_pTreeArea, File GuiInterfaces/PanelPVPContestInfo"},
        {"DlgSocial_PVPInfo_LstvDetail", "m_ui.m_pLvPoints, File GuiInterfaces/PanelPVPContestInfo"},
        {"DlgSocial_PVPInfo_LblOccupiedCamp", "m_ui.m_pLblOccupiedCamp, File GuiInterfaces/PanelPVPContestInfo"},
        {"DlgSocial_PVPInfo_PicCamp_2", "m_ui.m_pPicCamp_2, File GuiInterfaces/PanelPVPContestInfo"},
        {"DlgSocial_PVPInfo_LblSignCamp_3", "Load Control Failed pWinArray[ndx]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgSocial_PVPInfo.xml", c.control));
        // The console is cleared in each round so that a line from the round before cannot satisfy
        // this check.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadPanelUi<PanelPVPContestInfo>("Broken.xml", m_pHost), nullptr);
        EXPECT_TRUE(ConsoleHas(c.logged));
    }
}

TEST_F(PanelPVPContestInfoTest, TheFirstShowSelectsTheFirstArea)
{
    // The area list arrives while the page is still hidden: the tree is filled, but no area is
    // selected before the first show.
    Notify(INLMSG_GS2C_PVP_CONTEST_BASE_INFO_NOTIFY);
    EXPECT_EQ(TreeTexts(), (std::vector<std::u16string>{u"Red Valley", u"North Pass"}));
    EXPECT_FALSE(m_pPage->IsVisible());
    EXPECT_EQ(m_pPage->GetSelectedArea(), 0);
    m_pPage->Show(true);
    EXPECT_EQ(m_pPage->GetSelectedArea(), 10);
    EXPECT_EQ(m_pPage->GetAreaNameLabel()->GetCaption(), u"Red Valley");
    EXPECT_EQ(m_pPage->GetStateLabel()->GetCaption(), Text("IDS_PNL_PVP_CONTEST_AREASTATE_GOING"));
    EXPECT_EQ(m_pPage->GetStartTimeLabel()->GetCaption(), Text("IDS_NONE"));
    EXPECT_EQ(m_pPage->GetCampLabel()->GetCaption(), u"Dawn");

    // Choosing an area in the tree shows it.
    CHUDTree* tree = m_pPage->GetAreaTree();
    CHUDTreeItem* north = tree->GetItem(1);
    // The choice is played as the tree would send it, with the tree's own ID and the chosen item
    // as object 0.
    tree->RaiseEvent(117, [tree, north] {
        CHUDNotifyMessage selection(117, nullptr, tree->GetID());
        selection.SetObject(0, north);
        return selection;
    });
    EXPECT_EQ(m_pPage->GetSelectedArea(), 20);
    EXPECT_EQ(m_pPage->GetAreaNameLabel()->GetCaption(), u"North Pass");
    EXPECT_EQ(m_pPage->GetStateLabel()->GetCaption(), Text("IDS_PNL_PVP_CONTEST_AREASTATE_CLOSED"));
    // Later shows keep the choice; a reset selects the first area again.
    m_pPage->Show(false);
    m_pPage->Show(true);
    EXPECT_EQ(m_pPage->GetSelectedArea(), 20);
    // Reset drops both the selection and the tree's items, so the tree has to be built again
    // before the next show can find a first area.
    m_pPage->Reset();
    EXPECT_EQ(m_pPage->GetSelectedArea(), 0);
    EXPECT_TRUE(TreeTexts().empty());
    m_pPage->BuildAreaTree();
    // The page is still visible at this point, so it is hidden first to make the following call a
    // real show.
    m_pPage->Show(false);
    m_pPage->Show(true);
    EXPECT_EQ(m_pPage->GetSelectedArea(), 10);
}

// All rows run on the same area and the same labels, and their order matters: the last one expects
// the state and start texts that the row before it left behind.
TEST_F(PanelPVPContestInfoTest, AnAreasStateStartTimeAndHolder)
{
    std::tm local{};
    ASSERT_TRUE(win_localtime64(1700049600, &local));
    std::u16string start;
    // The time is converted to local time so the expected text fits the machine's time zone.
    // tm_year counts from 1900 and tm_mon from 0, so a month value of 10 is printed as 11.
    FormatW(start, Text("IDS_DATE_YMDHM_FMT").c_str(), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour, local.tm_min);
    const struct {
        uint32_t start, state, camp;
        const char* campName;
        std::u16string stateText, startText, holder;
    } cases[] = {
        {0, 0, 0, "", Text("IDS_PNL_PVP_CONTEST_AREASTATE_CLOSED"), Text("IDS_PNL_PVP_START_TIME_UNKNOWN"),
         Text("IDS_PNL_PVP_CONTEST_AREA_NEUTRALITY")},
        {1700049600, 0, 4, "Dusk", Text("IDS_PNL_PVP_CONTEST_AREASTATE_CLOSED"), start, u"Dusk"},
        {1700049600, 1, 4, "", Text("IDS_PNL_PVP_CONTEST_AREASTATE_GOING"), Text("IDS_NONE"), u""},
        // Another state leaves the two labels as they were.
        {0, 7, 0, "", Text("IDS_PNL_PVP_CONTEST_AREASTATE_GOING"), Text("IDS_NONE"),
         Text("IDS_PNL_PVP_CONTEST_AREA_NEUTRALITY")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.start);
        m_Contests.AddArea(30, "Grey Ford", c.start, c.state, c.camp, c.campName);
        // Area 30 was added without a list notification, so selecting it has to work from the id
        // alone.
        m_pPage->SelectArea(30);
        EXPECT_EQ(m_pPage->GetAreaNameLabel()->GetCaption(), u"Grey Ford");
        EXPECT_EQ(m_pPage->GetStateLabel()->GetCaption(), c.stateText);
        EXPECT_EQ(m_pPage->GetStartTimeLabel()->GetCaption(), c.startText);
        // The camp id decides about the neutral text, not the name: camp 0 shows it, while camp 4
        // with an empty name shows an empty caption.
        EXPECT_EQ(m_pPage->GetCampLabel()->GetCaption(), c.holder);
    }
    // An area without information leaves the labels.
    m_pPage->SelectArea(99);
    EXPECT_EQ(m_pPage->GetAreaNameLabel()->GetCaption(), u"Grey Ford");
}

// The five points differ in mode, state and end time, so that only the first one has a running
// countdown.
TEST_F(PanelPVPContestInfoTest, PointsShowTheirStateOccupantAndCountdown)
{
    const uint32_t end = uint32_t(kPvpTestNow + 90);
    m_Contests.AddPoint(10, 1, "Tower", 1, 3, end, "Dawn");
    // Same state and end time as the tower, but another mode, which is enough to leave the
    // countdown at 0.
    m_Contests.AddPoint(10, 2, "Bridge", 2, 3, end, "");
    // An occupied point shows no time left although its end is still 90 seconds ahead.
    m_Contests.AddPoint(10, 3, "Well", 1, 4, end, "Dusk");
    // The end lies five seconds in the past. An unchecked unsigned subtraction would give
    // 4294967291 seconds; the row must show 0.
    m_Contests.AddPoint(10, 4, "Gate", 1, 3, uint32_t(kPvpTestNow - 5), "");
    // A state the page has no text for leaves the state cell empty, but the point still gets its
    // row.
    m_Contests.AddPoint(10, 5, "Mill", 1, 9, 0, "");
    m_pPage->SelectArea(10);
    const struct {
        std::u16string name, state, occupant;
        uint32_t left;
    } rows[] = {
        {u"Tower", Text("IDS_PNL_PVP_CONTEST_POINTSTATE_CONTESTING"), u"Dawn", 90},
        {u"Bridge", Text("IDS_PNL_PVP_CONTEST_POINTSTATE_CONTESTING"), u"", 0},
        {u"Well", Text("IDS_PNL_PVP_CONTEST_POINTSTATE_OCCUPIED"), u"Dusk", 0},
        {u"Gate", Text("IDS_PNL_PVP_CONTEST_POINTSTATE_CONTESTING"), u"", 0},
        {u"Mill", u"", u"", 0},
    };
    ASSERT_EQ(m_pPage->GetPointList()->GetRowCount(), 5);
    for (int32_t row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(row, 0), rows[row].name);
        EXPECT_EQ(Cell(row, 1), rows[row].state);
        EXPECT_EQ(Cell(row, 2), rows[row].occupant);
        // The test runs no frame between filling the list and this check, so both labels still
        // show their starting value.
        EXPECT_EQ(Cell(row, 3), Countdown(rows[row].left));
        EXPECT_EQ(m_pPage->GetPointList()->GetItemAt(row, 3)->GetWindow()->GetSize().width,
                  m_pPage->GetPointList()->GetColumn(3).width);
    }
    // Guards the countdown checks above: if 90 and 0 seconds gave the same text, they would prove
    // nothing.
    EXPECT_NE(Countdown(90), Countdown(0));

    // An update of another area changes nothing; of this one, rebuilds.
    m_Contests.m_Points[10].erase(5);
    // The message carries the area id as 32 bits. The table has already lost a point, so a list
    // that still has five rows proves that it was not rebuilt.
    Notify(INLMSG_MAP_PVP_POINT_UPDATE, [](IMessageWriter& w) { w.WriteBits(20, 32); });
    EXPECT_EQ(m_pPage->GetPointList()->GetRowCount(), 5);
    // A message without an id must not be taken for the selected area.
    Notify(INLMSG_MAP_PVP_POINT_UPDATE);
    EXPECT_EQ(m_pPage->GetPointList()->GetRowCount(), 5);
    // Id 10 is the selected area, so now the list is built again and the removed point disappears.
    Notify(INLMSG_MAP_PVP_POINT_UPDATE, [](IMessageWriter& w) { w.WriteBits(10, 32); });
    EXPECT_EQ(m_pPage->GetPointList()->GetRowCount(), 4);
}

TEST_F(PanelPVPContestInfoTest, AtMostFourCampScoreRows)
{
    const struct {
        int camps; // -1: no score table
        int32_t shown;
        // Expected answer of ShowScores: an empty score table still counts as success, only a
        // missing one gives false.
        bool result;
    } cases[] = {{6, 4, true}, {2, 2, true}, {0, 0, true}, {-1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camps);
        m_Contests.m_Scores.clear();
        if (c.camps >= 0)
            m_Contests.SetScores(10, c.camps);
        // The counts fall from round to round, so the test also sees rows shown earlier being
        // hidden again.
        EXPECT_EQ(m_pPage->ShowScores(10), c.result);
        EXPECT_EQ(ShownScoreRows(), c.shown);
    }
    m_Contests.SetScores(10, 6);
    m_pPage->SelectArea(10);
    std::u16string name;
    FormatW(name, Text("IDS_DLGSOCIAL_PVP_VAL_FMT").c_str(), std::u16string(u"Camp 4"));
    // Row 3 holds the fourth camp with 4 times 100 points. Camps 5 and 6 score more and are still
    // left out, so the rows follow the table's order and not the score.
    EXPECT_EQ(m_pPage->GetScoreNameLabel(3)->GetCaption(), name);
    EXPECT_EQ(m_pPage->GetScoreLabel(3)->GetCaption(), u"400");

    // A score notification shows the selected area's rows again.
    m_Contests.SetScores(10, 1);
    // The notification has no content here; the page takes the new scores from the table for the
    // area it has selected.
    Notify(INLMSG_GS2C_PVP_CONTEST_SCORE);
    EXPECT_EQ(ShownScoreRows(), 1);
    // The area list again: the selected area stays selected and shown.
    m_Contests.m_Areas[10].nState = 0;
    // The state was changed beforehand from 1 to 0, so the new caption proves that the selected
    // area was shown again and not just kept.
    Notify(INLMSG_GS2C_PVP_CONTEST_BASE_INFO_NOTIFY);
    EXPECT_EQ(m_pPage->GetSelectedArea(), 10);
    EXPECT_EQ(m_pPage->GetStateLabel()->GetCaption(), Text("IDS_PNL_PVP_CONTEST_AREASTATE_CLOSED"));
    // The tree is asked for its current selection and the caption compared, since an item pointer
    // from before the notification need not be valid any more.
    CHUDTreeItem* selected = m_pPage->GetAreaTree()->GetTreeWindow()->GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetCaption(), u"Red Valley");
}

} // namespace
