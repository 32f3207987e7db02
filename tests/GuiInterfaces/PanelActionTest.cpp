// The action panel on its layout: the slots of the action records in their
// groups and rows, the titles above the groups, the scroll bar, the look-up
// of an action's slot object, and what each kind of action does or refuses.
#include "PlayerPanelTestSupport.h"

#include "DlgAction.h"
#include "DlgFastRide.h"
#include "DlgTarget.h"
#include "HUDDialog.h"
#include "HUDFrame.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HUDLabel.h"
#include "HUDScrollBar.h"
#include "HUDSlot.h"
#include "PanelAction.h"
#include "DlgStallHost.h"
#include "SlotObject.h"

namespace {

using paneltest::PlayerPanelTest;

// RowTop builds on this size: together with the gap of 4 it makes a row 36 pixels high, the step
// the scroll bar is expected to take.
constexpr int32_t kSlotSize = 32;
constexpr int32_t kGap = PanelAction::kGap;
// Byte offset 188 turned into an index of 32-bit words, 47, as SetWordAt is given a word's index
// and not its byte offset.
constexpr int kWordLifeState = 188 / 4;

// Rows count from 0 and a gap lies above the first one: row 0 is at 4, row 1 at 4 + 36 = 40, row 6
// at 4 + 6 x 36 = 220.
int32_t RowTop(int32_t row)
{
    return kGap + row * (kSlotSize + kGap);
}

// A test fills the action tables first and calls LoadPanel afterwards, because the groups show the
// records that were there at loading. To see other records the window has to be loaded again.
class PanelActionTest : public PlayerPanelTest {
protected:
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        // Both files have to be in place before LoadPanel. One test later overwrites the second
        // with a layout that lacks a control.
        WriteLayouts({"DlgAction.xml", "DlgAction_pnl.xml"});
    }
    void TearDown() override
    {
        // SetTarget makes the target frame with new and the fixture owns it, so it is deleted
        // here, before the base fixture takes down its own part. In a test that selected no target
        // the pointer is null and the delete does nothing.
        delete m_pTarget;
        m_pTarget = nullptr;
        PlayerPanelTest::TearDown();
    }
    // Base actions 1.., invitations 101.., faces 201.. in list order.
    void AddActions(int base, int invites, int faces)
    {
        // The three loops fix the order of m_ActionList, which tests index directly: with 6 base
        // actions and 2 faces, entry 5 is base action 6 and entry 6 is face 201.
        for (int i = 0; i < base; ++i)
            m_Tables.AddAction(uint32_t(1 + i), PanelAction::kTypeBase, 0, 1002);
        for (int i = 0; i < invites; ++i)
            m_Tables.AddAction(uint32_t(101 + i), PanelAction::kTypeInvite, uint32_t(2 + i), 1003);
        // The third argument, 40 for the first face and 41 for the second, is the operation that
        // the emotion request has to carry.
        for (int i = 0; i < faces; ++i)
            m_Tables.AddAction(uint32_t(201 + i), PanelAction::kTypeFace, uint32_t(40 + i), 1002);
    }
    // Whatever the window sends while loading is dropped, so that a test counts its own requests.
    // The result is null when the layout could not be loaded, so callers check it before they
    // touch a group.
    PanelAction* LoadPanel()
    {
        m_pAction = LoadWorld<DlgAction>("DlgAction.xml");
        ClearSent();
        return m_pAction ? m_pAction->GetPanel() : nullptr;
    }
    // The target frame learns the selection from the selection event.
    void SetTarget(uint64_t id)
    {
        // The frame has to exist before the selection event goes out, otherwise it would not learn
        // the target. Later calls use the same frame again.
        if (!m_pTarget)
            m_pTarget = new DlgTarget();
        Notify(INLMSG_OBJECT_SELECTD, [id](IMessageWriter& w) { w.WriteBits64(id, 64); });
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the
        // wrong target.
        ASSERT_EQ(m_pTarget->GetTargetId(), id);
    }
    // The emotion requests: target, operation, flag bit and send flags.
    struct Emotion {
        uint64_t target;
        uint32_t operation, flag, sendFlags;
    };
    std::vector<Emotion> Emotions() const
    {
        std::vector<Emotion> emotions;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            // The fields have to be read in the order they were written: a leading word that is
            // skipped, the request id, then for an emotion 64 bits of target, 32 of operation and
            // a single flag bit.
            logintest::CFields read(m);
            read.U32();
            if (read.U32() != INLMSG_CAHR_REQUEST_EMOTION)
                continue;
            Emotion e;
            e.target = read.Bits(64);
            e.operation = read.U32();
            e.flag = uint32_t(read.Bits(1));
            e.sendFlags = m.m_Flags;
            // Nothing may follow the flag bit, so a field added to the request shows up here.
            EXPECT_EQ(read.Remaining(), 0u);
            emotions.push_back(e);
        }
        return emotions;
    }
    DlgAction* m_pAction = nullptr;
    DlgTarget* m_pTarget = nullptr;
};

