// The single-line edit box: typing through the filter and the length limit,
// the edit keys, the clipboard, the mouse, scrolling, focus and drawing, and
// the password mode with its enciphered block.
#include <gtest/gtest.h>

#include <cstring>

#include "BlockCiphers.h"
#include <tinyxml.h>

#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "HUDEditBox.h"
#include "HUDNumberEditBox.h"
#include "HUDPasswordEditBox.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

extern "C" {
#include <lua.h>
}

namespace {

// Drives a real edit box through a test bed: key, character and mouse input goes into m_Bed, and
// the tests read back the box's text, caret, selection, scroll and recorded draws. The fixture
// puts one focused box into a full-screen dialog, and each box made by NewBox reports its
// notifications into the shared m_Events, which Count then sums by event number. The password
// fixture builds on this one and switches the same box to password mode before a test types
// anything. The last test leaves the keyboard aside and builds boxes from layout XML through the
// control factory, under the same dialog.
class HUDEditBoxTest : public ::testing::Test {
protected:
    // The box takes the focus after NewBox has attached its recorders, so m_Events may already
    // hold an entry when a test body starts. Tests that count an event they have already caused
    // clear the list first.
    HUDEditBoxTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
        m_pScreen->SetFocusWindow(m_pDialog);
        m_pBox = NewBox(7, HUD_RECT(100, 100, 120, 24));
        m_pDialog->SetFocusChild(m_pBox);
    }

