// The rich edit box: the length and count limits, the typing events, the
// markup it hands out, the clipboard in both formats (item links pasted
// into another box check again), the history and the selection keys, and
// how the line is drawn.
#include "GuiTestSupport.h"

#include <algorithm>
#include <map>
#include <thread>

#include "HUDFont.h"
#include "HUDRes.h"
#include "HUDRichEditBox.h"
#include "RichLabelElements.h"
#include "RichTextMarkup.h"
#include "SlotObject.h"

namespace {

using guitest::EventLog;
using guitest::GuiTest;
using guitest::MakeItem;

// These are Windows virtual key codes, handed both to the box's OnKeyDown and to the key state
// that m_pBed keeps. The right arrow has no name here and appears below as a plain 39.
constexpr int32_t kLeft = 37, kUp = 38, kDown = 40, kHome = 36, kShift = 16, kControl = 17;

// Gives each test a box of id 1 on the dialog, and the helpers that drive a box by calling its
// message handlers directly. Modifier keys are not part of those messages; a test holds them down
// through m_pBed around the call.
class HUDRichEditBoxTest : public GuiTest {
protected:
    void SetUp() override
    {
        // NewBox builds on m_pDialog and reads a font style, so the base fixture is set up before
        // it is called.
        GuiTest::SetUp();
        m_pBox = NewBox(1);
    }
    // The id also chooses the place: box 1 starts at y 330 and, being 24 high, ends at 354, and
    // box 2 starts at 360, so boxes of different ids never overlap. Style 10000 is the one the
    // expected markup names further down.
    CHUDRichEditBox* NewBox(int32_t id)
    {
        auto* box = new CHUDRichEditBox(m_pDialog, id, HUD_RECT(10, 300 + 30 * id, 300, 24));
        box->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
        return box;
    }
    // Sends one character message for each UTF-16 unit, with key code 0. Control characters such
    // as "\r" and "\b" take the same way, which is how the tests press Enter and Backspace.
    void Type(CHUDRichEditBox* box, const std::u16string& text)
    {
        for (char16_t c : text) {
            CHUDKeyMessage key(0, c);
            box->OnChar(&key);
        }
    }
    // The character is 0 here, the reverse of Type: only the key code counts for the arrow keys,
    // Home and the Ctrl shortcuts.
    void Key(CHUDRichEditBox* box, int32_t key)
    {
        CHUDKeyMessage message(key, 0);
        box->OnKeyDown(&message);
    }
    static std::u16string Text(const CHUDRichEditBox* box)
    {
        std::u16string text;
        box->GetPlainText(text);
        return text;
    }
    CHUDRichEditBox* m_pBox = nullptr;
};

// The limit counts units, not characters. Ten digits fill a limit of 10; after one is deleted the
// length is 9, so a character of two units would make 11 and is refused, while one of one unit
// makes exactly 10 and goes in.
TEST_F(HUDRichEditBoxTest, LengthLimitInTextUnits)
{
    m_pBox->SetMaxLength(10);
    Type(m_pBox, u"0123456789");
    EXPECT_EQ(m_pBox->GetLength(), 10);
    EXPECT_EQ(m_pBox->InsertChar(u'x'), 0);
    EXPECT_EQ(Text(m_pBox), u"0123456789");
    m_pBox->DeleteBack();
    EXPECT_EQ(m_pBox->InsertChar(u'\u4F60'), 0); // two units
    EXPECT_EQ(m_pBox->InsertChar(u'\u0100'), 1); // one unit
    EXPECT_EQ(m_pBox->GetLength(), 10);
    // A face takes room in the same limit, so the full box refuses it although it holds no face
    // yet.
    EXPECT_EQ(m_pBox->InsertChatFace(1), 0);
}

// Pins the order of the events: 114 comes before a typed character is announced, 115 after the
// text changed, and 101 stands for Enter.
TEST_F(HUDRichEditBoxTest, TypingEventsAndTheCharFilter)
{
    EventLog log;
    log.Listen(m_pBox, {101, 114, 115});
    Type(m_pBox, u"a");
    EXPECT_EQ(log.seen, (std::vector<int32_t>{114, 115}));

    log.seen.clear();
    // The log's own handler for 114 makes way for one that also answers the message. The new one
    // writes to the same log.seen, so the order against 115 and 101, still logged by Listen, stays
    // readable.
    m_pBox->RemoveEventHandler(114);
    m_pBox->AddEventHandler(this, 114, [&](CHUDMessage* m) {
        log.seen.push_back(114);
        // A zero in word 1 holds back the 115 that would follow, so the log shows 114 alone.
        static_cast<CHUDNotifyMessage*>(m)->SetWord(1, 0);
    });
    Type(m_pBox, u"b");
    EXPECT_EQ(log.seen, std::vector<int32_t>{114});
    EXPECT_EQ(Text(m_pBox), u"ab"); // the character stays

    log.seen.clear();
    // The 114 handler is still in place, yet neither Enter nor Escape reaches it: they insert
    // nothing. Enter raises 101 and Escape raises no logged event.
    Type(m_pBox, u"\r");
    Type(m_pBox, u"\x1b");
    EXPECT_EQ(log.seen, std::vector<int32_t>{101});
    // Backspace raises 115 without a 114 before it, and only when a character was really deleted.
    // From "ab" the first leaves "a", the next empties the box, and the third changes nothing and
    // raises nothing.
    Type(m_pBox, u"\b");
    EXPECT_EQ(Text(m_pBox), u"a");
    EXPECT_EQ(log.seen, (std::vector<int32_t>{101, 115}));
    Type(m_pBox, u"\b\b"); // the second has nothing to delete
    EXPECT_EQ(log.seen, (std::vector<int32_t>{101, 115, 115}));
}

TEST_F(HUDRichEditBoxTest, ContentMarkupIsEscaped)
{
    std::string markup;
    // An empty box returns 0 rather than markup of an empty paragraph.
    EXPECT_EQ(m_pBox->GetContentMarkup(markup), 0);
    Type(m_pBox, u"a<b& ");
    // The comparison is exact, down to the uneven spaces around the equal signs. Neighbouring
    // characters of one style are joined into a single String, and the trailing blank is kept.
    ASSERT_EQ(m_pBox->GetContentMarkup(markup), 1);
    EXPECT_EQ(markup, "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content><Paragraph>"
                      "<String color = \"0xffffffff\" fontstyle= \"10000\">a&lt;b&amp; </String>"
                      "</Paragraph></Content>");
    EXPECT_EQ(m_pBox->StartsWithAt(), 0);
    m_pBox->SetText(u"@cmd");
    EXPECT_EQ(m_pBox->StartsWithAt(), 1);
}

TEST_F(HUDRichEditBoxTest, CtrlXDeletesOnlyWhatTheClipboardTook)
{
    KyvClipboardReset();
    Type(m_pBox, u"hello");
    CHUDMouseMessage twice(kMouseLDblClk, HUD_POSITION(1, 1));
    m_pBox->OnLButtonDblClk(&twice); // select everything
    // Ctrl is held in m_pBed while X goes straight to the box, so the box must read the modifier
    // from the key state.
    auto cut = [&] {
        m_pBed->KeyDown(17);
        Key(m_pBox, 'X');
        m_pBed->KeyUp(17);
    };
    // Another program holds the clipboard open: the text stays.
    std::thread([] { OpenClipboard(nullptr); }).join();
    // The thread has ended by now but never closed the clipboard, and the cut is expected to find
    // it still taken. KyvClipboardReset below frees it for the second try.
    cut();
    EXPECT_EQ(Text(m_pBox), u"hello");
    KyvClipboardReset();
    // Nothing is selected again before this cut, so the failed one must have kept the selection as
    // well as the text.
    cut();
    EXPECT_EQ(Text(m_pBox), u"");
    std::u16string clip;
    ASSERT_TRUE(GetHUDSystem()->GetClipboardText(clip));
    EXPECT_EQ(clip, u"hello");
}

TEST_F(HUDRichEditBoxTest, PlainPasteStopsAtTheLineBreak)
{
    KyvClipboardReset();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::u16string text = u"ab\r\ncd";
    // Six units take 12 bytes; the two bytes more stay zero through GMEM_ZEROINIT and end the
    // string, since only the text itself is copied in.
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, 2 * text.size() + 2);
    std::memcpy(GlobalLock(block), text.data(), 2 * text.size());
    GlobalUnlock(block);
    // After a successful SetClipboardData the block belongs to the system, so it is not freed
    // here.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    EventLog log;
    log.Listen(m_pBox, {114, 115});
    // A paste cut short at the break still counts as done and returns 1.
    EXPECT_EQ(m_pBox->Paste(), 1);
    EXPECT_EQ(Text(m_pBox), u"ab");
    // Each pasted character raises the same pair as a typed one: two pairs for "ab", and nothing
    // for the line break or what follows it.
    EXPECT_EQ(log.seen, (std::vector<int32_t>{114, 115, 114, 115}));
}

