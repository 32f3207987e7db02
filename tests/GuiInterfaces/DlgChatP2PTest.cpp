// The private chat windows with their logs, and the bar of minimised private
// chats: binding, sending, the history and the labels' limits, the actions
// on the partner, and the bar's buttons, overflow menu and short names.
#include "ChatWindowTestSupport.h"

#include "ChatMgr.h"
#include "DlgChatP2P.h"
#include "DlgChatP2PMin.h"
#include "DlgPlayerHint.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDResizeButton.h"
#include "HUDText.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "HUDSprite.h"
#include "HUDTips.h"

namespace {

using chattest::CChatEvents;
using chattest::ChatWindowTest;

// A received line as the chat manager hands it on: a header String, then
// the message.
std::string Line(const std::string& text)
{
    // The text goes in unescaped, so callers pass plain words without markup characters. Both
    // Strings share one Paragraph here. The window splits them, which is why the tests below count
    // two paragraphs for each such line.
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content><Paragraph>"
           "<String color=\"0xff00ff00\" fontstyle=\"10000\">&lt;Ann&gt;</String>"
           "<String color=\"0xff00ff00\" fontstyle=\"10000\">" +
           text + "</String></Paragraph></Content>";
}

// Starts each test with one chat window for the partner "Ann", on the world screen, and with
// m_Events bound to it to record what it sends. A test that needs a second window calls Make
// again.
class DlgChatP2PTest : public ChatWindowTest {
protected:
    void SetUp() override
    {
        ChatWindowTest::SetUp();
        m_pWindow = Make("Ann");
        ASSERT_NE(m_pWindow, nullptr);
        m_Events.Bind(m_pWindow);
    }
    // As the chat manager makes one: the window, its layout, the screen.
    DlgChatP2P* Make(const char* partner)
    {
        // Until AddWindow succeeds the window belongs to this function, so a failure at either
        // step deletes it and gives null. After success the screen holds it and the tests don't
        // delete it themselves. The layout is loaded first, and a failed load skips AddWindow.
        auto* window = new DlgChatP2P(partner);
        if (!GetFactoryMgr()->LoadDialogLayout(window, "DlgChat_P2P.xml") ||
            !GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(window)) {
            delete window;
            return nullptr;
        }
        return window;
    }
    static size_t Paragraphs(const CHUDRichLabel* label) { return label->GetParagraphs().size(); }
    // Raises the event on the button itself, with no mouse message or position, so a test can
    // press a button whether or not its window is shown.
    void Press(CHUDButton* button) { button->RaisePlainEvent(7); }
    DlgChatP2P* m_pWindow = nullptr;
    CChatEvents m_Events;
};

TEST_F(DlgChatP2PTest, EveryControlIsBound)
{
    EXPECT_EQ(m_pWindow->GetCaption()->GetText(), u"Chat with Ann");
    ASSERT_NE(m_pWindow->GetLog(), nullptr);
    EXPECT_FALSE(m_pWindow->GetLog()->IsVisible());
    EXPECT_FALSE(m_pWindow->m_ui.m_pBtnUp->IsVisible());
    EXPECT_EQ(m_pWindow->GetScrollBar()->GetID(), DlgChatP2P::kScrollBarId);
    // Each case takes one control out of one of the two layouts and makes another window from what
    // is left. A missing control of the chat layout fails the whole window, while one of the log's
    // layout costs only the log. Note that the two file names differ in the case of their second
    // P.
    const struct {
        const char* layout;
        const char* control;
        const char* logged; // null: fails silently
    } cases[] = {
        {"DlgChat_P2P.xml", "DlgChat_P2p_Rbl", nullptr},
        {"DlgChat_P2P.xml", "DlgChat_P2p_BtnUp", "m_ui.m_pBtnUp"},
        {"DlgChat_P2P.xml", "DlgChat_P2p_BtnWatching", "m_ui.m_pBtnWatching"},
        {"DlgChat_P2P.xml", "DlgChat_P2p_Rdt", "m_ui.m_pRichEditBox"},
        {"DlgChat_P2P.xml", "DlgChat_P2p_BtnMin", "m_ui.m_pBtnMin"},
        {"DlgChat_P2P.xml", "DlgChat_P2p_Btn", "m_ui.m_pBtnBlack"},
        {"DlgChat_P2p_Log.xml", "DlgChat_P2p_Log_Btn", "m_ui.m_pBtnClose"},
        {"DlgChat_P2p_Log.xml", "DlgChat_P2p_Log_Btn1", "m_ui.m_pBtnDown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Without this a "Load Control Failed" line from an earlier case would still be there, and
        // the silent case or a wrong control name could not be told apart.
        m_pBed->Engine().ClearConsoleLines();
        // Overwrites the file that Make loads by name. Ann's window was built in SetUp and is not
        // affected.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        DlgChatP2P* broken = Make("Bob");
        if (std::string(c.layout) == "DlgChat_P2P.xml") {
            EXPECT_EQ(broken, nullptr);
        } else {
            // The chat window stands without its log.
            ASSERT_NE(broken, nullptr);
            EXPECT_EQ(broken->GetLog(), nullptr);
        }
        if (c.logged)
            EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.logged + ", File DlgChatP2P, Line "));
        else
            EXPECT_FALSE(ConsoleHas("Load Control Failed"));
        // Puts the whole layout back, so that the next case lacks only its own control.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
}

TEST_F(DlgChatP2PTest, EnterSendsToThePartnerOnChannel256)
{
    CHUDRichEditBox* box = m_pWindow->m_ui.m_pRichEditBox;
    // An empty box counts as handled: SendInput returns true and Enter is still claimed by the
    // window, yet no message goes out and the box's history gets no entry.
    EXPECT_TRUE(m_pWindow->SendInput());
    CHUDKeyMessage enter(13, 0);
    m_pWindow->OnKeyDown(&enter);
    EXPECT_EQ(enter.GetHandlerWindow(), m_pWindow);
    EXPECT_TRUE(m_Events.sent.empty());
    EXPECT_EQ(box->GetHistoryCount(), 0u);

    TypeInto(box, u"yo");
    // The same key message is used a second time. Only the box's text differs from the first
    // press, so the text alone decides whether something is sent.
    m_pWindow->OnKeyDown(&enter);
    ASSERT_EQ(m_Events.sent.size(), 1u);
    EXPECT_EQ(m_Events.sent[0].channel, 256);
    EXPECT_EQ(m_Events.sent[0].target, u"Ann");
    // The typed text arrives wrapped in markup as the content of a String element, so the check
    // looks for the element's end and not for the bare words.
    EXPECT_NE(m_Events.sent[0].content.find(">yo</String>"), std::string::npos);
    // A successful send empties the box and moves the text to its history, which is why the next
    // input can be typed without clearing first.
    EXPECT_EQ(BoxText(box), u"");
    EXPECT_EQ(box->GetHistoryCount(), 1u);
    // The send button acts on the press.
    TypeInto(box, u"again");
    Press(m_pWindow->m_ui.m_pBtnEnter);
    EXPECT_EQ(m_Events.sent.size(), 2u);
}

TEST_F(DlgChatP2PTest, LinesAndNoticesOnTheLabelTheLogAndTheHistory)
{
    CHUDRichLabel* label = m_pWindow->GetLabel();
    CHUDRichLabel* log = m_pWindow->GetLog()->GetLabel();
    // A received line: header and message on paragraphs of their own.
    m_pWindow->AddMessage(Line("one"), false);
    EXPECT_EQ(Paragraphs(label), 2u);
    EXPECT_EQ(Paragraphs(log), 2u);
    // The stored markup already holds the paragraph break between header and message, so reloading
    // the history gives the same two paragraphs as the first showing.
    EXPECT_NE(m_pWindow->GetHistory().back().find("</String></Paragraph><Paragraph><String"), std::string::npos);
    // A notice stays whole and is followed by a blank line.
    m_pWindow->AddNotice("gone <now>");
    // Two paragraphs from the received line, one from the notice and one for the blank line after
    // it make four.
    EXPECT_EQ(Paragraphs(label), 4u);
    const std::string& notice = m_pWindow->GetHistory().back();
    // The notice is passed as plain text and escaped by the window: "<now>" becomes "&lt;now&gt;".
    // The spaces around the equals signs are part of the exact string compared here.
    EXPECT_NE(notice.find("<String color = \"0xffffff00\" fontstyle= \"10000\">gone &lt;now&gt;</String>"),
              std::string::npos);
    EXPECT_NE(notice.find("blankchar=\"1\""), std::string::npos);
    // Markup without a String is kept as it is.
    m_pWindow->AddMessage("<?xml version=\"1.0\" ?><Content><Paragraph></Paragraph></Content>", false);
    EXPECT_EQ(m_pWindow->GetHistory().back(), "<?xml version=\"1.0\" ?><Content><Paragraph></Paragraph></Content>");

    // Six lines: the history keeps the last five for ReloadHistory.
    m_pWindow->ClearAll();
    // ClearAll empties the log as well as the label, so the counts below start from zero on both.
    EXPECT_EQ(Paragraphs(log), 0u);
    for (int i = 1; i <= 6; ++i)
        m_pWindow->AddMessage(Line("n" + std::to_string(i)), false);
    ASSERT_EQ(m_pWindow->GetHistory().size(), 5u);
    // With n1 to n6 added and five kept, n1 has dropped out and the oldest entry is n2.
    EXPECT_NE(m_pWindow->GetHistory().front().find(">n2<"), std::string::npos);
    m_pWindow->ReloadHistory();
    // The label is emptied and refilled from the history: five lines of two paragraphs make 10.
    // The log is not touched by the reload and still has all six lines, 12 paragraphs.
    EXPECT_EQ(Paragraphs(label), 10u);
    EXPECT_EQ(Paragraphs(log), 12u);
}

TEST_F(DlgChatP2PTest, TheLabelKeeps60ParagraphsTheLog400)
{
    // 250 lines make 500 paragraphs, more than either limit. The label ends with 60, the worth of
    // 30 lines, and the log with 400, the worth of 200.
    for (int i = 0; i < 250; ++i)
        m_pWindow->AddMessage(Line(std::to_string(i)), false);
    EXPECT_EQ(Paragraphs(m_pWindow->GetLabel()), 60u);
    EXPECT_EQ(Paragraphs(m_pWindow->GetLog()->GetLabel()), 400u);
    // Taller than the label: the bar shows, at its end.
    CHUDScrollBar* bar = m_pWindow->GetScrollBar();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(bar->IsAtEnd());
    // The offset is the negated scroll position: scrolling down by n moves the content up by n.
    EXPECT_EQ(m_pWindow->GetLabel()->GetClientOffset().y, -bar->GetScrollPos());
}

TEST_F(DlgChatP2PTest, CloseEmptiesTheLabelEscapeDoesNot)
{
    const struct {
        const char* what;
        bool escape;
        size_t paragraphsAfter;
    } cases[] = {{"close button", false, 0}, {"escape", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case sent, so that each case has to produce its own single 1619
        // action.
        ClearSent();
        m_pWindow->ClearAll();
        m_pWindow->Show(true);
        // Set so that the check below proves something: both ways of closing must also take back
        // the minimised state.
        m_pWindow->SetMinimized(true);
        m_pWindow->AddMessage(Line("x"), false);
        if (c.escape) {
            CHUDKeyMessage escape(27, 0);
            m_pWindow->OnKeyDown(&escape);
            EXPECT_EQ(escape.GetHandlerWindow(), m_pWindow);
        } else {
            Press(m_pWindow->m_ui.m_pBtnClose);
        }
        EXPECT_FALSE(m_pWindow->IsVisible());
        EXPECT_FALSE(m_pWindow->IsMinimized());
        // After ClearAll one line gives two paragraphs. The close button leaves none of them,
        // while Escape leaves both, so the conversation is still there when the window is shown
        // again.
        EXPECT_EQ(Paragraphs(m_pWindow->GetLabel()), c.paragraphsAfter);
        EXPECT_EQ(SocietyActions(), (std::vector<std::pair<uint32_t, std::string>>{{1619, "Ann"}}));
    }
}

TEST_F(DlgChatP2PTest, TheButtonsActOnThePartner)
{
    Press(m_pWindow->m_ui.m_pBtnFriend);
    Press(m_pWindow->m_ui.m_pBtnMakeTeam);
    Press(m_pWindow->m_ui.m_pBtnBlack);
    // The actions are compared in the order of the presses, each with the partner's name, so a
    // swapped pair of buttons fails here too.
    EXPECT_EQ(SocietyActions(), (std::vector<std::pair<uint32_t, std::string>>{{257, "Ann"}, {1, "Ann"}, {259, "Ann"}}));
    ClearSent();
    // The accessor gives a writable reference to a stored time. A value before zero keeps a view
    // request noted earlier from having any bearing on this press.
    LastViewRequestTime() = -10.0f;
    Press(m_pWindow->m_ui.m_pBtnWatching);
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    logintest::CFields read(sent[0]);
    // The fields must be read in the order they were written: the message number, the request's
    // own number, then the name. The check for zero remaining bytes shows that nothing follows the
    // name.
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_OBSERVER_REQUEST));
    EXPECT_EQ(ReadText(read), "Ann");
    EXPECT_EQ(read.Remaining(), 0u);

