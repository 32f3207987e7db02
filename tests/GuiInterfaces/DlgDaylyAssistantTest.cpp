// The daily assistant on its layout: the options kept in the profile, the
// rows of a module ordered by stars and hour with the medals of the first
// modules, the join, team and find buttons, the instance rows, the detail
// pane and its place text, and the star-level panel of each row.
#include "WorldWindowTestSupport.h"
#include "AccountProfileTestSupport.h"

#include <cstdio>
#include <ctime>

#include "ActivityDAO.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "DlgActivityTrack.h"
#include "DlgDaylyAssistant.h"
#include "DlgInstanceQueue.h"
#include "GangSpec.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDScrollBar.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "KyvCodePage.h"
#include "LoginProfiles.h"
#include "PanelDaylyAssistantStarLevel.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "UserProfile.h"

namespace {

using worldtest::WorldWindowTest;

// Index of the character record word that the teleport test sets, to show that it does not block
// the join.
constexpr int kDailyTestWordFree = 96;
// The place text test also has this id as the literal customdata "700", so the two must change
// together.
constexpr uint32_t kDailyTestKeyword = 700;
constexpr uint32_t kDailyTestMap = 12;

// Template tables held in vectors and searched from the front. The lookups hand out pointers into
// the vectors, so a push_back that reallocates would leave them dangling; SetUp reserves room for
// the types to prevent that.
class CDailyTestData final : public CDataTemplate {
public:
    std::vector<ActivityTypeTemplate> m_Types;
    std::vector<InstanceHelpTemplate> m_Helps;
    // Zeroed until a test fills it in, and until then it answers to id 0. A test that looks up a
    // keyword sets nId first. The same holds for m_Map.
    KeyWord m_Keyword{};
    MapData m_Map{};

    // Both ids must match. The tests file activities under type 1 and instances under type 2, so
    // the same info id can exist once in each.
    const ActivityTypeTemplate* GetActivityType(uint32_t infoId, uint32_t typeId) const override
    {
        for (const ActivityTypeTemplate& type : m_Types)
            if (type.nInfoID == infoId && type.nTypeID == typeId)
                return &type;
        return nullptr;
    }
    const InstanceHelpTemplate* GetInstanceHelp(uint32_t helpId) const override
    {
        for (const InstanceHelpTemplate& help : m_Helps)
            if (help.nHelpId == helpId)
                return &help;
        return nullptr;
    }
    const KeyWord* GetKeyWord(uint32_t id) const override { return id == m_Keyword.nId ? &m_Keyword : nullptr; }
    const MapData* GetMapData(uint32_t id) const override { return id == m_Map.nMapId ? &m_Map : nullptr; }