    // The lambdas keep the id by value, so entries of several boxes in m_Events can be told apart.
    // The box is parented to m_pDialog and the fixture does not delete it.
    CHUDEditBox* NewBox(int32_t id, const HUD_RECT& rect)
    {
        auto* box = new CHUDEditBox(m_pDialog, id, rect);
        // 115 is raised by a text change and 101 by Enter; 112 and 113 are gaining and losing the
        // focus, the layout's OnFocusIn and OnFocusOut.
        box->AddEventHandler(this, 115, [this, id](CHUDMessage*) { m_Events.push_back({id, 115}); });
        box->AddEventHandler(this, 101, [this, id](CHUDMessage*) { m_Events.push_back({id, 101}); });
        box->AddEventHandler(this, 112, [this, id](CHUDMessage*) { m_Events.push_back({id, 112}); });
        box->AddEventHandler(this, 113, [this, id](CHUDMessage*) { m_Events.push_back({id, 113}); });
        return box;
    }
    // Counts over every box made by NewBox, whatever its id; each comparison adds 0 or 1.
    int32_t Count(int32_t event) const
    {
        int32_t n = 0;
        for (const auto& e : m_Events)
            n += e.second == event;
        return n;
    }
    // A point on the client area of the box at a text x (no scroll).
    HUD_POSITION AtTextX(CHUDEditBox* box, int32_t x) const
    {
        // The frame's border is 4 pixels, so text x 0 lies 4 pixels into the box. For the
        // fixture's box at (100, 100), text x 1 becomes the screen point (105, 110).
        return {box->GetScreenPos().x + 4 + x, box->GetScreenPos().y + 10};
    }
    // Asks the laid-out text for a character's width, so that expected positions follow the font
    // instead of fixed numbers.
    int32_t Advance(CHUDEditBox* box, int32_t index) const { return box->GetDisplay()->GetCharSize(index).width; }
    // Holds the modifier down around the key press, since the box must see Ctrl as down when the
    // key arrives. The tests use it with 86 (V), 67 (C) and 88 (X).
    void Ctrl(int32_t key)
    {
        m_Bed.KeyDown(17);
        m_Bed.PressKey(key);
        m_Bed.KeyUp(17);
    }
    // As Ctrl, with the Shift key: an arrow then moves the selection's end and leaves its start in
    // place.
    void Shift(int32_t key)
    {
        m_Bed.KeyDown(16);
        m_Bed.PressKey(key);
        m_Bed.KeyUp(16);
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    CHUDEditBox* m_pBox = nullptr;
    // Box id first, event number second, in order of arrival.
    std::vector<std::pair<int32_t, int32_t>> m_Events;
};

// Each row also gives the number of 115 events, because a refused character must raise none. In
// the third row a, b, U+0100 and c cost 1 each and fill the limit of 4, so d is refused after 4
// changes. A limit of -1 refuses nothing.
TEST_F(HUDEditBoxTest, MaximumLengthCountsWideCharactersAsTwoUnits)
{
    struct Case {
        int32_t maxLength;
        std::u16string typed, want;
        int32_t changes;
    } cases[] = {
        {4, u"ab\u4E2Dc", u"ab\u4E2D", 3},   // "ab" and one wide character fill 4; "c" is refused
        {4, u"abc\u4E2D", u"abc", 3},        // the wide one no longer fits
        {4, u"ab\u0100cd", u"ab\u0100c", 4}, // U+0100 itself counts 1
        {-1, u"abcdef", u"abcdef", 6},
    };
    for (const Case& c : cases) {
        // Emptied before the events are cleared, so nothing this reset might raise is counted for
        // the case.
        m_pBox->SetText(u"");
        m_Events.clear();
        m_pBox->SetMaxLength(c.maxLength);
        m_Bed.Type(c.typed);
        EXPECT_EQ(m_pBox->GetText(), c.want) << c.maxLength;
        EXPECT_EQ(Count(115), c.changes) << c.maxLength;
    }
}

TEST_F(HUDEditBoxTest, FilterVerdictIsTheNativeHandlersUnlessAScriptHandlerFollows)
{
    std::vector<char16_t> asked;
    // The filter message arrives with word 1 set to 1, which means accept; a native handler
    // refuses the character by setting it to 0. The message carries no sender pointer, only the
    // box's id.
    m_pBox->AddEventHandler(this, 114, [&](CHUDMessage* m) {
        auto* notify = static_cast<CHUDNotifyMessage*>(m);
        EXPECT_EQ(notify->GetSender(), nullptr);
        EXPECT_EQ(notify->GetSenderID(), 7);
        EXPECT_EQ(notify->GetWord(1), 1u);
        asked.push_back(notify->GetChar());
        if (notify->GetChar() == u'x')
            notify->SetWord(1, 0);
    });
    m_Bed.Type(u"axb");
    EXPECT_EQ(m_pBox->GetText(), u"ab");
    // The refused x was asked about like the others, but it raised no change: three questions, two
    // 115 events.
    EXPECT_EQ(asked, (std::vector<char16_t>{u'a', u'x', u'b'}));
    EXPECT_EQ(Count(115), 2);

    // A script handler gets its own message; it decides, and one that
    // answers nothing (here: a function that does not exist) lets x in.
    ASSERT_EQ(m_pDialog->CreateScriptState(), 1);
    // The native handler still refuses x in its own message, yet the text grows to "abx".
    m_pBox->AddScriptHandler(m_pDialog, 114, "FilterChar");
    m_Bed.Type(u"x");
    EXPECT_EQ(m_pBox->GetText(), u"abx");
}

// A handler that deletes its own box while a paste types: the paste stops
// there and touches nothing of the box (the sanitizer build would see it).
TEST_F(HUDEditBoxTest, AHandlerDeletingItsBoxStopsThePaste)
{
    // Deletes from both places a paste calls out: the filter question before a character goes in,
    // and the change event after it.
    for (int32_t event : {114, 115}) {
        CHUDEditBox* box = NewBox(20, HUD_RECT(100, 200, 120, 24));
        int calls = 0;
        box->AddEventHandler(this, event, [this, box, &calls](CHUDMessage*) {
            // The second call belongs to b of "abcdef". A paste that went on would call again for
            // c, so a final count of 2 proves it stopped.
            if (++calls == 2)
                m_pDialog->DeleteChild(box);
        });
        GetHUDSystem()->SetClipboardText(u"abcdef");
        // Paste still reports 1 although the box is gone. From here on the test does not reach
        // through the pointer; it only hands it to HasChild.
        EXPECT_EQ(box->Paste(), 1) << event;
        EXPECT_EQ(calls, 2) << event;
        EXPECT_FALSE(m_pDialog->HasChild(box)) << event;
    }
    // A box deleted by the handler of a typed character, outside a paste.
    CHUDEditBox* box = NewBox(21, HUD_RECT(100, 240, 120, 24));
    box->AddEventHandler(this, 115, [this, box](CHUDMessage*) { m_pDialog->DeleteChild(box); });
    // Calls OnChar directly because this box does not have the focus, so typed input from the test
    // bed would go elsewhere.
    CHUDKeyMessage key(0, u'q');
    box->OnChar(&key);
    EXPECT_FALSE(m_pDialog->HasChild(box));
}

// A script filter's answer decides: false (or 0) refuses the character.
TEST_F(HUDEditBoxTest, AScriptFilterRefusesCharacters)
{
    // The script gets the box's id and the character code. It returns false for the digits 48 to
    // 57, 0 for 35 ('#') and nothing for the rest, which lets them in: "a1#b" leaves "ab".
    m_Bed.WriteFile("HUD/filter.lua", "asked = ''\n"
                                      "function NoDigits(id, c)\n"
                                      "  asked = asked .. id .. ':' .. c .. ' '\n"
                                      "  if c >= 48 and c <= 57 then return false end\n"
                                      "  if c == 35 then return 0 end\n"
                                      "end\n");
    ASSERT_EQ(m_pDialog->LoadScriptFile("HUD\\filter.lua"), 1);
    m_pBox->AddScriptHandler(m_pDialog, 114, "NoDigits");
    m_Bed.Type(u"a1#b");
    EXPECT_EQ(m_pBox->GetText(), u"ab");
    EXPECT_EQ(Count(115), 2);
    lua_State* state = m_pDialog->GetScriptState();
    lua_getglobal(state, "asked");
    EXPECT_STREQ(lua_tostring(state, -1), "7:97 7:49 7:35 7:98 ");
    // lua_getglobal pushed one value; popping it leaves the dialog's Lua stack as it was.
    lua_pop(state, 1);
    // A native handler's refusal is overridden by the script's verdict.
    m_pBox->AddEventHandler(this, 114, [](CHUDMessage* m) { static_cast<CHUDNotifyMessage*>(m)->SetWord(1, 0); });
    // Here the native handler was added after the script's, in the earlier filter test before it.
    // The script's verdict wins in both orders: c gets in against the native refusal, and 2 is
    // refused by the script.
    m_Bed.Type(u"c2");
    EXPECT_EQ(m_pBox->GetText(), u"abc");
}

TEST_F(HUDEditBoxTest, PasteTypesUpToTheFirstLineBreakThroughTheFilter)
{
    // Counts filter questions: a paste asks once per character and raises 115 for each one
    // accepted, just as typing does. The carriage return and what follows it are not even asked
    // about.
    int filtered = 0;
    m_pBox->AddEventHandler(this, 114, [&](CHUDMessage*) { ++filtered; });
    GetHUDSystem()->SetClipboardText(u"ab\rcd");
    Ctrl(86);
    EXPECT_EQ(m_pBox->GetText(), u"ab");
    EXPECT_EQ(filtered, 2);
    EXPECT_EQ(Count(115), 2);
    EXPECT_TRUE(m_pBox->GetCaret().IsVisible());

    // A line feed ends the paste as well, so only x is added at the caret.
    GetHUDSystem()->SetClipboardText(u"x\ny");
    Ctrl(86);
    EXPECT_EQ(m_pBox->GetText(), u"abx");
}

TEST_F(HUDEditBoxTest, CopyAndCutTakeTheSelectionAndCutRaisesNoChange)
{
    m_Bed.Type(u"hello");
    Shift(37);
    Shift(37);
    // The start is where the selection began and the end is where the caret went, so start may be
    // greater than end. Copying has to order them: 5 and 3 give characters 3 and 4, "lo".
    EXPECT_EQ(m_pBox->GetSelStart(), 5);
    EXPECT_EQ(m_pBox->GetSelEnd(), 3);
    Ctrl(67);
    std::u16string clip;
    ASSERT_TRUE(GetHUDSystem()->GetClipboardText(clip));
    EXPECT_EQ(clip, u"lo");
    EXPECT_EQ(m_pBox->GetText(), u"hello");

    // Typing "hello" raised five changes; they are dropped so that the count after the cut shows
    // the cut alone.
    m_Events.clear();
    Shift(36 /* Home collapses */);
    m_pBox->SelectAll();
    Shift(37); // the selection shrinks to 0..4
    Ctrl(88);
    ASSERT_TRUE(GetHUDSystem()->GetClipboardText(clip));
    EXPECT_EQ(clip, u"hell");
    EXPECT_EQ(m_pBox->GetText(), u"o");
    EXPECT_EQ(Count(115), 0);
    // Nothing selected: nothing copied.
    GetHUDSystem()->SetClipboardText(u"kept");
    Ctrl(67);
    ASSERT_TRUE(GetHUDSystem()->GetClipboardText(clip));
    EXPECT_EQ(clip, u"kept");
}

TEST_F(HUDEditBoxTest, EditKeysAtTheEdgesChangeNothing)
{
    // The caret stands at 3, behind the last character, so Delete has nothing to remove; after
    // Home, Backspace has nothing either. Neither may raise a change.
    m_Bed.Type(u"abc");
    m_Events.clear();
    m_Bed.PressKey(46); // Delete at the end
    m_Bed.PressKey(36);
    m_Bed.Type(u"\b"); // Backspace at 0
    EXPECT_EQ(m_pBox->GetText(), u"abc");
    EXPECT_EQ(Count(115), 0);

    m_Bed.PressKey(46);
    EXPECT_EQ(m_pBox->GetText(), u"bc");
    m_Bed.PressKey(39);
    m_Bed.Type(u"\b");
    EXPECT_EQ(m_pBox->GetText(), u"c");
    EXPECT_EQ(Count(115), 2);
    // A selection is replaced by the typed character.
    m_Bed.PressKey(35);
    // The text becomes "cde" with the caret at 3. Left moves it to 2, two Shift+Left select from 2
    // back to 0, and X replaces "cd", which gives "Xe" with the caret at 1.
    m_Bed.Type(u"de");
    m_Bed.PressKey(37);
    Shift(37);
    Shift(37);
    m_Bed.Type(u"X");
    EXPECT_EQ(m_pBox->GetText(), u"Xe");
    EXPECT_EQ(m_pBox->GetCaretIndex(), 1);
}

TEST_F(HUDEditBoxTest, EnterRaisesItsEventAndEscapeGivesUpTheFocus)
{
    // The fixture has already focused the box. Focus takes the keyboard from the game and turns
    // the IME on, and Escape must undo both.
    EXPECT_FALSE(m_Bed.Engine().IsGameInputEnabled());
    EXPECT_TRUE(GetHUDSystem()->IsIMEEnabled());
    m_Bed.Type(u"\r");
    EXPECT_EQ(Count(101), 1);
    EXPECT_EQ(m_pBox->GetText(), u"");
    m_Bed.Type(u"\x1b");
    EXPECT_FALSE(m_pBox->GetFocus());
    EXPECT_EQ(Count(113), 1);
    EXPECT_TRUE(m_Bed.Engine().IsGameInputEnabled());
    EXPECT_FALSE(GetHUDSystem()->IsIMEEnabled());
    EXPECT_FALSE(m_pBox->GetCaret().IsVisible());
}

TEST_F(HUDEditBoxTest, ClicksPutTheCaretOnTheNearerEdgeOfACharacter)
{
    // Wide and narrow letters side by side, so a hit test that assumed equal widths would miss the
    // expected edges.
    m_pBox->SetText(u"WiW");
    const int32_t w0 = Advance(m_pBox, 0), w1 = Advance(m_pBox, 1);
    struct Case {
        const char* what;
        int32_t x, index, caretX;
    } cases[] = {
        {"left half of the first", 1, 0, 0},
        {"right half of the first", w0 - 1, 1, w0},
        {"right half of the second", w0 + w1 - 1, 2, w0 + w1},
        {"right of the text", 100, 3, w0 + w1 + Advance(m_pBox, 2)},
    };
    for (const Case& c : cases) {
        m_Bed.Click(AtTextX(m_pBox, c.x).x, AtTextX(m_pBox, c.x).y);
        EXPECT_EQ(m_pBox->GetCaretIndex(), c.index) << c.what;
        EXPECT_EQ(m_pBox->GetCaret().GetPos().x, c.caretX) << c.what;
        EXPECT_EQ(m_pBox->GetSelStart(), m_pBox->GetSelEnd()) << c.what;
    }
    // A drag selects; a double click selects all.
    const HUD_POSITION from = AtTextX(m_pBox, 1), to = AtTextX(m_pBox, w0 + w1 - 1);
    m_Bed.LeftDown(from.x, from.y);
    m_Bed.MouseMove(to.x, to.y);
    m_Bed.LeftUp(to.x, to.y);
    EXPECT_EQ(m_pBox->GetSelStart(), 0);
    EXPECT_EQ(m_pBox->GetSelEnd(), 2);
    EXPECT_EQ(m_pBox->GetCaretIndex(), 2);
    EXPECT_EQ(GetWindowManager()->GetCapture(), nullptr);
    m_Bed.DoubleClick(from.x, from.y);
    EXPECT_EQ(m_pBox->GetSelStart(), 0);
    EXPECT_EQ(m_pBox->GetSelEnd(), 3);
}

TEST_F(HUDEditBoxTest, ReadOnlyBoxesIgnoreEditingButStillTakeTheGameInput)
{
    // The focus is taken away first, so the box is already read-only when it gains it again: game
    // input goes off, but the IME stays off too.
    m_pDialog->SetFocusChild(nullptr);
    m_pBox->SetText(u"fixed");
    m_pBox->SetReadOnly(1);
    m_pDialog->SetFocusChild(m_pBox);
    EXPECT_FALSE(m_Bed.Engine().IsGameInputEnabled());
    EXPECT_FALSE(GetHUDSystem()->IsIMEEnabled());
    m_Bed.Type(u"x\b");
    m_Bed.PressKey(36);
    m_Bed.PressKey(46);
    m_Bed.DoubleClick(AtTextX(m_pBox, 1).x, AtTextX(m_pBox, 1).y);
    EXPECT_EQ(m_pBox->GetText(), u"fixed");
    // The caret stays at 5, behind "fixed", so Home was ignored as well as the edits, and the
    // double click selected nothing.
    EXPECT_EQ(m_pBox->GetCaretIndex(), 5);
    EXPECT_EQ(m_pBox->GetSelStart(), m_pBox->GetSelEnd());
    EXPECT_EQ(Count(115), 0);
}

TEST_F(HUDEditBoxTest, LeftAlignedTextScrollsInFiftyPixelStepsCentredNever)
{
    // Client width 112 (a frame with 4-pixel borders around 120).
    bool scrolled = false;
    for (int i = 0; i < 30; ++i) {
        m_Bed.Type(u"W");
        const int32_t scroll = m_pBox->GetScroll().x;
        const int32_t caret = m_pBox->GetCaret().GetPos().x;
        // The scroll is zero or negative as the text moves left, and a multiple such as -50 also
        // leaves remainder 0. Caret plus scroll is where the caret shows, which must stay inside
        // the 112 pixels.
        EXPECT_EQ(scroll % 50, 0);
        EXPECT_GE(caret + scroll, 0);
        EXPECT_LT(caret + scroll, 112);
        scrolled = scrolled || scroll < 0;
    }
    // Without this the loop would also pass for a box whose text never reached the edge.
    EXPECT_TRUE(scrolled);
    m_Bed.PressKey(36);
    EXPECT_EQ(m_pBox->GetScroll().x, 0);

    auto* centred = NewBox(8, HUD_RECT(100, 200, 120, 24));
    centred->SetTextFormat(CHUDText::kCenter);
    m_pDialog->SetFocusChild(centred);
    m_Bed.Type(std::u16string(30, u'W'));
    EXPECT_EQ(centred->GetScroll().x, 0);
    // Right-aligned: the text's end and the caret close the client area.
    centred->SetTextFormat(CHUDText::kRight | CHUDText::kMiddle);
    centred->SetText(u"ab");
    // The last 2 pixels are kept for the caret's width. With advances of 7 and 7, the text would
    // start at 112 - 7 - 7 - 2 = 96.
    EXPECT_EQ(centred->GetScroll().x, 112 - Advance(centred, 0) - Advance(centred, 1) - 2);
    // The client height is 24 less two 4-pixel borders, so 16; a text 12 high would start at 2.
    EXPECT_EQ(centred->GetScroll().y, (16 - centred->GetDisplay()->GetSize().height) / 2);
}

TEST_F(HUDEditBoxTest, DrawsItsTextAndTheCaretOnlyWhileFocused)
{
    m_Bed.Type(u"Hi");
    const CHudFrame& frame = m_Bed.Frame();
    EXPECT_EQ(m_Bed.DecodeText(frame), std::vector<std::u16string>{u"Hi"});
    // Recognises the caret by its width: a flat quad whose opposite corners lie exactly 2 pixels
    // apart in x.
    auto caretQuads = [](const CHudFrame& f) {
        int n = 0;
        for (const CRecordedDraw& draw : f.m_Draws)
            if (draw.m_Kind == EDrawKind::FlatQuads)
                for (const LT_POLYF4& poly : draw.m_Flat)
                    n += (poly.verts[2].x - poly.verts[0].x) == 2;
        return n;
    };
    EXPECT_EQ(caretQuads(m_Bed.LastFrame()), 1);
    m_pDialog->SetFocusChild(nullptr);
    EXPECT_EQ(caretQuads(m_Bed.Frame()), 0);
}

// --- password mode ---------------------------------------------------------------

class HUDEditBoxPasswordTest : public HUDEditBoxTest {
protected:
    HUDEditBoxPasswordTest() { m_pBox->SetPasswordMode(1); }
    std::vector<uint8_t> Block(CHUDEditBox* box) const
    {
        // Holds 36 bytes: a 4-byte length followed by 32 bytes of enciphered text.
        std::vector<uint8_t> block(kHUDPasswordBlockSize);
        box->CopyPasswordBlock(block.data());
        return block;
    }
};

TEST_F(HUDEditBoxPasswordTest, TypedKeysShowAsterisksAndLiveOnlyEnciphered)
{
    m_Bed.Type(u"Ab1");
    EXPECT_EQ(m_pBox->GetText(), u"***");
    EXPECT_EQ(m_pBox->GetDisplay()->GetText(), u"***");
    EXPECT_EQ(m_pBox->GetPasswordText(), "ab1");
    EXPECT_EQ(Count(115), 3);

    // The block: length 32 big-endian, then the space-padded plain block
    // enciphered in two independent blocks.
    const std::vector<uint8_t> block = Block(m_pBox);
    // The length is that of the padded text, so it reads 32 even for a password of three
    // characters.
    EXPECT_EQ((std::vector<uint8_t>(block.begin(), block.begin() + 4)), (std::vector<uint8_t>{0, 0, 0, 32}));
    uint8_t plain[32];
    // Typed letters are kept in lower case, so "Ab1" is enciphered as "ab1" followed by 29 spaces.
    // The second 16-byte block is therefore all spaces here.
    std::memset(plain, ' ', sizeof(plain));
    std::memcpy(plain, "ab1", 3);
    uint8_t first[16], second[16];
    AesEncryptBlock(GetEditBoxCipher(), plain, first);
    AesEncryptBlock(GetEditBoxCipher(), plain + 16, second);
    EXPECT_EQ(0, std::memcmp(block.data() + 4, first, 16));
    EXPECT_EQ(0, std::memcmp(block.data() + 20, second, 16));

    // Equal passwords give byte-equal blocks.
    auto* repeat = NewBox(8, HUD_RECT(100, 200, 120, 24));
    repeat->SetPasswordMode(1);
    m_pDialog->SetFocusChild(repeat);
    // Differs from the first box only in case, which is folded before enciphering, so both blocks
    // must match.
    m_Bed.Type(u"aB1");
    EXPECT_EQ(Block(repeat), block);

    // Emptying returns the block to 36 spaces.
    m_Bed.Type(u"\b\b\b");
    EXPECT_EQ(repeat->GetText(), u"");
    // An empty password is stored as plain spaces, the length field included, not as 32 enciphered
    // spaces.
    EXPECT_EQ(Block(repeat), std::vector<uint8_t>(36, 0x20));
    EXPECT_EQ(repeat->GetPasswordText(), "");
}

// One asterisk stands for one character, but the password is UTF-8, so an edit has to turn the
// caret index into a byte position and remove whole sequences. In "äößx", ö is character 1 but
// bytes 2 and 3; removing a single byte would leave broken text.
TEST_F(HUDEditBoxPasswordTest, NonAsciiPasswordsAreEditedByCharacter)
{
    m_Bed.Type(u"\u00C4\u00F6x");       // "Äöx" -> "äöx"
    m_Bed.PressKey(37);                 // before x
    m_Bed.Type(u"\u00DF");              // "äößx"
    m_Bed.PressKey(37);                 // before ß
    m_Bed.Type(u"\b");                  // drops ö: "äßx"
    EXPECT_EQ(m_pBox->GetPasswordText(), "\xC3\xA4\xC3\x9Fx");
    m_Bed.PressKey(36);
    m_Bed.PressKey(46);                 // drops ä: "ßx"
    m_Bed.Type(u"\u0416");              // Cyrillic capital Zhe, lower-cased
    EXPECT_EQ(m_pBox->GetPasswordText(), "\xD0\xB6\xC3\x9Fx");
    m_pBox->SelectAll();
    Shift(37);
    Shift(37);                          // the first "*" stays selected
    // Replaces the selected first character, so two bytes give way to one while the number of
    // asterisks stays 3.
    m_Bed.Type(u"q");
    EXPECT_EQ(m_pBox->GetPasswordText(), "q\xC3\x9Fx");
    EXPECT_EQ(m_pBox->GetText(), u"***");
}

TEST_F(HUDEditBoxPasswordTest, The33rdByteAndASpaceAreRefused)
{
    // The limit is 32 bytes, not characters: é takes 2 bytes, so 16 of them fill the block and
    // even a one-byte letter is refused, with no change event.
    m_Bed.Type(std::u16string(16, u'\u00E9')); // 32 bytes
    m_Events.clear();
    m_Bed.Type(u"a");
    EXPECT_EQ(m_pBox->GetText().size(), 16u);
    EXPECT_EQ(Count(115), 0);
    m_Bed.Type(u"\b");
    m_Bed.Type(u"\u00E9"); // 30 + 2 fits again
    std::string sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "\xC3\xA9";
    EXPECT_EQ(m_pBox->GetPasswordText(), sixteen);
    m_pBox->SetText(u"");
    m_pBox->ClearPasswordBlock();
    // Spaces pad the block, so one at the end of a password could not be told from padding; the
    // box refuses them while typing.
    m_Bed.Type(u"a b");
    EXPECT_EQ(m_pBox->GetText(), u"**");
    EXPECT_EQ(m_pBox->GetPasswordText(), "ab");
}

TEST_F(HUDEditBoxPasswordTest, ATextSetFromCodeHasTheEmptyBlock)
{
    // Asterisks set from code have no typed characters behind them, so the text and the password
    // can disagree: four asterisks, empty password.
    m_pBox->SetText(u"****");
    EXPECT_EQ(m_pBox->GetPasswordText(), "");
    EXPECT_EQ(Block(m_pBox), std::vector<uint8_t>(36, 0x20));
    // The plain mode never reads a block.
    m_pBox->SetPasswordMode(0);
    m_Bed.Type(u"z");
    EXPECT_EQ(m_pBox->GetText(), u"****z");
    EXPECT_EQ(m_pBox->GetPasswordText(), "");
}

} // namespace

