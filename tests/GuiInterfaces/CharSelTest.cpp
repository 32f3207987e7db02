// The character screen: the five slots, the last positions and restore
// countdowns, selecting, deleting and restoring, entering the world, the
// server's answers, and the model bar's turning and enter-world button.
#include "LoginWindowTestSupport.h"
#include "AccountProfileTestSupport.h"

#include <cmath>
#include <filesystem>

#include "CharacterProfile.h"
#include "DlgCharCreate.h"
#include "DlgCharRotate.h"
#include "DlgCharSel.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "InlMsg.h"
#include "KeyInput.h"
#include "KyvTime.h"
#include "DlgCharSelExit.h"
#include "DlgLogin.h"
#include "DlgServerList.h"
#include "LoginProfiles.h"
#include "LoginScreens.h"
#include "IntroAndThreadDlg.h"
#include "UserProfile.h"
#include "kyvwin.h"

namespace {

using logintest::CFields;
using logintest::LoginWindowTest;
using logintest::MakeChar;

// The fields of a request: 32-bit words, then what is left as bits.
struct Request {
    std::vector<uint32_t> words;
    // Between 0 and 31, since Read takes out whole words first.
    uint32_t restBits = 0;
    uint64_t rest = 0;
};

// Splits a request so that its odd tail can be checked by itself. A selection is 97 bits: three
// words and one bit for the notify flag. A text is not marked as such: "YES" with its terminator
// fills 32 bits and therefore shows up as a word.
Request Read(const CRecordedMessage& message)
{
    Request request;
    CFields read(message);
    while (read.Remaining() >= 32)
        request.words.push_back(read.U32());
    request.restBits = read.Remaining();
    request.rest = read.Bits(request.restBits);
    return request;
}

// Loads the character screen with the windows it works with: DlgCharSel holds the slots,
// DlgCharRotate the enter-world button, IntroAndThreadDlg the line, and DlgCharSelExit is switched
// on again with them after a refused entry. Tests set m_Chars, then call FillSlots or send the
// server's event.
class CharSelTest : public LoginWindowTest {
protected:
    void SetUp() override
    {
        LoginWindowTest::SetUp();
        m_pRotate = Load<DlgCharRotate>("DlgChar_Rotate.xml");
        m_pCreate = Load<DlgCharCreate>("DlgChar_Create.xml");
        m_pSel = Load<DlgCharSel>("DlgChar_Sel.xml");
        ASSERT_TRUE(m_pRotate && m_pCreate && m_pSel);
        // Line 3 of the chosen server, open (status 1) unless a case closes it.
        m_Login.m_Lines = {{3, 1}};
        m_pLines = Load<IntroAndThreadDlg>("DlgChar_IntroAndThread.xml");
        ASSERT_TRUE(m_pLines);
        m_pLines->FillLines();
        m_pLines->SelectLine(3);
        ASSERT_EQ(m_pLines->GetSelectedLine(), 3u);
        m_pExitBar = Load<DlgCharSelExit>("DlgChar_SelExit.xml");
        ASSERT_TRUE(m_pExitBar);
        // The server clock stands at 1000000000 seconds, kept in milliseconds; the deadlines of
        // the characters are built from it through Now.
        m_SystemInfo.m_ServerMs = 1'000'000'000ull * 1000;
        ASSERT_TRUE(g_ProfileAccount.Create((m_pBed->GameFolder() + "/Account.xml").c_str()));
        // A character's own profile is made from this default one, so it must exist before a login
        // is played through.
        m_pBed->WriteFile("../Profiles/DefUserSetting.xml", "<Profile><Settings/></Profile>");
    }
    void TearDown() override
    {
        LoginWindowTest::TearDown();
        // g_ProfileAccount is global and outlives the fixture; without the reset the next test
        // would start with this one's settings, such as LastPlayer.
        ResetAccountProfileForTest();
    }
    // The server list with server 7 chosen.
    void ChooseServer7()
    {
        auto* list = Load<DlgServerList>("DlgServerList.xml");
        ASSERT_TRUE(list);
        // ParseServerList returns the number of servers read. The id matters to the callers: 7
        // appears in the message posted after the login and in the profile folder Server07.
        ASSERT_EQ(list->ParseServerList(
                      "<ServerList><ServerInfo id=\"7\" name=\"A\" ip=\"10.0.0.7\" port=\"9001\"/></ServerList>"),
                  1);
        list->FillList();
    }
    // Restore deadlines are given in seconds of server time, so the milliseconds are divided away.
    uint32_t Now() const { return uint32_t(m_SystemInfo.m_ServerMs / 1000); }
    // Takes just the messages with id 6 sent to the server since the last Clear, in the order they
    // were sent.
    std::vector<Request> Requests() const
    {
        std::vector<Request> requests;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6))
            requests.push_back(Read(m));
        return requests;
    }
    // Drops the recorded messages only; m_Boxes and the open notices have to be cleared
    // separately.
    void Clear() { m_pBed->Engine().ClearRecordedMessages(); }
    // The texts of the game's boxes open on the login screen.
    std::vector<std::u16string> Notices() const { return OpenKyvTexts(); }
    // Sends an event with a 32-bit reason, for the deletions, picks and world entries that the
    // server refuses.
    void WithReason(uint32_t eventId, uint32_t reason)
    {
        Notify(eventId, [reason](IMessageWriter& w) { w.WriteBits(reason, 32); });
    }

    IntroAndThreadDlg* m_pLines = nullptr;
    DlgCharRotate* m_pRotate = nullptr;
    DlgCharCreate* m_pCreate = nullptr;
    DlgCharSel* m_pSel = nullptr;
    DlgCharSelExit* m_pExitBar = nullptr;
};

