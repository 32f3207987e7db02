// The quit-time summary window on its layout: which answers open it, the
// three activity lists (qualifying entries, one row a name, recommended
// first, the coming levels), how the sections are laid out with and without
// tomorrow's surprise, the talisman tip, the salary lines, and continuing
// the logout.
#include "WorldWindowTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ActivityDAO.h"
#include "DlgQuitCommon.h"
#include "DlgSystem.h"
#include "GuideManage.h"
#include "HUDButton.h"
#include "HUDFrame.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDLVItem.h"
#include "HUDRichLabel.h"
#include "RichLabelElements.h"
#include "LaborageSpec.h"
#include "PlayerStatus.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// Positions of single words in the player object, as SetWordAt takes them: the race, the level and
// the talisman's cultivation time.
constexpr int kQuitCommonTestWordRace = 20;
constexpr int kQuitCommonTestWordLevel = 34;
constexpr int kQuitCommonTestWordTrump = 127;
// The server time in seconds, the unit of the activities' start and duration. The system clock
// counts milliseconds, so SetUp multiplies by 1000.
constexpr uint64_t kQuitCommonTestNow = 1'000'000;

// Holds the templates by value and also gives out lists of pointers to them. The pointers are
// built by Index, which has to run after the last template is added and before the window reads
// the lists.
class CQuitCommonTestData final : public CDataTemplate {
public:
    std::vector<ActivityTypeTemplate> m_Types;
    RecordList<ActivityTypeTemplate> m_TypeList;
    std::vector<InstanceHelpTemplate> m_Helps;
    std::vector<GuideTemplate> m_Guides;
    RecordList<GuideTemplate> m_GuideList;

    // Both ids must match, since activities and instances share the table under different type
    // ids. Returns null if no row fits.
    const ActivityTypeTemplate* GetActivityType(uint32_t infoId, uint32_t typeId) const override
    {
        for (const ActivityTypeTemplate& type : m_Types)
            if (type.nInfoID == infoId && type.nTypeID == typeId)
                return &type;
        return nullptr;
    }
    const RecordList<ActivityTypeTemplate>& GetActivityTypeList() const override { return m_TypeList; }
    const InstanceHelpTemplate* GetInstanceHelp(uint32_t helpId) const override
    {
        for (const InstanceHelpTemplate& help : m_Helps)
            if (help.nHelpId == helpId)
                return &help;
        return nullptr;
    }
    const RecordList<GuideTemplate>& GetGuideTemplateList() const override { return m_GuideList; }

    // Adding may move the vector's storage and so leave the pointers in m_TypeList stale until
    // Index runs again.
    void AddType(uint32_t infoId, uint32_t typeId, const char* name, uint32_t limitLevel, uint32_t priority = 0)
    {
        ActivityTypeTemplate type{};
        type.nInfoID = infoId;
        type.nTypeID = typeId;
        type.nLimitLevel = limitLevel;
        type.nPriority = priority;
        std::snprintf(type.szName, sizeof(type.szName), "%s", name);
        m_Types.push_back(type);
    }
    void AddHelp(uint32_t id, const char* name, const char* desc)
    {
        InstanceHelpTemplate help{};
        help.nHelpId = id;
        std::snprintf(help.szName, sizeof(help.szName), "%s", name);
        std::snprintf(help.szDesc, sizeof(help.szDesc), "%s", desc);
        m_Helps.push_back(help);
    }
    // A guide of the kind the window takes as a surprise, due on the given day after the
    // character's creation and meant for race 1, the race SetUp gives the player.
    void AddSurprise(uint32_t id, int32_t day)
    {
        GuideTemplate guide{};
        guide.nGuideId = id;
        guide.iType = 4;
        guide.iTriggerParam1 = day;
        guide.isRace1 = 1;
        std::snprintf(guide.szTitle, sizeof(guide.szTitle), "Surprise %u", id);
        m_Guides.push_back(guide);
    }
    // Clears both lists before filling them, so it can be called again after more templates are
    // added without doubling the entries.
    void Index()
    {
        m_TypeList.clear();
        for (const ActivityTypeTemplate& type : m_Types)
            m_TypeList.push_back(&type);
        m_GuideList.clear();
        for (const GuideTemplate& guide : m_Guides)
            m_GuideList.push_back(&guide);
    }
};