namespace {

TEST_F(HUDEditBoxTest, LayoutRowsBuildTheThreeEditBoxes)
{
    auto element = [](const std::string& tag, const std::string& body) {
        return "<" + tag + " id=\"5\" name=\"n\"><Rect x=\"1\" y=\"2\" width=\"60\" height=\"20\"/>"
               "<Style color=\"10001\" background=\"10000\" split=\"10000\" font=\"10001\"/>" + body + "</" + tag + ">";
    };
    auto create = [&](const std::string& text) {
        // The document lives only until this lambda returns, so the created control must not keep
        // pointers into the XML.
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        return GetFactoryMgr()->CreateControl(doc.RootElement(), m_pDialog);
    };
    // The alignment 18 is translated, not stored as given: the box must report the text format
    // 0x900.
    const std::string body = "<Caption>IDS_OK</Caption><MaxLength>6</MaxLength><TextAlign>18</TextAlign>"
                             "<Tips>IDS_CANCEL</Tips><Events><OnTextChanged>f</OnTextChanged>"
                             "<OnFocusIn>g</OnFocusIn><OnFocusOut>h</OnFocusOut></Events>";
    struct Case {
        std::string tag;
        int32_t type;
        std::u16string text; // after the caption rule
    } cases[] = {
        {"HUDEditBox", kHUDTypeEditBox, u"OK"},
        {"HUDPasswordEditBox", kHUDTypePasswordEditBox, u""}, // never takes the caption
        {"HUDNumberEditBox", kHUDTypeNumberEditBox, u""},     // refuses one that is not all digits
    };
    for (const Case& c : cases) {
        // The cast also checks that the password and number boxes derive from the plain edit box.
        auto* box = dynamic_cast<CHUDEditBox*>(create(element(c.tag, body)));
        ASSERT_NE(box, nullptr) << c.tag;
        EXPECT_EQ(box->GetType(), c.type) << c.tag;
        ASSERT_NE(box->GetDisplay(), nullptr) << c.tag;
        EXPECT_EQ(box->GetDisplay()->GetFont(), GetHUDRes()->GetFontStyle(10001)) << c.tag;
        EXPECT_EQ(box->GetText(), c.text) << c.tag;
        EXPECT_EQ(box->GetMaxLength(), 6) << c.tag;
        EXPECT_EQ(box->GetTextFormat(), 0x900u) << c.tag;
        for (int32_t event : {115, 112, 113})
            EXPECT_EQ(box->GetEventHandler(event)->scriptOwner, m_pDialog) << c.tag << " " << event;
        EXPECT_EQ(GetHUDRes()->GetColorStyle(10001), box->GetColorStyle());
        EXPECT_EQ(box->GetCaret().GetColor(), GetHUDRes()->GetColorStyle(10001)->colors[0][4]);
    }
    // Taken before the refused elements, so that the count afterwards shows a failed creation
    // leaves no half-made child in the dialog.
    const int32_t children = m_pDialog->GetChildCount();
    // An OnClick event is not accepted for edit boxes and fails the whole element rather than
    // being skipped.
    for (const char* tag : {"HUDEditBox", "HUDPasswordEditBox", "HUDNumberEditBox"})
        EXPECT_EQ(create(element(tag, "<Events><OnClick>f</OnClick></Events>")), nullptr) << tag;
    // Tags are matched with exact case; each of these differs from a valid one by a single
    // letter's case.
    for (const char* tag : {"HUDEditbox", "HUDPassWordEditBox", "HUDNumberEditbox"})
        EXPECT_EQ(create(element(tag, "")), nullptr) << tag;
    EXPECT_EQ(m_pDialog->GetChildCount(), children);
    // Without a caption the edit box keeps its empty text.
    auto* bare = static_cast<CHUDEditBox*>(create(element("HUDEditBox", "")));
    EXPECT_EQ(bare->GetText(), u"");
    // Without a MaxLength element the limit stays at -1, which is no limit.
    EXPECT_EQ(bare->GetMaxLength(), -1);
}

} // namespace
