// The activity windows on their layouts: the information window (its
// controls, the attempts left, the buttons' states, the scrolled text and
// the enrolment request) and the activity tracker (its controls, the level
// and option rule, the day's order, the join modes and their requests, the
// fighting refusal, the resize grip and the position store).
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "WorldWindowTestSupport.h"

#include "ActivityDAO.h"
#include "DataTemplate.h"
#include "DlgActivityInfo.h"
#include "DlgActivityTrack.h"
#include "DlgDaylyAssistant.h"
#include "GangSpec.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDPanel.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "HUDSlot.h"
#include "HUDTreeView.h"
#include "HUDTreeViewItem.h"
#include "RichLabelElements.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "kyvwin.h"

namespace {

using worldtest::WorldWindowTest;

// Runs the activity information window and the activity tracker against data the tests control.
// Three small classes replace the type table, the player's activity list and the guild's list, and
// the fixture installs them through the global pointers along with a player record and a settable
// server clock. A test fills the lists, loads a window, then calls it directly or raises a client
// event, and reads back records, tree lines, buttons, message boxes and sent requests. The lists
// are handed out by reference, so a test can change them at any time, but the tracker tests raise
// an event afterwards to have them read.
class CActivityTestData final : public CDataTemplate {
public:
    std::vector<ActivityTypeTemplate> m_Types;
    // Answers for type id 1 alone, the id that Add gives each record; another type id or an
    // unknown info id yields null, which the windows must treat as an unknown activity. The
    // pointer leads into m_Types, so a later Add may invalidate it.
    const ActivityTypeTemplate* GetActivityType(uint32_t infoId, uint32_t typeId) const override
    {
        for (const ActivityTypeTemplate& type : m_Types)
            if (type.nInfoID == infoId && typeId == 1)
                return &type;
        return nullptr;
    }
    // Every system message is a record whose colour is its own id, so that
    // a test reads the id back from the notification.
    mutable std::map<uint32_t, Error> m_Errors;
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        return worldtest::MessageRecord(m_Errors, id);
    }
    // The returned reference lasts until the next Add, since the vector may move its records when
    // it grows.
    ActivityTypeTemplate& Add(uint32_t infoId, const char* name, uint32_t keyword, const char* desc)
    {
        ActivityTypeTemplate type{};
        type.nInfoID = infoId;
        type.nTypeID = 1;
        type.nKeywordID = keyword;
        // snprintf cuts a text that does not fit the record's array and still terminates it. A cut
        // description would no longer be complete markup, so keep test descriptions within szDesc.
        std::snprintf(type.szName, sizeof(type.szName), "%s", name);
        std::snprintf(type.szDesc, sizeof(type.szDesc), "%s", desc);
        m_Types.push_back(type);
        return m_Types.back();
    }
};

class CActivityTestList final : public CActivityDAO {
public:
    std::vector<ActivityEntry> m_List;
    const std::vector<ActivityEntry>& GetActivityList() override { return m_List; }
};

// Supplies the guild's entries, which the tracker marks with kGuildList to tell them from the
// player's own.
class CActivityTestGang final : public CGangSpec {
public:
    std::vector<ActivityEntry> m_List;
    const std::vector<ActivityEntry>& GetActivityStates() override { return m_List; }
};

// An entry of the activity list with the fields the windows read.
ActivityEntry ActivityTestEntry(uint32_t id, uint32_t infoId, uint32_t kind, uint32_t joinFlag, int64_t start,
                                uint32_t duration)
{
    ActivityEntry entry;
    entry.nActId = id;
    // Several fields carry something other than their names suggest: wState holds the kind,
    // nAllDay the join flag, nStatePresent the info id used to look up the type, and nValue2 the
    // duration in seconds.
    entry.wState = uint16_t(kind);
    entry.nAllDay = joinFlag;
    entry.nStartTime = uint32_t(start);
    entry.nStatePresent = infoId;
    entry.nValue2 = duration;
    return entry;
}