class CQuitCommonTestActivities final : public CActivityDAO {
public:
    std::vector<ActivityEntry> m_List;
    std::vector<InstanceCountEntry> m_Instances;
    const std::vector<ActivityEntry>& GetActivityList() override { return m_List; }
    const std::vector<InstanceCountEntry>& GetInstanceList() override { return m_Instances; }

    // Fields by position: times done, times allowed, info id, duration.
    void Add(uint32_t id, uint32_t infoId, int32_t done, int32_t allowed, uint32_t start, uint32_t duration,
             const char* text = "")
    {
        ActivityEntry entry;
        entry.nActId = id;
        entry.nStartTime = start;
        // The counts are stored unsigned, so an allowed count of -1 becomes 0xFFFFFFFF, the value
        // for no limit.
        entry.nCounterA = uint32_t(done);
        entry.nCounterB = uint32_t(allowed);
        // This field carries the info id that leads to the activity's template.
        entry.nStatePresent = infoId;
        entry.nValue2 = duration;
        std::snprintf(entry.szText, sizeof(entry.szText), "%s", text);
        m_List.push_back(entry);
    }
};

// Round figures that can be told apart in the salary lines: a day's unit is worth 10 plus 3,
// together 13, and the week 500 plus 70, together 570.
class CQuitCommonTestLaborage final : public CLaborageSpec {
public:
    int64_t GetWeeklySalary() override { return 500; }
    int64_t GetWeeklySalaryWithNoble() override { return 70; }
    int64_t GetDailySalary(const CHAR_DATA*, int32_t count) override { return 10 * count; }
    int64_t GetDailySalaryWithBonus(const CHAR_DATA*, int32_t count) override { return 3 * count; }
};

class DlgQuitCommonTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgQuit_Common.xml", logintest::ReadSourceFile("DlgQuit_Common.xml"));
        // Indexes the empty tables and sets the globals before the window is loaded, so that it
        // finds its data sources from the start.
        m_Data.Index();
        g_pDataTemplate = &m_Data;
        g_pActivityDao = &m_Activities;
        g_pLaborageSpec = &m_Laborage;
        g_pGuideManage = &m_Guides;
        m_SystemInfo.m_ServerMs = kQuitCommonTestNow * 1000;
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player.SetWordAt(kQuitCommonTestWordRace, 1);
        Level(25);
        m_pDlg = LoadWorld<DlgQuitCommon>("DlgQuit_Common.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ClearSent();
    }
    void TearDown() override
    {
        // The base tears down the windows first, while the objects they may ask are still set. The
        // globals are cleared afterwards because they point at members of this fixture, which die
        // with it.
        WorldWindowTest::TearDown();
        g_pActivityDao = nullptr;
        g_pLaborageSpec = nullptr;
        g_pGuideManage = nullptr;
    }
    void Level(uint32_t level) { m_Objects.m_Player.SetWordAt(kQuitCommonTestWordLevel, level); }
    // Sends the server's answer to a quit: an 8-bit kind followed by a one-bit flag.
    void Answer(uint32_t kind, uint32_t flag)
    {
        Notify(INLMSG_QUIT_DLG_RESPONSE, [kind, flag](IMessageWriter& w) {
            w.WriteBits(kind, 8);
            w.WriteBits(flag, 1);
        });
    }
    // The name cells of a list, in row order.
    static std::vector<std::u16string> Names(CHUDListView* list)
    {
        std::vector<std::u16string> names;
        for (int32_t row = 0; row < list->GetRowCount(); ++row) {
            // Column 1 holds the name as a label window inside the cell.
            CHUDLVItem* cell = list->GetItem(row, 1);
            auto* label = cell ? dynamic_cast<CHUDLabel*>(cell->GetWindow()) : nullptr;
            // A cell without a label gives a question mark, so it shows up in a failed comparison
            // and the rows after it keep their places.
            names.push_back(label ? label->GetCaption() : u"?");
        }
        return names;
    }
    static std::u16string ParagraphText(CHUDRichLabel* label, size_t index)
    {
        std::u16string wide;
        // A paragraph that does not exist gives an empty text instead of reading past the end.
        if (index < label->GetParagraphs().size())
            for (CHUDRichLabelElement* element : label->GetParagraphs()[index]->GetElements())
                wide += element->GetText();
        return wide;
    }
    static bool HasStatus(uint32_t status)
    {
        const std::vector<uint32_t>& set = GetPlayerStatusSet();
        return std::find(set.begin(), set.end(), status) != set.end();
    }
    const DlgQuitCommon::Controls& Ui() const { return m_pDlg->GetControls(); }

    CQuitCommonTestData m_Data;
    CQuitCommonTestActivities m_Activities;
    CQuitCommonTestLaborage m_Laborage;
    CGuideManage m_Guides;
    DlgQuitCommon* m_pDlg = nullptr;
};

