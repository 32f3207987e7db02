// The instance queue window on its layout: the queue states driven by the
// team spec's notifications, the countdowns and what their end does, the
// operate and close buttons with their boxes, the member rows, the opening
// hours of an instance and the daily assistant's instance menu; every
// request read field by field.
#include "WorldWindowTestSupport.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "ActivityDAO.h"
#include "DlgInstanceQueue.h"
#include "DlgMiddlePrompt.h"
#include "DlgMiniMap.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDRoller.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "CMapMgr.h"
#include "MiniMapTestSupport.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "TeamManage.h"

namespace {

using worldtest::WorldWindowTest;

// The local player's character id. The window compares it with the ids in member rows and answers
// to tell the player from the others.
constexpr uint32_t kQueueTestLocal = 500;
// Both ids get a table record in SetUp. The menu test relies on this one being the smaller, since
// it expects ascending ids.
constexpr uint32_t kQueueTestHelp = 12;
constexpr uint32_t kQueueTestOther = 13;

// Serves the two table lookups of an instance from memory: the help record with name and opening
// hours, and the activity record with the level limit. AddHelp fills both under the same id.
class CQueueTestTables final : public CDataTemplate {
public:
    std::map<uint32_t, InstanceHelpTemplate> m_Helps;
    std::map<uint32_t, ActivityTypeTemplate> m_Activities;
    const InstanceHelpTemplate* GetInstanceHelp(uint32_t id) const override
    {
        auto it = m_Helps.find(id);
        return it == m_Helps.end() ? nullptr : &it->second;
    }
    // Only type 2 finds a record, so a window that asked with another type would get null and the
    // tests would notice.
    const ActivityTypeTemplate* GetActivityType(uint32_t id, uint32_t type) const override
    {
        auto it = m_Activities.find(id);
        return type == 2 && it != m_Activities.end() ? &it->second : nullptr;
    }
    // The defaults describe an instance that can be joined: a start of "0" is open at any time,
    // and the team intent is not 0. The reference lets a test spoil a single field, as the menu
    // test does with id 16.
    InstanceHelpTemplate& AddHelp(uint32_t id, const char* name, const char* start = "0", uint32_t length = 0)
    {
        InstanceHelpTemplate& help = m_Helps[id];
        // Zeroing also terminates the strings, because the copies below stop one byte before the
        // end of their fields.
        std::memset(static_cast<void*>(&help), 0, sizeof(help));
        help.nHelpId = id;
        std::strncpy(help.szName, name, sizeof(help.szName) - 1);
        std::strncpy(help.szStartTime, start, sizeof(help.szStartTime) - 1);
        help.nTimeLong = length;
        help.iLimitId = 1;
        help.nTeamIntentId = 1;
        ActivityTypeTemplate& activity = m_Activities[id];
        std::memset(static_cast<void*>(&activity), 0, sizeof(activity));
        // Below the local player's 30, so the level does not get in the way unless a test raises
        // the limit.
        activity.nLimitLevel = 10;
        return help;
    }
};

// Holds the member list that the window reads. Tests edit m_Members first and then send the
// notification that makes the window look at it again.
class CQueueTestTeam final : public CTeamManage {
public:
    std::vector<INSTANCE_QUEUE_MEMBER> m_Members;
    // Tells a clearing done by the window from a list that was empty anyway.
    bool m_bCleared = false;
    const std::vector<INSTANCE_QUEUE_MEMBER>& GetInstanceQueueMembers() override { return m_Members; }
    void ClearInstanceQueue() override
    {
        m_Members.clear();
        m_bCleared = true;
    }
    // Members in state 4 are left out of the count, although they stay in the list.
    int32_t CountInstanceQueueMembers() override
    {
        return int32_t(std::count_if(m_Members.begin(), m_Members.end(),
                                     [](const INSTANCE_QUEUE_MEMBER& m) { return m.byState != 4; }));
    }
};

class CQueueTestActivities final : public CActivityDAO {
public:
    std::vector<InstanceCountEntry> m_Entries;
    const std::vector<InstanceCountEntry>& GetInstanceList() override { return m_Entries; }
};

// The copy is cut at the size of szName and adds no terminator, so a name that fills the field
// ends without one. The test of the rows uses this to see that reading stops at the end of the
// field.
INSTANCE_QUEUE_MEMBER QueueMember(uint32_t id, const char* name, uint8_t state, uint8_t profession = 2)
{
    INSTANCE_QUEUE_MEMBER member;
    member.nCharId = id;
    std::memcpy(member.szName, name, std::min(std::strlen(name), sizeof(member.szName)));
    member.byProfession = profession;
    member.nLevel = 40;
    member.nAttack = 1234;
    member.byState = state;
    return member;
}

// Drives the window through the notifications it would get from the server and reads its reactions
// from the controls, the open boxes, the prompts and the recorded requests.
class DlgInstanceQueueTest : public WorldWindowTest {
protected:
    // The tables, the specs and the local player are in place before the windows are loaded. The
    // mini map and the prompt window come first, as the queue window hands itself to the one and
    // writes its messages to the other.
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgInstanceTeam.xml", "MenuChatRightClick.xml", "DlgMiddlePrompt.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pDataTemplate = &m_Tables;
        g_pTeamManage = &m_Team;
        g_pActivityDao = &m_Activities;
        m_Objects.m_bHasPlayer = true;
        // The last argument, 30, is what the level limits are measured against: a limit of 10 lets
        // the player in and 31 keeps an instance out of the menu.
        m_Objects.m_Player = logintest::MakeChar(kQueueTestLocal, "Me", 1, 30);
        m_Tables.AddHelp(kQueueTestHelp, "Cave");
        m_Tables.AddHelp(kQueueTestOther, "Tower");
        minimaptest::WriteMiniMapLayouts(*m_pBed);
        m_pMiniMap = LoadWorld<DlgMiniMap>("DlgMiniMap.xml");
        ASSERT_NE(m_pMiniMap, nullptr);
        m_pMiddle = LoadWorld<DlgMiddlePrompt>("DlgMiddlePrompt.xml");
        ASSERT_NE(m_pMiddle, nullptr);
        m_pQueue = LoadWorld<DlgInstanceQueue>("DlgInstanceTeam.xml");
        ASSERT_NE(m_pQueue, nullptr);
        ASSERT_FALSE(m_pQueue->IsVisible());
        // Forgets the traffic of loading three windows, since several tests expect an exact number
        // of messages.
        ClearSent();
    }
    // Both pointers lead to members of this fixture and must be gone before it is destroyed.
    void TearDown() override
    {
        g_pTeamManage = nullptr;
        g_pActivityDao = nullptr;
        WorldWindowTest::TearDown();
    }