TEST_F(PanelActionTest, EightBaseActionsPutTheInvitationTitleOnRowThree)
{
    AddActions(8, 2, 1);
    // The noble action belongs to none of the three groups: their sizes stay 8, 2 and 1 although
    // the list holds twelve records.
    m_Tables.AddAction(900, PanelAction::kTypeNoble, 1);
    PanelAction* panel = LoadPanel();
    ASSERT_NE(panel, nullptr);
    const auto& base = panel->GetGroup(1);
    const auto& invites = panel->GetGroup(2);
    const auto& faces = panel->GetGroup(3);
    ASSERT_EQ(base.size(), 8u);
    ASSERT_EQ(invites.size(), 2u);
    ASSERT_EQ(faces.size(), 1u);
    // Seven base slots on row 1 in the template columns, the eighth on row 2.
    for (int32_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const HUD_RECT& rect = base[size_t(k)]->GetRect();
        EXPECT_EQ(rect.y, RowTop(1 + k / 7));
        // Seven columns 38 pixels apart, starting at 6: slot 6 is at x = 234, and slot 7 starts
        // the next row at x = 6 again.
        EXPECT_EQ(rect.x, 6 + (k % 7) * 38);
        EXPECT_EQ(rect.width, kSlotSize);
        EXPECT_EQ(base[size_t(k)]->GetTag(), PanelAction::kDragKind);
        ASSERT_NE(base[size_t(k)]->GetObject(), nullptr);
        EXPECT_EQ(base[size_t(k)]->GetObject()->GetKind(), kSlotRecord);
    }
    // Base slots take rows 1 and 2, so row 3 is left for the invitation title and the invitations
    // start on row 4. In the same way row 5 is left for the face title, and the faces start on row
    // 6.
    EXPECT_EQ(invites[0]->GetRect().y, RowTop(4));
    EXPECT_EQ(invites[1]->GetRect().y, RowTop(4));
    EXPECT_EQ(invites[0]->GetObject()->GetIconStyleId(), 1003);
    EXPECT_EQ(faces[0]->GetRect().y, RowTop(6));
    // Each title stands above its group as the base title does in the layout.
    const int32_t labelOffset = kSlotSize + 2 * kGap - 8;
    // The offsets come to 32 and 34, so the titles over row 1, whose top is 40, stand at 40 - 32 =
    // 8 and 40 - 34 = 6.
    const int32_t frameOffset = kSlotSize + 2 * kGap - 6;
    // Titles are counted from 0 but groups from 1, hence the i + 1 below.
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int32_t top = panel->GetGroup(i + 1).front()->GetRect().y;
        EXPECT_EQ(panel->GetGroupLabel(i)->GetRect().y, top - labelOffset);
        EXPECT_EQ(panel->GetGroupFrame(i)->GetRect().y, top - frameOffset);
        EXPECT_EQ(panel->GetGroupLabel(i)->GetRect().x, 6);
    }
    // The bottom of the last face slot (6 x 36 + 4 + 32 = 252) passes the
    // panel's 222 + 1: the bar scrolls one row a step over 256 pixels.
    CHUDScrollBar* bar = panel->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVisible());
    int32_t minimum = -1, maximum = -1;
    bar->GetScrollRange(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    // 220 + 32 + 4 = 256: the range ends one gap below the last slot.
    EXPECT_EQ(maximum, RowTop(6) + kSlotSize + kGap);
    EXPECT_EQ(bar->GetPageSize(), 222);
    EXPECT_EQ(bar->GetStep(), kSlotSize + kGap);
    EXPECT_EQ(bar->GetParent(), m_pAction);
    EXPECT_EQ(bar->GetRect().height, 220);
    // The range goes 256 - 222 = 34 pixels beyond one page, less than the 36 asked for. The check
    // below therefore compares with the position the bar reports and not with 36.
    bar->SetScrollPos(36);
    ASSERT_GT(bar->GetScrollPos(), 0);
    paneltest::Fire(bar, 122);
    EXPECT_EQ(panel->GetClientOffset().y, -bar->GetScrollPos());
}

