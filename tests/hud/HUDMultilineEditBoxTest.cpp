// The multi-line text entry: edit lines (selection, insertion, deletion,
// wrapping, caret places), the edit view (lines, weight limit, keys,
// clipboard, read-only), the framed edit box (bars and caret following)
// and the multi-line input box on its fixture layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDEditLine.h"
#include "HUDFactoryMgr.h"
#include "HUDInput.h"
#include "HUDModalBoxFixture.h"
#include "HUDMultilineEditBox.h"
#include "HUDMultilineEditBoxView.h"
#include "HUDMultilineInputBox.h"
#include "HUDRes.h"
#include "HUDScrollBar.h"
#include "HUDSystem.h"
#include "HudTestBed.h"

namespace {

// Tests of the edit line, the edit view and the framed box, run against a booted test bed with one
// active screen and one 800 by 600 dialog. MakeBox puts a box into the dialog and hooks events 4
// and 5 of its view, so that m_Events lists them in the order they were raised. Type and Key then
// call the view's handlers directly, without going through the window manager, so the view needs
// no focus. The two lists grow until a test clears them, which it does just before the step it
// wants to measure.
class HUDMultilineEditBoxTest : public ::testing::Test {
protected:
    HUDMultilineEditBoxTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
    }

    // A box at (10, 10) with the 4-pixel fixture frame: a centre of
    // (width - 8) x (height - 8).
    CHUDMultilineEditBox* MakeBox(int32_t width, int32_t height)
    {
        // The dialog is the parent of the box, so a test that deletes the box does it through the
        // dialog's DeleteChild.
        auto* box = new CHUDMultilineEditBox(m_pDialog, 5, HUD_RECT(10, 10, width, height));
        box->SetColorStyle(GetHUDRes()->GetColorStyle(10000));
        box->SetSplitStyle(GetHUDRes()->GetSplitStyle(10000));
        box->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
        CHUDMultilineEditBoxView* view = box->GetView();
        for (int32_t id : {4, 5}) {
            // Both ids must already have a handler on a new view, since the record is used without
            // a null check.
            HUD_EVENT_HANDLER* record = view->GetEventHandler(id);
            // The method is copied out before AddEventHandler, so the lambda holds its own copy
            // and does not depend on what the record contains later. The id is recorded first and
            // then passed on to that method, so the box still reacts to its view's events as it
            // would without the hook.
            auto own = record->method;
            view->AddEventHandler(record->target, id, [this, own, id](CHUDMessage* m) {
                m_Events.push_back(id);
                m_Types.push_back(m->GetType());
                own(m);
            });
        }
        return box;
    }
    // Sends one OnChar message for each UTF-16 unit, with key code 0. Return, Backspace and Escape
    // therefore arrive as the characters "\r", "\b" and "\x1b"; no key-down comes with them.
    static void Type(CHUDMultilineEditBoxView* view, const std::u16string& text)
    {
        for (char16_t c : text) {
            CHUDKeyMessage message(0, c);
            view->OnChar(&message);
        }
    }
    // A key, with Shift and Ctrl held as asked.
    void Key(CHUDMultilineEditBoxView* view, int32_t key, bool shift = false, bool control = false)
    {
        // The modifiers are set before the message and released after it, so none stays down for
        // the next key.
        Hold(16, shift);
        Hold(17, control);
        CHUDKeyMessage message(key, 0);
        view->OnKeyDown(&message);
        Hold(16, false);
        Hold(17, false);
    }

    // Sets the key in the asynchronous state and in the HUD's key table together, so the two agree
    // whichever one is read.
    static void Hold(int32_t key, bool down)
    {
        KyvSetAsyncKeyState(key, down);
        SetHUDKeyTableEntry(key, down ? 1 : 0);
    }

    // Built before the constructor's body runs, which already needs the window manager and, later,
    // the resources.
    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    std::vector<int32_t> m_Events;
    // Entry i belongs to the same event as entry i of m_Events only if both lists were cleared
    // together; several tests clear m_Events alone.
    std::vector<int32_t> m_Types;
};