    // {32 ignored, 8 result, 32 instance} answers (162, 163, 167).
    void Answer(uint32_t eventId, uint32_t result, uint32_t instance)
    {
        // The field widths have to match what the window reads: a result written with another
        // width would shift the instance id after it.
        Notify(eventId, [=](IMessageWriter& w) {
            w.WriteBits(0, 32);
            w.WriteBits(result, 8);
            w.WriteBits(instance, 32);
        });
    }
    void Cooling(uint32_t instance, uint32_t seconds)
    {
        // The same head as the other answers with a result of 0, followed by the length of the
        // wait in seconds.
        Notify(INLMSG_INSTANCE_QUEUE_REGISTER_COOLING_RESPONSE, [=](IMessageWriter& w) {
            w.WriteBits(0, 32);
            w.WriteBits(0, 8);
            w.WriteBits(instance, 32);
            w.WriteBits(seconds, 32);
        });
    }
    void Requeued(uint32_t result, uint32_t seconds)
    {
        // The result is a parameter because two values, 0 and 9, count as success. The instance is
        // sent as 0; the tests look at the state and the countdown.
        Notify(INLMSG_INSTANCE_QUEUE_REQUEUE_RESPONSE, [=](IMessageWriter& w) {
            w.WriteBits(0, 32);
            w.WriteBits(result, 8);
            w.WriteBits(0, 32);
            w.WriteBits(seconds, 32);
        });
    }
    // Moves the clock by one frame and then runs the timers, which would otherwise not see the new
    // time. The countdown tests begin with a step of 0, so the timers have been updated once
    // before the long step.
    void Tick(uint32_t milliseconds)
    {
        m_pBed->Frame(milliseconds);
        CTimerList::GetInstance()->Update();
    }
    // The queue operations sent, as (operation, instance), oldest first.
    std::vector<std::pair<uint32_t, uint32_t>> Operations() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> operations;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            // Reads each message from its start: a leading word that is passed over, then the
            // event id. Messages with another id are skipped, so statistics or menu requests do
            // not disturb the comparison.
            logintest::CFields read(m);
            read.U32();
            if (read.U32() != uint32_t(INLMSG_INSTANCE_QUEUE_OPERATE_REQUEST))
                continue;
            const uint32_t operation = uint32_t(read.Bits(8));
            const uint32_t instance = read.U32();
            // Checked in the helper, so a request with an extra field fails whichever test asked
            // for the list.
            EXPECT_EQ(read.Remaining(), 0u);
            operations.emplace_back(operation, instance);
        }
        return operations;
    }
    std::vector<std::u16string> Prompts() const
    {
        // Collects the texts in the order the roller keeps them and checks their colour on the
        // way, so the tests need to compare just the texts.
        std::vector<std::u16string> texts;
        for (const auto& message : m_pMiddle->GetRoller()->GetMessages()) {
            EXPECT_EQ(message.colour, 0xFFFF0000u);
            texts.push_back(message.text);
        }
        return texts;
    }
    static std::u16string Countdown(const char* key, uint32_t seconds)
    {
        // Formats the time with the same helper and puts it in place of "%s". The string must
        // contain that marker: without it, find gives npos and replace throws.
        std::u16string duration;
        FormatDurationByFlags(duration, int64_t(seconds), 10);
        std::u16string text = GetHUDString(key);
        text.replace(text.find(u"%s"), 2, duration);
        return text;
    }
    static std::u16string Named(const char* key, const char* name)
    {
        // Widens the name byte by byte, which is right for the plain ASCII names used here.
        std::u16string text;
        FormatW(text, GetHUDString(key).c_str(), std::u16string(name, name + std::strlen(name)));
        return text;
    }
    // Presses OK (or Cancel) on the newest open game box; its text.
    std::u16string PressBox(int32_t button)
    {
        // Boxes are taken from the back of the list, so a box opened on top of another is answered
        // first.
        std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
        // A text that no caption has, so a comparison with the expected question fails with a
        // readable message instead of a crash.
        if (boxes.empty())
            return u"<no box>";
        // The caption is copied before the press, because the button may close the box and take
        // its label along.
        const std::u16string text = boxes.back()->GetLabel()->GetCaption();
        boxes.back()->PressButton(button);
        return text;
    }

    CQueueTestTables m_Tables;
    CQueueTestTeam m_Team;
    CQueueTestActivities m_Activities;
    // The windows come from LoadWorld; the fixture keeps plain pointers and does not delete them.
    DlgMiddlePrompt* m_pMiddle = nullptr;
    DlgMiniMap* m_pMiniMap = nullptr;
    DlgInstanceQueue* m_pQueue = nullptr;
};