// Local midnight of a fixed day, so that the times of day read as written.
int64_t ActivityTestMidnight()
{
    // Integer division drops the time of day: 1700000000 / 86400 is 19675, which gives 1699920000
    // for midnight UTC and 1699963200 for noon.
    const int64_t noon = 1700000000 / 86400 * 86400 + 12 * 3600;
    std::tm local{};
    win_localtime64(noon, &local);
    // Taking the local time of day off noon leaves local midnight. Two hours east of UTC, noon
    // reads 14:00, so 50400 seconds come off and the result is 1699912800.
    return noon - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

class ActivityWindowsTest : public WorldWindowTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // The tracker's colour styles.
    void WriteBootFiles() override
    {
        std::string extra;
        // The tests compare style ids, not colours, so it does no harm that 1200 and 1300 both end
        // in 0 and get the same colour value.
        for (int32_t id : {1200, 1203, 1281, 1300})
            extra += "<ColorStyle id=\"" + std::to_string(id) +
                     "\"><ItemColor><Normal color=\"0xFF0000" + std::to_string(id % 100) +
                     "\"/></ItemColor></ColorStyle>";
        ASSERT_TRUE(m_pBed->AppendToSheet("HUD/ColorStyle.xml", extra));
    }
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgActivityInfo.xml", "DlgActivityTrack.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pDataTemplate = &m_Types;
        g_pActivityDao = &m_List;
        g_pGangSpec = &m_Gang;
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(4242, "Hero", 1, 30);
        g_pServerObjectMgr = &m_Objects;
        // The midnight has to be known before SetClock, which adds the hour and minute to it.
        // Tests that do not set the clock themselves run at 08:00.
        m_Midnight = ActivityTestMidnight();
        SetClock(8, 0);
    }
    void TearDown() override
    {
        // Some tests point this at a local DlgDaylyAssistant whose life ends with the test body,
        // so the pointer is cleared before the base class tears down the rest.
        g_pDlgDaylyAssistant = nullptr;
        g_pActivityDao = nullptr;
        g_pGangSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    void SetClock(int32_t hour, int32_t minute)
    {
        // The server clock counts milliseconds while the entries' start times from At count
        // seconds; 9:45 becomes (m_Midnight + 35100) * 1000. The cast to 64 bits comes before the
        // multiplication so that the product has room.
        m_SystemInfo.m_ServerMs = uint64_t(m_Midnight + hour * 3600 + minute * 60) * 1000;
    }
    int64_t At(int32_t hour, int32_t minute) const { return m_Midnight + hour * 3600 + minute * 60; }
    // Picks the sent requests whose second word is the event id. Requests with fewer than two
    // words are skipped, because reading words[1] from them would run past the end.
    std::vector<worldtest::Request> RequestsOf(uint32_t eventId) const
    {
        std::vector<worldtest::Request> found;
        for (const worldtest::Request& request : Requests())
            if (request.words.size() >= 2 && request.words[1] == eventId)
                found.push_back(request);
        return found;
    }

    CActivityTestData m_Types;
    CActivityTestList m_List;
    CActivityTestGang m_Gang;
    int64_t m_Midnight = 0;
};

// --- The information window ---------------------------------------------------

TEST_F(ActivityWindowsTest, TheInformationWindowNeedsEachControl)
{
    auto* info = LoadWorld<DlgActivityInfo>("DlgActivityInfo.xml");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(g_pDlgActivityInfo, info);
    ASSERT_NE(info->GetScrollBar(), nullptr);
    EXPECT_EQ(info->GetScrollBar()->GetID(), DlgActivityInfo::kScrollBarId);
    // The scroll bar is not among the layout controls checked below; it must exist after loading
    // but stay hidden until a text needs it.
    EXPECT_FALSE(info->GetScrollBar()->IsVisible());
    for (const char* control :
         {"DlgActivityInfo_BtnClose", "DlgActivityInfo_BtnJoin", "DlgActivityInfo_BtnGoPath",
          "DlgActivityInfo_BtnCancel", "DlgActivityInfoPanel", "DlgActivityInfoPanel_RblDesc",
          "DlgActivityInfoPanel_SlotIcon"}) {
        SCOPED_TRACE(control);
        // The cut file is written anew from the full layout each round, so exactly one control is
        // missing at a time.
        m_pBed->WriteFile("HUD/DlgActivityInfoCut.xml", LayoutWithout("DlgActivityInfo.xml", control));
        EXPECT_EQ(LoadWorld<DlgActivityInfo>("DlgActivityInfoCut.xml"), nullptr);
    }
    // The window binds silently.
    EXPECT_FALSE(ConsoleHas("Load Control Failed"));
}