TEST_F(DlgQuitCommonTest, AMissingControlFailsTheWindow)
{
    EXPECT_EQ(g_pDlgQuitCommon, m_pDlg);
    EXPECT_FALSE(m_pDlg->IsVisible());
    // The name in the layout and the member's name do not agree in number: leaving out Lbl2 is
    // reported as m_pLblCommend3.
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgQuit_Common.xml", "DlgQuit_Common_Lbl2"));
    EXPECT_EQ(LoadWorld<DlgQuitCommon>("Broken.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_pLblCommend3, File GuiInterfaces\\DlgQuitCommon, Line "));
}

TEST_F(DlgQuitCommonTest, KindsOneAndTwoOpenItAndContinueLogsOut)
{
    // Kind 0 does not open the window, even with its flag set.
    Answer(0, 1);
    EXPECT_FALSE(m_pDlg->IsVisible());
    // A kind without its flag is too short to act on.
    Notify(INLMSG_QUIT_DLG_RESPONSE, [](IMessageWriter& w) { w.WriteBits(1, 8); });
    EXPECT_FALSE(m_pDlg->IsVisible());

    Answer(2, 1);
    ASSERT_TRUE(m_pDlg->IsVisible());
    // The answer's flag is kept, to be used when the player continues the logout.
    EXPECT_TRUE(m_pDlg->GetConfirmFlag());
    EXPECT_TRUE(HasStatus(DlgQuitCommon::kPlayerStatus));
    // Shown: the GUI control state 1, then the salary figures (one bit 0).
    auto requests = Requests();
    // The order matters too: the control state goes out before the request for the salary figures.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].words[1], uint32_t(INLMSG_C2D_REQUEST_GUICONTROL));
    EXPECT_EQ(requests[1].words, (std::vector<uint32_t>{6, INLMSG_CLIENT_LABORAGE_INFO_REQUEST}));
    // The single bit does not fill a word, so it is counted apart from the word list.
    EXPECT_EQ(requests[1].restBits, 1u);

    // Resume only closes it.
    ClearSent();
    Ui().m_pBtnResume->Click();
    EXPECT_FALSE(m_pDlg->IsVisible());
    EXPECT_FALSE(HasStatus(DlgQuitCommon::kPlayerStatus));
    // Closing reports the control state again but does not ask for the salary figures a second
    // time.
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words[1], uint32_t(INLMSG_C2D_REQUEST_GUICONTROL));

    // Continue closes it and has the system menu log out with the flag.
    DlgSystem* menu = LoadWorld<DlgSystem>("DlgSystem.xml");
    ASSERT_NE(menu, nullptr);
    // The other kind that opens the window, this time with the flag off.
    Answer(1, 0);
    EXPECT_FALSE(m_pDlg->GetConfirmFlag());
    ClearSent();
    Ui().m_pBtnContinue->Click();
    EXPECT_FALSE(m_pDlg->IsVisible());
    const auto sent = Requests();
    // Closing sends a request of its own as well, so the logout is looked for among everything
    // sent.
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const worldtest::Request& r) {
        return r.words == std::vector<uint32_t>{6, INLMSG_WORLD_REQUEST_LOGOUT};
    }));
    // With the flag off, the system menu logs out without going on to leave for the desktop.
    EXPECT_FALSE(menu->IsQuittingToDesktop());
}