TEST_F(DlgInstanceQueueTest, EveryControlAndTheMemberMenuAreNeeded)
{
    EXPECT_EQ(g_pDlgInstanceQueue, m_pQueue);
    // The controls that exist once per row are tried on different rows, from 0 to 5, so a load
    // that checked just the first row would be noticed.
    for (const char* control :
         {"DlgInstanceTeam_Lbl", "DlgInstanceTeam_Lbl1", "DlgInstanceTeam_Btn", "DlgInstanceTeam_PicJob_0",
          "DlgInstanceTeam_LblName_5", "DlgInstanceTeam_LblAttack_2", "DlgInstanceTeam_LblLevel_3",
          "DlgInstanceTeam_BtnChat_4", "DlgInstanceTeam_BtnMin", "DlgInstanceTeam_BtnClose"}) {
        SCOPED_TRACE(control);
        // The damaged layout gets a file name of its own, which leaves the real one whole for the
        // load at the end.
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgInstanceTeam.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgInstanceQueue>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File DlgInstanceQueue, Line "));
    }
    // Now the window's layout is complete and the menu's is empty, so the failure must come from
    // the member menu. This comes last, as no later load in the test could succeed.
    m_pBed->WriteFile("HUD/MenuChatRightClick.xml", "");
    m_pBed->Engine().ClearConsoleLines();
    EXPECT_EQ(LoadWorld<DlgInstanceQueue>("DlgInstanceTeam.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("m_pMemberMenu, File DlgInstanceQueue, Line "));
}

// The wait is 45 seconds. After 44 seconds one is left and nothing has been sent; at 45.1 seconds
// the sign-up goes out with the instance from the cooling answer.
TEST_F(DlgInstanceQueueTest, TheCoolingCountsDownThenSignsUpAgainWithoutAsking)
{
    Cooling(kQueueTestHelp, 45);
    EXPECT_TRUE(m_pQueue->IsVisible());
    EXPECT_EQ(m_pQueue->GetState(), DlgInstanceQueue::kCooling);
    EXPECT_EQ(m_pQueue->GetStatusLabel()->GetCaption(), Countdown("IDS_DLGINSTANCEQUEUE_REGISTER_COOLING_FMT", 45));
    // While cooling, the window does not name the instance, and the operate button is shown but
    // cannot be pressed.
    EXPECT_EQ(m_pQueue->GetTitleLabel()->GetCaption(), u"");
    EXPECT_TRUE(m_pQueue->GetOperateButton()->IsVisible());
    EXPECT_FALSE(m_pQueue->GetOperateButton()->IsEnable());
    EXPECT_EQ(m_pQueue->GetIndicatorCount(), 0);

    Tick(0);
    Tick(44000);
    EXPECT_EQ(m_pQueue->GetStatusLabel()->GetCaption(), Countdown("IDS_DLGINSTANCEQUEUE_REGISTER_COOLING_FMT", 1));
    EXPECT_TRUE(Operations().empty());
    // Brings the total to 45100 ms, just past the end of the countdown.
    Tick(1100);
    EXPECT_EQ(Operations(), (std::vector<std::pair<uint32_t, uint32_t>>{{DlgInstanceQueue::kOpSignUp, kQueueTestHelp}}));
    EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty()) << "no confirmation";
    // The window does not wait in the cooling state for the answer: it goes back to no state and
    // an empty status line as soon as the request is out.
    EXPECT_EQ(m_pQueue->GetState(), DlgInstanceQueue::kNone);
    EXPECT_EQ(m_pQueue->GetStatusLabel()->GetCaption(), u"");
}

TEST_F(DlgInstanceQueueTest, APrepareLeftUnansweredTimesOutAndQuits)
{
    // The local player comes first, so row 0 is the player's own row; Ann in state 2 has the ready
    // mark.
    m_Team.m_Members = {QueueMember(kQueueTestLocal, "Me", 0), QueueMember(7, "Ann", 2)};
    Answer(INLMSG_INSTANCE_QUEUE_PREPARE_RESPONSE, 0, kQueueTestHelp);
    EXPECT_TRUE(m_pQueue->IsVisible());
    EXPECT_EQ(m_pQueue->GetState(), DlgInstanceQueue::kPrepare);
    EXPECT_EQ(m_pQueue->GetTitleLabel()->GetCaption(), Named("IDS_DLGINSTANCEQUEUE_PREPARE_FMT", "Cave"));
    // The answer carries no time: the 30 seconds are the window's own.
    EXPECT_EQ(m_pQueue->GetStatusLabel()->GetCaption(), Countdown("IDS_DLGINSTANCEQUEUE_PREPARE_TIME_FMT", 30));
    EXPECT_TRUE(m_pQueue->GetOperateButton()->IsEnable());
    EXPECT_EQ(m_pQueue->GetOperateButton()->GetCaption(), GetHUDString("IDS_DLGINSTANCEQUEUE_BTN_PREPARE"));
    // The rows: the ready member's mark, no chat with oneself.
    EXPECT_EQ(m_pQueue->GetNameLabel(1)->GetCaption(), u"Ann");
    EXPECT_FALSE(m_pQueue->GetChatButton(0)->IsVisible());
    EXPECT_TRUE(m_pQueue->GetChatButton(1)->IsVisible());
    EXPECT_EQ(m_pQueue->GetReadyPicture(0), nullptr);
    ASSERT_NE(m_pQueue->GetReadyPicture(1), nullptr);
    EXPECT_EQ(m_pQueue->GetReadyPicture(1)->GetBGStyle(), GetHUDRes()->GetBGStyle(1000437));
    // Two members give a count of two; the cooling test, with an empty member list, expects 0.
    EXPECT_EQ(m_pQueue->GetIndicatorCount(), 2);

    Tick(0);
    Tick(29000);
    EXPECT_TRUE(Operations().empty());
    // At 30100 ms the countdown has run out. The player is told why and the window quits the queue
    // itself, with no box to confirm.
    Tick(1100);
    EXPECT_EQ(Prompts(), std::vector<std::u16string>{GetHUDString("IDS_DLGINSTANCEQUEUE_TIME_OUT_NOT_READY")});
    EXPECT_EQ(Operations(), (std::vector<std::pair<uint32_t, uint32_t>>{{DlgInstanceQueue::kOpQuit, kQueueTestHelp}}));
}

TEST_F(DlgInstanceQueueTest, TheEnterButtonWaitsForEveryMemberAndTheEntryResets)
{
    // The local player is already in state 2, yet others are not, so the player's own ready answer
    // must not be enough to enable the button.
    m_Team.m_Members = {QueueMember(kQueueTestLocal, "Me", 2), QueueMember(7, "Ann", 2), QueueMember(8, "Bo", 1),
                        QueueMember(9, "Cy", 3), QueueMember(10, "Di", 1)};
    Answer(INLMSG_INSTANCE_QUEUE_PREPARE_RESPONSE, 0, kQueueTestHelp);
    // This answer starts with the character id, unlike the ones that Answer writes. It does not
    // touch the member list, so the test has to change the states itself.
    const auto ready = [this](uint32_t id, uint32_t result) {
        Notify(INLMSG_INSTANCE_QUEUE_READY_RESPONSE, [=](IMessageWriter& w) {
            w.WriteBits(id, 32);
            w.WriteBits(result, 8);
        });
    };
    ready(kQueueTestLocal, 0);
    EXPECT_EQ(m_pQueue->GetState(), DlgInstanceQueue::kReady);
    EXPECT_EQ(m_pQueue->GetOperateButton()->GetCaption(), GetHUDString("IDS_DLGINSTANCEQUEUE_BTN_ENTER"));
    EXPECT_FALSE(m_pQueue->GetOperateButton()->IsEnable()) << "two members are not ready";
    // Changed before the next notification, because the window takes the states from the list when
    // an answer arrives.
    for (INSTANCE_QUEUE_MEMBER& member : m_Team.m_Members)
        member.byState = 2;
    ready(7, 0);
    EXPECT_EQ(m_pQueue->GetState(), DlgInstanceQueue::kReady);
    ready(kQueueTestLocal, 0);
    ASSERT_TRUE(m_pQueue->GetOperateButton()->IsEnable());
    // The click sends the request and locks the button, so a second click cannot send another one
    // before the answer.
    m_pQueue->GetOperateButton()->Click();
    EXPECT_FALSE(m_pQueue->GetOperateButton()->IsEnable()) << "until the answer";
    EXPECT_EQ(Operations(), (std::vector<std::pair<uint32_t, uint32_t>>{{DlgInstanceQueue::kOpEnter, kQueueTestHelp}}));

    // A result other than 0 is a failure: the window stays and the player may try again.
    Notify(INLMSG_INSTANCE_QUEUE_ENTER_RESPONSE, [](IMessageWriter& w) {
        w.WriteBits(0, 32);
        w.WriteBits(3, 8);
    });
    EXPECT_TRUE(m_pQueue->GetOperateButton()->IsEnable()) << "a failure gives the button back";
    Notify(INLMSG_INSTANCE_QUEUE_ENTER_RESPONSE, [](IMessageWriter& w) {
        w.WriteBits(0, 32);
        w.WriteBits(0, 8);
    });
    // Success ends the queue altogether: the window is hidden, the state is reset and the team
    // spec is told to clear its members.
    EXPECT_FALSE(m_pQueue->IsVisible());
    EXPECT_EQ(m_pQueue->GetState(), DlgInstanceQueue::kNone);
    EXPECT_FALSE(m_pQueue->IsQueued());
    EXPECT_TRUE(m_Team.m_bCleared);
}

// The same button and the same box lead to two outcomes. While waiting for a group, OK sends the
// quit request; while waiting to re-queue, it closes the queue locally and sends nothing.
TEST_F(DlgInstanceQueueTest, TheCloseBoxQuitsLocallyWhileWaitingToRequeueAndAsksTheServerOtherwise)
{
    Answer(INLMSG_INSTANCE_QUEUE_REGISTER_RESPONSE, 0, kQueueTestHelp);
    EXPECT_EQ(m_pQueue->GetState(), DlgInstanceQueue::kWaiting);
    EXPECT_EQ(m_pQueue->GetStatusLabel()->GetCaption(), GetHUDString("IDS_DLGINSTANCEQUEUE_FINDING"));
    // Event 8 is raised twice in a row, as two quick clicks would do.
    m_pQueue->GetCloseButton()->RaisePlainEvent(8);
    m_pQueue->GetCloseButton()->RaisePlainEvent(8);
    EXPECT_EQ(OpenKyvBoxes(kScreenWorld).size(), 1u) << "one box at a time";
    EXPECT_EQ(PressBox(kKyvBoxOK), GetHUDString("IDS_DLGINSTANCEQUEUE_QUIT_CONFIRM"));
    EXPECT_EQ(Operations(), (std::vector<std::pair<uint32_t, uint32_t>>{{DlgInstanceQueue::kOpQuit, kQueueTestHelp}}));

    // A re-queue answer of 9 is a success too.
    ClearSent();
    // The quit request got no answer, so the window is still in the queue and goes from there into
    // the wait to re-queue.
    Requeued(9, 20);
    EXPECT_EQ(m_pQueue->GetState(), DlgInstanceQueue::kRequeueWait);
    EXPECT_EQ(m_pQueue->GetCountdown(), 20u);
    EXPECT_EQ(m_pQueue->GetStatusLabel()->GetCaption(), Countdown("IDS_DLGINSTANCEQUEUE_REQUEUE_TIME_FMT", 20));
    EXPECT_FALSE(m_pQueue->GetOperateButton()->IsEnable());
    m_pQueue->GetCloseButton()->RaisePlainEvent(8);
    PressBox(kKyvBoxOK);
    EXPECT_TRUE(Operations().empty());
    EXPECT_FALSE(m_pQueue->IsVisible());
    EXPECT_FALSE(m_pQueue->IsQueued());
    Tick(0);
    // One second past the 20 of the countdown. A timer left running after the local quit would act
    // here and show up as an operation.
    Tick(21000);
    EXPECT_TRUE(Operations().empty()) << "the countdown went with the queue";
}

TEST_F(DlgInstanceQueueTest, SigningUpAsksAndAnotherInstanceWhileWaitingIsOperationSeven)
{
    // Asked twice on purpose: the second request must not open another box over the first.
    m_pQueue->RequestSignUp(kQueueTestHelp);
    m_pQueue->RequestSignUp(kQueueTestHelp);
    ASSERT_EQ(OpenKyvBoxes(kScreenWorld).size(), 1u);
    EXPECT_EQ(PressBox(kKyvBoxOK), Named("IDS_DLGINSTANCEQUEUE_SIGNUP_FMT", "Cave"));
    Answer(INLMSG_INSTANCE_QUEUE_REGISTER_RESPONSE, 0, kQueueTestHelp);
    // The window waits for instance 12 now, so asking for 13 brings a different question and a
    // different operation code. The first sign-up is still in the recorded list, hence two entries
    // below.
    m_pQueue->RequestSignUp(kQueueTestOther);
    EXPECT_EQ(PressBox(kKyvBoxOK), GetHUDString("IDS_DLGINSTANCEQUEUE_RESIGNUP_MSGBOX"));
    EXPECT_EQ(Operations(), (std::vector<std::pair<uint32_t, uint32_t>>{{DlgInstanceQueue::kOpSignUp, kQueueTestHelp},
                                                                       {DlgInstanceQueue::kOpSignUpOther, kQueueTestOther}}));

    // Not from the maps 800 and 801, and nothing for id 0 or an unknown one.
    ClearSent();
    m_pQueue->RequestSignUp(0);
    m_pQueue->RequestSignUp(99);
    EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty());
    MapData map{};
    map.nMapId = 801;
    // The current map is set through the singleton that the window asks. The instance is known and
    // would be accepted on another map.
    CMapMgr::GetInstance()->SetCurrentMap(map, 801);
    m_pQueue->RequestSignUp(kQueueTestHelp);
    // The manager is shared by the whole process; dropping it keeps map 801 from reaching later
    // tests.
    CMapMgr::DestroyInstance();
    EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty());
    // Exactly one prompt, which also shows that id 0 and the unknown id were refused without a
    // message.
    EXPECT_EQ(Prompts(), std::vector<std::u16string>{GetHUDString("IDS_DLGINSTANCEQUEUE_MAP_ERROR")});
}