TEST_F(HUDMultilineEditBoxTest, EditLinesSelectInsertDeleteAndWrap)
{
    CHUDEditLine* line = GetHUDSystem()->AllocEditLine();
    ASSERT_NE(line, nullptr);
    line->SetFont(GetHUDRes()->GetFontStyle(10000));
    line->SetBox(HUD_SIZE(1000, 0));
    line->SetText(u"abcdef", 6);

    // The cases run on one line in this order. Ends given backwards are sorted: 5, 2 becomes 2 to
    // 5. An end outside 0 to 6 is refused and also clears the selection: 0, 7 comes after 2 to 5
    // and leaves 0 to 0. An empty selection such as 3, 3 is accepted.
    struct Selection {
        int32_t a, b;
        int answer;
        int32_t start, end;
    } selections[] = {{5, 2, 1, 2, 5}, {0, 7, 0, 0, 0}, {0, 6, 1, 0, 6}, {-1, 3, 0, 0, 0}, {3, 3, 1, 3, 3}};
    for (const Selection& s : selections) {
        EXPECT_EQ(line->SetSelection(s.a, s.b), s.answer) << s.a << "," << s.b;
        EXPECT_EQ(line->GetSelStart(), s.start) << s.a << "," << s.b;
        EXPECT_EQ(line->GetSelEnd(), s.end) << s.a << "," << s.b;
    }
    std::u16string selected;
    // The last case left the empty selection 3 to 3, which answers 0. The end is exclusive, so 1
    // to 3 below gives "bc".
    EXPECT_EQ(line->GetSelectedText(selected), 0);
    line->SetSelection(1, 3);
    EXPECT_EQ(line->GetSelectedText(selected), 1);
    EXPECT_EQ(selected, u"bc");

    // Each edit starts from the text the one before it left. Inserting at the length appends, past
    // it is refused. The third argument limits the units taken: 2 of "XYZ" inserts "XY", and 0 is
    // refused. A deletion that runs over the end is refused whole, not clipped: 7 + 2 is more than
    // 8. Deleting nothing at the end, 8 and 0, is accepted.
    struct Edit {
        std::function<int(CHUDEditLine*)> act;
        int answer;
        std::u16string text;
    } edits[] = {
        {[](CHUDEditLine* l) { return l->InsertText(6, u"gh"); }, 1, u"abcdefgh"},
        {[](CHUDEditLine* l) { return l->InsertText(0, u"x", 0); }, 0, u"abcdefgh"},
        {[](CHUDEditLine* l) { return l->InsertText(9, u"x"); }, 0, u"abcdefgh"},
        {[](CHUDEditLine* l) { return l->InsertText(-1, u"x"); }, 0, u"abcdefgh"},
        {[](CHUDEditLine* l) { return l->InsertText(1, u"XYZ", 2); }, 1, u"aXYbcdefgh"},
        {[](CHUDEditLine* l) { return l->DeleteText(1, 2); }, 1, u"abcdefgh"},
        {[](CHUDEditLine* l) { return l->DeleteText(7, 2); }, 0, u"abcdefgh"},
        {[](CHUDEditLine* l) { return l->DeleteText(2, -1); }, 0, u"abcdefgh"},
        {[](CHUDEditLine* l) { return l->DeleteText(8, 0); }, 1, u"abcdefgh"},
        {[](CHUDEditLine* l) { return l->DeleteText(6, 2); }, 1, u"abcdef"},
    };
    for (const Edit& e : edits) {
        EXPECT_EQ(e.act(line), e.answer);
        EXPECT_EQ(line->GetText(), e.text);
    }

    // Wrapped at three characters of equal width ("aaaaaaa"): rows of 3, 3, 1.
    line->SetText(u"aaaaaaa", 7);
    // Measured while the box is still 1000 wide, so w is the width of one letter and h the height
    // of a single row.
    const int32_t w = line->GetCaretPos(1).x;
    const int32_t h = line->GetSize().height;
    ASSERT_GT(w, 0);
    // One pixel more than three letters need, so a fourth goes to the next row. The size is then
    // that of the widest row, 3 * w, by three rows.
    line->SetBox(HUD_SIZE(3 * w + 1, 0));
    EXPECT_EQ(line->GetSize().width, 3 * w);
    EXPECT_EQ(line->GetSize().height, 3 * h);
    EXPECT_TRUE(PosEqual(line->GetCaretPos(3), HUD_POSITION(0, h)));  // at a break: the next row's start
    EXPECT_TRUE(PosEqual(line->GetCaretPos(7), HUD_POSITION(w, 2 * h)));
    // An index past the end is clamped to the last caret place, the same as for 7.
    EXPECT_TRUE(PosEqual(line->GetCaretPos(99), HUD_POSITION(w, 2 * h)));
    // The nearer edge of a letter wins: left of its middle gives 0, right of it 1. The second row
    // starts at index 3, so a point just past its first letter gives 3 + 1 = 4. Beyond the one
    // letter of the third row the answer is the end, 7, and points far outside are clamped to 0 or
    // 7.
    struct Hit {
        HUD_POSITION point;
        int32_t index;
    } hits[] = {
        {{w / 2 - 1, 1}, 0},         {{w / 2 + 2, 1}, 1},     {{3 * w, 1}, 3},
        {{w + 1, h + 1}, 4},         {{3 * w, 2 * h + 2}, 7}, {{-50, -50}, 0},
        {{9999, 9999}, 7},
    };
    for (const Hit& t : hits)
        EXPECT_EQ(line->HitTest(t.point), t.index) << t.point.x << "," << t.point.y;
    GetHUDSystem()->FreeEditLine(line);
}