    // Module is a bit mask, with bit n listing the entry under module n. The result refers to the
    // stored element, so a caller can set further fields on it, as long as the vector does not
    // reallocate.
    ActivityTypeTemplate& AddType(uint32_t infoId, uint32_t typeId, const char* name, const char* time, int32_t module,
                                  int32_t expStars, int32_t itemStars)
    {
        ActivityTypeTemplate type{};
        type.nInfoID = infoId;
        type.nTypeID = typeId;
        type.iModule = module;
        type.iExperienceStar = expStars;
        type.iItemStar = itemStars;
        // Formatting through "%s" cuts an overlong text to the array, keeps it terminated and
        // leaves a percent sign in a name as it is.
        std::snprintf(type.szName, sizeof(type.szName), "%s", name);
        std::snprintf(type.szTime, sizeof(type.szTime), "%s", time);
        m_Types.push_back(type);
        return m_Types.back();
    }
};

// Gives out references to its vectors, so a test can change an entry and then send the
// notification that makes the dialog read it again.
class CDailyTestActivities final : public CActivityDAO {
public:
    std::vector<ActivityEntry> m_List;
    std::vector<InstanceCountEntry> m_Instances;
    uint8_t m_CanEnroll = 0;
    const std::vector<ActivityEntry>& GetActivityList() override { return m_List; }
    const std::vector<InstanceCountEntry>& GetInstanceList() override { return m_Instances; }
    const InstanceCountEntry* FindInstance(uint32_t id) override
    {
        for (const InstanceCountEntry& entry : m_Instances)
            if (entry.nInstanceId == id)
                return &entry;
        return nullptr;
    }
    // One answer for whichever activity is asked about, so a test can change the permission
    // without touching the entries.
    uint8_t CanEnroll(uint32_t) override { return m_CanEnroll; }
};

// The guild's activities come from this second list of the same entry type, and the dialog shows
// them together with the player's own.
class CDailyTestGang final : public CGangSpec {
public:
    std::vector<ActivityEntry> m_States;
    const std::vector<ActivityEntry>& GetActivityStates() override { return m_States; }
};

class DlgDaylyAssistantTest : public WorldWindowTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // The instance rows' two colours, told apart.
    void WriteBootFiles() override
    {
        ASSERT_TRUE(m_pBed->AppendToSheet(
            "HUD/ColorStyle.xml", "<ColorStyle id=\"1203\"><ItemColor><Normal color=\"0xFF808080\"/></ItemColor></ColorStyle>"
                                  "<ColorStyle id=\"1300\"><ItemColor><Normal color=\"0xFF00FF00\"/></ItemColor></ColorStyle>"));
    }
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // Written before the windows load, since loading reads them from the bed's folder. The
        // star panel, the tracker and the instance queue have layouts of their own.
        for (const char* layout : {"DlgGuideDaily.xml", "DlgGuideDaily_Level.xml", "DlgInstanceTeam.xml",
                                   "MenuChatRightClick.xml", "DlgActivityTrack.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // Keeps the references returned by AddType and the pointers from GetActivityType valid for
        // up to 32 types. A test that adds more has to raise this number.
        m_Data.m_Types.reserve(32);
        g_pDataTemplate = &m_Data;
        g_pActivityDao = &m_Activities;
        g_pGangSpec = &m_Gang;
        // Noon of a local day, on the server's clock.
        const int64_t base = 1'700'000'000;
        // Taking the seconds of the day off the base gives local midnight, and 12 * 3600 more
        // gives noon. Offsets of an hour or two then stay within the day in whatever time zone the
        // test runs.
        m_Noon = base - DlgDaylyAssistant::SecondsOfDay(base) + 12 * 3600;
        // The server clock counts milliseconds, while activity start times are in seconds.
        m_SystemInfo.m_ServerMs = uint64_t(m_Noon) * 1000;
        m_Objects.m_bHasPlayer = true;
        // Lies between the required levels 10 and 40 of the instance test, so one instance is open
        // to the player and the other is not.
        m_Objects.m_Player.nLevel = 30;
        // The options are kept in a file inside the bed's own folder, so every test begins with an
        // empty profile.
        ASSERT_EQ(g_ProfileAccount.Create((m_pBed->GameFolder() + "/Daily.xml").c_str()), 1);
        m_pTrack = LoadWorld<DlgActivityTrack>("DlgActivityTrack.xml");
        ASSERT_NE(m_pTrack, nullptr);
        // Hidden to begin with, so that a login which shows the tracker makes a visible
        // difference.
        m_pTrack->SetTrackVisible(false);
        m_pDlg = LoadWorld<DlgDaylyAssistant>("DlgGuideDaily.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ClearSent();
    }
    void TearDown() override
    {
        // The base goes first, while the global pointers still lead to live objects. They are
        // cleared afterwards because the objects are members of this fixture and end with it.
        WorldWindowTest::TearDown();
        g_pActivityDao = nullptr;
        ResetAccountProfileForTest();
        g_pGangSpec = nullptr;
        // The flag is global and a login turns it on, so it is put back for the next test.
        InstanceTransportEnable() = false;
    }

    // An activity of the player's list, running (state 1) unless said.
    ActivityEntry Activity(uint32_t id, uint32_t infoId, int64_t startFromNoon = -600, uint32_t duration = 3600)
    {
        ActivityEntry entry{};
        entry.nActId = id;
        // This field is matched against the info id given to AddType, and it links the entry to
        // its name, hour and stars.
        entry.nStatePresent = infoId;
        // By default an activity starts 600 seconds before noon, at 11:50, and lasts 3600, so it
        // runs until 12:50 and the noon clock falls inside it.
        entry.nStartTime = uint32_t(m_Noon + startFromNoon);
        entry.nValue2 = duration;
        // The two counters appear in the count cell as "2/5".
        entry.nCounterA = 2;
        entry.nCounterB = 5;
        return entry;
    }
    // Sends the values as bare 32-bit words without a count in front, so the caller writes out the
    // whole payload.
    void Word(uint32_t eventId, std::vector<uint32_t> words)
    {
        Notify(eventId, [&words](IMessageWriter& w) {
            for (uint32_t word : words)
                w.WriteBits(word, 32);
        });
    }
    CHUDListView* List() const { return m_pDlg->GetList(); }
    CHUDWindow* Cell(int32_t row, int32_t column) const
    {
        CHUDLVItem* cell = List()->GetItemAt(row, column);
        return cell ? cell->GetWindow() : nullptr;
    }
    // A missing cell, or one that is not a label, gives "?". The comparison then fails with a
    // readable difference and no null pointer is followed.
    std::u16string CellText(int32_t row, int32_t column) const
    {
        auto* label = dynamic_cast<CHUDLabel*>(Cell(row, column));
        return label ? label->GetCaption() : u"?";
    }
    // Reads the captions in column 3 of the list view, so it covers the filled cells and their
    // order, not just the dialog's data.
    std::vector<std::u16string> Names() const
    {
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < List()->GetRowCount(); ++i)
            names.push_back(CellText(i, 3));
        return names;
    }
    // The star panel sits in column 0. The result is null when the row or its panel is missing.
    PanelDaylyAssistantStarLevel* Stars(int32_t row) const
    {
        return dynamic_cast<PanelDaylyAssistantStarLevel*>(Cell(row, 0));
    }
    CHUDButton* Button(int32_t row, int32_t column) const { return dynamic_cast<CHUDButton*>(Cell(row, column)); }
    // Raises event 107 on the control itself, with the control and its id in the message, so the
    // handler can tell which row's button was meant.
    static void Click(CHUDWindow* control)
    {
        control->RaiseEvent(107, [control] { return CHUDMessage(107, control, control->GetID()); });
    }
    // Returns the shared style object. Tests compare the pointers, so equal means the very same
    // style.
    static const HUDColorStyle* Colour(int32_t id) { return GetHUDRes()->GetColorStyle(id); }
    static std::u16string Wide(const std::string& utf8)
    {
        std::u16string wide;
        KyvUtf8ToWide(utf8.data(), utf8.size(), wide);
        return wide;
    }

    CDailyTestData m_Data;
    CDailyTestActivities m_Activities;
    CDailyTestGang m_Gang;
    int64_t m_Noon = 0;
    DlgActivityTrack* m_pTrack = nullptr;
    DlgDaylyAssistant* m_pDlg = nullptr;
};

TEST_F(DlgDaylyAssistantTest, AMissingControlLogsItsMemberAndFailsTheWindow)
{
    EXPECT_EQ(g_pDlgDaylyAssistant, m_pDlg);
    EXPECT_FALSE(m_pDlg->IsVisible());
    const struct {
        const char* control;
        // The log prints the member expression as it stands in the dialog's source, with the index
        // unresolved in the case of the radio button. Renaming a member there means changing its
        // text here.
        const char* member;
    } cases[] = {{"DlgGuideDaily_RadModule2", "m_ui.m_pRadModule[index]"},
                 {"DlgGuideDaily_Lstv", "m_ui.m_pLstv"},
                 {"DlgGuideDaily_RblNPC", "m_ui.m_pRblNpc"},
                 {"DlgGuideDaily_Btn", "m_ui.m_pBtnClose"},
                 {"DlgGuideDaily_Btn1", "m_ui.m_pBtnStyle"},
                 {"DlgGuideDaily_ChkTransport", "m_ui.m_pChkTransport"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Each control must log its own failure, so lines from the previous one are removed first.
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgGuideDaily.xml", c.control));
        EXPECT_EQ(LoadWorld<DlgDaylyAssistant>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgDaylyAssistant, Line "));
    }
}

TEST_F(DlgDaylyAssistantTest, AFreshProfileChecksBothOptionsAndAnUncheckedTrackerSurvivesTheNextLogin)
{
    // Nothing is stored yet, so this login has to fall back on the defaults: both options checked
    // and module 0 chosen.
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(m_pDlg->GetModuleButton(0)->GetCheck(), 1);
    EXPECT_EQ(m_pDlg->GetTrackBox()->GetCheck(), 1);
    EXPECT_EQ(m_pDlg->GetTransportBox()->GetCheck(), 1);
    EXPECT_TRUE(m_pTrack->GetTrackVisible());
    EXPECT_TRUE(m_pTrack->IsVisible());
    EXPECT_TRUE(InstanceTransportEnable());

    m_pDlg->GetTrackBox()->SetCheck(0);
    // The event is raised by hand after the box is changed, and its handler both hides the tracker
    // and stores the option.
    m_pDlg->GetTrackBox()->RaiseEvent(109, [] { return CHUDMessage(109, nullptr, 0); });
    // The tracker hides at once.
    EXPECT_FALSE(m_pTrack->GetTrackVisible());
    EXPECT_FALSE(m_pTrack->IsVisible());
    // Starts at a value that is neither state of the box, so a setting that was not read cannot
    // pass for 0.
    int32_t saved = -1;
    ASSERT_TRUE(g_ProfileAccount.GetSetting("ActiveTrackVisible", saved));
    EXPECT_EQ(saved, 0);

    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    // The box is changed while logged out and without an event, so nothing is stored. The next
    // login must bring back the saved 0 over it.
    m_pDlg->GetTrackBox()->SetCheck(1);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(m_pDlg->GetTrackBox()->GetCheck(), 0);
    EXPECT_FALSE(m_pTrack->GetTrackVisible());
    EXPECT_FALSE(m_pTrack->IsVisible());
    EXPECT_TRUE(InstanceTransportEnable());
}

TEST_F(DlgDaylyAssistantTest, RowsGoByStarsThenHourAndTheFirstThreeModulesGetMedals)
{
    // Late leads with 5 and 5 stars although it has the latest hour, then Morning with 4 and 5.
    // The other three tie at 3 and 3, and there the hour decides: a text without an hour comes
    // first, then 09:30, then 12:00.
    m_Data.AddType(1, 1, "Late", "20:00", 1, 5, 5);
    m_Data.AddType(2, 1, "Morning", "08:00", 1, 4, 5);
    m_Data.AddType(3, 1, "Noon", "12:00", 1, 3, 3);
    // The mask 1 | 8 has bits 0 and 3 set, so this activity appears under module 0 and again under
    // module 3.
    m_Data.AddType(4, 1, "Always", "All day", 1 | 8, 3, 3);
    m_Data.AddType(5, 1, "Nine", "09:30", 1, 3, 3);
    // With an empty mask it belongs to no module and stays out of the list, even with full stars.
    m_Data.AddType(6, 1, "Nowhere", "10:00", 0, 5, 5);
    for (uint32_t info = 1; info <= 6; ++info)
        m_Activities.m_List.push_back(Activity(100 + info, info));
    Notify(INLMSG_ACTIVITY_NOTIFY);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Late", u"Morning", u"Always", u"Nine", u"Noon"}));
    const int32_t medals[] = {1000438, 1000439, 1000440, 0, 0};
    for (int32_t row = 0; row < 5; ++row) {
        // The first three rows carry a medal each and the others 0. Medal and captions exclude
        // each other, so the caption must be visible exactly where there is no medal.
        EXPECT_EQ(Stars(row)->GetMedal(), medals[row]) << row;
        EXPECT_EQ(Stars(row)->GetMedalPicture()->IsVisible(), medals[row] != 0) << row;
        EXPECT_EQ(Stars(row)->GetExpCaption()->IsVisible(), medals[row] == 0) << row;
    }
    EXPECT_EQ(Stars(0)->CountLitStars(0), 5);
    EXPECT_EQ(Stars(1)->CountLitStars(0), 4);
    // Kind 0 counts the experience stars and kind 1 the item stars. Morning has 4 and 5, which
    // would reveal a swap of the two.
    EXPECT_EQ(Stars(1)->CountLitStars(1), 5);

    // Module 3 lists only its own activity, and without a medal.
    m_pDlg->GetModuleButton(3)->SetCheck(1);
    // The id in the message follows the module index: 40004 goes with module 3, as 40002 goes with
    // module 1 in the tests below.
    m_pDlg->GetModuleButton(3)->RaiseEvent(109, [] { return CHUDMessage(109, nullptr, 40004); });
    EXPECT_EQ(m_pDlg->GetModule(), 3);
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"Always"});
    EXPECT_EQ(Stars(0)->GetMedal(), 0);
    EXPECT_TRUE(Stars(0)->GetExpCaption()->IsVisible());
}

TEST_F(DlgDaylyAssistantTest, ActivityRowsShowTheirCountsAndJoinButtonsByState)
{
    m_Data.AddType(1, 1, "Teleport", "11:00", 1, 1, 1).nKeywordID = kDailyTestKeyword;
    m_Data.AddType(2, 1, "Direct", "10:00", 1, 1, 1);
    m_Data.AddType(3, 1, "Later", "13:00", 1, 1, 1);
    m_Data.AddType(4, 1, "Guild", "08:00", 1, 1, 1);
    m_Data.AddType(5, 1, "Unlimited", "09:00", 1, 1, 1);
    ActivityEntry teleport = Activity(11, 1);
    teleport.nEnrolled = 20;
    // Full at 20 of 20 and without permission to enrol, so its join button is shown but disabled.
    teleport.nEnrollLimit = 20;
    ActivityEntry direct = Activity(12, 2);
    // This flag opens the direct join for an activity that has no keyword. With neither of the
    // two, as in the guild row, the join button stays hidden.
    direct.nAllDay = 1;
    // Starts an hour after noon. It has the direct join flag too, so its hidden button can be put
    // down to the time alone.
    ActivityEntry later = Activity(13, 3, 3600);
    later.nAllDay = 1;
    ActivityEntry unlimited = Activity(15, 5);
    // An upper count of -1, stored as 0xFFFFFFFF, means no limit, and the row then hides its
    // count.
    unlimited.nCounterB = uint32_t(-1);
    ActivityEntry hidden = Activity(16, 5);
    // Same type as the unlimited entry, but this owner kind keeps it out. Five entries remain:
    // four of the player's own and one from the guild list.
    hidden.nOwnerKind = 1;
    m_Activities.m_List = {teleport, direct, later, unlimited, hidden};
    m_Gang.m_States = {Activity(14, 4)};
    Notify(INLMSG_ACTIVITY_NOTIFY);
    // Equal stars: by the hour of the time text.
    ASSERT_EQ(Names(), (std::vector<std::u16string>{u"Guild", u"Unlimited", u"Direct", u"Teleport", u"Later"}));
    EXPECT_EQ(m_pDlg->GetActivities().size(), 5u);

    EXPECT_FALSE(Cell(0, 4)->IsVisible()); // a guild activity shows no count
    EXPECT_FALSE(Cell(1, 4)->IsVisible()); // neither does an unlimited one
    EXPECT_TRUE(Cell(2, 4)->IsVisible());
    EXPECT_EQ(CellText(2, 4), u"2/5");
    EXPECT_EQ(Cell(2, 3)->GetColorStyle(), Colour(1200));
    EXPECT_EQ(Cell(4, 3)->GetColorStyle(), Colour(1300));
    EXPECT_FALSE(Button(4, 7)->IsVisible()); // not running yet
    EXPECT_FALSE(Button(0, 7)->IsVisible()); // no keyword and no direct join

    CHUDButton* join = Button(3, 7);
    ASSERT_TRUE(join->IsVisible());
    EXPECT_EQ(join->GetCaption(), GetHUDString("IDS_DLG_GUIDE_DAILY_LSTV_INSTANCE_COLUMN_BTNJOIN"));
    EXPECT_FALSE(join->IsEnable());
    EXPECT_EQ(join->GetColorStyle(), Colour(1281));
    EXPECT_EQ(join->GetTips(), nullptr);
    m_Activities.m_CanEnroll = 1;
    // The permission is set before the response arrives, since the handler asks for it again. The
    // pointer fetched earlier now reads as enabled, so the row is updated in place and not
    // rebuilt. The entry itself still says 20 of 20.
    Word(INLMSG_ACTIVITY_ENROLL_REPONSE, {11, 13});
    EXPECT_TRUE(join->IsEnable());
    EXPECT_NE(join->GetTips(), nullptr);

    // The direct join sends at once.
    Click(Button(2, 7));
    ASSERT_EQ(Requests().size(), 1u);
    // The direct join goes out with the activity's id and without a confirmation box.
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_ACTIVITY_ENROLL, 12}));
    EXPECT_EQ(Requests()[0].restBits, 0u);
}

