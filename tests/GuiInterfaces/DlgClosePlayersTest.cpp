// The nearby-players list on its layout: the request, the server's answer
// (bounded by its payload), nearest first, the pages, the column sorts, the
// actions on the selected row through the buttons and the menu, the
// refresh and the logout.
#include "WorldWindowTestSupport.h"

#include <map>

#include "ChatTestSupport.h"
#include "DlgClosePlayers.h"
#include "DlgPlayerHint.h"
#include "HUDButton.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMenu.h"
#include "HUDRichLabel.h"
#include "PlayerController.h"

namespace {

using logintest::CFields;
using worldtest::Request;
using worldtest::WorldWindowTest;

class CPlacedPlayer final : public CGameObjectBase {
public:
    explicit CPlacedPlayer(const LTVector& at) : m_Position(at) {}
    void GetPosition(LTVector& position) override { position = m_Position; }
    LTVector m_Position;
};

// Other players: their records and, for those in view, their places.
class CNearbyObjects final : public CServerObjectMgr {
public:
    // Keyed by the 64-bit id that the dialog looks up. Erasing an entry makes the later lookups
    // return null, which is how the tests let a listed player's record disappear.
    std::map<uint64_t, CHAR_DATA> m_Records;
    // Separate from m_Records, so a player can have a record and no position. Map nodes do not
    // move, so a pointer from GetOtherPlayer stays good while other players are added.
    std::map<uint64_t, CPlacedPlayer> m_Placed;
    CHAR_DATA m_Player{};
    const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
    const CHAR_DATA* GetOtherPlayerCharData(uint64_t id) override
    {
        auto it = m_Records.find(id);
        return it == m_Records.end() ? nullptr : &it->second;
    }
    CGameObjectBase* GetOtherPlayer(uint64_t id) override
    {
        auto it = m_Placed.find(id);
        return it == m_Placed.end() ? nullptr : &it->second;
    }
    // Adding an id again replaces its record. The division turns byte offset 708 into word index
    // 177, where the attack value is written. Add sets no position: a test that needs one puts it
    // into m_Placed itself.
    void Add(uint32_t id, const char* name, uint32_t level, uint32_t attack, const char* gang = "")
    {
        CHAR_DATA record = logintest::MakeChar(id, name, 1, level);
        record.SetWordAt(708 / 4, attack);
        std::strncpy(record.szGangName, gang, sizeof(record.szGangName) - 1);
        m_Records[id] = record;
    }
};

// Runs the dialog against m_Nearby. A test fills in records, feeds a server notification through
// Answer, then compares the dialog's rows, its controls and the requests it sent.
class DlgClosePlayersTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // The base set-up has already run, so this pointer replaces whatever manager it installed.
        // The dialog is loaded afterwards and meets the records of this fixture.
        g_pServerObjectMgr = &m_Nearby;
        m_Nearby.m_Player = logintest::MakeChar(1, "Own");
        m_pDialog = LoadWorld<DlgClosePlayers>("DlgClosePlayers.xml");
        ASSERT_NE(m_pDialog, nullptr);
        // Drops whatever was sent while loading, so the request counts in the tests start from
        // zero.
        ClearSent();
    }
    // The chat manager is a singleton that outlives the test, and one test attaches chat windows
    // to it. It is reset before the base takes the rest down.
    void TearDown() override
    {
        CChatMgr::GetInstance()->Reset();
        WorldWindowTest::TearDown();
    }
    // The server's answer: {count, then the 64-bit values}.
    void Answer(const std::vector<uint64_t>& values, uint32_t count = ~0u)
    {
        // The payload is a 32-bit count followed by 64-bit values. A value holds the player id in
        // its low half and the team in its high half: (77 << 32) | 1 lists player 1 in team 77,
        // and a plain 3 lists player 3 without a team.
        Notify(INLMSG_NTFY_CLOSE_PLAYER, [&](IMessageWriter& w) {
            w.WriteBits(count == ~0u ? uint32_t(values.size()) : count, 32);
            for (uint64_t v : values)
                w.WriteBits64(v, 64);
        });
    }
    // Makes players 100, 101 and so on, with levels rising from 10 and attacks falling from 500.
    // It adds to m_Nearby without clearing it, so a caller that wants just these players empties
    // the records first.
    void AnswerPlayers(uint32_t count)
    {
        std::vector<uint64_t> values;
        for (uint32_t i = 0; i < count; ++i) {
            const std::string name = "P" + std::to_string(100 + i);
            m_Nearby.Add(100 + i, name.c_str(), 10 + i, 500 - i);
            values.push_back(100 + i);
        }
        Answer(values);
    }
    bool Enabled(const char* name) { return m_pDialog->GetButton(name)->IsEnable(); }
    // Reads the dialog's own row data, not the list view's cells. A comparison therefore checks
    // the sorted data, while captions and row counts are checked separately.
    std::vector<std::u16string> Names() const
    {
        std::vector<std::u16string> names;
        for (const ClosePlayerRow& row : m_pDialog->m_Rows)
            names.push_back(row.strName);
        return names;
    }
    // Selects a row of the page on show, then delivers event 117 by hand, because the dialog
    // learns of the selection from that handler. The order matters: the handler must find the new
    // selection in place. A failed ASSERT here leaves just this helper, so a caller should check
    // the selection itself before relying on it.
    void Select(int32_t rowIndex)
    {
        CHUDListView* list = m_pDialog->GetListView();
        list->SetSelectedRow(list->GetItemAt(rowIndex, 0));
        // The list view reports the selection (event 117).
        HUD_EVENT_HANDLER* handler = list->GetEventHandler(117);
        ASSERT_TRUE(handler && handler->HasNative());
        CHUDNotifyMessage selected(117, list, list->GetID());
        handler->method(&selected);
    }
    // g_pServerObjectMgr points at this member, so lookups through that pointer are valid only
    // while the fixture lives.
    CNearbyObjects m_Nearby;
    DlgClosePlayers* m_pDialog = nullptr;
};