TEST_F(ActivityWindowsTest, TheInformationWindowFillsTheAttemptsAndButtons)
{
    // The element id "remain_count" marks the text the window fills with numbers; the second type
    // has no such element and must still load its description. The third argument is the place: 0
    // here, 77 for the second type.
    m_Types.Add(70, "Races", 0,
                "<Paragraph><String>Left: </String><FormatString id=\"remain_count\">%d/%d</FormatString>"
                "</Paragraph>");
    m_Types.Add(71, "Hunt", 77, "<Paragraph><String>No count here</String></Paragraph>");
    auto* info = LoadWorld<DlgActivityInfo>("DlgActivityInfo.xml");
    ASSERT_NE(info, nullptr);

    ActivityEntry races = ActivityTestEntry(5, 70, 2, 1, At(10, 0), 3600);
    races.nCounterA = 2;
    races.nCounterB = 5;
    // The second argument decides visibility: 1 fills and shows the window, 0 fills it and leaves
    // it hidden.
    info->ShowActivity(&races, 1);
    EXPECT_TRUE(info->IsVisible());
    EXPECT_EQ(info->GetActivityId(), 5u);
    // The search accepts an element if the dynamic_cast succeeds, so the static_cast on the result
    // is valid; if nothing matches, the null is caught by the assertion below.
    auto* count = static_cast<CHUDRichLabelFormatString*>(info->GetDescLabel()->FindElement(
        [](CHUDRichLabelElement* e, void*) { return int(dynamic_cast<CHUDRichLabelFormatString*>(e) != nullptr); },
        nullptr));
    ASSERT_NE(count, nullptr);
    // The first number is what is left, not what was used: nCounterB 5 less nCounterA 2 gives 3,
    // followed by the total of 5.
    EXPECT_EQ(count->GetText(), u"3/5");
    EXPECT_NE(info->GetIconSlot()->GetObject(), nullptr);
    // No place: no path; join flag 1 and kind 2: joinable.
    EXPECT_FALSE(info->GetPathButton()->IsEnable());
    EXPECT_TRUE(info->GetJoinButton()->IsEnable());
    ClearSent();
    info->GetJoinButton()->Click();
    const auto enrolled = RequestsOf(INLMSG_ACTIVITY_ENROLL);
    ASSERT_EQ(enrolled.size(), 1u);
    // The last word is the activity id from the entry, and no bits may follow it.
    EXPECT_EQ(enrolled[0].words, (std::vector<uint32_t>{6, INLMSG_ACTIVITY_ENROLL, 5}));
    EXPECT_EQ(enrolled[0].restBits, 0u);

    // Kind 3 cannot be joined, whatever the flag; a place enables the path.
    const ActivityEntry hunt = ActivityTestEntry(6, 71, 3, 1, At(10, 0), 3600);
    // The window was visible for the previous entry, so this shows that 0 hides an open window
    // while its content still changes to the new activity.
    info->ShowActivity(&hunt, 0);
    EXPECT_FALSE(info->IsVisible());
    EXPECT_EQ(info->GetActivityId(), 6u);
    EXPECT_FALSE(info->GetJoinButton()->IsEnable());
    EXPECT_TRUE(info->GetPathButton()->IsEnable());

    // An unknown activity and a null entry only hide the window.
    info->Show(true);
    // No type was added for info id 99, so GetActivityType returns null for this entry.
    const ActivityEntry unknown = ActivityTestEntry(9, 99, 1, 1, At(10, 0), 3600);
    info->ShowActivity(&unknown, 1);
    EXPECT_FALSE(info->IsVisible());
    // The id of the last activity that could be filled in is kept, so a refused entry does not
    // replace it.
    EXPECT_EQ(info->GetActivityId(), 6u);
    info->Show(true);
    info->ShowActivity(nullptr, 1);
    EXPECT_FALSE(info->IsVisible());

    // Close, Cancel and Escape hide it.
    for (int way = 0; way < 3; ++way) {
        // Each round opens the window again, since the round before closed it.
        info->ShowActivity(&races, 1);
        ASSERT_TRUE(info->IsVisible());
        if (way == 0)
            info->GetCloseButton()->Click();
        else if (way == 1)
            info->GetCancelButton()->Click();
        else {
            CHUDKeyMessage escape(27, 0);
            info->OnKeyDown(&escape);
            EXPECT_EQ(escape.m_pHandler, info);
        }
        EXPECT_FALSE(info->IsVisible());
    }
}