// A handler that deletes its own box in the middle of a paste, of plain
// text or of the box's own markup: the paste stops there and touches
// nothing of the box (the sanitizer build would report it).
TEST_F(HUDRichEditBoxTest, AHandlerDeletingItsBoxStopsThePaste)
{
    std::string markup;
    // The rich block holds the same six characters as the plain one, so either paste would go on
    // well past the second event if it were not stopped.
    TextToRichMarkup(markup, 0, "abcdef", 1, 0xFFFFFFFFu, 10000);
    const struct {
        bool rich;
        int32_t event;
    } cases[] = {{false, 114}, {false, 115}, {true, 114}};
    // Each case needs a new box because its handler deletes it; the ids start at 2, as the
    // fixture's box has 1.
    int32_t id = 2;
    for (const auto& c : cases) {
        KyvClipboardReset();
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        if (c.rich) {
            // Markup is made of single bytes, so one zero byte ends it, where the UTF-16 block
            // below needs two.
            HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, markup.size() + 1);
            std::memcpy(GlobalLock(block), markup.data(), markup.size());
            GlobalUnlock(block);
            SetClipboardData(RegisterClipboardFormatA(kRichEditClipboardFormat), block);
        } else {
            const std::u16string text = u"abcdef";
            HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, 2 * text.size() + 2);
            std::memcpy(GlobalLock(block), text.data(), 2 * text.size());
            GlobalUnlock(block);
            SetClipboardData(CF_UNICODETEXT, block);
        }
        CloseClipboard();
        CHUDRichEditBox* box = NewBox(id++);
        int calls = 0;
        box->AddEventHandler(this, c.event, [this, box, &calls](CHUDMessage*) {
            // The box goes at the second event, when the paste is already under way. A count that
            // stays at 2 shows that no further event was raised for the remaining characters.
            if (++calls == 2)
                m_pDialog->DeleteChild(box);
        });
        box->Paste();
        EXPECT_EQ(calls, 2) << c.rich << " " << c.event;
        // The pointer may no longer be used by now; it is only handed to the dialog to look up.
        EXPECT_FALSE(m_pDialog->HasChild(box)) << c.rich << " " << c.event;
    }
}