TEST_F(DlgDaylyAssistantTest, ATeleportJoinAsksFirst)
{
    m_Data.AddType(1, 1, "Teleport", "11:50", 1, 1, 1).nKeywordID = kDailyTestKeyword;
    ActivityEntry teleport = Activity(11, 1);
    // With 0 of 5 enrolled there is room, so the button is enabled although the permission answer
    // is 0.
    teleport.nEnrollLimit = 5;
    m_Activities.m_List = {teleport};
    Notify(INLMSG_ACTIVITY_NOTIFY);
    CHUDButton* join = Button(0, 7);
    ASSERT_TRUE(join && join->IsEnable());

    // The character record does not hold the fighting state: no word of it
    // refuses the teleport with message 19563.
    m_Objects.m_Player.SetWordAt(kDailyTestWordFree, 1);
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    // Counted before the click, so that the new top window can be recognised as the confirmation.
    const size_t windows = world->GetTopWindows().size();
    Click(join);
    EXPECT_EQ(Prompts(), 0u);
    ASSERT_EQ(world->GetTopWindows().size(), windows + 1);
    auto* box = dynamic_cast<TKyvMessageBox*>(world->GetTopWindows().back());
    ASSERT_NE(box, nullptr);
    // The first box is still open. A second one would let the player send the same request twice.
    Click(join); // one confirmation at a time
    EXPECT_EQ(world->GetTopWindows().size(), windows + 1);
    EXPECT_TRUE(Requests().empty());
    // The request leaves only when the box is confirmed, and it carries activity 11.
    box->PressButton(kKyvBoxOK);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_ACTIVITY_ENROLL, 11}));
}