TEST_F(HUDMultilineEditBoxTest, LinesTextAndWeight)
{
    CHUDMultilineEditBox* box = MakeBox(300, 200);
    CHUDMultilineEditBoxView* view = box->GetView();
    struct Case {
        std::u16string text;
        int32_t lines;
        int32_t weight;
    } cases[] = {
        {u"", 1, 0},           {u"a\nb", 2, 3},        {u"ab\n", 2, 3},    {u"ab\nc", 2, 4},
        {u"\n\n", 3, 2},       {u"\u0100\u0101", 1, 3}, {u"\u4e2d\u6587", 1, 4},
    };
    for (const Case& c : cases) {
        box->SetText(c.text);
        EXPECT_EQ(view->GetLineCount(), c.lines);
        EXPECT_EQ(view->GetTextWeight(), c.weight);
        EXPECT_EQ(box->GetText(), c.text);
        // The caret stands at the end of the last line.
        EXPECT_EQ(view->GetCaretLine(), c.lines - 1);
        EXPECT_EQ(view->GetCaretColumn(), view->GetLine(c.lines - 1)->GetLength());
    }
}

TEST_F(HUDMultilineEditBoxTest, TheWeightLimitTakesLatinLettersAndRefusesWideCharacters)
{
    CHUDMultilineEditBox* box = MakeBox(300, 200);
    CHUDMultilineEditBoxView* view = box->GetView();
    // With the limit at 5, "abcd" has room for a weight of 1 but not for the 2 of a wide
    // character, while "abc" takes that one exactly: 3 + 2 = 5.
    struct Case {
        std::u16string start;
        char16_t typed;
        std::u16string want;
    } cases[] = {
        {u"abcd", u'e', u"abcde"},
        {u"abcd", u'\u4e2d', u"abcd"},
        {u"abcd", u'\u0100', u"abcd\u0100"}, // 256 itself weighs 1
        {u"abc", u'\u4e2d', u"abc\u4e2d"},
        {u"abcd", u'\r', u"abcd\n"},         // return makes a line feed, weight 1
        {u"abcde", u'\r', u"abcde"},
    };
    for (const Case& c : cases) {
        // The limit of the previous case is lifted first, so the start text is set without one,
        // and the new limit applies to the typed character.
        box->SetMaxLength(-1);
        box->SetText(c.start);
        box->SetMaxLength(5);
        m_Events.clear();
        Type(view, std::u16string(1, c.typed));
        EXPECT_EQ(box->GetText(), c.want);
        // Return always reports a change; a refused character none.
        if (c.typed != u'\r' && c.want == c.start) {
            EXPECT_TRUE(m_Events.empty());
        }
    }
}