TEST_F(DlgQuitCommonTest, TodaysActivitiesAndInstancesFillTheirLists)
{
    // Priority 99 puts an entry on the recommended list; those with priority 0 go to today's list.
    // Type id 1 is an activity and 2 an instance.
    m_Data.AddType(1, 1, "Hunt", 10, 99);
    m_Data.AddType(2, 1, "Fishing", 10);
    m_Data.AddType(3, 1, "Hunt", 10, 99); // another template of the same name
    m_Data.AddType(4, 1, "Siege", 30);    // above the player's level
    m_Data.AddType(5, 1, "Race", 1);
    m_Data.AddType(50, 2, "Crypt type", 1, 99);
    m_Data.AddType(51, 2, "Tower type", 1);
    m_Data.AddType(52, 2, "Pit type", 1);
    m_Data.AddHelp(50, "Crypt", "hard");
    // Without a description the instance is listed by its name alone, with no colon after it.
    m_Data.AddHelp(51, "Tower", "");
    m_Data.Index();
    const auto now = uint32_t(kQuitCommonTestNow);
    m_Activities.Add(101, 1, 0, 1, now - 100, 100, "east gate"); // ends now: still listed
    m_Activities.Add(102, 3, 0, 1, now, 10);                     // a name already listed
    m_Activities.Add(103, 2, 5, -1, now, 10);                    // no limit
    m_Activities.Add(104, 4, 0, 1, now, 10);                     // level too low
    m_Activities.Add(105, 5, 2, 2, now, 10);                     // used up
    m_Activities.Add(106, 5, 0, 2, now - 100, 99);               // over
    m_Activities.Add(107, 9, 0, 2, now, 10);                     // no template
    // In 32 bits 0xFFFFFFF0 + 0x100 wraps round to 0xF0, or 240. Fishing is already listed through
    // entry 103, and no second row may appear.
    m_Activities.Add(108, 2, 0, 1, 0xFFFFFFF0u, 0x100);          // start + duration past 32 bits
    m_Activities.m_Instances = {{50, 1, 0xFFFFFFFFu, 0}, // no limit
                                {51, 2, 3, 0},
                                {52, 0, 1, 0},  // no instance help
                                {51, 3, 3, 0}}; // used up
    Answer(1, 1);
    // Activities come before instances. Entry 102 leads to another template that is also called
    // Hunt, so it adds no row.
    EXPECT_EQ(Names(Ui().m_pLstvCommend), (std::vector<std::u16string>{u"Hunt：east gate", u"Crypt：hard"}));
    EXPECT_EQ(Names(Ui().m_pLstvToday), (std::vector<std::u16string>{u"Fishing", u"Tower"}));
    // The first cell carries the activity's own id; 101 shows that the first of the two Hunts was
    // kept. An instance row carries its info id instead.
    EXPECT_EQ(Ui().m_pLstvCommend->GetItem(0, 0)->GetData(), 101u);
    EXPECT_EQ(Ui().m_pLstvCommend->GetItem(1, 0)->GetData(), 50u);
    // Each row carries its template for the lists' order.
    EXPECT_EQ(Ui().m_pLstvToday->GetItem(0, 0)->GetUserObject<const ActivityTypeTemplate>(), &m_Data.m_Types[1]);
    // The seventh template added above is the tower's, at index 6. Row 0 was checked on its first
    // cell and this row on its second, so both cells carry the template.
    EXPECT_EQ(Ui().m_pLstvToday->GetItem(1, 1)->GetUserObject<const ActivityTypeTemplate>(), &m_Data.m_Types[6]);
}

TEST_F(DlgQuitCommonTest, ComingActivitiesReachTenOrTwentyLevelsAhead)
{
    // At level 19 the list reaches 20 levels ahead: 39 is in and 40 is out. At level 20 it reaches
    // 10 ahead, so 30 is in and 39 is out.
    m_Data.AddType(1, 1, "Next", 20);
    m_Data.AddType(2, 1, "Later", 30);
    m_Data.AddType(3, 1, "Far", 39);
    m_Data.AddType(4, 1, "Too far", 40);
    // At level 19 the row for level 20 takes the name first and this one is dropped. At level 20
    // the first row is no longer a coming one, so this one appears with its own level.
    m_Data.AddType(5, 1, "Next", 21); // a name already listed
    m_Data.AddType(6, 1, "Now", 19);
    m_Data.Index();
    const struct {
        uint32_t level;
        std::vector<std::u16string> names;
    } cases[] = {
        {19, {u"Next (level 20)", u"Later (level 30)", u"Far (level 39)"}},
        {20, {u"Next (level 21)", u"Later (level 30)"}},
    };
    for (const auto& c : cases) {
        Level(c.level);
        Answer(1, 1);
        std::vector<std::u16string> names = Names(Ui().m_pLstvMore);
        // Both sides are sorted because the test is about which rows appear, not about their
        // order.
        std::sort(names.begin(), names.end());
        std::vector<std::u16string> expected = c.names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << "level " << c.level;
    }
}