TEST_F(DlgDaylyAssistantTest, InstanceRowsFollowTheirCountsAndAMissingEntryIsSkipped)
{
    // Puts the same id into both tables, as type 2 and as a help record. A row needs the two
    // together with a count entry.
    auto addInstance = [this](uint32_t id, const char* name, uint32_t team, int32_t path, uint32_t level) {
        m_Data.AddType(id, 2, name, "10:00", 1, 2, 2);
        InstanceHelpTemplate help{};
        help.nHelpId = id;
        help.nTeamIntentId = team;
        help.iPathId = path;
        help.nReqLevel = level;
        std::snprintf(help.szName, sizeof(help.szName), "%s", name);
        m_Data.m_Helps.push_back(help);
    };
    addInstance(1, "Cave", 9, 77, 10);
    addInstance(2, "Lost", 9, 77, 10);
    addInstance(3, "Tower", 9, 0, 40);
    // The values after the id are the runs used, the runs allowed and the number shown in column
    // 5: Cave has 1 of 3 and a 2. Id 2 is left out on purpose.
    m_Activities.m_Instances = {{1, 1, 3, 2}, {3, 0, 2, 0}};
    for (uint32_t id : {1u, 2u, 3u})
        Word(INLMSG_INSTANCE_INFO_FIELD_UP, {id});
    // The dialog remembers each reported id, including 2, which has no row for now. The list is
    // built from these ids, so a missing entry must be passed over without ending the loop.
    EXPECT_EQ(m_pDlg->GetInstanceIds(), (std::vector<uint32_t>{1, 2, 3}));
    ASSERT_EQ(Names(), (std::vector<std::u16string>{u"Cave", u"Tower"}));
    // Refilled: the id without an entry is skipped, the later one listed.
    Notify(INLMSG_ACTIVITY_NOTIFY);
    ASSERT_EQ(Names(), (std::vector<std::u16string>{u"Cave", u"Tower"}));

    EXPECT_EQ(CellText(0, 4), u"1/3");
    EXPECT_EQ(CellText(0, 5), u"2");
    EXPECT_NE(Cell(0, 5)->GetTips(), nullptr);
    EXPECT_EQ(Cell(0, 3)->GetColorStyle(), Colour(1300));
    // The time cell wears the row's colour.
    ASSERT_NE(Colour(1300), nullptr);
    // Both styles have to exist. If the lookups gave null, a cell without a style would compare
    // equal and the colour checks would prove nothing.
    ASSERT_NE(Colour(1203), nullptr);
    EXPECT_EQ(CellText(0, 1), u"10:00");
    EXPECT_EQ(Cell(0, 1)->GetColorStyle(), Colour(1300));
    ASSERT_TRUE(Button(0, 6)->IsVisible());
    // The cell carries the team intent id as its data, while the click further down hands the
    // queue the instance id 1.
    EXPECT_EQ(List()->GetItemAt(0, 6)->GetData(), 9u);
    EXPECT_TRUE(Button(0, 7)->IsVisible());
    // The queue window must be loaded before the team button is clicked, since it is the one that
    // takes up the request.
    DlgInstanceQueue* queue = LoadWorld<DlgInstanceQueue>("DlgInstanceTeam.xml");
    ASSERT_NE(queue, nullptr);
    Click(Button(0, 6));
    EXPECT_EQ(queue->GetHelpId(), 1u) << "the instance queue asks to sign up for it";
    // Below the required level: dimmed, no team button; no path: no find.
    EXPECT_EQ(Cell(1, 3)->GetColorStyle(), Colour(1203));
    EXPECT_EQ(Cell(1, 1)->GetColorStyle(), Colour(1203));
    EXPECT_FALSE(Button(1, 6)->IsVisible());
    // Tower needs level 40 against the player's 30, which hides the team button, and its path id
    // is 0, which hides the find button.
    EXPECT_FALSE(Button(1, 7)->IsVisible());

    // Used up: dimmed, no team and no find button; the row is updated in place.
    m_Activities.m_Instances[0].nValue1 = 3;
    Word(INLMSG_INSTANCE_INFO_FIELD_UP, {1});
    // Still two rows: reporting a known id again changes its row and does not add another.
    ASSERT_EQ(List()->GetRowCount(), 2);
    EXPECT_EQ(CellText(0, 4), u"3/3");
    EXPECT_EQ(Cell(0, 3)->GetColorStyle(), Colour(1203));
    EXPECT_EQ(Cell(0, 1)->GetColorStyle(), Colour(1203));
    EXPECT_FALSE(Button(0, 6)->IsVisible());
    EXPECT_FALSE(Button(0, 7)->IsVisible());
}