// The slot controls are looked up by id, the others by name, so a case breaks whichever attribute
// its control is found by. For the slots the message holds the text "[nIdx]" and does not tell
// which slot failed.
TEST_F(CharSelTest, AMissingControlFailsWithItsMemberName)
{
    const struct {
        const char* file;
        const char* from; // attribute text replaced
        const char* member;
        const char* logged;
    } cases[] = {
        {"DlgChar_Sel.xml", "id=\"30010\"", "m_ui.m_pLblCharName[nIdx]", "DlgCharSel"},
        {"DlgChar_Sel.xml", "id=\"30037\"", "m_ui.m_pRadChars[nIdx]", "DlgCharSel"},
        {"DlgChar_Sel.xml", "name=\"DlgChar_Sel_BtnDeleteChar\"", "m_ui.m_pBtnDeleteChar", "DlgCharSel"},
        {"DlgChar_Rotate.xml", "name=\"DlgChar_Rotate_EnterWorld\"", "m_ui.m_pBtnEnterWorld", "DlgCharRotate"},
        {"DlgChar_Rotate.xml", "name=\"DlgChar_Rotate_EdtCharName\"", "m_ui.m_pEdtCharName", "DlgCharRotate"},
    };
    for (const auto& c : cases) {
        std::string layout = logintest::ReadSourceFile(c.file);
        // The replacement keeps the kind of attribute, so the layout stays well formed and just
        // the lookup fails.
        const char* renamed = std::strncmp(c.from, "id=", 3) == 0 ? "id=\"39999\"" : "name=\"Renamed\"";
        layout.replace(layout.find(c.from), std::strlen(c.from), renamed);
        m_pBed->WriteFile("HUD/DlgBroken.xml", layout);
        m_pBed->Engine().ClearConsoleLines();
        // The logged class name also decides which window reads the broken layout; a case for a
        // third class would need its own branch here.
        const bool loaded = std::string(c.logged) == "DlgCharSel" ? Load<DlgCharSel>("DlgBroken.xml") != nullptr
                                                                 : Load<DlgCharRotate>("DlgBroken.xml") != nullptr;
        EXPECT_FALSE(loaded) << c.from;
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File " + c.logged + ", Line "))
            << c.from;
    }
}

// A radio's window data holds the id of its character, 0 for an empty slot. Empty slots keep their
// radio but hide the labels. The create button goes off once five are filled, and a sixth
// character gets no slot.
TEST_F(CharSelTest, TheSlotsFollowTheList)
{
    const struct {
        uint32_t characters;
        int32_t filled;
        bool createEnabled;
    } cases[] = {{0, 0, true}, {4, 4, true}, {5, 5, false}, {6, 5, false}};
    for (const auto& c : cases) {
        m_Chars.m_List.clear();
        // The ids run from 100 upwards in list order, so slot n must hold 100 + n.
        for (uint32_t i = 0; i < c.characters; ++i)
            m_Chars.m_List.push_back(MakeChar(100 + i, "Hero"));
        m_pSel->FillSlots();
        for (int32_t n = 0; n < DlgCharSel::kSlotCount; ++n) {
            const bool filled = n < c.filled;
            EXPECT_EQ(m_pSel->GetRadio(n)->GetWindowData(), filled ? 100u + uint32_t(n) : 0u) << c.characters;
            EXPECT_EQ(m_pSel->GetNameLabel(n)->IsVisible(), filled) << c.characters << " " << n;
            EXPECT_EQ(m_pSel->GetLevelLabel(n)->IsVisible(), filled) << c.characters << " " << n;
            EXPECT_TRUE(m_pSel->GetRadio(n)->IsVisible());
        }
        EXPECT_EQ(m_pSel->GetCreateButton()->IsEnable(), c.createEnabled) << c.characters;
    }
}