TEST_F(PanelActionTest, EmptyGroupsMoveTheNextGroupUpAndLeaveTheTitles)
{
    const struct {
        int base, invites, faces;
        // A row of -1 means that the case has no invitations to look at. In the first case the
        // base group is empty, so the invitations move up to row 1, row 2 holds the next title and
        // the face follows on row 3.
        int32_t inviteRow, faceRow;
    } cases[] = {{0, 2, 1, 1, 3}, {3, 0, 2, -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        // The window of the case before has to go before a new one is loaded from the new lists.
        // In the first pass there is none yet.
        if (m_pAction)
            GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pAction, true);
        m_Tables.m_Actions.clear();
        // The list is emptied together with the records, as the ids start from the same numbers in
        // each case.
        m_Tables.m_ActionList.clear();
        AddActions(c.base, c.invites, c.faces);
        PanelAction* panel = LoadPanel();
        ASSERT_NE(panel, nullptr);
        if (c.inviteRow >= 0) {
            // Calling front() on an empty group would be undefined, so the row is looked at just
            // where the case has invitations.
            EXPECT_EQ(panel->GetGroup(2).front()->GetRect().y, RowTop(c.inviteRow));
        }
        EXPECT_EQ(panel->GetGroup(3).front()->GetRect().y, RowTop(c.faceRow));
        for (int32_t i = 0; i < 3; ++i) {
            // The titles keep the places 8 and 6 that belong to a group on row 1, even where their
            // own group starts further down.
            EXPECT_EQ(panel->GetGroupLabel(i)->GetRect().y, 8);
            EXPECT_EQ(panel->GetGroupFrame(i)->GetRect().y, 6);
        }
        // The lowest slot of the first case ends at 112 + 32 = 144, well within the panel's 222,
        // so no bar is needed.
        EXPECT_FALSE(panel->GetScrollBar()->IsVisible());
    }
}

// An action picked up from its slot and put down on a shortcut bar slot,
// both with the mouse: the server is asked to put the action in that place.
// Put down on anything else, nothing is asked.
TEST_F(PanelActionTest, AnActionDraggedOntoAShortcutSlotAsksForThatPlace)
{
    AddActions(3, 0, 1);
    PanelAction* panel = LoadPanel();
    ASSERT_NE(panel, nullptr);
    m_pAction->SetPos(HUD_POSITION(0, 0));
    m_pAction->Show(true);
    // A shortcut bar slot (the bars' drag kind 7, its place 5 on the bar)
    // in a window of its own beside the action window.
    auto* bar = new CHUDDialog(nullptr, -1, HUD_RECT(700, 500, 100, 60));
    bar->SetWindowName("ShortcutHost");
    ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(bar));
    bar->Show(true);
    auto* shortcut = new CHUDSlot(bar, 30005, HUD_RECT(10, 10, 32, 32));
    // The kind and the index set here come back as the last two words of the expected request.
    shortcut->SetSlotKind(7);
    shortcut->SetSlotIndex(5);
    // The second base slot, which holds the action with id 2.
    CHUDSlot* action = panel->GetGroup(1)[1];
    // The mouse works in screen coordinates while a slot's own rectangle is relative to its
    // parent, so the centre is taken from the screen rectangle.
    const auto centre = [](CHUDWindow* window) {
        const HUD_RECT rect = window->GetScreenRect();
        return HUD_POSITION(rect.x + rect.width / 2, rect.y + rect.height / 2);
    };
    const struct {
        const char* what;
        CHUDWindow* onto;
        // The words of each expected request. An empty list means that the drop must not send
        // anything.
        std::vector<std::vector<uint32_t>> sent;
    } cases[] = {
        {"a shortcut slot", shortcut, {{6, INLMSG_SPELL_REQUESTEXCHANGESLOTS, 16, 2, 7, 5}}},
        {"another action", panel->GetGroup(1)[2], {}},
        {"its own slot", action, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSent();
        const HUD_POSITION from = centre(action), to = centre(c.onto);
        // The move and the second press are queued before the first press, because picking up
        // enters a drag loop that runs inside that press. Input given afterwards would come too
        // late for it. The checks below make sure that the queued step was used and the loop has
        // ended.
        m_pBed->QueueInput([&] {
            m_pBed->MouseMove(to.x, to.y);
            m_pBed->LeftDown(to.x, to.y);
        });
        m_pBed->MouseMove(from.x, from.y);
        m_pBed->LeftDown(from.x, from.y);
        m_pBed->LeftUp(to.x, to.y);
        EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
        EXPECT_EQ(GetWindowManager()->IsInDragLoop(), 0);
        std::vector<std::vector<uint32_t>> sent;
        for (const worldtest::Request& request : Requests())
            sent.push_back(request.words);
        EXPECT_EQ(sent, c.sent);
    }
}

