// The chat input and the face panel on their layouts: binding, the channel
// choice (menu, Tab, shortcut panel, "//" commands), the send rules and the
// send event, the whisper targets, face shortcuts and the face pages.
#include "ChatWindowTestSupport.h"

#include <cstring>

#include "ChatMgr.h"
#include "DlgChatFace.h"
#include "DlgChatInput.h"
#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDKeys.h"
#include "HUDListItem.h"
#include "HUDLabel.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDRichEditBox.h"
#include "RichLabelElements.h"

namespace {

using chattest::CChatEvents;
using chattest::ChatWindowTest;

// Each test gets its own input window, with m_Events bound to it to collect the sends and commands
// it raises.
class DlgChatInputTest : public ChatWindowTest {
protected:
    void SetUp() override
    {
        ChatWindowTest::SetUp();
        m_pInput = LoadWorld<DlgChatInput>("DlgChat_Input.xml");
        ASSERT_NE(m_pInput, nullptr);
        m_Events.Bind(m_pInput);
        m_pBox = m_pInput->GetInputBox();
        // Every channel's interval has passed.
        m_pBed->AdvanceClock(60000);
    }
    // Types the text and presses Enter on the expanded window.
    void Say(const std::u16string& text)
    {
        // Enter on a collapsed window only expands it, so without this step the text would not be
        // sent.
        m_pInput->SetCollapsed(false);
        TypeInto(m_pBox, text);
        m_pInput->OnEnter();
    }
    // Hands the key straight to the dialog, bypassing the shell's key handler, and checks that the
    // dialog claimed it.
    void Key(int32_t key)
    {
        CHUDKeyMessage message(key, 0);
        m_pInput->OnKeyDown(&message);
        EXPECT_EQ(message.GetHandlerWindow(), m_pInput);
    }
    DlgChatInput* m_pInput = nullptr;
    CHUDRichEditBox* m_pBox = nullptr;
    CChatEvents m_Events;
};

TEST_F(DlgChatInputTest, EveryControlIsBound)
{
    EXPECT_TRUE(m_pInput->IsCollapsed());
    ASSERT_NE(m_pInput->GetShortCutPanel(), nullptr);
    EXPECT_TRUE(m_pInput->GetShortCutPanel()->IsVisible());
    EXPECT_EQ(m_pInput->GetContextMenu(), m_pInput->GetChannelMenu());
    // Each case removes one control from one layout. The last one breaks the shortcut panel's own
    // file, which must fail the input window as well.
    const struct {
        const char* layout;
        const char* control;
        bool logged;
    } cases[] = {
        {"DlgChat_Input.xml", "DlgChat_Input_BtnChannel", false},
        {"DlgChat_Input.xml", "DlgChat_Input_CbxTarget", false},
        {"DlgChat_Input.xml", "DlgChat_Input_RdtInput", true},
        {"DlgChat_Input.xml", "DlgChat_Input_BtnFace", false},
        {"DlgChat_Input.xml", "DlgChat_Input_BtnEnter", false},
        {"DlgChat_ChannelShortCut.xml", "DlgChat_ChannelShortCut_BtnChannelGang", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Lines from an earlier load would otherwise satisfy the check for the logged message.
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        EXPECT_EQ(LoadWorld<DlgChatInput>("DlgChat_Input.xml"), nullptr);
        EXPECT_EQ(ConsoleHas("Load Control Failed m_pRdtInput, File DlgChatInput, Line 130"), c.logged);
        // The intact layout goes back, so that the next case lacks one control and not two.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
    m_pBed->WriteFile("HUD/MenuChatChannel.xml", "");
    EXPECT_EQ(LoadWorld<DlgChatInput>("DlgChat_Input.xml"), nullptr);
}

TEST_F(DlgChatInputTest, CollapsingSlidesByTheSendButton)
{
    // The button's x is the distance the window slides: expanded x is collapsed x plus this shift.
    // Both are read while the window is still collapsed.
    const int32_t shift = m_pInput->GetChildByName("DlgChat_Input_BtnEnter")->GetPos().x;
    const int32_t collapsedX = m_pInput->GetPos().x;
    m_pInput->OnEnter(); // collapsed: Enter only expands
    EXPECT_TRUE(m_pInput->IsExpanded());
    EXPECT_EQ(m_pInput->GetPos().x, collapsedX + shift);
    EXPECT_FALSE(m_pInput->GetShortCutPanel()->IsVisible());
    // Expanding also moves the focus to the window, so the player can type at once.
    EXPECT_EQ(GetWindowManager()->GetActiveScreen()->GetFocusWindow(), m_pInput);
    m_pInput->SetCollapsed(false); // again: stays where it is
    EXPECT_EQ(m_pInput->GetPos().x, collapsedX + shift);
    // Escape empties the box and collapses.
    TypeInto(m_pBox, u"hi");
    Key(27);
    EXPECT_TRUE(m_pInput->IsCollapsed());
    EXPECT_EQ(BoxText(m_pBox), u"");
    EXPECT_EQ(m_pInput->GetPos().x, collapsedX);
    EXPECT_TRUE(m_Events.sent.empty());
}

TEST_F(DlgChatInputTest, TheShortcutPanelPicksItsChannel)
{
    // The input is the chat manager's: the panel reaches it there.
    const struct {
        const char* button;
        uint32_t channel;
    } cases[] = {{"DlgChat_ChannelShortCut_BtnChannelGang", 16},   {"DlgChat_ChannelShortCut_BtnChannelTeam", 8},
                 {"DlgChat_ChannelShortCut_BtnChannelFamily", 0x4000}, {"DlgChat_ChannelShortCut_BtnChannelAll", 128},
                 {"DlgChat_ChannelShortCut_BtnChannelNormal", 2}};
    // The fixture's own m_pInput is not the window the panel would change, so the manager's
    // windows are loaded and used here.
    LoadChatWindows();
    DlgChatInput* input = CChatMgr::GetInstance()->GetInputDialog();
    ASSERT_NE(input, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Collapsed anew for each button, so that the expanded state afterwards comes from this
        // click.
        input->SetCollapsed(true);
        auto* button = dynamic_cast<CHUDButton*>(input->GetShortCutPanel()->GetChildByName(c.button));
        ASSERT_NE(button, nullptr);
        button->Click();
        EXPECT_EQ(input->GetChannelFlag(), c.channel);
        EXPECT_TRUE(input->IsExpanded());
    }
}

TEST_F(DlgChatInputTest, SendsWaitForTheirChannelsInterval)
{
    // These are channel indexes, not flags: index 2 is the channel with flag 8, index 8 the one
    // with flag 128.
    const int32_t team = 2, all = 8;
    // The gaps bracket the team interval between 0.4 and 0.6 seconds. The third case shows that
    // the wait is kept per channel: a team send does not hold back a world send.
    const struct {
        const char* what;
        int32_t first, second;
        uint32_t gapMs;
        int result;
    } cases[] = {
        {"team twice 0.4 s apart", team, team, 400, 2},
        {"team twice 0.6 s apart", team, team, 600, 0},
        {"world right after team", team, all, 0, 0},
        {"world twice 9 s apart", all, all, 9000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Twenty seconds outlast both channels' intervals, so the first send of a case is not
        // refused because of the case before.
        m_pBed->AdvanceClock(20000);
        ClearPrompt();
        m_pInput->SelectChannelByIndex(c.first);
        TypeInto(m_pBox, u"a");
        // Send returns 0 when the text goes out and 2 when the channel's interval has not passed.
        EXPECT_EQ(m_pInput->Send(), 0);
        // Send leaves the text in the box even when it succeeds; emptying it is part of the Enter
        // path. Without this the second text would be appended to the first.
        m_pBox->Clear();
        m_pBed->AdvanceClock(c.gapMs);
        m_pInput->SelectChannelByIndex(c.second);
        TypeInto(m_pBox, u"b");
        EXPECT_EQ(m_pInput->Send(), c.result);
        EXPECT_EQ(PromptLines(), c.result == 2 ? std::vector<std::string>{Utf8("IDS_DLG_CHATINPUT_BUSY")}
                                               : std::vector<std::string>{});
        // A refused text stays in the box.
        EXPECT_EQ(BoxText(m_pBox), u"b");
        m_pBox->Clear();
    }
}

TEST_F(DlgChatInputTest, TheSendEventCarriesContentTargetAndChannel)
{
    // Setting a target is enough to switch to the whisper channel, flag 1, and to expand the
    // window.
    m_pInput->SetPrivateTarget(u"Ann");
    EXPECT_EQ(m_pInput->GetChannelFlag(), 1u);
    EXPECT_TRUE(m_pInput->IsExpanded());
    Say(u"hi");
    ASSERT_EQ(m_Events.sent.size(), 1u);
    EXPECT_EQ(m_Events.sent[0].channel, 1);
    EXPECT_EQ(m_Events.sent[0].target, u"Ann");
    // The content is the box's markup and not the bare text: one paragraph holding one string with
    // its colour and font style.
    EXPECT_EQ(m_Events.sent[0].content, "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content><Paragraph>"
                                        "<String color = \"0xffffffff\" fontstyle= \"10000\">hi</String>"
                                        "</Paragraph></Content>");
    // Sent: the box is committed to its recall history, emptied, collapsed.
    EXPECT_EQ(BoxText(m_pBox), u"");
    EXPECT_EQ(m_pBox->GetHistoryCount(), 1u);
    EXPECT_TRUE(m_pInput->IsCollapsed());

    // Other channels carry no target; "@" from a player without GM level is
    // an ordinary line.
    m_pInput->SelectChannelByFlag(8);
    Say(u"@go");
    ASSERT_EQ(m_Events.sent.size(), 2u);
    EXPECT_EQ(m_Events.sent[1].channel, 8);
    EXPECT_EQ(m_Events.sent[1].target, u"");
    // The line went out as chat, so it must not have been raised as a command too.
    EXPECT_TRUE(m_Events.commands.empty());

    // An empty Enter collapses without an event.
    m_pInput->SetCollapsed(false);
    m_pInput->OnEnter();
    EXPECT_TRUE(m_pInput->IsCollapsed());
    EXPECT_EQ(m_Events.sent.size(), 2u);
}

TEST_F(DlgChatInputTest, TheNewbieChannelEndsAtLevel24)
{
    CHUDMenu* menu = m_pInput->GetChannelMenu();
    // Menu ids run one ahead of channel indexes: index 0 is item 1, index 1 is item 2.
    CHUDMenuItem* newbie = menu->FindItem(1);
    // 24 and 25 are the two sides of the limit; 0 and 80 check that nothing else happens further
    // out.
    const struct {
        uint32_t level;
        bool open;
    } cases[] = {{0, true}, {24, true}, {25, false}, {80, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SetPlayer(c.level, "Me");
        m_pInput->Reset();
        // The channel button opens the menu with the newbie row by level.
        m_pInput->GetChannelButton()->RaisePlainEvent(7);
        EXPECT_EQ(menu->IsItemEnabled(newbie), c.open);
        m_pInput->SelectChannelByIndex(0);
        // Choosing the closed channel is not refused outright: the selection lands on index 1, and
        // the button's caption follows it.
        EXPECT_EQ(m_pInput->GetChannelIndex(), c.open ? 0 : 1);
        EXPECT_EQ(m_pInput->GetChannelButton()->GetCaption(),
                  menu->FindItem(c.open ? 1 : 2)->GetCaption());
        // Tab from the last channel wraps onto the newbie channel only when
        // it is open.
        m_pInput->SelectChannelByIndex(10);
        Key(9);
        EXPECT_EQ(m_pInput->GetChannelIndex(), c.open ? 0 : 1);
        EXPECT_TRUE(m_pInput->IsExpanded());
    }
    // A player who passed level 24 on the newbie channel is told and moved.
    SetPlayer(10, "Me");
    m_pInput->Reset();
    EXPECT_EQ(m_pInput->GetChannelIndex(), 0);
    // The level rises without a Reset, so the input still stands on index 0 until the next Enter
    // notices it.
    SetPlayer(25, "Me");
    ClearPrompt();
    // This Enter only moves the player to index 1 and prompts. The text is kept and not sent, so
    // it can be sent again on the new channel.
    Say(u"x");
    EXPECT_EQ(m_pInput->GetChannelIndex(), 1);
    EXPECT_EQ(PromptLines(), std::vector<std::string>{Utf8("IDS_DLG_CHATINPUT_LEAVE_CHANNEL")});
    EXPECT_EQ(BoxText(m_pBox), u"x");
    EXPECT_TRUE(m_Events.sent.empty());
}

TEST_F(DlgChatInputTest, ShiftTabCyclesBackward)
{
    m_pInput->SelectChannelByIndex(3);
    Key(9);
    EXPECT_EQ(m_pInput->GetChannelIndex(), 4);
    // Shift is read from the held keys, since the Tab message itself carries no modifier. Two
    // steps back from 4 give 3, then 2.
    m_pBed->KeyDown(16);
    Key(9);
    Key(9);
    m_pBed->KeyUp(16);
    EXPECT_EQ(m_pInput->GetChannelIndex(), 2);
    // A disabled row is passed over.
    m_pInput->GetChannelMenu()->EnableItemByID(4, false);
    Key(9);
    EXPECT_EQ(m_pInput->GetChannelIndex(), 4);
}

// Ctrl and Shift as the player holds them: each key goes down through the
// client shell's key handler, which keeps the toolkit's key table.
TEST_F(DlgChatInputTest, CtrlVAndShiftTabThroughTheShellsKeys)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::u16string text = u"hello";
    // Two bytes per character and two for the terminator: "hello" takes 12 bytes. The copy fills
    // 10, and GMEM_ZEROINIT leaves the closing zero.
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, 2 * text.size() + 2);
    std::memcpy(GlobalLock(block), text.data(), 2 * text.size());
    GlobalUnlock(block);
    // On success the system owns the block, so the test must not free it.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    m_pInput->SetCollapsed(false);
    // The shell delivers keys to the focused control, so the paste below depends on the box having
    // the focus.
    ASSERT_TRUE(m_pBox->GetFocus());

    ShellKeyDown(VK_CONTROL);
    ShellKeyDown('V');
    ShellKeyUp('V');
    ShellKeyUp(VK_CONTROL);
    EXPECT_EQ(BoxText(m_pBox), u"hello");
    // V alone pastes nothing.
    ShellKeyDown('V');
    ShellKeyUp('V');
    EXPECT_EQ(BoxText(m_pBox), u"hello");

    m_pInput->SelectChannelByIndex(3);
    ShellKeyDown(kKeyShift);
    ShellKeyDown(VK_TAB);
    ShellKeyUp(VK_TAB);
    ShellKeyUp(kKeyShift);
    EXPECT_EQ(m_pInput->GetChannelIndex(), 2);
    // With Shift released Tab goes forward again, from 2 to 3. A Shift left in the table would
    // give 1.
    ShellKeyDown(VK_TAB);
    ShellKeyUp(VK_TAB);
    EXPECT_EQ(m_pInput->GetChannelIndex(), 3);
}

TEST_F(DlgChatInputTest, TypedCommandsBecomeFacesAndChannels)
{
    m_Chat.AddFace(11, ":)");
    m_Chat.AddFace(12, "null");
    m_Chat.AddFace(13, "/Wave");
    m_Chat.AddChannel(8, "//t", "//team");
    m_Chat.AddChannel(128, "//w");
    m_Chat.AddChannel(4096, "//n");
    m_pInput->SetCollapsed(false);

    TypeInto(m_pBox, u"ok /WAVE");
    // The shortcut matches "/Wave" regardless of case and is replaced by a face element, which
    // adds nothing to the plain text. The newline ends the paragraph.
    EXPECT_EQ(GetPlainText(m_pBox), u"ok \n");
    EXPECT_EQ(CountKind(m_pBox, kRichChatFace), 1);
    TypeInto(m_pBox, u":)");
    // The box was not cleared, so the count includes the face from the line before.
    EXPECT_EQ(CountKind(m_pBox, kRichChatFace), 2);
    m_pBox->Clear();

    // A recognised command is removed together with the space after it: "//t hi" leaves "hi". An
    // unknown command, a single slash, or the newbie channel at level 30 leaves both text and
    // channel alone.
    const struct {
        const char16_t* typed;
        uint32_t level;
        uint32_t channel; // after typing
        const char16_t* left;
    } cases[] = {
        {u"//t hi", 10, 8, u"hi"},       {u"//TEAM x", 10, 8, u"x"}, {u"//w ", 10, 128, u""},
        {u"//n a", 10, 4096, u"a"},      {u"//n a", 30, 2, u"//n a"}, {u"//q a", 10, 2, u"//q a"},
        {u"/t a", 10, 2, u"/t a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        SetPlayer(c.level, "Me");
        // Starting from flag 2 makes an unchanged channel recognisable in the cases that expect 2.
        m_pInput->SelectChannelByFlag(2);
        m_pBox->Clear();
        TypeInto(m_pBox, c.typed);
        EXPECT_EQ(m_pInput->GetChannelFlag(), c.channel);
        EXPECT_EQ(BoxText(m_pBox), c.left);
    }
}

TEST_F(DlgChatInputTest, RecentTargetsKeepTheLastSix)
{
    // Seven names for six places: the oldest, A, drops out. The empty name after them is ignored.
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E", u"F", u"G"})
        m_pInput->AddRecentTarget(name);
    m_pInput->AddRecentTarget(u"");
    EXPECT_EQ(m_pInput->GetRecentTargets(), (std::list<std::u16string>{u"B", u"C", u"D", u"E", u"F", u"G"}));
    // A known name moves to the end instead of appearing twice, so the list stays at six and
    // nobody is pushed out.
    m_pInput->AddRecentTarget(u"C");
    EXPECT_EQ(m_pInput->GetRecentTargets(), (std::list<std::u16string>{u"B", u"D", u"E", u"F", u"G", u"C"}));
    CHUDComboBox* combo = m_pInput->GetTargetCombo();
    ASSERT_EQ(combo->GetItemCount(), 6);
    EXPECT_EQ(combo->GetItemText(combo->GetItem(0)), u"B");
    // The combo follows the list's order, oldest first, and selects the name added last.
    EXPECT_EQ(combo->GetSelectedItem(), combo->GetItem(5));
    // A whisper target in the list is selected; another one is typed in.
    m_pInput->SetPrivateTarget(u"D");
    EXPECT_EQ(combo->GetSelectedItem(), combo->GetItem(1));
    m_pInput->SetPrivateTarget(u"Zed");
    EXPECT_EQ(combo->GetText(), u"Zed");
    // Logout forgets them and returns to the newbie channel, collapsed.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(m_pInput->GetRecentTargets().empty());
    EXPECT_EQ(combo->GetItemCount(), 0);
    EXPECT_EQ(m_pInput->GetChannelFlag(), 4096u);
    EXPECT_TRUE(m_pInput->IsCollapsed());
}

TEST_F(DlgChatInputTest, FacesAndItemLinksExpandTheWindow)
{
    EXPECT_EQ(m_pInput->InsertChatFace(5), 1);
    EXPECT_TRUE(m_pInput->IsExpanded());
    EXPECT_EQ(CountKind(m_pBox, kRichChatFace), 1);
    m_pInput->SetCollapsed(true);
    // The template id sits at the start of the record. 42 fits into the first byte, and the zeros
    // after it complete the little-endian number.
    uint8_t record[CHUDItemMessage::kItemBytes] = {};
    record[0] = 42;
    m_Chat.AddItem(42);
    EXPECT_EQ(m_pInput->InsertItemLink(2, record), 1);
    EXPECT_TRUE(m_pInput->IsExpanded());
    EXPECT_EQ(CountKind(m_pBox, kRichItem), 1);
    // Without a record nothing is inserted, and the result is 0 instead of 1.
    EXPECT_EQ(m_pInput->InsertItemLink(2, nullptr), 0);
}

// --- the face panel ----------------------------------------------------------------------

class DlgChatFaceTest : public ChatWindowTest {
protected:
    // Registers faces 101 to 100 + count before the load, because the panel has its pages ready
    // once it is loaded.
    DlgChatFace* LoadWithFaces(int32_t count)
    {
        for (int32_t i = 1; i <= count; ++i)
            m_Chat.AddFace(100 + i, "null", "HUD\\Sprite\\Face.spr", "tip");
        return LoadWorld<DlgChatFace>("DlgChat_Face.xml");
    }
    // The cast is unchecked, so callers must pass a window that really is a button.
    static void Press(CHUDWindow* button) { static_cast<CHUDButton*>(button)->Click(); }
};

TEST_F(DlgChatFaceTest, SixtyOneFacesMakeThreePages)
{
    DlgChatFace* panel = LoadWithFaces(61);
    ASSERT_NE(panel, nullptr);
    // With 30 faces to a page, 61 make 30 + 30 + 1. Page 2 therefore starts at face 101 + 60 =
    // 161.
    EXPECT_EQ(panel->GetPageCount(), 3);
    EXPECT_EQ(panel->GetButtonFace(0), 101);
    EXPECT_EQ(panel->GetButtonFace(29), 130);
    // Page up from the first page goes to the last.
    Press(panel->GetChildByName("DlgChat_Face_BtnPageUp"));
    // Pages count from 0, while the label shows them from 1.
    EXPECT_EQ(panel->GetPage(), 2);
    EXPECT_EQ(panel->GetPageLabel()->GetCaption(), u"3");
    EXPECT_EQ(panel->GetButtonFace(0), 161);
    EXPECT_NE(panel->GetFaceButton(0)->GetSprite(), nullptr);
    // The other 29 buttons must lose the face and tip they had on the previous page, or a click
    // would pick a face that is not shown.
    for (int32_t i = 1; i < DlgChatFace::kFacesPerPage; ++i) {
        EXPECT_EQ(panel->GetButtonFace(i), 0) << i;
        EXPECT_EQ(panel->GetFaceButton(i)->GetTips(), nullptr) << i;
    }
    Press(panel->GetChildByName("DlgChat_Face_BtnPageDown"));
    EXPECT_EQ(panel->GetPage(), 0);
    EXPECT_EQ(panel->GetPageLabel()->GetCaption(), u"1");
    panel->FillPage(3); // no such page: unchanged
    EXPECT_EQ(panel->GetButtonFace(0), 101);
}

TEST_F(DlgChatFaceTest, NoFacesNoPages)
{
    DlgChatFace* panel = LoadWithFaces(0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPageCount(), 0);
    // The caption is compared with whatever the layout gave it, since with no pages a page button
    // has nothing to turn to and must leave the label alone.
    const std::u16string before = panel->GetPageLabel()->GetCaption();
    Press(panel->GetChildByName("DlgChat_Face_BtnPageDown"));
    EXPECT_EQ(panel->GetPageLabel()->GetCaption(), before);
    for (int32_t i = 0; i < DlgChatFace::kFacesPerPage; ++i)
        EXPECT_EQ(panel->GetButtonFace(i), 0);
}

TEST_F(DlgChatFaceTest, APickedFaceGoesToItsOwnerOnce)
{
    DlgChatFace* panel = LoadWithFaces(3);
    ASSERT_NE(panel, nullptr);
    std::vector<std::pair<int32_t, std::string>> picked;
    panel->AddEventHandler(this, 1005, [&](CHUDMessage* m) {
        auto* face = static_cast<CHUDStringMessage*>(m);
        picked.emplace_back(face->m_Value, face->m_Text);
    });
    // The owner lasts for one pick: face 102 goes out with "Ann", face 103 with an empty name.
    // Button 5 has no face, as only three are loaded, and raises nothing.
    panel->SetOwner("Ann");
    Press(panel->GetFaceButton(1));
    Press(panel->GetFaceButton(2));
    Press(panel->GetFaceButton(5)); // empty button
    EXPECT_EQ(picked, (std::vector<std::pair<int32_t, std::string>>{{102, "Ann"}, {103, ""}}));
    EXPECT_EQ(panel->GetOwner(), "");
}

TEST_F(DlgChatFaceTest, EveryControlIsBound)
{
    // Button 30 is the last face button, so its absence shows that binding runs through the whole
    // row of buttons.
    for (const char* control : {"DlgChat_Face_Btn30", "DlgChat_Face_BtnPageUp", "DlgChat_Face_BtnPageDown",
                                "DlgChat_Face_LblPage"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgChat_Face.xml", control));
        EXPECT_EQ(LoadWorld<DlgChatFace>("Broken.xml"), nullptr);
    }
}

} // namespace