// The map number is first taken modulo 1000000; a result above 1000 is then divided by 1000. So
// 5003000 becomes 3000 and then 3, Marsh, while 2000012 becomes 12 and stays 12, Harbour.
TEST_F(CharSelTest, TheLastPositionNamesTheMapOrCountsDownTheRestore)
{
    m_Data.AddMap(12, "Harbour");
    // Marks the border: were 1000 divided as well, it would give 1 and the label would read
    // Capital.
    m_Data.AddMap(1000, "Thousand");
    m_Data.AddMap(1, "Capital");
    m_Data.AddMap(3, "Marsh");
    const struct {
        uint32_t map;
        uint32_t deadlineAhead; // 0: no restore state
        std::u16string text;
        int32_t colour;
    } cases[] = {
        {12, 0, u"Last position: Harbour", 10000},
        {1000, 0, u"Last position: Thousand", 10000}, // at most 1000: itself
        {1001, 0, u"Last position: Capital", 10000},  // above: divided by 1000
        {5003000, 0, u"Last position: Marsh", 10000}, // modulo 1000000 first
        {2000012, 0, u"Last position: Harbour", 10000},
        {77, 0, u"Last position: ", 10000},           // no map with that key
        {12, 7260, u"2 h 1 min until restored", 10112},
    };
    for (const auto& c : cases) {
        // With a deadline the label leaves the map out and counts down: 7260 seconds are 2 hours
        // (7200) and 1 minute (60). Without one the deadline is 0, which means no restore is
        // running.
        m_Chars.m_List = {MakeChar(100, "Hero", 1, 10, c.map, c.deadlineAhead ? Now() + c.deadlineAhead : 0)};
        m_pSel->FillSlots();
        EXPECT_EQ(m_pSel->GetLastPositionLabel(0)->GetCaption(), c.text) << c.map;
        EXPECT_EQ(m_pSel->GetLastPositionLabel(0)->GetColorStyle(), GetHUDRes()->GetColorStyle(c.colour)) << c.map;
        // Just a character in the restore state gets a countdown entry.
        EXPECT_EQ(m_pSel->GetCountdowns().size(), c.deadlineAhead ? 1u : 0u);
    }
    EXPECT_EQ(m_pSel->GetNameLabel(0)->GetCaption(), u"Hero");
    EXPECT_EQ(m_pSel->GetLevelLabel(0)->GetCaption(), u"Level 10");
}

// Selecting settles on a character that exists, checks his radio, captions the delete button for
// him and reports him to the server. An unknown id, or 0, ends at the first slot.
TEST_F(CharSelTest, SelectingTellsTheServerAndPreparesTheButtons)
{
    m_Chars.m_List = {MakeChar(100, "Ann"), MakeChar(200, "Bo", 1, 10, 0, Now() + 60)};
    m_pSel->FillSlots();
    Clear();
    const struct {
        uint32_t asked;
        int32_t notify;
        uint32_t chosen;
        int32_t slot;
        const char* deleteCaption;
    } cases[] = {
        {200, 1, 200, 1, "IDS_DLGITEMPASSWORD_RESTORE_CAPTION"},
        {100, 0, 100, 0, "IDS_DLG_CHARSEL_DELETECHAR"},
        {999, 1, 100, 0, "IDS_DLG_CHARSEL_DELETECHAR"}, // no slot holds it: the first
        {0, 1, 100, 0, "IDS_DLG_CHARSEL_DELETECHAR"},
    };
    for (const auto& c : cases) {
        Clear();
        m_pSel->SelectChar(c.asked, c.notify);
        EXPECT_EQ(m_pSel->GetSelectedChar(), c.chosen);
        EXPECT_EQ(m_pSel->GetRadio(c.slot)->GetCheck(), 1);
        EXPECT_EQ(m_pSel->GetDeleteButton()->GetCaption(), Text(c.deleteCaption));
        EXPECT_TRUE(m_pSel->GetDeleteButton()->IsEnable());
        EXPECT_TRUE(m_pRotate->GetEnterWorldButton()->IsEnable());
        const std::vector<Request> sent = Requests();
        ASSERT_EQ(sent.size(), 1u);
        // The server is told the character really chosen, not the one asked for: 999 goes out as
        // 100.
        EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_CHARSELECT_OK, c.chosen}));
        EXPECT_EQ(sent[0].restBits, 1u); // the notify flag is one bit
        EXPECT_EQ(sent[0].rest, uint64_t(c.notify));
    }
    // Without characters nothing happens.
    m_Chars.m_List.clear();
    Clear();
    m_pSel->SelectChar(100, 1);
    EXPECT_TRUE(Requests().empty());
}