TEST_F(HUDRichEditBoxTest, EmptyRichBlockAndEmptyClipboardPasteNothing)
{
    KyvClipboardReset();
    EXPECT_EQ(m_pBox->Paste(), 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // A single zero byte is an empty string in the box's own format.
    SetClipboardData(RegisterClipboardFormatA(kRichEditClipboardFormat), GlobalAlloc(GMEM_ZEROINIT, 1));
    // Four bytes for "xy" and two zero bytes to end it.
    HGLOBAL text = GlobalAlloc(GMEM_ZEROINIT, 6);
    std::memcpy(GlobalLock(text), u"xy", 4);
    GlobalUnlock(text);
    SetClipboardData(CF_UNICODETEXT, text);
    CloseClipboard();
    // The box's own format comes first even when it is empty: the paste returns 0 and does not
    // fall back on the "xy" that lies beside it as plain text.
    EXPECT_EQ(m_pBox->Paste(), 0);
    EXPECT_EQ(Text(m_pBox), u"");
}

TEST_F(HUDRichEditBoxTest, CopiedItemLinkPastesIntoAnotherBoxAndChecksAgain)
{
    m_Data.AddItem(100, "Herb", 2);
    const ItemImage item = MakeItem(100, 3);
    CItemSlotObject* object = CreateItemSlotObject(&item, 2);
    Type(m_pBox, u"x<");
    ASSERT_EQ(m_pBox->InsertItem(object), 1);
    Type(m_pBox, u"y");
    EXPECT_EQ(Text(m_pBox), u"x<[Herb]y");
    // The slot object goes before the copy is made, so the link in the box has to carry its own
    // record of the item.
    CObjectBankMgr::GetInstance()->DestroyObject(object);

    CHUDMouseMessage twice(kMouseLDblClk, HUD_POSITION(1, 1));
    m_pBox->OnLButtonDblClk(&twice); // select everything
    ASSERT_EQ(m_pBox->Copy(), 1);

    CHUDRichEditBox* other = NewBox(2);
    ASSERT_EQ(other->Paste(), 1);
    EXPECT_EQ(Text(other), u"x<[Herb]y");
    ASSERT_EQ(other->CountItems(), 1);
    // Each character is an element of its own: "x" is 0, "<" is 1 and the link is 2. The cast
    // depends on that order.
    auto* pasted = static_cast<CHUDRichLabelItem*>(other->GetElements()[2]);
    // The whole record is compared, so the count of 3 has to survive the clipboard too, not just
    // the template and the name.
    EXPECT_EQ(std::memcmp(pasted->GetRecord().data(), &item, sizeof(item)), 0);

    // A tag changed on the way is refused; the rest still pastes.
    std::string markup;
    m_pBox->GetContentMarkup(markup);
    // The searched text is 8 characters long, so adding 10 to its place gives the third character
    // of the data. Swapping between "A" and "B" makes sure the character really changes.
    const size_t data = markup.find("data = \"") + 10;
    markup[data] = markup[data] == 'A' ? 'B' : 'A';
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, markup.size() + 1);
    std::memcpy(GlobalLock(block), markup.data(), markup.size());
    GlobalUnlock(block);
    SetClipboardData(RegisterClipboardFormatA(kRichEditClipboardFormat), block);
    CloseClipboard();
    CHUDRichEditBox* third = NewBox(3);
    ASSERT_EQ(third->Paste(), 1);
    // The link alone is dropped; the characters on both sides of it close up.
    EXPECT_EQ(Text(third), u"x<y");
}