TEST_F(PanelActionTest, ThePanelNeedsEveryControl)
{
    AddActions(1, 1, 1);
    const struct {
        const char* control;
        // The text holds the checked expression and its line in PanelAction, so moving those
        // checks means changing these strings too.
        const char* line;
    } cases[] = {
        {"DlgAction_Pnl_Slot3", "Load Control Failed m_pSlotArray[nIdx], File GuiInterfaces/PanelAction, Line 75"},
        {"DlgAction_Pnl_LblBase", "Load Control Failed m_ui.m_pLblBase, File GuiInterfaces/PanelAction, Line 85"},
        {"DlgAction_Pnl_LblFace", "Load Control Failed m_ui.m_pLblFace, File GuiInterfaces/PanelAction, Line 91"},
        {"DlgAction_Pnl_FrmTitleBG_1",
         "Load Control Failed m_ui.m_pFrmTitleBG_1, File GuiInterfaces/PanelAction, Line 97"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Without this, a line left from the case before could satisfy the check.
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/DlgAction_pnl.xml", LayoutWithout("DlgAction_pnl.xml", c.control));
        EXPECT_EQ(LoadPanel(), nullptr);
        EXPECT_TRUE(ConsoleHas(c.line));
    }
}

TEST_F(PanelActionTest, TheWindowFindsAnActionsObjectAndSetsTheRideIcon)
{
    AddActions(8, 1, 1);
    PanelAction* panel = LoadPanel();
    ASSERT_NE(panel, nullptr);
    // Id 201 is the first face, id 7 the seventh base action at index 6, and id 55 lies in no
    // group, which gives null.
    EXPECT_EQ(m_pAction->FindActionObject(201), panel->GetGroup(3)[0]->GetObject());
    EXPECT_EQ(m_pAction->FindActionObject(7), panel->GetGroup(1)[6]->GetObject());
    EXPECT_EQ(m_pAction->FindActionObject(55), nullptr);
    // A slot without object lets the search go on in the next group.
    panel->GetGroup(1)[0]->SetObject(nullptr);
    // The search goes by the slots' window data. The invitation slot now carries the id 1 as well,
    // so it is found once the base slot with that id has no object to give.
    panel->GetGroup(2)[0]->SetWindowData(1);
    EXPECT_EQ(panel->FindActionObject(1), panel->GetGroup(2)[0]->GetObject());

    // The icon given here lands on the object of action 7. The logout message brings back 1002,
    // the icon from the action's record.
    m_pAction->SetActionIcon(1003);
    EXPECT_EQ(m_pAction->FindActionObject(7)->GetIconStyleId(), 1003);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pAction->FindActionObject(7)->GetIconStyleId(), 1002);
}