// The window and the mini map's indicator take turns: minimising hides the one and shows the
// other, and opening the window by any of the two ways used here reverses it.
TEST_F(DlgInstanceQueueTest, MinimisingHandsTheWindowToTheMiniMap)
{
    Answer(INLMSG_INSTANCE_QUEUE_REGISTER_RESPONSE, 0, kQueueTestHelp);
    m_pQueue->GetMinimizeButton()->RaisePlainEvent(8);
    EXPECT_FALSE(m_pQueue->IsVisible());
    CHUDWindow* indicator = m_pMiniMap->GetControl("DlgMiniMap_Btn_Instance");
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->IsVisible());
    EXPECT_TRUE(m_pMiniMap->GetControl("DlgMiniMap_FrmInstance")->IsVisible());
    m_pQueue->Show(true);
    EXPECT_FALSE(indicator->IsVisible());
    // The mini map's indicator opens the window again.
    m_pQueue->GetMinimizeButton()->RaisePlainEvent(8);
    ASSERT_TRUE(indicator->IsVisible());
    // GetControl gives the base window type; the cast relies on the layout defining this control
    // as a button.
    static_cast<CHUDButton*>(indicator)->Click();
    EXPECT_TRUE(m_pQueue->IsVisible());
    EXPECT_FALSE(indicator->IsVisible());
    // A logout ends the queue and does not merely hide the window.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pQueue->IsVisible());
    EXPECT_FALSE(m_pQueue->IsQueued());
}