// One button does two things, depending on the selected character. A running restore is finished
// without any box; otherwise a typed word and then a confirmation are needed. Both ways send the
// same event and differ in the text after the id.
TEST_F(CharSelTest, TheDeleteButtonRestoresOrDeletesAfterTheTypedWord)
{
    m_Chars.m_List = {MakeChar(100, "Ann"), MakeChar(200, "Bo", 1, 10, 0, Now() + 60)};
    m_pSel->FillSlots();
    m_pSel->Show(true);
    // A character in the restore state: the button restores at once.
    m_pSel->SelectChar(200, 1);
    Clear();
    m_pSel->GetDeleteButton()->Click();
    std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // The restore carries an empty text: its terminator alone.
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_CHARCREATE_DELETE, 200}));
    EXPECT_EQ(sent[0].restBits, 8u);
    EXPECT_EQ(sent[0].rest, 0u);

    // No answer from the server is played back, so the list and this selection stay as they are
    // and serve all the cases below.
    m_pSel->SelectChar(100, 1);
    const struct {
        std::u16string typed;
        int32_t inputButton;
        int32_t confirmButton; // 0: no confirmation box
        std::vector<std::u16string> boxes;
        bool sent;
    } cases[] = {
        {u"yes", 1, 1, {Text("IDS_DLG_CHARSEL_ENTERPASSWORD"), u"Delete Ann for good?"}, true},
        {u"YES", 1, 8, {Text("IDS_DLG_CHARSEL_ENTERPASSWORD"), u"Delete Ann for good?"}, false},
        {u"no", 1, 1, {Text("IDS_DLG_CHARSEL_ENTERPASSWORD"), Text("IDS_DLG_CHARSEL_DELETE_ERROR")}, false},
        {u"yes", 8, 0, {Text("IDS_DLG_CHARSEL_ENTERPASSWORD")}, false},
        {u"", 1, 0, {Text("IDS_DLG_CHARSEL_ENTERPASSWORD")}, false},
    };
    for (const auto& c : cases) {
        Clear();
        m_Boxes.clear();
        AnswerBox(c.inputButton, c.typed);
        // The second answer meets the confirmation after "yes" and the error box after "no".
        // Cancelling the input, or confirming it empty, ends the matter without a second box, so
        // nothing may be queued.
        if (c.confirmButton)
            AnswerBox(c.confirmButton);
        m_pSel->GetDeleteButton()->Click();
        EXPECT_EQ(m_Boxes, c.boxes) << std::string(c.typed.begin(), c.typed.end());
        // The word is accepted in either case and sent in capitals. Read low byte first,
        // 0x00534559 is 'Y' (59), 'E' (45), 'S' (53) and the closing 0.
        sent = Requests();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            // {6, 133, id, engine string "YES"}: the upper-cased word and
            // its terminator follow the id.
            EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_CHARCREATE_DELETE, 100, 0x00534559}));
            EXPECT_EQ(sent[0].restBits, 0u);
        }
    }
}

// An earlier delete approved while the confirmation is up fills the slots
// again and selects the first character: the OK deletes the character the
// player confirmed, not the one selected now.
TEST_F(CharSelTest, TheDeleteConfirmedIsTheOneAskedAbout)
{
    m_Chars.m_List = {MakeChar(100, "Ann"), MakeChar(200, "Bo"), MakeChar(300, "Cy")};
    m_pSel->FillSlots();
    m_pSel->Show(true);
    m_pSel->SelectChar(300, 1);
    Clear();
    // The first answer is for the typed word, the second for the confirmation. The step given with
    // the second runs while that box is up: Ann leaves the list, the slots are filled again and Bo
    // becomes the selected one.
    AnswerBox(1, u"yes");
    AnswerBox(1, u"", [this] {
        m_Chars.m_List.erase(m_Chars.m_List.begin());
        Notify(INLMSG_CHARDELETE_APPROVED);
    });
    m_pSel->GetDeleteButton()->Click();
    ASSERT_EQ(m_pSel->GetSelectedChar(), 200u);
    std::vector<Request> deletes;
    // Filling the slots again also reports the new selection to the server, so the deletions are
    // picked out by their event id. The size is checked first because a request may have fewer
    // than three words.
    for (const Request& r : Requests())
        if (r.words.size() > 2 && r.words[1] == uint32_t(INLMSG_CHARCREATE_DELETE))
            deletes.push_back(r);
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].words, (std::vector<uint32_t>{6, INLMSG_CHARCREATE_DELETE, 300, 0x00534559}));
}

// Ann has 2 seconds left and Bo 5. After three ticks Ann's restore must have gone out once, not
// again on the third tick, and Bo must have 5 - 3 = 2 left.
TEST_F(CharSelTest, TheRestoreCountdownSendsTheRestoreWhenItEnds)
{
    m_Chars.m_List = {MakeChar(100, "Ann", 1, 10, 0, Now() + 2), MakeChar(200, "Bo", 1, 10, 0, Now() + 5)};
    m_pSel->FillSlots();
    m_pSel->Show(true);
    Clear();
    for (int second = 1; second <= 3; ++second) {
        // Each step goes a little past a full second, and the timer list is updated by hand, so
        // one pass of the loop counts as one tick.
        m_pBed->AdvanceClock(1001);
        CTimerList::GetInstance()->Update();
    }
    std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_CHARCREATE_DELETE, 100}));
    // Bo is still at index 1: the entry that ran out keeps its place, so the indexes do not move
    // while the window is open.
    EXPECT_EQ(m_pSel->GetCountdowns()[1].nRemaining, 2);
    // Hidden, the countdown stops and is forgotten.
    m_pSel->Show(false);
    EXPECT_TRUE(m_pSel->GetCountdowns().empty());
    EXPECT_FALSE(m_pSel->GetCountdownTimer()->IsActive());
}