TEST_F(DlgClosePlayersTest, EveryControlIsBound)
{
    // Takes one control at a time out of a copy of the layout. Loading must then return null and
    // log the failed member, so a control renamed in the XML shows up here.
    for (const char* control : {"DlgClosePlayers_Lstv", "DlgClosePlayers_BtnTeam", "DlgClosePlayers_BtnRe",
                                "DlgClosePlayers_Lbl", "DlgClosePlayers_PicClose", "DlgClosePlayers_Rbl"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgClosePlayers.xml", control));
        // Without this the line logged for the previous control would satisfy the checks for the
        // current one.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgClosePlayers>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_p"));
        EXPECT_TRUE(ConsoleHas(", File DlgClosePlayers, Line "));
    }
    // The dialog loaded in SetUp from the complete layout is untouched by the failed loads. It
    // starts hidden.
    EXPECT_FALSE(m_pDialog->IsVisible());
    ASSERT_NE(m_pDialog->GetMenu(), nullptr);
    EXPECT_EQ(m_pDialog->GetListView()->GetContextMenu(), m_pDialog->GetMenu());
}

TEST_F(DlgClosePlayersTest, ShowingAsksForTheQuestsHelpers)
{
    // A second call on a visible dialog must send again, hence two requests below and not one.
    m_pDialog->ShowForQuest(4021);
    m_pDialog->ShowForQuest(-1);
    EXPECT_TRUE(m_pDialog->IsVisible());
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_REQ_CLOSE_PLAYER, 4021}));
    // The quest id is the third word. An id of -1 travels as the same 32 bits read unsigned,
    // 0xFFFFFFFF, and it also hides the quest line.
    EXPECT_EQ(sent[1].words, (std::vector<uint32_t>{6, INLMSG_REQ_CLOSE_PLAYER, 0xFFFFFFFFu}));
    EXPECT_EQ(m_pDialog->GetQuestId(), -1);
    EXPECT_FALSE(m_pDialog->GetQuestLine()->IsVisible());
}