TEST_F(PanelActionTest, FaceActionsSendTheEmotionToTheTarget)
{
    AddActions(6, 0, 2);
    PanelAction* panel = LoadPanel();
    ASSERT_NE(panel, nullptr);
    // No target: the id 0.
    paneltest::Fire(panel->GetGroup(3)[0], kSlotEventRightClick);
    // The id needs more than 32 bits, so a target cut to 32 bits on its way would be noticed.
    SetTarget(0x500000009ull);
    paneltest::Fire(panel->GetGroup(3)[1], kSlotEventRightClick);
    // Base action 6 goes to nobody, with flag 1.
    m_pAction->ExecuteAction(m_Tables.m_ActionList[5]);
    const auto emotions = Emotions();
    ASSERT_EQ(emotions.size(), 3u);
    EXPECT_EQ(emotions[0].target, 0u);
    EXPECT_EQ(emotions[0].operation, 40u);
    EXPECT_EQ(emotions[0].flag, 0u);
    EXPECT_EQ(emotions[0].sendFlags, 1u);
    EXPECT_EQ(emotions[1].target, 0x500000009ull);
    EXPECT_EQ(emotions[1].operation, 41u);
    EXPECT_EQ(emotions[2].target, 0u);
    EXPECT_EQ(emotions[2].flag, 1u);
    EXPECT_EQ(emotions[2].sendFlags, 1u);

    // While dead only the death message shows.
    ClearSent();
    TakeMessages();
    // The value 2 in this word makes the player count as dead.
    m_World.m_Player.SetWordAt(kWordLifeState, 2);
    paneltest::Fire(panel->GetGroup(3)[0], kSlotEventRightClick);
    EXPECT_TRUE(Emotions().empty());
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{12000});
}

TEST_F(PanelActionTest, InvitationsNeedAnotherPlayerAsTarget)
{
    AddActions(0, 1, 0);
    PanelAction* panel = LoadPanel();
    ASSERT_NE(panel, nullptr);
    // The character is stored under the id that the last case selects. The monster's id has no
    // such entry.
    m_World.m_Others[0x300000044ull] = logintest::MakeChar(0x44, "Other");
    const struct {
        const char* what;
        bool target;
        uint64_t id;
        // A refusal shows exactly one message and sends nothing, while an accepted invitation
        // sends one request without a message.
        std::vector<uint32_t> messages;
        size_t requests;
    } cases[] = {
        {"no target", false, 0, {16501}, 0},
        {"myself", true, kPlayerId, {16502}, 0},
        {"a monster", true, 0x200000005ull, {16504}, 0},
        {"another player", true, 0x300000044ull, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSent();
        TakeMessages();
        // The selection stays from case to case, so the case without a target has to come first.
        if (c.target)
            SetTarget(c.id);
        m_pAction->ExecuteAction(m_Tables.m_ActionList[0]);
        EXPECT_EQ(TakeMessages(), c.messages);
        EXPECT_EQ(RequestIds().size(), c.requests);
    }
}

TEST_F(PanelActionTest, BaseActionsWithoutTargetOrThingToPickUpRefuse)
{
    AddActions(5, 0, 0);
    // Added after the five base actions, this record has index 5 in the list.
    m_Tables.AddAction(900, PanelAction::kTypeNoble, 1);
    PanelAction* panel = LoadPanel();
    ASSERT_NE(panel, nullptr);
    const struct {
        // An index into m_ActionList and not an action id: index 3 is base action 4.
        size_t record;
        std::vector<uint32_t> messages;
    } cases[] = {{0, {15213}}, {3, {16501}}, {4, {16501}}, {5, {18815}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        ClearSent();
        TakeMessages();
        m_pAction->ExecuteAction(m_Tables.m_ActionList[c.record]);
        EXPECT_EQ(TakeMessages(), c.messages);
        EXPECT_TRUE(RequestIds().empty());
    }
    // Viewing a target without a record.
    SetTarget(0x200000005ull);
    // The same record gave 16501 while nothing was selected. With an id selected that has no
    // character behind it, the message is 16505.
    m_pAction->ExecuteAction(m_Tables.m_ActionList[3]);
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{16505});
    // Opening a stall goes to the stall window, which asks the server.
    auto* stall = new DlgStallHost();
    // The stall window has to exist before the action runs, since the request comes from there.
    // The exact comparison also shows that nothing was sent since the loop last cleared the
    // requests.
    m_pAction->ExecuteAction(m_Tables.m_ActionList[2]);
    EXPECT_EQ(RequestIds(), std::vector<uint32_t>{INLMSG_PERSONALSHOP_OPERATION});
    // The test made this window itself and hands it to no screen, so it deletes it.
    delete stall;
    // A null record has to be ignored: the test passes if the call returns.
    m_pAction->ExecuteAction(nullptr);
}

} // namespace