// Plays the server's events in the order of a session: the list, a new character, the world entry,
// the login and a deletion. Each part builds on the selection and the list the part before it
// left.
TEST_F(CharSelTest, TheServersAnswersRefillSelectAndEnter)
{
    m_Chars.m_List = {MakeChar(100, "Ann", 3, 21), MakeChar(200, "Bo", 4, 33)};
    // The list event selects the character remembered in the account profile, here the second one,
    // rather than the first slot.
    g_ProfileAccount.SetSetting("LastPlayer", 200);
    Notify(INLMSG_CHAR_PICKINFOLIST);
    EXPECT_TRUE(m_pSel->IsVisible());
    EXPECT_EQ(m_pSel->GetSelectedChar(), 200u);

    // A new character is chosen without notice and taken into the world.
    m_Chars.m_List.push_back(MakeChar(300, "Cy"));
    Clear();
    Notify(INLMSG_CHARCREATE_SUCCESS, [](IMessageWriter& w) { w.WriteBits(300, 32); });
    std::vector<Request> sent = Requests();
    // The order counts: the new character is selected first, with the notify flag 0, and then
    // picked. The 3 in the pick is the line chosen in SetUp.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_CHARSELECT_OK, 300}));
    EXPECT_EQ(sent[0].rest, 0u);
    EXPECT_EQ(sent[1].words, (std::vector<uint32_t>{6, INLMSG_AUTH_REQUEST_PICK_CHAR, 3, 300}));

    Clear();
    Notify(INLMSG_WORLD_ENTER_CONFIRM);
    sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // The chat connection is asked for once the world entry is confirmed; the request has no
    // fields of its own.
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_CONNECT2CHAT_SVR_ON_WORLD_ENTER}));

    // The player's login: remembered, and the pick approved to the client.
    m_Objects.m_bHasPlayer = true;
    m_Objects.m_Player = MakeChar(200, "Bo", 4, 33);
    // The login needs a chosen server, because its number goes into both the posted message and
    // the path of the profile.
    ChooseServer7();
    Clear();
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    int last = 0;
    ASSERT_TRUE(g_ProfileAccount.GetSetting("LastPlayer", last));
    EXPECT_EQ(last, 200);
    const std::vector<CRecordedMessage> posted = Sent(EMessageRoute::ToClient, 7);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].m_Flags, 1u);
    // After the event come the server (7) and the player's 4 and 33, the last being the level.
    // They are taken from m_Objects.m_Player, so that has to be set before the event.
    EXPECT_EQ(Read(posted[0]).words, (std::vector<uint32_t>{7, INLMSG_CHAR_PICKAPPROVED, 7, 4, 33}));
    // The character's own profile, made from the default one.
    EXPECT_TRUE(m_pBed->FileExists("../Profiles/Server07/tester/200.xml"));

    // Deleted: the first character left is chosen.
    m_Chars.m_List.erase(m_Chars.m_List.begin());
    Clear();
    Notify(INLMSG_CHARDELETE_APPROVED);
    // Character 300 was selected before and is still in the list, so finding 200 shows that a
    // deletion always goes back to the first slot instead of keeping the selection.
    EXPECT_EQ(m_pSel->GetSelectedChar(), 200u);
    EXPECT_EQ(m_pSel->GetRadio(0)->GetWindowData(), 200u);
}

// Reasons 0 to 6 have a text. An unknown one such as 7 still opens the box, with an empty text, so
// every case queues an answer; a refused creation with an unknown reason opens none.
TEST_F(CharSelTest, RefusedDeletionsShowTheirReason)
{
    m_Chars.m_List = {MakeChar(100, "Ann")};
    m_pSel->FillSlots();
    m_pSel->Show(true);
    m_pSel->SelectChar(100, 1);
    const struct {
        uint32_t reason;
        const char* key; // null: an empty text
    } cases[] = {
        {0, "IDS_DLG_CHARCREATE_CDE_NO_WRONG"},     {1, "IDS_DLG_CHARCREATE_CDE_INVALID_CHAR"},
        {2, "IDS_DLG_CHARCREATE_CDE_TOKEN_WRONG"},  {3, "IDS_DLG_CHARCREATE_CDE_DB_ERROR"},
        {4, "IDS_DLG_CHARCREATE_CDE_IS_PRESIDENT"}, {5, "IDS_DLG_CHARCREATE_CDE_ODUNA_DELETEERR"},
        {6, "IDS_DLG_CHARCREATE_CDE_NETWORK_ERROR"}, {7, nullptr},
    };
    for (const auto& c : cases) {
        m_Boxes.clear();
        Clear();
        AnswerBox(1);
        WithReason(INLMSG_CHARDELETE_REJECTED, c.reason);
        EXPECT_EQ(m_Boxes, std::vector<std::u16string>{c.key ? Text(c.key) : u""}) << c.reason;
        // The character is chosen again.
        const std::vector<Request> sent = Requests();
        // The selection is reported again once the box is closed, and exactly once.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_CHARSELECT_OK, 100}));
    }
}