TEST_F(DlgQuitCommonTest, TheSectionsCloseUpAroundWhatShows)
{
    // Taken before the first answer, since showing the window moves and resizes these controls.
    const HUD_RECT frame1 = Ui().m_pFrmOnlineSurprise->GetRect();
    const HUD_RECT frame2 = Ui().m_pFrmDailyWonder->GetRect();
    const HUD_RECT titleSurprise = Ui().m_pLblOnlineSurprise->GetRect();
    const HUD_RECT titleActivity = Ui().m_pLblDailyWonder->GetRect();
    const HUD_RECT lastList = Ui().m_pLstvMore->GetRect();
    const int32_t bottom = lastList.y + lastList.height;
    // The heading of the activity section and the three list titles are treated as equally high.
    const int32_t titles = 4 * titleActivity.height;

    // Nothing at all: no activity section, no surprise, no list sized.
    Answer(1, 1);
    EXPECT_FALSE(m_pDlg->HasSurprise());
    EXPECT_FALSE(Ui().m_pFrmDailyWonder->IsVisible());
    EXPECT_FALSE(Ui().m_pLblDailyWonder->IsVisible());
    EXPECT_FALSE(Ui().m_pRblSurprise->IsVisible());
    EXPECT_EQ(Ui().m_pLstvMore->GetRect().height, lastList.height);

    // One list without the surprise: the activity frame moves up into the
    // surprise frame's place keeping its bottom edge, and the list takes
    // the room the two missing titles leave.
    m_Data.AddType(1, 1, "Next", 30);
    m_Data.Index();
    Answer(1, 1);
    EXPECT_TRUE(Ui().m_pFrmDailyWonder->IsVisible());
    EXPECT_EQ(Ui().m_pFrmDailyWonder->GetRect().y, frame1.y);
    EXPECT_EQ(Ui().m_pFrmDailyWonder->GetRect().y + Ui().m_pFrmDailyWonder->GetRect().height,
              frame2.y + frame2.height);
    EXPECT_FALSE(Ui().m_pLblCommend->IsVisible());
    EXPECT_EQ(Ui().m_pLblDailyWonder->GetRect().y, titleSurprise.y);
    // With the other two titles gone, the list's title sits directly below the heading.
    EXPECT_EQ(Ui().m_pLblMore->GetRect().y, titleSurprise.y + titleActivity.height);
    // The room from the section's top to the bottom, less four titles, plus the two titles that
    // are not shown, for one list. With titles 20 high and 300 of room that is 40 + 300 - 80 =
    // 260.
    const int32_t alone = (2 * titleActivity.height + (bottom - titleSurprise.y) - titles) / 1;
    EXPECT_EQ(Ui().m_pLstvMore->GetRect().height, alone);
    EXPECT_EQ(Ui().m_pLstvMore->GetRect().y + alone, bottom);

    // Tomorrow's surprise (creation day 4, so day 5): both frames at their
    // places, three lists sharing the room below the activity title.
    m_Guides.m_nCreateDays = 4;
    // Day 5 is tomorrow and is shown; the surprise of day 6 is too far off.
    m_Data.AddSurprise(7, 5);
    m_Data.AddSurprise(8, 6);
    // Hunt goes to the recommended list and Fish to today's, and with the coming entry from before
    // all three lists have a row.
    m_Data.AddType(2, 1, "Hunt", 1, 99);
    m_Data.AddType(3, 1, "Fish", 1);
    m_Data.Index();
    m_Activities.Add(201, 2, 0, 1, uint32_t(kQuitCommonTestNow), 10);
    m_Activities.Add(202, 3, 0, 1, uint32_t(kQuitCommonTestNow), 10);
    Answer(1, 1);
    EXPECT_TRUE(m_pDlg->HasSurprise());
    EXPECT_TRUE(Ui().m_pRblSurprise->IsVisible());
    // Tomorrow's guide: its heading, then its awards.
    EXPECT_EQ(Ui().m_pRblSurprise->GetParagraphs().size(), 2u);
    EXPECT_EQ(ParagraphText(Ui().m_pRblSurprise, 0).rfind(u"Surprise 7", 0), 0u);
    EXPECT_EQ(Ui().m_pFrmDailyWonder->GetRect().y, frame2.y);
    EXPECT_EQ(Ui().m_pFrmDailyWonder->GetRect().height, frame2.height);
    EXPECT_EQ(Ui().m_pLblDailyWonder->GetRect().y, titleActivity.y);
    // Three lists share what the four titles leave. With 380 of room and titles 20 high each list
    // gets (380 - 80) / 3 = 100; a remainder is dropped by the integer division.
    const int32_t shared = ((bottom - titleActivity.y) - titles) / 3;
    for (CHUDListView* list : {Ui().m_pLstvCommend, Ui().m_pLstvToday, Ui().m_pLstvMore})
        EXPECT_EQ(list->GetRect().height, shared);
    // The last list lies below all four titles and the two other lists: 80 + 200 = 280 under the
    // section's top with the numbers above.
    EXPECT_EQ(Ui().m_pLstvMore->GetRect().y, titleActivity.y + titles + 2 * shared);

    // No day count yet: no surprise.
    m_Guides.m_nCreateDays = -1;
    Answer(1, 1);
    EXPECT_FALSE(m_pDlg->HasSurprise());
}