TEST_F(DlgDaylyAssistantTest, SelectingARowFillsTheDetailPaneAndSwitchingModuleClearsIt)
{
    m_Data.m_Keyword.nId = kDailyTestKeyword;
    m_Data.m_Keyword.nCamp1MapID = kDailyTestMap;
    std::snprintf(m_Data.m_Keyword.szName, sizeof(m_Data.m_Keyword.szName), "Elder <Mo>");
    m_Data.m_Map.nMapId = kDailyTestMap;
    std::snprintf(m_Data.m_Map.szName, sizeof(m_Data.m_Map.szName), "Vale");
    ActivityTypeTemplate& type = m_Data.AddType(1, 1, "Hunt", "11:50", 1, 1, 1);
    // The keyword leads to the map set up above, and the two together give the place text. If
    // either lookup failed, the place label would stay empty.
    type.nKeywordID = kDailyTestKeyword;
    type.nNeedLevel = 25;
    std::snprintf(type.szTips, sizeof(type.szTips), "<Paragraph><String>Go hunting.</String></Paragraph>");
    m_Activities.m_List = {Activity(11, 1)};
    Notify(INLMSG_ACTIVITY_NOTIFY);
    List()->SetSelectedRow(List()->GetItemAt(0, 0));
    // Setting the selection is not enough here; the detail pane is filled by the handler of event
    // 117.
    List()->RaiseEvent(117, [] { return CHUDMessage(117, nullptr, 0); });
    EXPECT_EQ(m_pDlg->GetNameLabel()->GetCaption(), u"Hunt");
    EXPECT_EQ(m_pDlg->GetLevelLabel()->GetCaption(), u"25");
    EXPECT_EQ(m_pDlg->GetTimeLabel()->GetCaption(), u"11:50");
    EXPECT_FALSE(m_pDlg->GetPlaceLabel()->GetParagraphs().empty());
    EXPECT_FALSE(m_pDlg->GetTipLabel()->GetParagraphs().empty());
    EXPECT_FALSE(m_pDlg->GetTipScrollBar()->IsVisible());

    // A description taller than its label gets the scroll bar, at the top.
    std::string longTips;
    for (int i = 0; i < 40; ++i)
        longTips += "<Paragraph><String>Line.</String></Paragraph>";
    // The template is edited in place and the list is not refilled. The longer text can appear
    // only if the handler reads the template again on each selection event.
    std::snprintf(m_Data.m_Types[0].szTips, sizeof(m_Data.m_Types[0].szTips), "%s", longTips.c_str());
    List()->RaiseEvent(117, [] { return CHUDMessage(117, nullptr, 0); });
    EXPECT_TRUE(m_pDlg->GetTipScrollBar()->IsVisible());
    // A new description has to start at its first line, so both the scroll bar and the label's
    // offset must be 0.
    EXPECT_EQ(m_pDlg->GetTipScrollBar()->GetScrollPos(), 0);
    EXPECT_EQ(m_pDlg->GetTipLabel()->GetClientOffset().y, 0);

    // The activity belongs to module 0 alone. Module 1 therefore has no rows, and the details of
    // the old selection must not stay behind.
    m_pDlg->GetModuleButton(1)->RaiseEvent(109, [] { return CHUDMessage(109, nullptr, 40002); });
    EXPECT_EQ(m_pDlg->GetNameLabel()->GetCaption(), u"");
    EXPECT_TRUE(m_pDlg->GetPlaceLabel()->GetParagraphs().empty());
    EXPECT_TRUE(m_pDlg->GetTipLabel()->GetParagraphs().empty());
    EXPECT_EQ(List()->GetRowCount(), 0);
}

