// The quest tracker on its layout: its controls, tracking and untracking
// with the numbers and the profile's list, the links' targets, the
// buttons' requests, the resize limits, the guide's button positions, the
// repeated path and the logout.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "MissionTestSupport.h"

#include "CharacterProfile.h"
#include "DlgInstanceQueue.h"
#include "GuideTestSupport.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDRadioButton.h"
#include "HUDRichLabel.h"
#include "HUDSystem.h"
#include "HUDTreeView.h"
#include "HUDTreeViewItem.h"
#include "MissionTrackGuiProxy.h"
#include "QuestTrackService.h"
#include "RichLabelElements.h"
#include "SpecPointers.h"
#include "UserProfile.h"

namespace {

using questtest::MakeQuestEntry;
using questtest::MissionTest;

// Puts a loaded, visible tracker before each test. A test adds quests to the data tables and the
// mission list with AddTracked, then passes them to the window with Track; SavedList and Numbers
// read back what the profile and the title labels hold.
class MissionTrackGuiProxyTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        m_pBed->WriteFile("HUD/DlgMissionTrack.xml", logintest::ReadSourceFile("DlgMissionTrack.xml"));
        const std::string profile = m_pBed->GameFolder() + "/MissionTrackTest.xml";
        // The tracker saves its quest ids in the character profile, so each test gets one in the
        // bed's own folder.
        ASSERT_EQ(GetCharacterProfile().Create(profile.c_str()), 1);
        BindQuestTrackWindows();
        m_pTrack = LoadWorld<MissionTrackGuiProxy>("DlgMissionTrack.xml");
        ASSERT_NE(m_pTrack, nullptr);
        m_pTrack->Show(true);
        // Drops whatever was sent while loading and showing the window, so the tests can count
        // messages from zero.
        ClearSent();
    }
    void TearDown() override
    {
        // Undoes the binding made in SetUp while the bed still stands.
        UnbindQuestTrackWindows();
        MissionTest::TearDown();
    }
    // A quest with one goal at the path and the hand-in at 'handIn'.
    QuestEntry& AddTracked(uint32_t id, int32_t goalPath, int32_t handIn, uint32_t state = 0)
    {
        QuestData& data = m_Quests.AddQuest(id, "Quest " + std::to_string(id));
        data.iCheckType1 = 1;
        data.iCheckPathId1 = goalPath;
        data.iCompleteQuestPathId = handIn;
        questtest::SetText(data.szCheckDesc1, "Goal");
        m_Missions.m_List.push_back(MakeQuestEntry(&data, state, {{0, 0}}));
        // The reference holds only until the next quest is added, since push_back may move the
        // entries. Tests that add several quests fetch them again through GetQuest.
        QuestEntry& quest = m_Missions.m_List.back();
        // MakeQuestEntry leaves the goal type unset; it is given the same value as iCheckType1 in
        // the quest's record.
        quest.stChecks[0].nGoalType = 1;
        // Marks the quest as wanted in the tracker. Clearing the flag and calling Track again
        // removes it.
        quest.nClientFlag = 1;
        return quest;
    }
    // One call serves for adding, refreshing and dropping: UpdateQuest decides from the entry's
    // current flag, state and goals.
    void Track(uint32_t id) { m_pTrack->UpdateQuest(m_Missions.GetQuest(id)); }
    std::vector<std::string> SavedList() const
    {
        std::vector<std::string> ids;
        GetCharacterProfile().GetStringList(MissionTrackGuiProxy::kProfileList, ids);
        return ids;
    }
    // The selection buttons' captions, in tree order.
    std::vector<std::u16string> Numbers() const
    {
        std::vector<std::u16string> captions;
        // Follows the tracker's own order and takes only radio buttons of type 0, the selection
        // buttons. A quest without a title label adds no caption, so comparing the whole list also
        // shows that each title is there.
        for (const MissionTrackGuiProxy::TrackedQuest& entry : m_pTrack->GetTrackedQuests())
            if (CHUDRichLabel* title = m_pTrack->FindTitleLabel(entry.questId))
                for (CHUDRichLabelParagraph* paragraph : title->GetParagraphs())
                    for (CHUDRichLabelElement* element : paragraph->GetElements())
                        if (auto* radio = dynamic_cast<CHUDRichLabelRadioBtn*>(element))
                            if (radio->GetType() == 0)
                                captions.push_back(radio->GetButton()->GetCaption());
        return captions;
    }

    MissionTrackGuiProxy* m_pTrack = nullptr;
};