TEST_F(DlgInstanceQueueTest, AnInstanceOpensWithinItsHours)
{
    // The seconds are set to 59 so that the comparison is shown to work in whole minutes: 21:30:59
    // still belongs to 21:30.
    const auto at = [](int weekday, int hour, int minute) {
        std::tm now{};
        now.tm_wday = weekday;
        now.tm_hour = hour;
        now.tm_min = minute;
        now.tm_sec = 59;
        return now;
    };
    // The start is "week,day,hour:minute" or "day,hour:minute" and the length is in seconds. Day 7
    // matches a tm_wday of 0, Sunday. From 20:30 with 3600 seconds the last open minute is 21:30;
    // with a length of 0 only the start minute is open. A missing time or an unknown period means
    // closed.
    const struct {
        const char* start;
        uint32_t length;
        std::tm now;
        bool open;
    } cases[] = {
        {"week,7,20:30", 3600, at(0, 20, 29), false}, {"week,7,20:30", 3600, at(0, 20, 30), true},
        {"week,7,20:30", 3600, at(0, 21, 30), true},  {"week,7,20:30", 3600, at(0, 21, 31), false},
        {"week,7,20:30", 3600, at(6, 20, 45), false}, {"week,1,20:30", 3600, at(1, 20, 45), true},
        {"day,8:00", 0, at(3, 8, 0), true},           {"day,8:00", 0, at(3, 8, 1), false},
        {"day,8:00", 0, at(3, 7, 59), false},         {"0", 0, at(3, 3, 0), true},
        {"", 0, at(3, 3, 0), true},                   {"day", 0, at(3, 0, 0), false},
        {"week,7", 60, at(0, 0, 0), false},           {"month,1,8:00", 60, at(0, 8, 0), false},
        {"day,800", 60, at(0, 0, 0), true}, // no colon: from midnight
    };
    for (const auto& c : cases) {
        InstanceHelpTemplate help{};
        std::strncpy(help.szStartTime, c.start, sizeof(help.szStartTime) - 1);
        help.nTimeLong = c.length;
        // The check is given the time as an argument, so it does not depend on when the tests run.
        // The streamed values name the failing case.
        EXPECT_EQ(DlgInstanceQueue::IsInstanceOpen(help, c.now), c.open)
            << c.start << " " << c.now.tm_wday << " " << c.now.tm_hour << ":" << c.now.tm_min;
    }
}