TEST_F(DlgDaylyAssistantTest, ThePlaceTextLinksTheKeywordOrNamesTheSystem)
{
    m_Data.m_Keyword.nId = kDailyTestKeyword;
    m_Data.m_Keyword.nCamp1MapID = kDailyTestMap;
    // The angle brackets are there to test escaping: unescaped, the name would be read as a tag in
    // the rich text.
    std::snprintf(m_Data.m_Keyword.szName, sizeof(m_Data.m_Keyword.szName), "Elder <Mo>");
    m_Data.m_Map.nMapId = kDailyTestMap;
    std::snprintf(m_Data.m_Map.szName, sizeof(m_Data.m_Map.szName), "Vale");
    std::string hint, issue;
    const std::u16string canPath = GetHUDString("IDS_DLGDAILYASSISTANT_NPC_HIT_CAN_PATH");
    KyvWideToUtf8(canPath.data(), canPath.size(), hint);
    const std::u16string system = GetHUDString("IDS_DLGGUIDEDAILY_SYSTEM_ISSUE");
    KyvWideToUtf8(system.data(), system.size(), issue);
    // The link holds the escaped name and the path hint, with the keyword id as its customdata.
    // The map name follows in brackets as plain text, in a part of its own.
    EXPECT_EQ(DlgDaylyAssistant::MakePlaceText(kDailyTestKeyword),
              GetRichMarkupOpen(3) + "<Link rdat=0 id=\"\" color=\"0xff8080ff\" fontstyle=\"10000\" customdata=\"700\">" +
                  "Elder &lt;Mo&gt;" + hint + "</Link>" + GetRichMarkupClose(2) + GetRichMarkupOpen(2) +
                  "<String color = \"0xffffffff\" fontstyle= \"10000\">(Vale)</String>" + GetRichMarkupClose(3));
    std::string element;
    // Builds the expected element with the shared writer. Keyword id 0 stands for no person to
    // visit, so the text names the system as the source.
    WriteRichString(element, 0, issue.c_str(), 0xFFFFFFFFu, 10000);
    EXPECT_EQ(DlgDaylyAssistant::MakePlaceText(0), GetRichMarkupOpen(3) + element + GetRichMarkupClose(3));
    // The keyword still refers to map 12 while the table now holds 13. With the map unknown the
    // result is empty, not a link without its place.
    m_Data.m_Map.nMapId = kDailyTestMap + 1;
    EXPECT_EQ(DlgDaylyAssistant::MakePlaceText(kDailyTestKeyword), "");
}