// Cuts one control at a time out of the layout. The window must then refuse to load and name the
// member that stayed empty.
TEST_F(MissionTrackGuiProxyTest, TheTrackerNeedsEveryControl)
{
    EXPECT_EQ(MissionTrackGuiProxy::Instance(), m_pTrack);
    ASSERT_NE(GetQuestTrackService(), nullptr);
    const struct {
        const char* control;
        const char* member;
    } cases[] = {{"DlgMissionTrack_Button", "m_ui.m_pBtnTop"},
                 {"DlgMissionTrack_ChkShow", "m_ui.m_pChkShow"},
                 {"DlgMissionTrack_Size", "m_ui.m_pBtnSize"},
                 {"DlgMissionTrack_Trev", "m_ui.m_pTrev"},
                 {"DlgMissionTrack_BtnMisson", "m_ui.m_pBtnMission"},
                 {"DlgMissionTrack_Chkshow0", "m_ui.m_pChkShow0"},
                 {"DlgMissionTrack_BtnContinueLastPath", "m_ui.m_pBtnContinueLastPath"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Lines from the previous case must not satisfy this one.
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/DlgMissionTrackCut.xml", LayoutWithout("DlgMissionTrack.xml", c.control));
        EXPECT_EQ(LoadWorld<MissionTrackGuiProxy>("DlgMissionTrackCut.xml"), nullptr);
        // The text after the member name matters: with ", File" behind it, m_pChkShow cannot match
        // a line about m_pChkShow0. It stops before the line number, so edits to the window's
        // source do not break the test.
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File MissionTrackGuiProxy, Line "));
    }
}

// Follows three quests through adding, untracking, a cleared flag and logout. After each step the
// order numbers, the captions and the saved list must agree with one another.
TEST_F(MissionTrackGuiProxyTest, TrackingNumbersTheQuestsAndKeepsTheList)
{
    // No goals: nothing, even when flagged.
    QuestData& empty = m_Quests.AddQuest(300, "Empty");
    // This quest has the flag but no goals, so tracking it must leave the count at 0.
    m_Missions.m_List.push_back(MakeQuestEntry(&empty, 0));
    m_Missions.m_List.back().nClientFlag = 1;
    AddTracked(101, 11, 21);
    AddTracked(102, 12, 22);
    AddTracked(103, 13, 23);
    Track(300);
    EXPECT_EQ(m_pTrack->GetTrackedCount(), 0);
    for (uint32_t id : {101u, 102u, 103u})
        Track(id);
    ASSERT_EQ(m_pTrack->GetTrackedCount(), 3);
    EXPECT_EQ(m_pTrack->GetTree()->GetItemCount(), 3);
    EXPECT_EQ(Numbers(), (std::vector<std::u16string>{u"1", u"2", u"3"}));
    EXPECT_EQ(SavedList(), (std::vector<std::string>{"101", "102", "103"}));
    ASSERT_NE(m_pTrack->FindTitleLabel(102), nullptr);
    EXPECT_EQ(m_pTrack->FindTitleLabel(102)->GetWindowName(), "Quest102");

    // Dropping the middle one renumbers the rest and rewrites the list.
    m_pTrack->UntrackQuest(102);
    ASSERT_EQ(m_pTrack->GetTrackedCount(), 2);
    EXPECT_EQ(m_pTrack->FindTrackedQuest(101)->order, 1);
    // Orders start at 1 and have no gaps: with 102 gone, quest 103 moves from 3 to 2.
    EXPECT_EQ(m_pTrack->FindTrackedQuest(103)->order, 2);
    EXPECT_EQ(m_pTrack->FindTrackedQuest(102), nullptr);
    EXPECT_EQ(Numbers(), (std::vector<std::u16string>{u"1", u"2"}));
    EXPECT_EQ(SavedList(), (std::vector<std::string>{"101", "103"}));

    // A cleared flag drops the quest too.
    m_Missions.GetQuest(101)->nClientFlag = 0;
    // The flag alone changes nothing in the window; the update is what removes the quest.
    Track(101);
    EXPECT_EQ(m_pTrack->GetTrackedCount(), 1);
    EXPECT_EQ(m_pTrack->FindTrackedQuest(103)->order, 1);
    EXPECT_EQ(SavedList(), (std::vector<std::string>{"103"}));

    // Logout empties the tracker but leaves the list for the next login.
    m_pTrack->SetLastPathKeyWord(5);
    // The tracked quests, the tree and the last path are cleared together, with -1 standing for no
    // path. The profile must not be rewritten on this way, or the saved list would come out empty.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pTrack->GetTrackedCount(), 0);
    EXPECT_EQ(m_pTrack->GetTree()->GetItemCount(), 0);
    EXPECT_EQ(m_pTrack->GetLastPathKeyWord(), -1);
    EXPECT_EQ(SavedList(), (std::vector<std::string>{"103"}));
    // Without a path: message 13265, a bottom prompt without its record.
    const size_t prompts = Prompts();
    m_pTrack->OnContinueLastPath();
    EXPECT_EQ(Prompts(), prompts + 1);
}

TEST_F(MissionTrackGuiProxyTest, LinksLeadToTheHandInOnceTheGoalsAreMet)
{
    // The quest is put in the mission list but not tracked, so the links are resolved from the
    // list. Its goal lies at path 77 and its hand-in at 88.
    QuestEntry& quest = AddTracked(1203, 77, 88, 1);
    // A goal link carries "quest-path" in its id, a title link has the quest id in customData.
    // State 1 leads to the hand-in, 88, and state 0 to the goal, 77, even when the title's own id
    // says 88. For an unknown quest a goal link still has its own path to use, while a title link
    // gives no target.
    const struct {
        const char* name;
        uint32_t state;
        std::string id;
        int32_t customData;
        int32_t expected;
    } cases[] = {
        {"goal link, goals met", 1, "1203-77", 0, 88},
        {"goal link, running", 0, "1203-77", 0, 77},
        {"goal link, unknown quest", 0, "999-77", 0, 77},
        {"no dash", 0, "120377", 0, -1},
        {"too long a number", 0, "123456789012345-77", 0, -1},
        {"not a number", 0, "12x3-77", 0, -1},
        {"title, goals met", 1, "88", 1203, 88},
        {"title, running", 0, "88", 1203, 77},
        {"title, completed", 2, "88", 1203, -1},
        {"title, unknown quest", 0, "88", 999, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quest.nState = c.state;
        // Reset for each case, so that an expected -1 means the click set no path and is not a
        // leftover.
        m_pTrack->SetLastPathKeyWord(-1);
        m_pTrack->OnLinkClicked(c.id, c.customData);
        EXPECT_EQ(m_pTrack->GetLastPathKeyWord(), c.expected);
    }
}

// The arguments are quest id, button id and button type. Type 1 sends the teleport request, type 3
// a click statistic.
TEST_F(MissionTrackGuiProxyTest, ButtonsSendTheirRequests)
{
    m_pTrack->OnMarkButton(1203, 505, 1);
    m_pTrack->OnMarkButton(1203, 1203, 3);
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 2u);
    logintest::CFields bee(sent[0]);
    EXPECT_EQ(bee.U32(), 6u);
    EXPECT_EQ(bee.U32(), uint32_t(INLMSG_USE_BEE_FOR_QUEST));
    EXPECT_EQ(bee.U32(), 505u);
    // The request carries only the button's id, 505; the quest id 1203 is not sent.
    EXPECT_EQ(bee.Remaining(), 0u);
    logintest::CFields stat(sent[1]);
    EXPECT_EQ(stat.U32(), 6u);
    EXPECT_EQ(stat.U32(), uint32_t(INLMSG_SEND_UICLICK_STAT));
    // The length counts the terminator: "QTBT_CLOSEPLAYERS" has 17 characters, so 18 is sent.
    EXPECT_EQ(stat.U32(), 18u);
    std::string text;
    for (char ch; stat.Remaining() >= 8 && (ch = char(stat.Bits(8))) != 0;)
        text += ch;
    EXPECT_EQ(text, "QTBT_CLOSEPLAYERS");
    // The loop above has consumed the terminator, so nothing may follow the text.
    EXPECT_EQ(stat.Remaining(), 0u);
    // Unknown types do nothing.
    ClearSent();
    m_pTrack->OnMarkButton(1203, 1, 7);
    EXPECT_TRUE(Sent(EMessageRoute::ToServer, 6).empty());
}

// A type 2 button carries a team intent id. The intent is looked up among the instance records,
// and the click goes on only if a record and the queue window both exist.
TEST_F(MissionTrackGuiProxyTest, TheTeamFinderButtonSignsUpThroughTheInstanceQueue)
{
    InstanceHelpTemplate help{};
    help.nHelpId = 4;
    // The two ids differ on purpose: the button passes intent 9, and the queue must end up with
    // help id 4.
    help.nTeamIntentId = 9;
    std::snprintf(help.szName, sizeof(help.szName), "%s", "Cave");
    m_Quests.m_Helps.push_back(help);
    // Without the queue window nothing is asked.
    m_pTrack->OnMarkButton(1203, 9, 2);
    EXPECT_TRUE(Sent(EMessageRoute::ToServer, 6).empty());

    for (const char* layout : {"DlgInstanceTeam.xml", "MenuChatRightClick.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    DlgInstanceQueue* queue = LoadWorld<DlgInstanceQueue>("DlgInstanceTeam.xml");
    ASSERT_NE(queue, nullptr);
    // Loading the queue window may have sent messages of its own; the checks below count only
    // those from the clicks.
    ClearSent();
    // An intent without an instance: nothing.
    m_pTrack->OnMarkButton(1203, 8, 2);
    // Intent 8 matches no record, so neither a statistic nor a sign-up may result.
    EXPECT_TRUE(Sent(EMessageRoute::ToServer, 6).empty());
    EXPECT_EQ(queue->GetHelpId(), 0u);

    m_pTrack->OnMarkButton(1203, 9, 2);
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    logintest::CFields stat(sent[0]);
    EXPECT_EQ(stat.U32(), 6u);
    EXPECT_EQ(stat.U32(), uint32_t(INLMSG_SEND_UICLICK_STAT));
    // The text is "QuestTrack_" and the instance's name; 15 characters and the terminator make 16.
    EXPECT_EQ(stat.U32(), uint32_t(std::strlen("QuestTrack_Cave") + 1));
    std::string text;
    for (char ch; stat.Remaining() >= 8 && (ch = char(stat.Bits(8))) != 0;)
        text += ch;
    EXPECT_EQ(text, "QuestTrack_Cave");
    EXPECT_EQ(queue->GetHelpId(), 4u) << "the queue asks to sign up for the instance";
    CloseKyvBoxes(kScreenWorld);
}

// Dragging the grip at the lower left moves the left edge, so the width grows as the mouse goes
// left. Width is held between 100 and 500, height between 100 and 400.
TEST_F(MissionTrackGuiProxyTest, ResizingKeepsTheRightEdgeWithinTheLimits)
{
    const struct {
        // From 220 by 200, a drag of -50, 30 gives 270 by 230. A drag of -400, 300 would give 620
        // by 500 and is cut to 500 by 400; 400, -300 would go below zero and stops at 100 by 100.
        int32_t dx, dy, width, height;
    } cases[] = {{-50, 30, 270, 230}, {-400, 300, 500, 400}, {400, -300, 100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        // Each case starts from the same place and size. Relayout comes before the mouse input, so
        // that the grip lies at the new corner when it is pressed.
        m_pTrack->SetPos(HUD_POSITION(300, 100));
        m_pTrack->SetSize(HUD_SIZE(220, 200));
        m_pTrack->Relayout();
        const int32_t right = 300 + 220;
        // Four pixels inside the lower left corner, at 304, 296.
        const HUD_POSITION grip(300 + 4, 100 + 200 - 4);
        m_pBed->LeftDown(grip.x, grip.y);
        m_pBed->MouseMove(grip.x + c.dx, grip.y + c.dy);
        m_pBed->LeftUp(grip.x + c.dx, grip.y + c.dy);
        EXPECT_EQ(m_pTrack->GetSize().width, c.width);
        EXPECT_EQ(m_pTrack->GetSize().height, c.height);
        // The position must move with the width: at width 270 the left edge is at 250, at 500 it
        // is at 20.
        EXPECT_EQ(m_pTrack->GetPos().x + m_pTrack->GetSize().width, right);
        EXPECT_EQ(m_pTrack->GetPos().y, 100);
    }
}

TEST_F(MissionTrackGuiProxyTest, TheGuideFindsATeleportButtonOnlyInsideTheTracker)
{
    QuestData& data = m_Quests.AddQuest(1203, "Bees");
    data.iCheckType1 = 1;
    data.iCheckPathId1 = 77;
    data.iCompleteQuestPathId = 505;
    data.isUseBee = 1;
    m_Missions.m_List.push_back(MakeQuestEntry(&data, 1, {{0, 1}}));
    m_Missions.m_List.back().stChecks[0].nGoalType = 1;
    m_Missions.m_List.back().nClientFlag = 1;
    Track(1203);
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    // The answer for a mark that is not found: centred, but two screen heights down. On a screen
    // of 1024 by 768 that is 512, 1536, a point no visible button can have.
    const HUD_POSITION none(screen.width / 2, screen.height * 2);

    const HUD_POSITION at = m_pTrack->GetMarkScreenPos("T1I505");
    const HUD_RECT bounds = m_pTrack->GetScreenRect();
    EXPECT_FALSE(at.x == none.x && at.y == none.y);
    EXPECT_GE(at.x, bounds.x);
    EXPECT_LE(at.x, bounds.x + bounds.width);
    EXPECT_GE(at.y, bounds.y);
    EXPECT_LE(at.y, bounds.y + bounds.height);
    // The selection button by the quest id, too.
    const HUD_POSITION select = m_pTrack->GetMarkScreenPos("T0I1203");
    EXPECT_FALSE(select.x == none.x && select.y == none.y);
    // A guide label of target type 16 points at the mark.
    EXPECT_EQ(guidetest::TargetOf(16, "T1I505"), guidetest::GuidePoint(at.x, at.y));

    // Type and id must both match: 999 has the right type but no button, and T2I505 has a known id
    // under the wrong type. Malformed text gets the same answer.
    for (const char* text : {"T1I999", "T2I505", "junk", ""}) {
        SCOPED_TRACE(text);
        const HUD_POSITION missing = m_pTrack->GetMarkScreenPos(text);
        EXPECT_EQ(missing.x, none.x);
        EXPECT_EQ(missing.y, none.y);
    }
    // A tracker shorter than its grip leaves the button outside.
    m_pTrack->SetSize(HUD_SIZE(m_pTrack->GetSize().width, 10));
    const HUD_POSITION folded = m_pTrack->GetMarkScreenPos("T1I505");
    EXPECT_EQ(folded.x, none.x);
    EXPECT_EQ(folded.y, none.y);
    EXPECT_EQ(guidetest::TargetOf(16, "T1I505"), guidetest::NoTarget());
}

TEST_F(MissionTrackGuiProxyTest, SelectingAQuestChecksItsButtonAndFinishedQuestsFold)
{
    AddTracked(101, 11, 21);
    AddTracked(102, 12, 22);
    // Only path 11 has a place record. Quest 101 leads there and can be selected; quest 102 leads
    // to path 12 and cannot.
    m_Quests.m_Places[11] = KeyWord{};
    m_Quests.m_Places[11].nId = 11;
    for (uint32_t id : {101u, 102u})
        Track(id);
    m_pTrack->SelectQuest(101);
    EXPECT_EQ(m_pTrack->GetCurrentQuest(), 101);
    // No place for the second: the current quest stays.
    m_pTrack->SelectQuest(102);
    EXPECT_EQ(m_pTrack->GetCurrentQuest(), 101);
    CHUDRichLabel* title = m_pTrack->FindTitleLabel(101);
    ASSERT_NE(title, nullptr);
    bool checked = false;
    for (CHUDRichLabelParagraph* paragraph : title->GetParagraphs())
        for (CHUDRichLabelElement* element : paragraph->GetElements())
            if (auto* radio = dynamic_cast<CHUDRichLabelRadioBtn*>(element))
                if (radio->GetType() == 0)
                    checked = radio->GetButton()->GetCheck() != 0;
    EXPECT_TRUE(checked);
    // Untracking the current quest forgets it.
    m_pTrack->UntrackQuest(101);
    EXPECT_EQ(m_pTrack->GetCurrentQuest(), 0);

    // A quest past state 0 folds to its title, unless a goal has type 9.
    QuestEntry* second = m_Missions.GetQuest(102);
    // Quest 101 is gone by now, so quest 102 is the tree's item 0 in the checks below.
    second->nState = 1;
    Track(102);
    CHUDTreeView* tree = m_pTrack->GetTree();
    EXPECT_FALSE(tree->IsExpanded(tree->GetItem(0)));
    EXPECT_EQ(m_pTrack->GetExpandAllBox()->GetCheck(), 0);
    // Opened by hand before the second update. With a goal of type 9 that update must leave the
    // item open, where the previous one folded it.
    tree->ExpandItem(tree->GetItem(0));
    second->stChecks[2].nGoalType = 9;
    Track(102);
    EXPECT_TRUE(tree->IsExpanded(tree->GetItem(0)));
    // The box for all quests follows the items: cleared when the only quest was folded, checked
    // now that it is open.
    EXPECT_EQ(m_pTrack->GetExpandAllBox()->GetCheck(), 1);
}

} // namespace