TEST_F(DlgClosePlayersTest, TheAnswerListsKnownPlayersNearestFirst)
{
    HOBJECT self = m_pBed->Engine().CreateTestObject("self");
    const LTVector origin(10, 0, 10);
    m_pBed->Engine().GetClient()->SetObjectPos(self, &origin);
    // Distances are measured from the controlled object, so it has to be bound and placed at the
    // origin before the answer arrives.
    CPlayerController::GetInstance()->BindObject(self);
    m_Nearby.Add(1, "far", 1, 1, "Gang");
    m_Nearby.Add(2, "near", 1, 1);
    m_Nearby.Add(3, "mid", 1, 1);
    m_Nearby.Add(8, "left", 1, 1);
    m_Nearby.m_Placed.try_emplace(1, LTVector(40, 0, 10));   // 30 away
    // Only x and z count: (10, 15) lies 5 from (10, 10). If the 900 of height were included, this
    // player would fall behind the one at 30.
    m_Nearby.m_Placed.try_emplace(2, LTVector(10, 900, 15)); // 5 away: height does not count
    m_Nearby.m_Placed.try_emplace(3, LTVector(-10, 0, 10));  // 20 away
    m_pDialog->ShowForQuest(-1);
    // 9 has no record and is skipped; 8 has one but is out of view: last.
    Answer({(uint64_t(77) << 32) | 1, 9, 8, 2, 3});
    // The answer came as 1, 9, 8, 2, 3. Id 9 drops out, the distances 5, 20 and 30 order the
    // placed players, and 8 follows because it has no distance.
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"near", u"mid", u"far", u"left"}));
    const ClosePlayerRow& far = m_pDialog->m_Rows[2];
    EXPECT_EQ(far.nTeam, 77u);
    EXPECT_EQ(far.strText, u"Gang");
    EXPECT_EQ(m_pDialog->GetListView()->GetRowCount(), 4);
    // The team cell: its value, or the no-team text.
    auto cell = [this](int32_t row, int32_t column) {
        return static_cast<CHUDLabel*>(m_pDialog->GetListView()->GetItemAt(row, column)->GetWindow())->GetCaption();
    };
    EXPECT_EQ(cell(2, 4), u"77");
    EXPECT_EQ(cell(0, 4), Text("IDS_DLGCLOSEPLAYERS_NOTEAM"));
    // The comparison answers false both ways only for two rows out of view.
    ClosePlayerRow a, b, in;
    // Neither 9 nor 8 has a place, while 2 stands 5 away from the origin.
    a.nCharId = 9;
    b.nCharId = 8;
    in.nCharId = 2;
    EXPECT_FALSE(DlgClosePlayers::IsNearer(a, in, origin));
    EXPECT_TRUE(DlgClosePlayers::IsNearer(in, a, origin));
    // Two rows without a place count as equal. Standard sorting needs a comparison that never puts
    // equal elements before each other, so this must be false.
    EXPECT_FALSE(DlgClosePlayers::IsNearer(a, b, origin));
}

TEST_F(DlgClosePlayersTest, AForgedCountReadsNoFurtherThanThePayload)
{
    m_Nearby.Add(5, "five", 1, 1);
    Answer({5}, 0xFFFFFFFFu);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"five"}));
}

TEST_F(DlgClosePlayersTest, ThirteenToAPage)
{
    // The page count is the player count divided by 13 and rounded up: 13 gives 1, 14 gives 2, 27
    // gives 3. An empty list has 0 pages, yet its label still reads 1.
    const struct {
        uint32_t players;
        int32_t pages;
    } cases[] = {{0, 0}, {1, 1}, {13, 1}, {14, 2}, {26, 2}, {27, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.players);
        // Each case starts from its own players. The answer replaces the rows of the case before,
        // otherwise the counts would add up.
        m_Nearby.m_Records.clear();
        AnswerPlayers(c.players);
        EXPECT_EQ(m_pDialog->GetPageCount(), c.pages);
        EXPECT_EQ(m_pDialog->GetListView()->GetRowCount(), int32_t(std::min<uint32_t>(c.players, 13)));
        EXPECT_FALSE(Enabled("DlgClosePlayers_BtnPrev"));
        EXPECT_EQ(Enabled("DlgClosePlayers_BtnNext"), c.pages > 1);
        EXPECT_EQ(m_pDialog->GetPageLabel()->GetCaption(), u"1");
    }
    // Page 2 of 3: both ways open; the last page closes Next.
    m_pDialog->GetButton("DlgClosePlayers_BtnNext")->Click();
    // The loop ended with 27 players, which the clicks now page through. GetPage counts from 0
    // while the label counts from 1, so page 1 reads "2".
    EXPECT_EQ(m_pDialog->GetPage(), 1);
    EXPECT_TRUE(Enabled("DlgClosePlayers_BtnPrev"));
    EXPECT_TRUE(Enabled("DlgClosePlayers_BtnNext"));
    EXPECT_EQ(m_pDialog->GetPageLabel()->GetCaption(), u"2");
    m_pDialog->GetButton("DlgClosePlayers_BtnNext")->Click();
    // Two full pages hold 26 of the 27 players, so the last page has one row.
    EXPECT_EQ(m_pDialog->GetListView()->GetRowCount(), 1);
    EXPECT_FALSE(Enabled("DlgClosePlayers_BtnNext"));
    m_pDialog->GetButton("DlgClosePlayers_BtnPrev")->Click();
    EXPECT_EQ(m_pDialog->GetPage(), 1);
}