TEST_F(HUDMultilineEditBoxTest, KeysMoveTheCaretSelectAndEdit)
{
    CHUDMultilineEditBox* box = MakeBox(300, 200);
    CHUDMultilineEditBoxView* view = box->GetView();

    // Shift+Left at column 0 selects the line break; Delete joins.
    box->SetText(u"ab\ncd");
    // SetText leaves the caret at the end of the text, so Home without Ctrl goes to the start of
    // the second line.
    Key(view, 36); // Home
    ASSERT_EQ(view->GetCaretLine(), 1);
    ASSERT_EQ(view->GetCaretColumn(), 0);
    Key(view, 37, true);
    // Selection offsets run over the whole text and count a break as one: "a" is 0, "b" 1 and the
    // break 2, so the selection is 2 to 3.
    EXPECT_EQ(view->GetSelEnd() - view->GetSelStart(), 1);
    EXPECT_EQ(view->GetSelStart(), 2);
    m_Events.clear();
    m_Types.clear();
    Key(view, 46);
    EXPECT_EQ(box->GetText(), u"abcd");
    // Deleting the selection raises event 4 alone, without the 5 that typing raises first.
    EXPECT_EQ(m_Events, (std::vector<int32_t>{4}));
    EXPECT_EQ(m_Types, (std::vector<int32_t>{101}));

    // Typing at the caret, Return splitting, Backspace joining.
    box->SetText(u"abcd");
    // Two steps left from column 4 put the caret between "b" and "c". The list is cleared after
    // them, so the four events below come from the typing: 5 and then 4 for each character.
    Key(view, 37);
    Key(view, 37);
    m_Events.clear();
    Type(view, u"X\r");
    EXPECT_EQ(box->GetText(), u"abX\ncd");
    EXPECT_EQ(view->GetCaretLine(), 1);
    EXPECT_EQ(view->GetCaretColumn(), 0);
    EXPECT_EQ(m_Events, (std::vector<int32_t>{5, 4, 5, 4}));
    // At column 0 Backspace removes the break before the caret, which then stands where the first
    // line ended, at column 3.
    Type(view, u"\b");
    EXPECT_EQ(box->GetText(), u"abXcd");
    EXPECT_EQ(view->GetCaretColumn(), 3);

    // At the edges nothing changes, but 4 is still raised.
    struct Edge {
        // Sent with Ctrl, so the caret goes to the start or end of the whole text, where Backspace
        // has nothing before it and Delete nothing after it.
        int32_t homeOrEnd;
        std::function<void()> act;
    } edges[] = {{36, [&] { Type(view, u"\b"); }}, {35, [&] { Key(view, 46); }}};
    for (const Edge& e : edges) {
        box->SetText(u"ab\ncd");
        Key(view, e.homeOrEnd, false, true);
        m_Events.clear();
        e.act();
        EXPECT_EQ(box->GetText(), u"ab\ncd");
        EXPECT_EQ(m_Events, (std::vector<int32_t>{4}));
    }

    // Home and End with Ctrl; Shift extends neither.
    struct Move {
        // The moves follow on from each other, starting at the end of the text. With Ctrl they go
        // to the ends of the text, without it to the ends of the current line.
        int32_t key;
        bool shift, control;
        int32_t line, column;
    } moves[] = {{36, true, true, 0, 0}, {35, false, false, 0, 2}, {35, true, true, 2, 1}, {36, false, false, 2, 0}};
    box->SetText(u"ab\ncde\nf");
    for (const Move& m : moves) {
        Key(view, m.key, m.shift, m.control);
        EXPECT_EQ(view->GetCaretLine(), m.line);
        EXPECT_EQ(view->GetCaretColumn(), m.column);
        EXPECT_EQ(view->GetSelStart(), view->GetSelEnd());
    }
    // Up and Down by rows; Shift+Down selects across the break.
    Key(view, 38);
    EXPECT_EQ(view->GetCaretLine(), 1);
    Key(view, 38);
    EXPECT_EQ(view->GetCaretLine(), 0);
    Key(view, 40, true);
    EXPECT_EQ(view->GetCaretLine(), 1);
    EXPECT_EQ(view->GetSelStart(), 0);
    // The two letters of the first line and its break: 2 + 1 = 3.
    EXPECT_EQ(view->GetSelEnd(), 3);

    // Copy and cut across lines; paste turns CR LF into one break, a lone CR
    // stays a character.
    Key(view, 67, false, true);
    std::u16string clip;
    ASSERT_TRUE(GetHUDSystem()->GetClipboardText(clip));
    EXPECT_EQ(clip, u"ab\n");
    // The copy left the selection in place, so the cut takes the same "ab" and break.
    Key(view, 88, false, true);
    EXPECT_EQ(box->GetText(), u"cde\nf");
    // The limit is weighed per character, and one that does not fit is skipped without ending the
    // paste. With limit 3, "ab" weighs 2, the wide character would make 4 and is left out, and "c"
    // still fits. With limit 4 the third case is full after 1 + 2 + 1.
    struct Paste {
        std::u16string clip;
        int32_t maxLength;
        std::u16string want;
    } pastes[] = {
        {u"a\r\nb", -1, u"a\nb"},
        {u"a\rb", -1, u"a\rb"},
        {u"a\u4e2db\u6587c", 4, u"a\u4e2db"},
        {u"ab\u4e2dc", 3, u"abc"},
    };
    for (const Paste& p : pastes) {
        box->SetMaxLength(-1);
        box->SetText(u"");
        box->SetMaxLength(p.maxLength);
        GetHUDSystem()->SetClipboardText(p.clip);
        Key(view, 86, false, true);
        EXPECT_EQ(box->GetText(), p.want);
    }

    // Read-only: no editing, copy still works.
    box->SetMaxLength(-1);
    box->SetText(u"ro");
    box->SetReadOnly(1);
    Type(view, u"x\b\r");
    Key(view, 46);
    // Moving and selecting still work when read-only. The cut leaves both the text and the
    // selection, so the copy after it takes the "o".
    Key(view, 37, true);
    Key(view, 88, false, true);
    EXPECT_EQ(box->GetText(), u"ro");
    Key(view, 67, false, true);
    GetHUDSystem()->GetClipboardText(clip);
    EXPECT_EQ(clip, u"o");
}