TEST_F(HUDRichEditBoxTest, ItemAndFaceCounts)
{
    m_Data.AddItem(100, "Herb", 2);
    const ItemImage item = MakeItem(100);
    // With room for 3 items the fourth insert returns 0. Faces are counted apart: they stop at 10,
    // with the three items already in the box.
    m_pBox->SetMaxItems(3);
    for (int i = 0; i < 4; ++i) {
        CItemSlotObject* object = CreateItemSlotObject(&item, 2);
        EXPECT_EQ(m_pBox->InsertItem(object), i < 3 ? 1 : 0) << i;
        CObjectBankMgr::GetInstance()->DestroyObject(object);
    }
    m_Data.AddFace(1, "fx\\none.spr");
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(m_pBox->InsertChatFace(1), i < 10 ? 1 : 0) << i;
    EXPECT_EQ(m_pBox->CountChatFaces(), 10);
    EXPECT_EQ(m_pBox->CountItems(), 3);
    // A record whose template is unknown is refused.
    const ItemImage unknown = MakeItem(404);
    // The limit is raised first, so that 3 of 5 are taken and the refusal below can only come from
    // the unknown template. The known item then goes in as the fourth.
    m_pBox->SetMaxItems(5);
    EXPECT_EQ(m_pBox->InsertItemRecord(1, reinterpret_cast<const uint8_t*>(&unknown)), 0);
    EXPECT_EQ(m_pBox->InsertItemRecord(1, reinterpret_cast<const uint8_t*>(&item)), 1);
}