TEST_F(DlgClosePlayersTest, AHeaderSortsItsColumnAlternately)
{
    // The fields are chosen so that columns disagree: by name Ann leads, by team Cid does with 0
    // before 5 and 9, and by gang the order is Amy, Max, Zed.
    m_Nearby.Add(1, "Bob", 30, 100, "Zed");
    m_Nearby.Add(2, "Ann", 10, 300, "Amy");
    m_Nearby.Add(3, "Cid", 20, 200, "Max");
    Answer({(uint64_t(5) << 32) | 1, (uint64_t(9) << 32) | 2, 3});
    const struct {
        int32_t header;
        std::vector<std::u16string> order;
    } clicks[] = {
        {5100, {u"Ann", u"Bob", u"Cid"}}, {5100, {u"Cid", u"Bob", u"Ann"}}, {5100, {u"Ann", u"Bob", u"Cid"}},
        {5102, {u"Bob", u"Cid", u"Ann"}}, {5103, {u"Ann", u"Cid", u"Bob"}}, {5103, {u"Bob", u"Cid", u"Ann"}},
        {5104, {u"Cid", u"Bob", u"Ann"}}, {5105, {u"Ann", u"Cid", u"Bob"}}, {5099, {u"Ann", u"Cid", u"Bob"}},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.header);
        // A sort depends on the clicks before it, as a repeated header turns its order round. The
        // cases therefore cannot be reordered. The last one, 5099, belongs to no column and must
        // leave the previous order alone.
        m_pDialog->SortByHeader(c.header);
        EXPECT_EQ(Names(), c.order);
    }
    // A player whose record went sorts after the others, either way round.
    m_Nearby.m_Records.erase(2);
    m_pDialog->SortByHeader(5103);
    // The row keeps its own copy of the name, so Ann can still be recognised after her record has
    // been erased.
    EXPECT_EQ(m_pDialog->m_Rows.back().strName, u"Ann");
}