// A large clipboard goes in as one step: one caret event and one change
// event (each re-lays the box out once), the limit still weighing every
// character on its own.
TEST_F(HUDMultilineEditBoxTest, AMegabytePasteGoesInInOneStep)
{
    CHUDMultilineEditBox* box = MakeBox(300, 200);
    CHUDMultilineEditBoxView* view = box->GetView();
    box->SetText(u"<>");
    Key(view, 37); // between the two marks
    // 1 MB of UTF-16: lines of 99 letters, CR LF between them.
    std::u16string clip;
    const size_t units = 512 * 1024;
    // The position within a group of 101 units picks the character: 0 to 98 a letter, 99 the CR,
    // 100 the LF. The 524288 units make 5190 whole groups and 98 letters more, so the text does
    // not end in the middle of a CR LF pair.
    while (clip.size() < units)
        clip += clip.size() % 101 < 99 ? char16_t(u'a' + clip.size() % 26) : (clip.size() % 101 == 99 ? u'\r' : u'\n');
    clip.resize(units);
    std::u16string expected = clip;
    CHUDSystem::ReplaceAll(expected, u"\r\n", u"\n");
    GetHUDSystem()->SetClipboardText(clip);
    m_Events.clear();
    Key(view, 86, false, true);
    EXPECT_EQ(m_Events, (std::vector<int32_t>{5, 4}));
    std::u16string text;
    box->GetText(text);
    ASSERT_EQ(text.size(), expected.size() + 2);
    // Compared inside EXPECT_TRUE, so a failure does not print both long strings.
    EXPECT_TRUE(text == u"<" + expected + u">");
    EXPECT_EQ(view->GetLineCount(), int32_t(std::count(expected.begin(), expected.end(), u'\n')) + 1);
    // The caret stands behind the pasted text, before the closing mark.
    const CHUDEditLine* last = view->GetLine(view->GetLineCount() - 1);
    EXPECT_EQ(view->GetCaretLine(), view->GetLineCount() - 1);
    EXPECT_EQ(view->GetCaretColumn(), last->GetLength() - 1);

    // With a limit, the same text takes what fits, character by character.
    box->SetText(u"");
    // Letters and line feeds weigh 1 each, so a limit of 1000 takes exactly the first 1000 units
    // of the converted text.
    box->SetMaxLength(1000);
    m_Events.clear();
    Key(view, 86, false, true);
    box->GetText(text);
    EXPECT_EQ(view->GetTextWeight(), 1000);
    EXPECT_TRUE(text == expected.substr(0, 1000));
    EXPECT_EQ(m_Events, (std::vector<int32_t>{5, 4}));
}