// A kick while the refusal is shown takes the client back to the login: the
// character is not chosen again over a connection that is gone.
TEST_F(CharSelTest, AKickWhileTheRefusalIsShownChoosesNobody)
{
    // The login window has to be loaded because the return to the login shows it.
    DlgLogin* login = Load<DlgLogin>("DlgLogin.xml");
    ASSERT_NE(login, nullptr);
    m_Chars.m_List = {MakeChar(100, "Ann")};
    m_pSel->FillSlots();
    m_pSel->Show(true);
    m_pSel->SelectChar(100, 1);
    Clear();
    // Both events arrive while the refusal box is waiting, so the code behind the box carries on
    // with the character screen already hidden and must notice that before it selects.
    AnswerBox(1, u"", [this] {
        Notify(INLMSG_NOTIFY_KICKOUT);
        Notify(INLMSG_RETURN_TO_LOGIN);
    });
    WithReason(INLMSG_CHARDELETE_REJECTED, 3);
    EXPECT_EQ(m_Boxes, std::vector<std::u16string>{Text("IDS_DLG_CHARCREATE_CDE_DB_ERROR")});
    EXPECT_FALSE(m_pSel->IsVisible());
    EXPECT_TRUE(login->IsVisible());
    // Other requests may be sent on the way back, so just the selection is ruled out. The size
    // check keeps words[1] from being read in a shorter request.
    for (const Request& r : Requests())
        EXPECT_NE(r.words.size() > 1 ? r.words[1] : 0u, uint32_t(INLMSG_CHARSELECT_OK));
    EXPECT_FALSE(m_pRotate->IsVisible());
}

// The notice depends on the event and, for a refused pick, on the reason; 0 and 9 fall back to the
// general text. After a closed line (4), a full line (5) or reason 6 the windows stay disabled, in
// the other cases all three are enabled again.
TEST_F(CharSelTest, RefusedPicksAndWorldEntriesShowANotice)
{
    const struct {
        uint32_t eventId;
        uint32_t reason;
        const char* notice; // null: none
        bool reEnabled;
    } cases[] = {
        {INLMSG_CHAR_CHOOSE_FAILED, 2, "IDS_DLG_CHARSEL_CPR_NO_SUCH_REGION", true},
        {INLMSG_CHAR_CHOOSE_FAILED, 3, "IDS_DLG_CHARSEL_CPR_CHAR_INVALID", true},
        {INLMSG_CHAR_CHOOSE_FAILED, 0, "IDS_DLG_CHARSEL_FAILED", true},
        {INLMSG_CHAR_CHOOSE_FAILED, 9, "IDS_DLG_CHARSEL_FAILED", true},
        {INLMSG_CHAR_CHOOSE_FAILED, 4, "IDS_DLG_CHARSEL_PICK_CHAR_FAIL_LINECLOSE", false},
        {INLMSG_CHAR_CHOOSE_FAILED, 5, "IDS_DLG_CHARSEL_PICK_CHAR_FAIL_LINEFULL", false},
        {INLMSG_CHAR_CHOOSE_FAILED, 6, nullptr, false},
        {INLMSG_WORLD_ENTER_REJECTED, 0, "IDS_DLG_CHARSEL_WORLD_ENTER_REJECT", true},
        {INLMSG_WORLD_ENTER_REJECTED_CHAR_NOTEXISTS, 0, "IDS_DLG_CHARSEL_WORLD_ENTER_CHAR_NOTEXISTS", true},
        {INLMSG_WORLD_ENTER_REJECTED_CHAR_LOGGEDIN, 0, "IDS_DLG_CHARSEL_WORLD_ENTER_CHAR_LOGGEDIN", true},
        {INLMSG_WORLD_ENTER_REJECTED_CHAR_NOMAP, 0, "IDS_DLG_CHARSEL_WORLD_ENTER_CHAR_NOMAP", true},
    };
    for (const auto& c : cases) {
        // A notice does not wait for an answer and stays open, so the one from the last case would
        // be counted again.
        CloseKyvBoxes();
        // All three are switched off first, so an enabled window afterwards is the work of the
        // event.
        m_pSel->Enable(false);
        m_pRotate->GetEnterWorldButton()->Enable(false);
        m_pExitBar->Enable(false);
        WithReason(c.eventId, c.reason);
        EXPECT_EQ(Notices(), c.notice ? std::vector<std::u16string>{Text(c.notice)} : std::vector<std::u16string>{})
            << c.eventId << "/" << c.reason;
        EXPECT_EQ(m_pSel->IsEnable(), c.reEnabled) << c.eventId << "/" << c.reason;
        EXPECT_EQ(m_pRotate->GetEnterWorldButton()->IsEnable(), c.reEnabled) << c.eventId << "/" << c.reason;
        EXPECT_EQ(m_pExitBar->IsEnable(), c.reEnabled) << c.eventId << "/" << c.reason;
    }
    // A notice has no owner and one OK button, which Escape presses too.
    CloseKyvBoxes();
    WithReason(INLMSG_CHAR_CHOOSE_FAILED, 2);
    ASSERT_EQ(OpenKyvBoxes().size(), 1u);
    TKyvMessageBox* notice = OpenKyvBoxes()[0];
    EXPECT_EQ(notice->GetOwner(), nullptr);
    EXPECT_EQ(notice->GetButtonCount(), 1u);
    CHUDKeyMessage escape(0x1B, 0);
    notice->OnKeyDown(&escape);
    EXPECT_TRUE(OpenKyvBoxes().empty());
}