// Seven entries go in and two come out. Id 17 has used 2 of its 2 runs, 14 needs level 31, 15 is
// closed, 16 has no team intent and 99 is not in the tables; 12 and 13 remain.
TEST_F(DlgInstanceQueueTest, TheInstanceMenuListsWhatMayBeJoinedAndSignsUpWithAStatistic)
{
    m_Tables.AddHelp(14, "Low level", "0");
    m_Tables.m_Activities[14].nLimitLevel = 31;
    // Hour 25 never comes, so this instance is closed whatever the clock says during the test.
    m_Tables.AddHelp(15, "Closed", "day,25:00", 0);
    m_Tables.AddHelp(16, "No intent").nTeamIntentId = 0;
    // Tower, id 13, stands before Cave, id 12, so the order of the menu must come from sorting.
    // The second and third values are the runs used and the limit.
    m_Activities.m_Entries = {{kQueueTestOther, 0, 3, 0}, {kQueueTestHelp, 1, 2, 0}, {17, 2, 2, 0},
                              {14, 0, 1, 0},               {15, 0, 1, 0},             {16, 0, 1, 0},
                              {99, 0, 1, 0}};
    m_pQueue->ShowInstanceMenu();
    CHUDMenu* menu = m_pQueue->GetInstanceMenu();
    ASSERT_EQ(menu->GetItemCount(), 2);
    EXPECT_EQ(menu->GetItem(0)->GetCaption(), u"Cave") << "ascending ids";
    EXPECT_EQ(menu->GetItem(1)->GetCaption(), u"Tower");

    // Builds the message that choosing the second item would raise, with the item as object 0 and
    // its id as word 1, and hands it to the menu's own handler.
    CHUDNotifyMessage choice(kHUDEventMenuChoice, menu, menu->GetID());
    choice.SetObject(0, menu->GetItem(1));
    choice.SetWord(1, uint32_t(menu->GetItem(1)->GetID()));
    HUD_EVENT_HANDLER* handler = menu->GetEventHandler(kHUDEventMenuChoice);
    // Stops the test here if no handler is installed, as the next line would call an empty
    // function.
    ASSERT_TRUE(handler && handler->HasNative());
    handler->method(&choice);
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    // Just the statistic has been sent so far; the sign-up itself still waits for the box.
    ASSERT_EQ(sent.size(), 1u);
    logintest::CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_SEND_UICLICK_STAT));
    const std::string text = "InstanceBtnMenu_Tower";
    // The length on the wire includes the terminator: 21 characters give 22.
    EXPECT_EQ(read.U32(), text.size() + 1);
    std::string shown;
    // Stops after reading the terminating zero, so nothing may remain afterwards. The check of the
    // remaining bits ends the loop if the zero is missing.
    for (char ch; read.Remaining() >= 8 && (ch = char(read.Bits(8))) != 0;)
        shown += ch;
    EXPECT_EQ(shown, text);
    EXPECT_EQ(read.Remaining(), 0u);
    EXPECT_EQ(PressBox(kKyvBoxCancel), Named("IDS_DLGINSTANCEQUEUE_SIGNUP_FMT", "Tower"));

    // Nothing to join: the prompt instead of a menu.
    m_Activities.m_Entries = {{kQueueTestHelp, 2, 2, 0}};
    m_pQueue->ShowInstanceMenu();
    EXPECT_TRUE(Prompts().empty()) << "no entry below its limit: no menu and no message";
    // This entry has a run left, 0 of 1, but is refused for its level. That is the case that earns
    // the message, while an entry with no runs left is passed over silently.
    m_Activities.m_Entries = {{14, 0, 1, 0}};
    m_pQueue->ShowInstanceMenu();
    EXPECT_EQ(menu->GetItemCount(), 0);
    EXPECT_EQ(Prompts(), std::vector<std::u16string>{GetHUDString("IDS_DLGINSTANCEQUEUE_NO_INSTANCE_QUEUE")});
}