// A handler that deletes the box during a paste: the paste stops there.
TEST_F(HUDMultilineEditBoxTest, AHandlerDeletingTheBoxStopsThePaste)
{
    CHUDMultilineEditBox* box = MakeBox(300, 200);
    CHUDMultilineEditBoxView* view = box->GetView();
    bool changed = false;
    // Event 5 comes before event 4 in a paste, so the box and its view are gone while the view's
    // OnKeyDown is still running. Event 4 must then not be raised. From here on, box is used as a
    // pointer value to look up, not dereferenced.
    view->AddEventHandler(this, 5, [this, box](CHUDMessage*) { m_pDialog->DeleteChild(box); });
    view->AddEventHandler(this, 4, [&changed](CHUDMessage*) { changed = true; });
    GetHUDSystem()->SetClipboardText(u"ab\ncd");
    Key(view, 86, false, true);
    EXPECT_FALSE(m_pDialog->HasChild(box));
    EXPECT_FALSE(changed);
}

TEST_F(HUDMultilineEditBoxTest, EscapeDropsTheFocusAndClicksPlaceTheCaret)
{
    CHUDMultilineEditBox* box = MakeBox(300, 200);
    CHUDMultilineEditBoxView* view = box->GetView();
    box->SetFocusChild(view);
    ASSERT_EQ(box->GetFocusChild(), view);
    Type(view, u"\x1b");
    EXPECT_EQ(box->GetFocusChild(), nullptr);
    // A view without a parent has no box whose focus it could drop, and Escape must cope with
    // that.
    CHUDMultilineEditBoxView orphan(nullptr, 1, HUD_RECT(0, 0, 10, 10));
    Type(&orphan, u"\x1b");

    box->SetText(u"abc\ndef");
    const int32_t h = view->GetCaretSize().height;
    // The caret height serves as the row height, so h + 2 lies in the second row. The press also
    // takes the mouse capture.
    CHUDMouseMessage press(kMouseLDown, HUD_POSITION(1, h + 2));
    view->OnLButtonDown(&press);
    EXPECT_EQ(view->GetCaretLine(), 1);
    EXPECT_EQ(view->GetCaretColumn(), 0);
    EXPECT_EQ(GetWindowManager()->GetCapture(), view);
    CHUDMouseMessage release(kMouseLUp, HUD_POSITION(1, h + 2));
    view->OnLButtonUp(&release);
    // A point below every line: the last line, clamped.
    CHUDMouseMessage below(kMouseLDown, HUD_POSITION(9999, 9999));
    view->OnLButtonDown(&below);
    view->OnLButtonUp(&release);
    EXPECT_EQ(view->GetCaretColumn(), 3);
    // The point is in the first row, but the selection is 4 to 7, which is "def": the double click
    // works on the line where the caret was left, not on the one under the pointer.
    CHUDMouseMessage twice(kMouseLDblClk, HUD_POSITION(1, 2));
    view->OnLButtonDblClk(&twice);
    EXPECT_EQ(view->GetSelStart(), 4);
    EXPECT_EQ(view->GetSelEnd(), 7);
}