TEST_F(DlgClosePlayersTest, ActionsOnTheSelectedRow)
{
    m_Nearby.Add(1, "Alpha", 1, 1);
    m_Nearby.Add(2, "Beta", 1, 1);
    Answer({1, 2});
    // Nothing is selected: the buttons are off and the menu does nothing.
    EXPECT_FALSE(Enabled("DlgClosePlayers_BtnTeam"));
    // Without a selected row the action has no target, so it must return without sending.
    m_pDialog->DoMenuAction(DlgClosePlayers::kTeamInvite);
    EXPECT_TRUE(Requests().empty());

    Select(1);
    ASSERT_EQ(m_pDialog->GetSelectedRow(), 1);
    for (const char* button : {"DlgClosePlayers_BtnTeam", "DlgClosePlayers_BtnWatch", "DlgClosePlayers_BtnChat",
                               "DlgClosePlayers_BtnFriend"})
        EXPECT_TRUE(Enabled(button)) << button;
    for (const char* layout : chattest::kChatLayouts)
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    // The Chat button writes its target into the chat input, so these windows must exist before
    // the click. Their layouts are put in place first because loading reads them.
    chattest::ChatWindows chat;
    ASSERT_TRUE(chattest::MakeChatWindows(chat));
    m_pDialog->GetButton("DlgClosePlayers_BtnChat")->Click();
    EXPECT_EQ(chattest::InputTarget(chat.input), u"Beta");
    m_pDialog->GetButton("DlgClosePlayers_BtnTeam")->Click();
    m_pDialog->GetButton("DlgClosePlayers_BtnFriend")->Click();
    // An unknown action must add no message; the count of three below would show one.
    m_pDialog->DoMenuAction(4); // no such action
    // Dates the last view request back, so that no waiting time after an earlier one holds up the
    // Watch click.
    LastViewRequestTime() = -10.0f;
    m_pDialog->GetButton("DlgClosePlayers_BtnWatch")->Click();
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    // Three messages for four buttons: Chat changes the input's target locally and sends nothing.
    // The others appear in the order of the clicks.
    ASSERT_EQ(sent.size(), 3u);
    const struct {
        uint32_t event;
        uint32_t action; // society action, or 0
    } expected[] = {{INLMSG_C2D_REQUEST_SOCIETY_ACTION, 1}, {INLMSG_C2D_REQUEST_SOCIETY_ACTION, 257},
                    {INLMSG_OBSERVER_REQUEST, 0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The reader moves on with each call, so the fields must be taken in wire order. The word
        // before the event id is read and dropped.
        CFields read(sent[i]);
        read.U32();
        EXPECT_EQ(read.U32(), expected[i].event);
        std::string first;
        // Names travel as 8-bit characters ended by a zero. The loop also consumes the zero, which
        // leaves the reader at the next field.
        for (char ch; (ch = char(read.Bits(8))) != 0;)
            first += ch;
        // A society action carries the player's own name, the target's name and the action number.
        // The observer request starts with the target's name.
        if (expected[i].action) {
            EXPECT_EQ(first, "Own");
            std::string target;
            for (char ch; (ch = char(read.Bits(8))) != 0;)
                target += ch;
            EXPECT_EQ(target, "Beta");
            EXPECT_EQ(read.U32(), expected[i].action);
        } else {
            EXPECT_EQ(first, "Beta");
        }
    }
}

TEST_F(DlgClosePlayersTest, TheMenuChoiceRunsItsAction)
{
    m_Nearby.Add(1, "Alpha", 1, 1);
    Answer({1});
    Select(0);
    CHUDMenu* menu = m_pDialog->GetMenu();
    CHUDNotifyMessage choice(kHUDEventMenuChoice, menu, menu->GetID());
    // The menu event carries the chosen item in object 0 and its id in word 1. Both are filled as
    // the menu would, so this covers the path from the menu to the action, which DoMenuAction
    // alone skips.
    choice.SetObject(0, menu->FindItem(3));
    choice.SetWord(1, 3);
    HUD_EVENT_HANDLER* handler = menu->GetEventHandler(kHUDEventMenuChoice);
    ASSERT_TRUE(handler && handler->HasNative());
    handler->method(&choice);
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words[1], uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION));
}

TEST_F(DlgClosePlayersTest, RefreshWaitsTenSecondsAndLogoutEmptiesTheList)
{
    m_pDialog->ShowForQuest(12);
    // Showing the dialog already sent a request. It is dropped so that the one counted below
    // belongs to the button.
    ClearSent();
    m_pDialog->GetButton("DlgClosePlayers_BtnRe")->Click();
    EXPECT_FALSE(Enabled("DlgClosePlayers_BtnRe"));
    ASSERT_EQ(Requests().size(), 1u);
    // Refresh repeats the request with the quest last shown, here 12.
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_REQ_CLOSE_PLAYER, 12}));
    m_pBed->AdvanceClock(10000);
    CTimerList::GetInstance()->Update();
    // After exactly 10000 ms the button is still off. One more millisecond brings it back, so the
    // wait has to be exceeded, not just reached.
    EXPECT_FALSE(Enabled("DlgClosePlayers_BtnRe"));
    m_pBed->AdvanceClock(1);
    CTimerList::GetInstance()->Update();
    EXPECT_TRUE(Enabled("DlgClosePlayers_BtnRe"));

    m_Nearby.Add(1, "Alpha", 1, 1);
    Answer({1});
    // The dialog is visible with one row at this point, so the logout has rows, list items and a
    // window to take away.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(m_pDialog->m_Rows.empty());
    EXPECT_EQ(m_pDialog->GetListView()->GetRowCount(), 0);
    EXPECT_FALSE(m_pDialog->IsVisible());
}

} // namespace