TEST_F(ActivityWindowsTest, TheInformationWindowScrollsOnlyALongText)
{
    std::string longText;
    // Forty paragraphs are meant to be taller than the panel, which is what brings the scroll bar
    // up.
    for (int i = 0; i < 40; ++i)
        longText += "<Paragraph><String>Line " + std::to_string(i) + "</String></Paragraph>";
    m_Types.Add(70, "Short", 0, "<Paragraph><String>One line</String></Paragraph>");
    m_Types.Add(71, "Long", 0, longText.c_str());
    auto* info = LoadWorld<DlgActivityInfo>("DlgActivityInfo.xml");
    ASSERT_NE(info, nullptr);
    CHUDScrollBar* bar = info->GetScrollBar();
    CHUDPanel* panel = info->GetPanel();

    const ActivityEntry longOne = ActivityTestEntry(2, 71, 1, 0, At(10, 0), 60);
    info->ShowActivity(&longOne, 1);
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollPos(), 0);
    EXPECT_EQ(panel->GetClientOffset().y, 0);
    // The bar lies inside the panel against its right edge and takes its full height, and the
    // label below gives up the bar's width so that the text does not run under it.
    EXPECT_EQ(bar->GetPos().x, panel->GetPos().x + panel->GetSize().width - bar->GetSize().width);
    EXPECT_EQ(bar->GetSize().height, panel->GetSize().height);
    EXPECT_EQ(info->GetDescLabel()->GetSize().width <= panel->GetSize().width - bar->GetSize().width, true);
    // The wheel moves the text by the wheel's delta.
    CHUDMouseMessage wheel(kMouseWheel, HUD_POSITION(20, 40), -30);
    info->OnMouseWheel(&wheel);
    EXPECT_EQ(bar->GetScrollPos(), 30);
    EXPECT_EQ(panel->GetClientOffset().y, -30);

    // The short text comes after the scrolled long one on purpose: the offset must return to zero,
    // or the single line would be drawn 30 pixels too high with no bar to bring it back.
    const ActivityEntry shortOne = ActivityTestEntry(1, 70, 1, 0, At(10, 0), 60);
    info->ShowActivity(&shortOne, 1);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(panel->GetClientOffset().x, 0);
    EXPECT_EQ(panel->GetClientOffset().y, 0);
}

// --- The activity tracker ---------------------------------------------------------