    // The log button opens the log on the right and closes it again.
    DlgChatP2PLog* log = m_pWindow->GetLog();
    Press(m_pWindow->m_ui.m_pBtnLog);
    EXPECT_TRUE(log->IsVisible());
    // The log's left edge is the window's right edge, and their tops are level.
    EXPECT_EQ(log->GetPos().x, m_pWindow->GetPos().x + m_pWindow->GetSize().width);
    EXPECT_EQ(log->GetPos().y, m_pWindow->GetPos().y);
    Press(m_pWindow->m_ui.m_pBtnLog);
    EXPECT_FALSE(log->IsVisible());
    // Hiding the window hides its log.
    Press(m_pWindow->m_ui.m_pBtnLog);
    m_pWindow->Show(false);
    EXPECT_FALSE(log->IsVisible());
}

TEST_F(DlgChatP2PTest, TheActivePrivateChatIsTheOneLastShown)
{
    DlgChatP2P* other = Make("Bob");
    ASSERT_NE(other, nullptr);
    m_pWindow->Show(true);
    EXPECT_EQ(GetActiveChatP2P(), m_pWindow);
    other->Show(true);
    EXPECT_EQ(GetActiveChatP2P(), other);
    other->Show(false);
    // Hiding the active chat leaves none active, although Ann's window is still shown: the place
    // does not fall back to the one shown before.
    EXPECT_EQ(GetActiveChatP2P(), nullptr);
    m_pWindow->Show(true);
    // Taking the active window off the screen must also clear the active pointer, or later callers
    // would reach a window that is gone. m_pWindow is not used after this line.
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pWindow, true);
    EXPECT_EQ(GetActiveChatP2P(), nullptr);
}