// The pick goes out if the line is open and the player has no restore deadline. The deadline is
// read from m_Objects.m_Player, not from the list, where Ann has none.
TEST_F(CharSelTest, TheEnterWorldButtonNeedsAnOpenLineAndNoRestore)
{
    m_Chars.m_List = {MakeChar(100, "Ann")};
    m_pSel->FillSlots();
    m_pSel->SelectChar(100, 1);
    m_Objects.m_bHasPlayer = true;

    // A deadline of 1 lies far before the server clock of 1000000000 and still blocks the entry:
    // what counts is that it is not 0. The full line comes last because its notice must still be
    // open after the loop.
    const struct {
        bool lineOpen;
        uint32_t deadline;
        bool picked;
        std::vector<std::u16string> boxes;
        std::vector<std::u16string> notices;
    } cases[] = {
        {true, 0, true, {}, {}},
        {true, 1, false, {Text("IDS_DLGITEMPASSWORD_RESTORE_FIRST")}, {}},
        {false, 0, false, {}, {Text("IDS_DLG_CHARROTATE_ENTERGAME_FAILED_CAUSE_FULL")}},
    };
    for (const auto& c : cases) {
        Clear();
        m_Boxes.clear();
        CloseKyvBoxes();
        m_Login.m_Lines[0].nLineStatus = c.lineOpen ? 1 : 3;
        m_Objects.m_Player = MakeChar(100, "Ann", 1, 10, 0, c.deadline);
        if (!c.boxes.empty())
            AnswerBox(1);
        m_pRotate->GetEnterWorldButton()->Click();
        EXPECT_EQ(m_Boxes, c.boxes);
        EXPECT_EQ(Notices(), c.notices);
        const std::vector<Request> sent = Requests();
        ASSERT_EQ(sent.size(), c.picked ? 1u : 0u);
        if (c.picked) {
            EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_AUTH_REQUEST_PICK_CHAR, 3, 100}));
        }
    }
    // The full line's OK asks to wait for the line.
    Clear();
    ASSERT_EQ(OpenKyvBoxes().size(), 1u);
    // The notice belongs to DlgCharRotate, unlike the notices without an owner after a refused
    // pick, and its OK leads to a request.
    EXPECT_EQ(OpenKyvBoxes()[0]->GetOwner(), m_pRotate);
    OpenKyvBoxes()[0]->PressButton(kKyvBoxOK);
    EXPECT_TRUE(OpenKyvBoxes().empty());
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_SERVER_THREAD_CONFIRM, 0}));
}