TEST_F(HUDMultilineEditBoxTest, BarsAppearOnlyWhenNeededAndTheCaretStaysInSight)
{
    CHUDMultilineEditBox* box = MakeBox(200, 100);
    CHUDMultilineEditBoxView* view = box->GetView();
    box->SetText(u"short");
    EXPECT_FALSE(box->GetVerticalBar()->IsVisible());
    EXPECT_FALSE(box->GetHorizontalBar()->IsVisible());
    EXPECT_TRUE(PosEqual(view->GetClientOffset(), HUD_POSITION()));
    // Without bars the view fills the centre inside the 4-pixel frame: 200 - 8 by 100 - 8.
    EXPECT_TRUE(RectEqual(view->GetRect(), HUD_RECT(4, 4, 192, 92)));

    // Typing at the end: the last line stays in sight at the bottom edge.
    const int32_t h = view->GetCaretSize().height;
    ASSERT_GT(h, 0);
    for (int i = 0; i < 12; ++i)
        Type(view, u"\rx");
    CHUDScrollBar* vertical = box->GetVerticalBar();
    ASSERT_TRUE(vertical->IsVisible());
    const int32_t client = view->GetSize().height;
    EXPECT_EQ(view->GetSize().width, 192 - vertical->GetSize().width);
    // GetCaretPos is in text coordinates and the offset is zero or negative, so their sum is the
    // place in the view. The caret row ends exactly at the bottom edge.
    EXPECT_EQ(view->GetCaretPos().y + view->GetClientOffset().y, client - h);
    EXPECT_EQ(view->GetClientOffset().y, -vertical->GetScrollPos());

    // Typing past the bottom with text below: the caret stands one caret
    // height above the bottom edge when it scrolls, and stays in sight.
    Key(view, 36, false, true);
    EXPECT_EQ(view->GetClientOffset().y, 0);
    bool scrolled = false;
    for (int i = 0; i < 10; ++i) {
        Type(view, u"\r");
        const int32_t shown = view->GetCaretPos().y + view->GetClientOffset().y;
        EXPECT_GE(shown, 0) << i;
        EXPECT_LE(shown + h, client) << i;
        // The exact place is checked at the first scroll alone; the other rounds just need the
        // caret row to be fully in sight.
        if (!scrolled && view->GetClientOffset().y != 0) {
            scrolled = true;
            EXPECT_EQ(shown, client - 2 * h) << i;
        }
    }
    EXPECT_TRUE(scrolled);

    // Home with Ctrl brings the caret row to the top.
    Key(view, 36, false, true);
    EXPECT_EQ(view->GetClientOffset().y, 0);
    // The wheel scrolls; the bar clamps.
    CHUDMouseMessage wheel(kMouseWheel, HUD_POSITION(300, 300), -5000);
    box->OnMouseWheel(&wheel);
    int32_t minimum = 0, maximum = 0;
    vertical->GetScrollRange(minimum, maximum);
    // The last position is the maximum less one page, because the page shown there covers the
    // rest.
    EXPECT_EQ(vertical->GetScrollPos(), maximum - vertical->GetPageSize());
    EXPECT_EQ(view->GetClientOffset().y, -vertical->GetScrollPos());
    m_Bed.Frame();

    // Hostile sizes: nothing breaks.
    box->SetSize(HUD_SIZE(-10, 0));
    Type(view, u"\r\r");
    m_Bed.Frame();
}