TEST_F(DlgChatP2PTest, LoginAndLogoutClearTheConversation)
{
    m_pWindow->AddMessage(Line("x"), false);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_TRUE(m_pWindow->GetHistory().empty());
    // Login clears the conversation without telling the server anything. Only the logout of a
    // shown window does that below.
    EXPECT_TRUE(SocietyActions().empty());
    // Logout: a shown window tells the server it left.
    m_pWindow->Show(true);
    m_pWindow->AddMessage(Line("y"), false);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pWindow->IsVisible());
    EXPECT_TRUE(m_pWindow->GetHistory().empty());
    EXPECT_EQ(SocietyActions(), (std::vector<std::pair<uint32_t, std::string>>{{1619, "Ann"}}));
    ClearSent();
    Notify(INLMSG_S2C_PLAYER_LOGOUT); // hidden and not listed: nothing sent
    EXPECT_TRUE(SocietyActions().empty());
}

// --- the minimised chats ----------------------------------------------------------------

class DlgChatP2PMinTest : public ChatWindowTest {
protected:
    void SetUp() override
    {
        ChatWindowTest::SetUp();
        m_pBar = LoadWorld<DlgChatP2PMin>("DlgChat_P2p_Mini.xml");
        ASSERT_NE(m_pBar, nullptr);
    }
    // The names must be new to the bar and differ from each other, because AddEntry returns false
    // for one already listed and the expectation would fail.
    void AddAll(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            EXPECT_TRUE(m_pBar->AddEntry(name));
    }
    static std::u16string Tips(CHUDButton* button)
    {
        // The cast of a null pointer gives null, so a button without tips reads as an empty text,
        // the same as one whose tips are of another type.
        auto* tips = dynamic_cast<CHUDTips*>(button->GetTips());
        return tips ? tips->GetText() : u"";
    }
    // Items count from 0 behind the five buttons: item j shows the entry in slot 5 + j.
    CHUDMenuItem* Item(int32_t j) const { return m_pBar->GetOverflowMenu()->GetItem(j); }
    DlgChatP2PMin* m_pBar = nullptr;
};