// The speed starts at 1, grows while the button is held and stops at 6. The yaw gained in a frame
// is the new speed times the length of that frame.
TEST_F(CharSelTest, HoldingARotateButtonTurnsFasterUpToALimit)
{
    m_pRotate->SetPos(HUD_POSITION(100, 100));
    m_pRotate->Show(true);
    m_pBed->Frame();
    CHUDWindow* left = m_pRotate->FindChildByName("DlgChar_Rotate_Left");
    // The position is read after the window has been moved, shown and run for one frame; 5 pixels
    // further in, the press lands inside the button.
    const HUD_POSITION at = left->GetScreenPos();
    m_pBed->LeftDown(at.x + 5, at.y + 5);
    ASSERT_TRUE(left->IsLButtonPressed());
    EXPECT_FLOAT_EQ(m_pRotate->GetTurnSpeed(), 1.0f);
    // Speed grows by 8 a second: 1 + 8 x 0.25 after a quarter second.
    m_pBed->Frame(250);
    EXPECT_NEAR(m_pRotate->GetTurnSpeed(), 3.0f, 1e-3f);
    // The whole quarter second counts at the new speed: 3 x 0.25 = 0.75, not the average of 1 and
    // 3.
    EXPECT_NEAR(m_pRotate->GetYaw(), 3.0f * 0.25f, 1e-3f);
    m_pBed->Frame(500);
    // Without the limit the half second would bring 3 + 8 x 0.5 = 7. At 6 it adds 3 to the yaw,
    // which makes 3.75.
    EXPECT_FLOAT_EQ(m_pRotate->GetTurnSpeed(), 6.0f);
    EXPECT_NEAR(m_pRotate->GetYaw(), 0.75f + 6.0f * 0.5f, 1e-3f);
    m_pBed->LeftUp(at.x + 5, at.y + 5);
    const float yaw = m_pRotate->GetYaw();
    m_pBed->Frame(500);
    // Once the button is up, further frames must leave the model where it is; ResetRotation then
    // takes it back to 0.
    EXPECT_FLOAT_EQ(m_pRotate->GetYaw(), yaw);
    m_pRotate->ResetRotation();
    EXPECT_FLOAT_EQ(m_pRotate->GetYaw(), 0.0f);
}

// Escape opens the question whichever answer follows. Answer 2 shuts the engine down once, answer
// 4 leaves it running.
TEST_F(CharSelTest, EscapeOnTheCharacterScreenAsksBeforeQuitting)
{
    BindLoginScreens();
    for (int32_t answer : {4, 2}) {
        // The engine's count is not reset between the two answers, so each is measured against the
        // count just before it.
        const uint32_t before = m_pBed->Engine().GetShutdownCount();
        m_Boxes.clear();
        AnswerBox(answer);
        EXPECT_TRUE(RunHotkey(false, VK_ESCAPE));
        EXPECT_EQ(m_Boxes, std::vector<std::u16string>{Text("IDS_DLG_CHARSELEXIT_EXIT_CONFIRM")});
        EXPECT_EQ(m_pBed->Engine().GetShutdownCount(), before + (answer == 2 ? 1u : 0u));
    }
    // Takes back the binding made at the start, so that it does not outlast this test.
    UnbindLoginScreens();
}

// An account name becomes a folder of the character's profile path: one
// that could leave that folder loads no profile.
// An installation without the default character profile: the chosen
// character gets an empty profile of his own, which keeps his settings.
TEST_F(CharSelTest, ACharacterChosenWithoutTheDefaultProfileKeepsHisSettings)
{
    // SetUp writes the default profile for every test, so it is removed here, before the login
    // that would copy it.
    std::filesystem::remove(m_pBed->GameFolder() + "/../Profiles/DefUserSetting.xml");
    m_Objects.m_bHasPlayer = true;
    m_Objects.m_Player = MakeChar(200, "Bo", 4, 33);
    ChooseServer7();
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    ASSERT_TRUE(m_pBed->FileExists("../Profiles/Server07/tester/200.xml"));
    UserProfile& profile = GetCharacterProfile();
    ASSERT_TRUE(profile.SetSetting("AssistBattlePickupFilter", 59));
    ASSERT_TRUE(profile.Save());

    // A second object reads the file from disk; asking the first one again would show the value in
    // memory and prove nothing about Save.
    UserProfile again;
    int filter = 0;
    ASSERT_TRUE(again.Load((m_pBed->GameFolder() + "/../Profiles/Server07/tester/200.xml").c_str()));
    EXPECT_TRUE(again.GetSetting("AssistBattlePickupFilter", filter));
    EXPECT_EQ(filter, 59);
}

// The path is empty for an empty name and for one with a slash, a backslash, a colon or two dots
// in a row. The dots count anywhere, so "x..y" is refused too. The server number is written with
// two digits: 7 gives Server07.
TEST_F(CharSelTest, AnAccountNameThatIsNoPlainFolderLoadsNoProfile)
{
    const struct {
        const char* account;
        const char* path; // empty: no profile
    } cases[] = {
        {"tester", "..\\Profiles\\Server07\\tester\\200.xml"},
        {"", ""},
        {"a\\b", ""},
        {"a/b", ""},
        {"c:", ""},
        {"..", ""},
        {"x..y", ""},
    };
    for (const auto& c : cases) {
        m_Login.m_Account = c.account;
        EXPECT_EQ(GetCharacterProfilePath(7, 200), c.path) << c.account;
        // An empty path must also make the loading fail, so nothing is read or created for such a
        // name.
        EXPECT_EQ(LoadCharacterProfile(7, 200), std::string(c.path) != "") << c.account;
    }
}

} // namespace