// Up walks from the newest line to older ones and Down back again: with A, B and C saved, Up, Up,
// Down shows C, B, C. Saving also empties the box and forgets the place reached in the history.
TEST_F(HUDRichEditBoxTest, HistoryRecallAndMerging)
{
    Key(m_pBox, kUp); // empty history: nothing
    EXPECT_EQ(Text(m_pBox), u"");
    for (const char16_t* line : {u"A", u"B", u"C"}) {
        Type(m_pBox, line);
        m_pBox->SaveToHistory();
        EXPECT_EQ(Text(m_pBox), u"");
    }
    std::vector<std::u16string> shown;
    for (int32_t key : {kUp, kUp, kDown}) {
        Key(m_pBox, key);
        shown.push_back(Text(m_pBox));
    }
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"C", u"B", u"C"}));
    // The box shows the recalled "C", which is also the newest line, so the count stays at 3.
    m_pBox->SaveToHistory(); // "C" again: merged
    EXPECT_EQ(m_pBox->GetHistoryCount(), 3u);
    Key(m_pBox, kDown); // from none: the oldest
    EXPECT_EQ(Text(m_pBox), u"A");

    // The recalled "A" is still in the box and would otherwise become part of the first line saved
    // below.
    m_pBox->SetText(u"");
    // Ten lines more make 13 in all; the history keeps 10, so the oldest three fall out and Down
    // then starts at "a".
    for (int i = 0; i < 10; ++i) {
        Type(m_pBox, std::u16string(1, char16_t(u'a' + i)));
        m_pBox->SaveToHistory();
    }
    EXPECT_EQ(m_pBox->GetHistoryCount(), 10u);
    Key(m_pBox, kDown);
    EXPECT_EQ(Text(m_pBox), u"a"); // A, B and C went
    // Clear drops the history along with the text.
    m_pBox->Clear();
    EXPECT_EQ(m_pBox->GetHistoryCount(), 0u);
}

// The caret starts behind "f" at 6; three steps left with Shift bring it to 3 and select "def".
// Home without Shift moves the caret to 0 and leaves no selection.
TEST_F(HUDRichEditBoxTest, ShiftLeftSelectsAndHomeCollapses)
{
    Type(m_pBox, u"abcdef");
    m_pBed->KeyDown(kShift);
    for (int i = 0; i < 3; ++i)
        Key(m_pBox, kLeft);
    m_pBed->KeyUp(kShift);
    std::u16string selected;
    ASSERT_EQ(m_pBox->GetSelectedText(selected), 1);
    EXPECT_EQ(selected, u"def");
    Key(m_pBox, kHome);
    EXPECT_EQ(m_pBox->GetCaretIndex(), 0);
    EXPECT_EQ(m_pBox->GetSelectedText(selected), 0);

    // Typing over a selection replaces it.
    m_pBed->KeyDown(kShift);
    // From 0, two steps right with Shift select "ab", which the typed "X" then replaces.
    Key(m_pBox, 39);
    Key(m_pBox, 39);
    m_pBed->KeyUp(kShift);
    Type(m_pBox, u"X");
    EXPECT_EQ(Text(m_pBox), u"Xcdef");
    m_pBed->KeyDown(kControl);
    m_pBed->KeyUp(kControl);
}

TEST_F(HUDRichEditBoxTest, ClicksPutTheCaretOnTheNearerEdge)
{
    Type(m_pBox, u"WWWW");
    // The four characters are the same, so one width places them all. It must be above 3 so that a
    // quarter of it is at least one pixel.
    const int32_t width = m_pBox->GetElements()[0]->GetSize().width;
    ASSERT_GT(width, 3);
    const HUD_POSITION origin = m_pBox->GetScreenPos();
    const HUD_RECT area = m_pBox->TextArea();
    const int32_t areaX = area.x;
    struct {
        int32_t x;
        int32_t index;
    } cases[] = {{width + width / 2 + 1, 2}, {width + width / 4, 1}, {width + width / 2, 1}, {4 * width + 20, 4}};
    for (const auto& c : cases) {
        CHUDMouseMessage down(kMouseLDown, HUD_POSITION(areaX + c.x, area.y + 1));
        down.m_Origin = origin;
        m_pBox->OnLButtonDown(&down);
        CHUDMouseMessage up(kMouseLUp, HUD_POSITION(areaX + c.x, area.y + 1));
        m_pBox->OnLButtonUp(&up);
        EXPECT_EQ(m_pBox->GetCaretIndex(), c.index) << c.x;
    }
}