TEST_F(DlgChatP2PMinTest, EveryControlIsBound)
{
    EXPECT_FALSE(m_pBar->IsVisible());
    // The buttons are numbered from 1 in the layout and from 0 in the array, so Btn03 is
    // m_pBtnMin[2]. The two menu files are needed by the bar itself: when one of them is empty,
    // loading the bar's layout fails as well.
    const struct {
        const char* file;
        const char* control; // null: the whole file goes
        const char* logged;
    } cases[] = {
        {"DlgChat_P2p_Mini.xml", "DlgChat_P2p_Mini_Rzb", "m_ui.m_pRzb"},
        {"DlgChat_P2p_Mini.xml", "DlgChat_P2p_Mini_Btn06", "m_ui.m_pBtnOther"},
        {"DlgChat_P2p_Mini.xml", "DlgChat_P2p_Mini_Btn03", "m_ui.m_pBtnMin[2]"},
        {"MenuChatP2pMin.xml", nullptr, "m_pMenuRightClickMin"},
        {"MenuChatP2pMinOther.xml", nullptr, "m_pMenuOthers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        m_pBed->Engine().ClearConsoleLines();
        const std::string path = std::string("HUD/") + c.file;
        m_pBed->WriteFile(path, c.control ? LayoutWithout(c.file, c.control) : std::string());
        EXPECT_EQ(LoadWorld<DlgChatP2PMin>("DlgChat_P2p_Mini.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.logged + ", File DlgChatP2PMin, Line "));
        m_pBed->WriteFile(path, logintest::ReadSourceFile(c.file));
    }
}

TEST_F(DlgChatP2PMinTest, TheSixthChatGoesToTheOverflowMenu)
{
    AddAll({"A", "B", "C", "D", "E", "Franklins"});
    // A second "C" is refused and takes no slot. The six names stay in slots 0 to 5, and slot 6
    // reads as an empty name below.
    EXPECT_FALSE(m_pBar->AddEntry("C"));
    EXPECT_TRUE(m_pBar->IsVisible());
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(m_pBar->GetEntryButton(i)->IsVisible()) << i;
    EXPECT_EQ(Tips(m_pBar->GetEntryButton(2)), u"Chat with C");
    EXPECT_TRUE(m_pBar->GetOtherButton()->IsVisible());
    // "Franklins" has nine letters and the caption only eight columns, so six letters and two dots
    // are shown. NameAt still gives the full name.
    EXPECT_EQ(Item(0)->GetCaption(), u"Frankl..");
    EXPECT_EQ(m_pBar->NameAt(5), "Franklins");
    EXPECT_EQ(m_pBar->NameAt(6), "");
    // The overflow menu lists only its first item.
    m_pBar->GetOtherButton()->RaisePlainEvent(8);
    EXPECT_TRUE(Item(0)->IsVisible());
    for (int32_t j = 1; j < 5; ++j)
        EXPECT_FALSE(Item(j)->IsVisible()) << j;
    // Flashing: a button's sprite; an overflow item's icon and the other
    // button's sprite.
    EXPECT_TRUE(m_pBar->Flash("B"));
    EXPECT_TRUE(m_pBar->Flash("Franklins"));
    EXPECT_FALSE(m_pBar->Flash("Nobody"));
    EXPECT_TRUE(m_pBar->IsFlashing(1));
    EXPECT_TRUE(m_pBar->IsFlashing(5));
    EXPECT_FALSE(m_pBar->IsFlashing(0));
    EXPECT_TRUE(m_pBar->GetOtherButton()->GetSprite()->IsVisible());
}

TEST_F(DlgChatP2PMinTest, TheEleventhChatWaitsWithoutAButtonOrItem)
{
    AddAll({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"});
    EXPECT_EQ(m_pBar->NameAt(10), "K");
    // The caption is read back, not written out, so the test does not depend on how a short name
    // is padded.
    const std::u16string j = Item(4)->GetCaption();
    EXPECT_NE(j.find(u'J'), std::u16string::npos);
    // Flashing it shows nothing: no button, no item, no sprite on the other
    // button.
    EXPECT_TRUE(m_pBar->Flash("K"));
    for (int32_t slot = 0; slot <= 10; ++slot)
        EXPECT_FALSE(m_pBar->IsFlashing(slot)) << slot;
    EXPECT_FALSE(m_pBar->GetOtherButton()->GetSprite()->IsVisible());
    // A place frees: it moves up to the last item, which names it, as J's
    // names J.
    EXPECT_TRUE(m_pBar->RemoveEntry("A"));
    // With A gone each later name moves up by one: J from slot 9 to 8, which is item 3, and K from
    // slot 10 to 9, which is item 4.
    EXPECT_EQ(m_pBar->NameAt(8), "J");
    EXPECT_EQ(m_pBar->NameAt(9), "K");
    EXPECT_EQ(Item(3)->GetCaption(), j);
    std::u16string k = j;
    // J and K are both one letter wide, so their captions have the same padding and differ only in
    // that letter.
    k[k.find(u'J')] = u'K';
    EXPECT_EQ(Item(4)->GetCaption(), k);
}

TEST_F(DlgChatP2PMinTest, RemovingAnEntryMovesTheLaterOnesUp)
{
    // The flashing must travel with the name and not stay with the slot. In the first case F
    // flashes in slot 5 as an overflow item. After A is removed it is in slot 4, so a button has
    // to take over the flashing. G moves to slot 5 and keeps the other button shown.
    const struct {
        const char* what;
        std::vector<const char*> names;
        std::vector<const char*> flashing;
        const char* removed;
        std::vector<std::string> after;     // names by slot
        std::vector<bool> flashingAfter;     // by slot
        bool otherShown;
    } cases[] = {
        {"entry 0 of seven", {"A", "B", "C", "D", "E", "F", "G"}, {"F"}, "A",
         {"B", "C", "D", "E", "F", "G"}, {false, false, false, false, true, false}, true},
        {"an overflow entry", {"A", "B", "C", "D", "E", "F", "G"}, {"G"}, "F",
         {"A", "B", "C", "D", "E", "G"}, {false, false, false, false, false, true}, true},
        {"entry 1 of three", {"A", "B", "C"}, {"C"}, "B", {"A", "C"}, {false, true}, false},
        {"the last one", {"A"}, {"A"}, "A", {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one bar, so names and flashing left by the previous case have to go
        // first.
        m_pBar->ClearAll();
        for (const char* name : c.names)
            m_pBar->AddEntry(name);
        for (const char* name : c.flashing)
            m_pBar->Flash(name);
        EXPECT_TRUE(m_pBar->RemoveEntry(c.removed));
        EXPECT_FALSE(m_pBar->IsListed(c.removed));
        // Fatal on a mismatch, because the loop below asks for a name and a flashing state in each
        // expected slot.
        ASSERT_EQ(m_pBar->GetCount(), c.after.size());
        for (size_t slot = 0; slot < c.after.size(); ++slot) {
            SCOPED_TRACE(slot);
            EXPECT_EQ(m_pBar->NameAt(uint32_t(slot)), c.after[slot]);
            EXPECT_EQ(m_pBar->IsFlashing(int32_t(slot)), c.flashingAfter[slot]);
            // Only slots 0 to 4 have a button. The names are plain ASCII, so widening them char by
            // char gives the right UTF-16 text.
            if (slot < 5) {
                std::u16string name(c.after[slot].begin(), c.after[slot].end());
                EXPECT_EQ(Tips(m_pBar->GetEntryButton(int32_t(slot))), u"Chat with " + name);
            }
        }
        // Buttons behind the last entry must be hidden again: with A and C left, buttons 2 to 4.
        for (size_t slot = c.after.size(); slot < 5; ++slot)
            EXPECT_FALSE(m_pBar->GetEntryButton(int32_t(slot))->IsVisible()) << slot;
        EXPECT_EQ(m_pBar->GetOtherButton()->IsVisible(), c.otherShown);
        EXPECT_EQ(m_pBar->IsVisible(), !c.after.empty());
    }
    EXPECT_FALSE(m_pBar->RemoveEntry("Nobody"));
}

TEST_F(DlgChatP2PMinTest, ShortNamesFillEightColumns)
{
    // A Chinese character takes two columns, a Latin letter one. Up to eight columns the name is
    // centred, with the odd space on the right: "abc" leaves five, two before and three after.
    // Longer names are cut to six columns and filled with dots. In "abcde中fg" the wide character
    // would need columns six and seven, so it is dropped and three dots follow the five letters.
    const struct {
        const char16_t* name;
        const char16_t* shown;
    } cases[] = {
        {u"abc", u"  abc   "},           {u"a", u"   a    "},          {u"abcdefgh", u"abcdefgh"},
        {u"abcdefghi", u"abcdef.."},     {u"abcd中efg", u"abcd中.."}, {u"abcde中fg", u"abcde..."},
        {u"中文字符测试", u"中文字.."}, {u"a中文字符", u"a中文..."},  {u"中a", u"  中a   "},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ShortenChatName(cases[i].name), cases[i].shown) << "case " << i;
}

TEST_F(DlgChatP2PMinTest, TheContextMenuClosesAChat)
{
    AddAll({"A", "B"});
    // This event on an entry's button selects its name and the menu acts on that name, so it has
    // to come before the choice.
    m_pBar->GetEntryButton(1)->RaisePlainEvent(10);
    EXPECT_EQ(m_pBar->GetSelectedName(), "B");
    CHUDMenu* menu = m_pBar->GetRightClickMenu();
    CHUDNotifyMessage choice(116, menu, menu->GetID());
    choice.SetObject(0, menu->GetItem(1));
    choice.SetWord(1, uint32_t(menu->GetItem(1)->GetID()));
    // The callable returns a copy of the message each time it is called, so the same choice can be
    // raised again further down.
    menu->RaiseEvent(116, [&] { return choice; });
    EXPECT_FALSE(m_pBar->IsListed("B"));
    // The selection is cleared with the chat. If it stayed, the second choice would send another
    // close for "B".
    EXPECT_EQ(m_pBar->GetSelectedName(), "");
    EXPECT_EQ(SocietyActions(), (std::vector<std::pair<uint32_t, std::string>>{{1619, "B"}}));
    // Without a selected name the menu does nothing.
    ClearSent();
    menu->RaiseEvent(116, [&] { return choice; });
    EXPECT_TRUE(SocietyActions().empty());
    EXPECT_TRUE(m_pBar->IsListed("A"));
}

// The player right-clicks a chat on the bar and the logout empties the bar
// while the menu is up: choosing "close" then closes nothing and tells the
// server nothing.
TEST_F(DlgChatP2PMinTest, AMenuChoiceAfterTheLogoutClosesNoChat)
{
    AddAll({"A", "B"});
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    m_pBar->GetEntryButton(1)->RaisePlainEvent(10);
    ASSERT_EQ(m_pBar->GetSelectedName(), "B");
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    ASSERT_EQ(m_pBar->GetCount(), 0u);
    // Drops whatever the logout itself sent, so that the check below sees only what the menu
    // choice does.
    ClearSent();
    // The menu's "close" item is chosen late.
    CHUDMenu* menu = m_pBar->GetRightClickMenu();
    CHUDNotifyMessage choice(116, menu, menu->GetID());
    choice.SetObject(0, menu->GetItem(1));
    choice.SetWord(1, uint32_t(menu->GetItem(1)->GetID()));
    menu->RaiseEvent(116, [&] { return choice; });
    EXPECT_TRUE(SocietyActions().empty());
    EXPECT_EQ(m_pBar->GetSelectedName(), "");
}

TEST_F(DlgChatP2PMinTest, LogoutEmptiesTheBarLoginKeepsIt)
{
    AddAll({"A", "B"});
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(m_pBar->GetCount(), 2u);
    EXPECT_TRUE(m_pBar->IsVisible());
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pBar->GetCount(), 0u);
    EXPECT_FALSE(m_pBar->IsVisible());
    EXPECT_FALSE(m_pBar->GetEntryButton(0)->IsVisible());
    // The tips are taken off the button, not just hidden with it, so no name from the old session
    // stays there.
    EXPECT_EQ(m_pBar->GetEntryButton(0)->GetTips(), nullptr);
}

TEST_F(DlgChatP2PMinTest, TheGripDragsTheBar)
{
    const HUD_POSITION start = m_pBar->GetPos();
    // The press has to come first, since it starts the drag that the next event continues.
    m_pBar->m_ui.m_pRzb->RaisePlainEvent(7);
    CHUDNotifyMessage drag(6, nullptr, m_pBar->m_ui.m_pRzb->GetID());
    // Words are unsigned, so -20 is carried as 4294967276 and must be read back as signed. The bar
    // then moves 20 to the left and, with the second word, 15 down.
    drag.SetWord(0, uint32_t(-20));
    drag.SetWord(1, 15);
    m_pBar->m_ui.m_pRzb->RaiseEvent(6, [&] { return drag; });
    EXPECT_EQ(m_pBar->GetPos().x, start.x - 20);
    EXPECT_EQ(m_pBar->GetPos().y, start.y + 15);
}

} // namespace