TEST_F(DlgDaylyAssistantTest, ShowingAsksForTheInstanceCountsEachTimeAndLogoutEmptiesTheWindow)
{
    m_pDlg->Show(true);
    m_pDlg->Show(false);
    m_pDlg->Show(true);
    // Three calls but two requests: hiding sends nothing, and showing again asks anew because the
    // counts may have changed in between.
    ASSERT_EQ(Requests().size(), 2u);
    for (const worldtest::Request& r : Requests()) {
        // Just the two leading words and no bits after them, since this request has no payload.
        EXPECT_EQ(r.words, (std::vector<uint32_t>{6, INLMSG_REQ_INST_INFO_FIELD_UP}));
        EXPECT_EQ(r.restBits, 0u);
    }
    CHUDKeyMessage key(27, 0);
    m_pDlg->OnKeyDown(&key);
    EXPECT_FALSE(m_pDlg->IsVisible());

    // The mask 1 | 2 lists the activity under modules 0 and 1, so module 1 has a row to lose when
    // the logout comes.
    m_Data.AddType(1, 1, "Hunt", "11:50", 1 | 2, 1, 1);
    m_Activities.m_List = {Activity(11, 1)};
    Notify(INLMSG_ACTIVITY_NOTIFY);
    m_pDlg->GetModuleButton(1)->RaiseEvent(109, [] { return CHUDMessage(109, nullptr, 40002); });
    m_pDlg->Show(true);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pDlg->IsVisible());
    // The logout also returns to the first module, so the next character does not start on the tab
    // of the last one.
    EXPECT_EQ(m_pDlg->GetModule(), 0);
    EXPECT_TRUE(m_pDlg->GetActivities().empty());
    EXPECT_EQ(List()->GetRowCount(), 0);
    int32_t saved = -1;
    // Logging out stores the option even though no box was touched. The test asks for the setting
    // to exist, not for a certain value.
    EXPECT_TRUE(g_ProfileAccount.GetSetting("InstanceTransportEnable", saved));
}