// The typed characters go to the batcher together: those before a face in
// one add, at one depth, the face over them and the characters after it over
// the face, each in the box's text colour; a selection lies behind them.
TEST_F(HUDRichEditBoxTest, TheLineIsDrawnInOrderWithItsCharactersTogether)
{
    m_pBed->WriteImage("fx/face.png", 16, 16, std::vector<uint32_t>(256, 0xFFFFFFFF));
    m_pBed->WriteFile("fx/face.spr", "1000\nfx\\face.png\n");
    m_Data.AddFace(1, "fx\\face.spr");
    m_pBox->SetTextColor(0xFF40C0FFu);
    m_pBox->SetFocus(true);
    Type(m_pBox, u"ab");
    ASSERT_EQ(m_pBox->InsertChatFace(1), 1);
    Type(m_pBox, u"cd");
    // Home and one step right with Shift select "a" alone, which gives the frame a selection to
    // find.
    Key(m_pBox, kHome);
    m_pBed->KeyDown(kShift);
    Key(m_pBox, 39);
    m_pBed->KeyUp(kShift);

    // Each glyph's depth, colour and place, the other pictures in the box
    // and the selection's depth.
    std::map<char16_t, std::pair<float, uint32_t>> glyphs;
    std::map<char16_t, float> glyphX;
    std::vector<std::pair<float, float>> pictures;
    std::vector<float> face;
    std::vector<float> flats;
    CHUDRes* res = GetHUDRes();
    const HUD_RECT box = m_pBox->GetRect();
    for (const CRecordedDraw& draw : m_pBed->Frame().m_Draws) {
        // The selection (the caret, drawn over the text, is a line).
        for (const LT_POLYF4& flat : draw.m_Flat)
            if (flat.verts[0].y >= float(box.y) && flat.verts[0].y < float(box.y + box.height) &&
                flat.verts[2].x - flat.verts[0].x > 2.0f)
                flats.push_back(flat.verts[0].z);
        for (const LT_POLYGT4& quad : draw.m_Quads) {
            if (quad.verts[0].y < float(box.y) || quad.verts[0].y >= float(box.y + box.height))
                continue;
            // Texture coordinates run from 0 to 1 over a font page, so multiplying by the page
            // size gives the texel, and the font that owns the texture tells which glyph lies
            // there. A quad that no font knows is a picture.
            const auto texelX = int32_t(quad.verts[0].u * float(CHUDFont::kPageSize));
            const auto texelY = int32_t(quad.verts[0].v * float(CHUDFont::kPageSize));
            HUDGlyphInfo glyph;
            bool found = false;
            for (size_t i = 0; i < res->GetFontCount() && draw.m_hTexture && !found; ++i)
                found = res->GetFontAt(i)->FindGlyphAt(draw.m_hTexture, texelX, texelY, glyph);
            if (found) {
                glyphs[glyph.character] = {quad.verts[0].z, quad.verts[0].rgba};
                glyphX[glyph.character] = quad.verts[0].x;
            } else {
                pictures.emplace_back(quad.verts[0].x, quad.verts[0].z);
            }
        }
    }
    // The four typed characters differ, so none overwrites another in the map.
    ASSERT_EQ(glyphs.size(), 4u);
    // The face is the picture between "b" and "c" (the box's frame lies
    // around them).
    for (const auto& [x, depth] : pictures)
        if (x > glyphX[u'b'] && x < glyphX[u'c'])
            face.push_back(depth);
    ASSERT_FALSE(face.empty());
    ASSERT_FALSE(flats.empty()) << "the selection";
    for (char16_t c : std::u16string(u"abcd"))
        EXPECT_EQ(glyphs[c].second, 0xFF40C0FFu) << char(c);
    // A smaller depth lies in front.
    EXPECT_EQ(glyphs[u'a'].first, glyphs[u'b'].first);
    EXPECT_EQ(glyphs[u'c'].first, glyphs[u'd'].first);
    // From front to back the order is "c" and "d", the face, "a" and "b", and the selection. The
    // extremes are compared, so it holds for every quad found for the face and the selection.
    EXPECT_LT(*std::max_element(face.begin(), face.end()), glyphs[u'a'].first);
    EXPECT_GT(*std::min_element(face.begin(), face.end()), glyphs[u'c'].first);
    EXPECT_GT(*std::min_element(flats.begin(), flats.end()), glyphs[u'a'].first);
}

} // namespace