using HUDMultilineInputBoxTest = CModalBoxTest;

TEST_F(HUDMultilineInputBoxTest, EnterOutsideTheTextAcceptsEscapeCancels)
{
    struct Case {
        const char* what;
        std::function<void(CModalBoxTest&, CHUDMultilineInputBox&)> act;
        int32_t result;
        std::u16string text;
    } cases[] = {
        {"Enter in the text makes a line, then Enter on a button accepts",
         [](CModalBoxTest& t, CHUDMultilineInputBox& box) {
             // The focus is set on both levels, edit box and view, so that the keys reach the
             // text.
             box.SetFocusChild(box.GetEditBox());
             box.GetEditBox()->SetFocusChild(box.GetEditBox()->GetView());
             t.m_Bed.Type(u"a");
             t.m_Bed.PressKey(13);
             // Enter pressed in the text does not close the box; the line break comes from the
             // "\r" typed next. Once the OK button has the focus, the same key accepts.
             EXPECT_EQ(box.GetResult(), 0);
             t.m_Bed.Type(u"\rb");
             box.SetFocusChild(box.GetOKButton());
             t.m_Bed.PressKey(13);
         },
         1, u"start a\nb"},
        {"Escape", [](CModalBoxTest& t, CHUDMultilineInputBox&) { t.m_Bed.PressKey(27); }, 8, u"start "},
        {"the close button", [](CModalBoxTest& t, CHUDMultilineInputBox& box) {
             const HUD_POSITION at = box.GetCloseButton()->GetScreenPos();
             t.m_Bed.Click(at.x + 3, at.y + 3);
         },
         8, u"start "},
        {"the OK button", [](CModalBoxTest& t, CHUDMultilineInputBox& box) {
             const HUD_POSITION at = box.GetOKButton()->GetScreenPos();
             t.m_Bed.Click(at.x + 3, at.y + 3);
         },
         1, u"start "},
    };
    for (const Case& c : cases) {
        CHUDMultilineInputBox box;
        ASSERT_TRUE(box.IsLoaded()) << c.what;
        EXPECT_EQ(box.GetResult(), 0);
        // Read before SetMaxLength replaces it with 12. The longest text here, "start a\nb",
        // weighs 9 and stays below that.
        EXPECT_EQ(box.GetEditBox()->GetView()->m_MaxLength, 40) << "from the layout";
        box.SetText(u"start ");
        box.SetMaxLength(12);
        m_Bed.QueueFrame();
        // The lambda holds c and box by reference, which works because the queue is run inside
        // ShowModal, while both still exist.
        m_Bed.QueueInput([&] { c.act(*this, box); });
        box.ShowModal();
        EXPECT_EQ(box.GetResult(), c.result) << c.what;
        // Cancelling changes the result, not the text, which can still be read after the box has
        // closed.
        EXPECT_EQ(box.GetText(), c.text) << c.what;
    }
    EXPECT_TRUE(m_pScreen->GetTopWindows().empty());
}

TEST_F(HUDMultilineInputBoxTest, AMissingPartFailsTheLoad)
{
    for (const char* name : {"DlgMultilineInputBox_BtnClose", "DlgMultilineInputBox_BtnOK",
                             "DlgMultilineInputBox_BtnCancel", "DlgMultilineInputBox_EdtInputBox"}) {
        // BreakLayout starts from the fixture file each time, so one name is missing per round and
        // the earlier ones are back.
        BreakLayout("DlgMultilineInputBox.xml", name);
        CHUDMultilineInputBox box;
        EXPECT_FALSE(box.IsLoaded()) << name;
        // A box that failed to load must still accept calls: the text is dropped and reads as
        // empty, and Escape leaves the result at 0 instead of 8.
        box.SetText(u"x");
        EXPECT_EQ(box.GetText(), u"") << name;
        CHUDKeyMessage escape(27, 0);
        box.OnKeyDown(&escape);
        EXPECT_EQ(box.GetResult(), 0) << name;
    }
}

} // namespace