TEST_F(DlgDaylyAssistantTest, TheTimeStateFollowsTheServersClock)
{
    const struct {
        int64_t start;
        uint32_t duration;
        // 2 is still to come, 1 is running and 0 is over. An activity that starts this very second
        // with no duration is over already, while one that began a second ago and lasts two is
        // running.
        int32_t state;
    } cases[] = {{3600, 600, 2}, {-600, 3600, 1}, {-7200, 600, 0}, {0, 0, 0}, {-1, 2, 1}, {-600, 0, 0},
                 // Durations at the ends of the server's range: a start late in the day plus the longest one
                 // does not wrap into the past.
                 {-600, 0x7FFFFFFFu, 1}, {-600, 0x80000000u, 0}, {-600, 0xFFFFFFFFu, 0}};
    for (const auto& c : cases) {
        // Start and duration must be added in more than 32 signed bits: about 1.7 billion plus
        // 0x7FFFFFFF is some 3.8 billion, beyond the signed limit of about 2.1 billion. From
        // 0x80000000 on a duration counts as no time at all, so the state is 0.
        ActivityEntry entry = Activity(1, 1, c.start, c.duration);
        EXPECT_EQ(DlgDaylyAssistant::GetActivityTimeState(entry), c.state) << c.start << " " << c.duration;
    }
}

TEST_F(DlgDaylyAssistantTest, TheStarPanelClampsItsStarsAndSwapsCaptionsForAMedal)
{
    // Loaded directly with the list's row window as parent, so the panel can be tested without a
    // row around it.
    PanelDaylyAssistantStarLevel* panel = LoadDaylyAssistantStarLevel(List()->GetRowsWindow());
    ASSERT_NE(panel, nullptr);
    const struct {
        // Values are held within 0 to 5: 7 lights 5 stars and -1 lights none. The case of 3 comes
        // last because the final star count in this test relies on it.
        int32_t set, lit;
    } cases[] = {{7, 5}, {-1, 0}, {3, 3}};
    for (const auto& c : cases) {
        panel->SetExpStars(c.set);
        panel->SetItemStars(c.set);
        EXPECT_EQ(panel->GetExpLevel(), c.lit);
        EXPECT_EQ(panel->CountLitStars(0), c.lit);
        EXPECT_EQ(panel->CountLitStars(1), c.lit);
    }
    panel->SetMedal(1000438);
    EXPECT_TRUE(panel->GetMedalPicture()->IsVisible());
    EXPECT_FALSE(panel->GetExpCaption()->IsVisible());
    EXPECT_FALSE(panel->GetItemCaption()->IsVisible());
    panel->SetMedal(0);
    EXPECT_FALSE(panel->GetMedalPicture()->IsVisible());
    EXPECT_TRUE(panel->GetExpCaption()->IsVisible());
    EXPECT_TRUE(panel->GetItemCaption()->IsVisible());
    // Setting and removing a medal changes the captions only; the three stars from the last case
    // are still lit.
    EXPECT_EQ(panel->CountLitStars(0), 3);

    // A star missing from the layout fails the panel with its member.
    m_pBed->WriteFile("HUD/DlgGuideDaily_Level.xml",
                      LayoutWithout("DlgGuideDaily_Level.xml", "DlgGuideDaily_Level_PicItem2"));
    // The panel's layout was overwritten under its real name, because the loader takes no file
    // name. From here on the rows of the list meet the broken layout too.
    m_pBed->Engine().ClearConsoleLines();
    EXPECT_EQ(LoadDaylyAssistantStarLevel(List()->GetRowsWindow()), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed pSlot, File PanelDaylyAssistantStarLevel, Line "));
    m_Data.AddType(1, 1, "Hunt", "11:50", 1, 1, 1);
    m_Activities.m_List = {Activity(11, 1)};
    Notify(INLMSG_ACTIVITY_NOTIFY);
    // A row whose star panel cannot be loaded is left out altogether, so the list stays empty
    // although there is an activity to show.
    EXPECT_EQ(List()->GetRowCount(), 0);
}

} // namespace