TEST_F(ActivityWindowsTest, TheTrackerLogsAMissingControl)
{
    auto* track = LoadWorld<DlgActivityTrack>("DlgActivityTrack.xml");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(g_pDlgActivityTrack, track);
    const struct {
        const char* control;
        const char* member;
    } cases[] = {{"DlgActivityTrack_Button", "m_ui.m_pBtnTop"},
                 {"DlgActivityTrack_ChkShow", "m_ui.m_pChkShow"},
                 {"DlgActivityTrack_Size", "m_ui.m_pBtnSize"},
                 {"DlgActivityTrack_Trev", "m_ui.m_pTreeView"},
                 {"DlgActivityTrack_Btn", "m_ui.m_pBtnTemplate"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // The lines of the previous case go, so the check sees what this load logged.
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/DlgActivityTrackCut.xml", LayoutWithout("DlgActivityTrack.xml", c.control));
        EXPECT_EQ(LoadWorld<DlgActivityTrack>("DlgActivityTrackCut.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgActivityTrack, Line "));
    }
}

TEST_F(ActivityWindowsTest, TheTrackerShowsFromLevelTwentyWhileTheOptionIsOn)
{
    auto* track = LoadWorld<DlgActivityTrack>("DlgActivityTrack.xml");
    ASSERT_NE(track, nullptr);
    // 136 is a byte offset and the record is addressed in 4-byte words, so the level sits in word
    // 34.
    m_Objects.m_Player.SetWordAt(136 / 4, 19);
    // This switches the option on, but level 19 still keeps the tracker hidden; both conditions
    // have to hold.
    track->SetTrackVisible(true);
    EXPECT_FALSE(track->IsVisible());
    m_Objects.m_Player.SetWordAt(136 / 4, 20);
    // The option is not set again here. The tracker remembered it, and the event makes it check
    // the level anew.
    Notify(802);
    EXPECT_TRUE(track->IsVisible());
    track->SetTrackVisible(false);
    EXPECT_FALSE(track->IsVisible());
    // With the option off, a character update must not bring the tracker back even though the
    // level is high enough.
    Notify(INLMSG_CHAR_DATA);
    EXPECT_FALSE(track->IsVisible());
    track->SetTrackVisible(true);
    EXPECT_TRUE(track->IsVisible());
}

TEST_F(ActivityWindowsTest, TheTrackerListsTodaysActivitiesByStartThenId)
{
    // With the assistant present the tracker filters by time and sorts; the next test covers the
    // same lists without it.
    DlgDaylyAssistant assistant;
    g_pDlgDaylyAssistant = &assistant;
    for (uint32_t info : {70u, 71u, 72u, 73u})
        m_Types.Add(info, ("Activity " + std::to_string(info)).c_str(), 0, "");
    SetClock(9, 45);
    // Ids 7 and 3 start at the same time and stand in the wrong order, so the result depends on
    // the tie being broken by id.
    m_List.m_List = {ActivityTestEntry(7, 70, 1, 1, At(10, 0), 3600), ActivityTestEntry(3, 71, 1, 1, At(10, 0), 3600),
                     ActivityTestEntry(5, 72, 1, 1, At(9, 30), 3600),
                     // Ended at 07:00: not listed.
                     ActivityTestEntry(9, 73, 1, 1, At(6, 0), 3600)};
    // Hidden: not listed either.
    ActivityEntry hidden = ActivityTestEntry(11, 70, 1, 1, At(10, 0), 3600);
    // The entry's time and type would qualify it, so nOwnerKind 1 alone keeps it off the list.
    hidden.nOwnerKind = 1;
    m_List.m_List.push_back(hidden);
    auto* track = LoadWorld<DlgActivityTrack>("DlgActivityTrack.xml");
    ASSERT_NE(track, nullptr);
    Notify(INLMSG_ACTIVITY_NOTIFY);

    std::vector<uint32_t> order;
    for (const DlgActivityTrack::TrackedActivity& record : track->GetRecords())
        order.push_back(record.entry.nActId);
    // At 9:45, id 5 leads with its 9:30 start, then 3 and 7 share 10:00 and follow by id; 9 and 11
    // are left out.
    EXPECT_EQ(order, (std::vector<uint32_t>{5, 3, 7}));
    CHUDTreeView* tree = track->GetTree();
    ASSERT_EQ(tree->GetItemCount(), 3);
    // The running one's line in style 1200, the coming ones' in 1203.
    const auto lineOf = [tree](int32_t index) {
        // Each activity is a tree item whose first child holds the time line. The cast yields null
        // if that content is not a label.
        return dynamic_cast<CHUDLabel*>(tree->GetItem(index)->GetChild(0)->GetContentWindow());
    };
    ASSERT_NE(lineOf(0), nullptr);
    // The end is start plus duration, 9:30 plus 3600 seconds, and the hour has no leading zero. At
    // 9:45 this activity is running, while the 10:00 ones are still to come.
    EXPECT_EQ(lineOf(0)->GetCaption(), u"9:30-10:30");
    EXPECT_EQ(lineOf(0)->GetColorStyle()->id, DlgActivityTrack::kColorRunning);
    EXPECT_EQ(lineOf(1)->GetCaption(), u"10:00-11:00");
    EXPECT_EQ(lineOf(1)->GetColorStyle()->id, DlgActivityTrack::kColorComing);

    // Logout empties the tracker.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(track->GetRecords().empty());
    EXPECT_EQ(tree->GetItemCount(), 0);
}

TEST_F(ActivityWindowsTest, TheTrackerWithoutTheAssistantListsOpenKindsInListOrder)
{
    for (uint32_t info : {70u, 71u})
        m_Types.Add(info, "Activity", 0, "");
    // Without the assistant the time of day plays no part: at 08:00 the 23:00 entry is listed and
    // so is the guild's, which ended at 01:01. Id 3 is left out because of its kind, 3.
    m_List.m_List = {ActivityTestEntry(7, 70, 2, 1, At(23, 0), 60), ActivityTestEntry(3, 71, 3, 1, At(1, 0), 60)};
    m_Gang.m_List = {ActivityTestEntry(7, 70, 1, 0, At(1, 0), 60)};
    auto* track = LoadWorld<DlgActivityTrack>("DlgActivityTrack.xml");
    ASSERT_NE(track, nullptr);
    Notify(INLMSG_NOTIFY_GUILD_ACT_LIST);
    ASSERT_EQ(track->GetRecords().size(), 2u);
    EXPECT_EQ(track->GetRecords()[0].entry.nActId, 7u);
    EXPECT_EQ(track->GetRecords()[0].source, DlgActivityTrack::kPlayerList);
    // The same id in both lists gives two records, since the guild's entry is not merged with the
    // player's. Player entries come first and the key counts on across both lists, so this one
    // gets 1.
    EXPECT_EQ(track->GetRecords()[1].entry.nActId, 7u);
    EXPECT_EQ(track->GetRecords()[1].source, DlgActivityTrack::kGuildList);
    EXPECT_EQ(track->GetRecords()[1].key, 1);
}

TEST_F(ActivityWindowsTest, TheTrackerJoinsDirectlyOrAfterConfirmingATeleport)
{
    DlgActivityTrack* track = nullptr;
    DlgDaylyAssistant assistant;
    g_pDlgDaylyAssistant = &assistant;
    m_Types.Add(70, "Direct", 0, "");
    m_Types.Add(71, "Teleport", 55, "");
    m_Types.Add(72, "Full", 56, "");
    // All three activities run from 10:00 to 11:00, so at 10:30 the join buttons differ by join
    // mode and free places, not by time.
    SetClock(10, 30);
    ActivityEntry teleport = ActivityTestEntry(2, 71, 1, 0, At(10, 0), 3600);
    // Three of ten places are taken here and ten of ten in the next entry, which makes that one
    // full.
    teleport.nEnrolled = 3;
    teleport.nEnrollLimit = 10;
    ActivityEntry full = ActivityTestEntry(3, 72, 1, 0, At(10, 0), 3600);
    full.nEnrolled = 10;
    full.nEnrollLimit = 10;
    // The starts are equal, so the records sort by id and the keys 0, 1 and 2 stand for activities
    // 1, 2 and 3.
    m_List.m_List = {ActivityTestEntry(1, 70, 1, 1, At(10, 0), 3600), teleport, full};
    track = LoadWorld<DlgActivityTrack>("DlgActivityTrack.xml");
    ASSERT_NE(track, nullptr);
    Notify(INLMSG_ACTIVITY_NOTIFY);
    ASSERT_EQ(track->GetRecords().size(), 3u);

    // The join button is an element within the title's rich text, so it is found by walking the
    // paragraphs; null means no title or no button in it.
    const auto buttonOf = [track](int32_t key) -> CHUDRadioButton* {
        CHUDRichLabel* label = track->FindTitleLabel(key);
        if (!label)
            return nullptr;
        for (CHUDRichLabelParagraph* paragraph : label->GetParagraphs())
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                if (auto* radio = dynamic_cast<CHUDRichLabelRadioBtn*>(element))
                    return radio->GetButton();
        return nullptr;
    };
    for (int32_t key = 0; key < 3; ++key) {
        ASSERT_NE(buttonOf(key), nullptr);
        EXPECT_TRUE(buttonOf(key)->IsVisible());
        EXPECT_EQ(buttonOf(key)->GetCaption(), Text("IDS_DLG_GUIDE_DAILY_LSTV_INSTANCE_COLUMN_BTNJOIN"));
    }
    EXPECT_TRUE(buttonOf(1)->IsEnable());
    // A full teleport: disabled, in style 1281; a click does nothing.
    EXPECT_FALSE(buttonOf(2)->IsEnable());
    EXPECT_EQ(buttonOf(2)->GetColorStyle()->id, DlgActivityTrack::kColorJoinDisabled);
    ClearSent();
    // Join is called directly, past the disabled button, so the refusal must come from Join
    // itself.
    track->Join(2);
    EXPECT_TRUE(OpenKyvTexts(kScreenWorld).empty());
    EXPECT_TRUE(RequestsOf(INLMSG_ACTIVITY_ENROLL).empty());

    // Direct: the request at once.
    track->Join(0);
    auto enrolled = RequestsOf(INLMSG_ACTIVITY_ENROLL);
    ASSERT_EQ(enrolled.size(), 1u);
    EXPECT_EQ(enrolled[0].words, (std::vector<uint32_t>{6, INLMSG_ACTIVITY_ENROLL, 1}));

    // A teleport asks first. The character record does not hold the
    // fighting state, so no word of it refuses the teleport with message
    // 19563; OK sends the remembered activity once.
    m_Objects.m_Player.SetWordAt(96, 1);
    ClearSent();
    track->Join(1);
    EXPECT_TRUE(SystemMessageIds().empty());
    ASSERT_EQ(OpenKyvTexts(kScreenWorld), (std::vector<std::u16string>{Text("IDS_DLGDAILYASSISTANT_HIT_JOIN_FMT")}));
    // What is remembered is the activity id 2, not the key 1 passed to Join, so the request does
    // not depend on the tracker's order when the box is answered.
    EXPECT_EQ(track->GetPendingActivity(), 2u);
    EXPECT_TRUE(RequestsOf(INLMSG_ACTIVITY_ENROLL).empty());
    ASSERT_NE(track->GetPendingBox(), nullptr);
    track->GetPendingBox()->PressButton(1);
    enrolled = RequestsOf(INLMSG_ACTIVITY_ENROLL);
    ASSERT_EQ(enrolled.size(), 1u);
    EXPECT_EQ(enrolled[0].words, (std::vector<uint32_t>{6, INLMSG_ACTIVITY_ENROLL, 2}));
    // The remembered id is cleared once the request has gone out, so the same answer cannot send
    // it twice.
    EXPECT_EQ(track->GetPendingActivity(), 0u);

    // Cancel forgets it.
    ClearSent();
    track->Join(1);
    ASSERT_NE(track->GetPendingBox(), nullptr);
    track->GetPendingBox()->PressButton(8);
    EXPECT_EQ(track->GetPendingActivity(), 0u);
    EXPECT_TRUE(RequestsOf(INLMSG_ACTIVITY_ENROLL).empty());
    CloseKyvBoxes(kScreenWorld);
}

TEST_F(ActivityWindowsTest, TheTrackerResizesLeftwardFoldsAndKeepsItsState)
{
    auto* track = LoadWorld<DlgActivityTrack>("DlgActivityTrack.xml");
    ASSERT_NE(track, nullptr);
    track->Show(true);
    // Room on the bed's screen to drag the grip left and down.
    track->SetPos(HUD_POSITION(300, 200));
    const HUD_POSITION at = track->GetPos();
    const HUD_SIZE size = track->GetSize();
    const int32_t right = at.x + size.width;
    // Drag the bottom-left grip 50 left and 30 down.
    const HUD_POSITION grip(at.x + 4, at.y + size.height - 4);
    m_pBed->LeftDown(grip.x, grip.y);
    m_pBed->MouseMove(grip.x - 50, grip.y + 30);
    m_pBed->LeftUp(grip.x - 50, grip.y + 30);
    EXPECT_EQ(track->GetSize().width, size.width + 50);
    EXPECT_EQ(track->GetSize().height, size.height + 30);
    // The right edge stays put: the window grows 50 wider by moving its left edge 50 to the left.
    EXPECT_EQ(track->GetPos().x + track->GetSize().width, right);
    EXPECT_EQ(track->GetSizeGrip()->GetPos().y, track->GetSize().height - track->GetSizeGrip()->GetSize().height);
    EXPECT_EQ(track->GetShowBox()->GetPos().x, track->GetSize().width - track->GetShowBox()->GetSize().width);
    // No maximum; the minimum is 100 x 100.
    const HUD_POSITION grip2(track->GetPos().x + 4, track->GetPos().y + track->GetSize().height - 4);
    m_pBed->LeftDown(grip2.x, grip2.y);
    m_pBed->MouseMove(grip2.x + 400, grip2.y - 400);
    m_pBed->LeftUp(grip2.x + 400, grip2.y - 400);
    EXPECT_EQ(track->GetSize().width, 100);
    EXPECT_EQ(track->GetSize().height, 100);

    // Folding leaves the grip's height; unfolding gives the height back.
    const int32_t unfolded = track->GetSize().height;
    // SetCheck changes the box alone; ToggleList then applies its state to the window, so the two
    // calls belong together.
    track->GetShowBox()->SetCheck(0);
    track->ToggleList();
    EXPECT_EQ(track->GetSize().height, track->GetMoveGrip()->GetSize().height);
    EXPECT_FALSE(track->GetTree()->IsVisible());
    // The position store keeps the fold and the unfolded height.
    // The dialog owns its store.
    auto* store = new CHudQueueStore;
    track->SetPositionStore(store);
    ASSERT_EQ(track->SavePosition(), 1);
    ASSERT_EQ(store->m_Values.size(), 6u);
    EXPECT_EQ(store->m_Values[4], 0);
    // The fifth value is the fold, 0 for folded. The sixth must be the height from before folding;
    // saving the current height would lose it, and the list could not open to its old size after a
    // restart.
    EXPECT_EQ(store->m_Values[5], unfolded);
    track->GetShowBox()->SetCheck(1);
    track->ToggleList();
    EXPECT_EQ(track->GetSize().height, unfolded);
    // The list was unfolded just before, so loading has to fold it again from the stored state
    // rather than find it folded already.
    ASSERT_EQ(track->LoadPosition(), 1);
    EXPECT_EQ(track->GetShowBox()->GetCheck(), 0);
    EXPECT_FALSE(track->GetTree()->IsVisible());
    track->GetShowBox()->SetCheck(1);
    track->ToggleList();
    EXPECT_EQ(track->GetSize().height, unfolded);
}

} // namespace