TEST_F(DlgInstanceQueueTest, RowsReadNamesWithinTheirFieldAndOpenTheNameMenu)
{
    const char* full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"; // 36 bytes, no terminator
    // The name fills the field, so the bytes after it belong to other members. Reading up to a
    // zero would add them to the label.
    m_Team.m_Members = {QueueMember(7, full, 0, 3)};
    Answer(INLMSG_INSTANCE_QUEUE_REGISTER_RESPONSE, 0, kQueueTestHelp);
    EXPECT_EQ(m_pQueue->GetNameLabel(0)->GetCaption(), std::u16string(full, full + 36));
    EXPECT_EQ(m_pQueue->GetNameLabel(1)->GetCaption(), u"");
    EXPECT_FALSE(m_pQueue->GetChatButton(1)->IsVisible());

    // Opening the name menu asks the server about the player's relation, which is the one message
    // expected.
    m_pQueue->GetChatButton(0)->Click();
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].GetEventId(), uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION));

    // Another member leaving refreshes the rows; the local player quits.
    m_Team.m_Members.clear();
    // Character 7 is not the local player, so the window reads the now empty list again and stays
    // open. The same answer with the local id below ends the queue.
    Notify(INLMSG_INSTANCE_QUEUE_QUIT_RESPONSE, [](IMessageWriter& w) { w.WriteBits(7, 32); });
    EXPECT_EQ(m_pQueue->GetNameLabel(0)->GetCaption(), u"");
    EXPECT_TRUE(m_pQueue->IsVisible());
    Notify(INLMSG_INSTANCE_QUEUE_QUIT_RESPONSE, [](IMessageWriter& w) { w.WriteBits(kQueueTestLocal, 32); });
    EXPECT_FALSE(m_pQueue->IsVisible());
    EXPECT_FALSE(m_pQueue->IsQueued());
}

} // namespace