TEST_F(DlgQuitCommonTest, TheTalismanTipAndTheSalaryLines)
{
    // No cultivation time: "0" and the hour unit.
    Answer(1, 1);
    ASSERT_EQ(Ui().m_pRblTrump->GetParagraphs().size(), 1u);
    EXPECT_NE(ParagraphText(Ui().m_pRblTrump, 0).find(u"0小时"), std::u16string::npos);
    // No salary figures yet: no lines.
    EXPECT_TRUE(Ui().m_pLblCommend1->GetCaption().empty());

    const struct {
        // The missing points, 2000 less today's, are divided by 100 and one is added: 1850 gives
        // 18 + 1 = 19 units and 19 * 13 = 247, 1 gives 1 unit and 13, and 2000 gives 21 units and
        // 273. Level 19 gets no line.
        uint32_t level, today, lastWeek, weeklyOpen;
        // The weekly line needs 3000 points last week and the week open: 2999 is not enough, and
        // neither is 3000 while it is closed. Level 25 gets none even with 5000 points. 570 is
        // written as 5 liang and 70 wen.
        std::u16string daily, weekly;
    } cases[] = {
        // 2000 - 150 = 1850 points missing: 19 units of 3 + 10.
        {25, 150, 5000, 1, u"1850 more points today earn 0 ding2 liang47 wen of salary.", u""},
        {19, 150, 0, 0, u"", u""},
        {30, 2000, 3000, 1, u"", u"Weekly salary waiting: 0 ding5 liang70 wen"},
        {30, 1999, 2999, 1, u"1 more points today earn 0 ding0 liang13 wen of salary.", u""},
        {30, 0, 3000, 0, u"2000 more points today earn 0 ding2 liang73 wen of salary.", u""},
    };
    // Rates other than 0 tell the window that the salary figures have arrived.
    m_Laborage.m_fDailyFactor = 1.0f;
    m_Laborage.m_fWeeklyFactor = 1.0f;
    for (const auto& c : cases) {
        Level(c.level);
        m_Laborage.m_nTodayPoints = c.today;
        m_Laborage.m_nLastWeekPoints = c.lastWeek;
        m_Laborage.m_nWeeklyOpen = c.weeklyOpen;
        // The figures are set on the salary object directly; the notice only has the window write
        // its lines again.
        Notify(INLMSG_CLIENT_LABORAGE_INFO_RESPONSE, [](IMessageWriter& w) { w.WriteBits(0, 1); });
        EXPECT_EQ(Ui().m_pLblCommend1->GetCaption(), c.daily) << c.level << " " << c.today;
        EXPECT_EQ(Ui().m_pLblCommend3->GetCaption(), c.weekly) << c.level << " " << c.lastWeek;
        EXPECT_TRUE(Ui().m_pLblCommend2->GetCaption().empty());
    }
    // A rate of 0 (no figures yet) empties them again.
    m_Laborage.m_fWeeklyFactor = 0.0f;
    Notify(INLMSG_CLIENT_LABORAGE_INFO_RESPONSE, [](IMessageWriter& w) { w.WriteBits(0, 1); });
    // The last case left a daily text, so this shows that it is really removed, although the
    // weekly rate alone was set to 0.
    EXPECT_TRUE(Ui().m_pLblCommend1->GetCaption().empty());

    // A cultivation time is written as a duration.
    m_Objects.m_Player.SetWordAt(kQuitCommonTestWordTrump, 7200);
    Answer(1, 1);
    // The exact wording of the duration is left open; it only must no longer be the text for no
    // time at all.
    EXPECT_EQ(ParagraphText(Ui().m_pRblTrump, 0).find(u"0小时"), std::u16string::npos);
}

} // namespace
