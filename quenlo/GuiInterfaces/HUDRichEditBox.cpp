/*
 * Edits a single line of rich text kept as a row of elements, with one String element for each
 * character and one element for each Item or ChatFace. The caret and the two selection marks are
 * positions between elements, from 0 to the element count, and the marks also keep their pixel x.
 * Typing, pasting and deleting change the row and then call PlaceCaret, which brings caret, marks
 * and scroll back in step. Elements come from the object bank and have one owner, either the row
 * or a history line, which must give them back through Destroy. Filters and event handlers may
 * delete the box, so code that goes on after calling one has to watch for that.
 */
#include "HUDRichEditBox.h"

#include <algorithm>
#include <cstring>
#include <tinyxml.h>

#include "HUDClient.h"
#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDInput.h"
#include "HUDKeys.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "KyvCodePage.h"
#include "ObjectBankMgr.h"
#include "RichLabelElements.h"
#include "RichTextMarkup.h"
#include "kyvwin.h"

// Copy and Paste register this same name. Windows gives one id for one name, so markup copied in
// one box is found again by another.
const char kRichEditClipboardFormat[] = "CF_RICHEDITBOX";

namespace {

constexpr int32_t kEventEnter = 101;
constexpr int32_t kEventChanged = 115;
// The row scrolls in jumps of this many pixels, so the text does not shift with each character
// typed at the edge.
constexpr int32_t kScrollStep = 50;

// The bank made the element, so it has to go back there and not through delete.
void Destroy(CHUDRichLabelElement* element) { CObjectBankMgr::GetInstance()->DestroyObject(element); }

// Every element left to right, an Item as its parts, at the pen.
template <typename Visit>
void ForEachBox(const std::vector<CHUDRichLabelElement*>& elements, Visit visit)
{
    // An element with parts is not visited itself; its parts are, and a missing part is skipped.
    for (CHUDRichLabelElement* element : elements) {
        const int32_t parts = element->GetChildCount();
        if (parts == 0)
            visit(element);
        for (int32_t i = 0; i < parts; ++i)
            if (CHUDRichLabelElement* part = element->GetChild(i))
                visit(part);
    }
}

// The width an element takes in the row (an Item: its parts).
int32_t WidthOf(CHUDRichLabelElement* element)
{
    // Adds up the same boxes that ForEachBox visits for drawing. If the two differed, clicks and
    // the caret would no longer meet the drawn text.
    const int32_t parts = element->GetChildCount();
    if (parts == 0)
        return element->GetSize().width;
    int32_t width = 0;
    for (int32_t i = 0; i < parts; ++i)
        if (CHUDRichLabelElement* part = element->GetChild(i))
            width += part->GetSize().width;
    return width;
}

} // namespace

CHUDRichEditBox::CHUDRichEditBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeRichEditBox, parent, id, rect), m_HistoryPos(m_History.end())
{
    Reset();
}

CHUDRichEditBox::~CHUDRichEditBox()
{
    // SetFocus took the keyboard from the game and switched the IME on. A box destroyed while
    // focused has to undo both, or the game would stay without input.
    if (GetFocus()) {
        if (ILTClient* client = GetHUDLTClient())
            client->SetGameInputEnabled(true);
        GetHUDSystem()->EnableIME(0);
    }
    Clear();
}

void CHUDRichEditBox::Reset()
{
    // -1 means no length limit; the insert methods test for it before they measure. Reset puts
    // back limits, colour and positions but leaves the row and the history to Clear.
    m_MaxLength = -1;
    m_TextColour = 0xFFFFFFFF;
    m_Anchor = m_End = Mark();
    m_CaretIndex = 0;
    m_MaxChatFaces = 10;
    m_MaxItems = 3;
    EnableKeyInput(true);
    m_HistoryPos = m_History.end();
}

void CHUDRichEditBox::DestroyLine(Line& line)
{
    // Clearing after the loop keeps freed pointers from staying in the line, so a second call on
    // it does nothing.
    for (CHUDRichLabelElement* element : line)
        Destroy(element);
    line.clear();
}

void CHUDRichEditBox::SetFontStyle(const HUDFontStyle* style)
{
    CHUDWindow::SetFontStyle(style);
    m_Caret.SetColor(0xFFFFFFFF);
    m_Caret.SetSize(2, CaretHeight());
}

int32_t CHUDRichEditBox::CaretHeight() const
{
    // Without a font the height is 0, which also leaves the selection bar without height.
    return m_pFontStyle && m_pFontStyle->font ? m_pFontStyle->font->GetLineHeight() : 0;
}

void CHUDRichEditBox::SetFocus(bool focus)
{
    CHUDWindow::SetFocus(focus);
    // Game input is the opposite of focus: while the box is being typed in, the keys must not
    // steer the game as well.
    if (ILTClient* client = GetHUDLTClient())
        client->SetGameInputEnabled(!focus);
    m_Caret.Show(focus);
    GetHUDSystem()->EnableIME(focus ? 1 : 0);
}

void CHUDRichEditBox::SetTextColor(uint32_t colour)
{
    m_TextColour = colour;
    // Items and faces keep their own look. Characters added later take the stored colour in
    // InsertChar or SetText.
    for (CHUDRichLabelElement* element : m_Elements)
        if (element->GetKind() == kRichString)
            static_cast<CHUDRichLabelString*>(element)->SetColor(colour);
}

// --- positions ---------------------------------------------------------------

int32_t CHUDRichEditBox::XOf(int32_t index) const
{
    // Sums the widths before the index: with widths 8, 8 and 20, index 2 gives 16 and index 3
    // gives 36. An index past the end gives the whole width, and a negative one gives 0.
    int32_t x = 0;
    for (int32_t i = 0; i < index && i < int32_t(m_Elements.size()); ++i)
        x += WidthOf(m_Elements[size_t(i)]);
    return x;
}

HUD_RECT CHUDRichEditBox::TextArea()
{
    // The frame is given the current style and size at each call, so the area is right even if
    // either changed since the last drawing. The result is relative to the box's corner.
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    return m_Frame.GetPieceRect(1, 1);
}

void CHUDRichEditBox::ScrollToCaret()
{
    const int32_t width = TextArea().width;
    const int32_t caretX = XOf(m_CaretIndex);
    // A text area of no width would never be reached.
    if (width <= 0)
        return;
    // m_Scroll is added to the row's x, so a negative value moves the text left. With a width of
    // 200, scroll 0 and the caret at 230, one step gives -50 and shows the caret at 180.
    while (m_Scroll + caretX >= width)
        m_Scroll -= kScrollStep;
    // The way back: with scroll -150 and the caret at 40, the sum is -110, and three steps bring
    // the scroll to 0.
    while (m_Scroll + caretX < 0)
        m_Scroll += kScrollStep;
}

void CHUDRichEditBox::PlaceCaret(int32_t index, bool collapse)
{
    // Out-of-range positions are pulled to the nearer end. Since the marks store x as well as the
    // index, this has to run after each change of the row, or they would point at old widths.
    index = std::clamp(index, 0, int32_t(m_Elements.size()));
    m_CaretIndex = index;
    m_End = Mark{index, XOf(index)};
    // With collapse both marks meet and nothing is selected. Without it the anchor stays, and the
    // selection stretches from there to the new end.
    if (collapse)
        m_Anchor = m_End;
    m_Caret.SetPos(HUD_POSITION(m_End.x, 0));
    ScrollToCaret();
}

void CHUDRichEditBox::SetCaretIndex(int32_t index)
{
    // An index outside 1 to the element count is ignored here, not clamped as in PlaceCaret, and
    // the selection marks are left alone.
    if (index < 1 || index > int32_t(m_Elements.size()))
        return;
    m_CaretIndex = index;
    m_Caret.SetPos(HUD_POSITION(XOf(index), 0));
    ScrollToCaret();
}

int32_t CHUDRichEditBox::IndexFromX(int32_t x) const
{
    // Finds the gap nearest to x, measured from the row's start. With two elements of width 10, x
    // 13 lies 3 from the left edge and 7 from the right and gives 1, while x 17 gives 2. A tie
    // goes to the left gap.
    if (m_Elements.empty())
        return 0;
    int32_t left = 0;
    size_t i = 0;
    for (; i < m_Elements.size(); ++i) {
        const int32_t right = left + WidthOf(m_Elements[i]);
        if (right > x)
            break;
        left = right;
    }
    // Past the last element, step back onto it so that the comparison below has an element to
    // measure. Its right edge is then the nearer one, and the result is the end of the row.
    if (i == m_Elements.size()) {
        i = m_Elements.size() - 1;
        left -= WidthOf(m_Elements[i]);
    }
    const int32_t right = left + WidthOf(m_Elements[i]);
    return right - x < x - left ? int32_t(i) + 1 : int32_t(i);
}

// --- content -------------------------------------------------------------------

int32_t CHUDRichEditBox::GetLength() const
{
    // Counted in the elements' own length units, which m_MaxLength uses too, and not in elements.
    int32_t length = 0;
    for (CHUDRichLabelElement* element : m_Elements)
        length += element->GetLength();
    return length;
}

int32_t CHUDRichEditBox::CountChatFaces() const
{
    return int32_t(std::count_if(m_Elements.begin(), m_Elements.end(),
                                 [](CHUDRichLabelElement* e) { return e->GetKind() == kRichChatFace; }));
}

int32_t CHUDRichEditBox::CountItems() const
{
    return int32_t(std::count_if(m_Elements.begin(), m_Elements.end(),
                                 [](CHUDRichLabelElement* e) { return e->GetKind() == kRichItem; }));
}

int CHUDRichEditBox::StartsWithAt() const
{
    // Looks at a plain character alone: an Item in first place gives 0 whatever its text begins
    // with.
    return !m_Elements.empty() && m_Elements[0]->GetKind() == kRichString &&
                   static_cast<CHUDRichLabelString*>(m_Elements[0])->GetChar() == u'@'
               ? 1
               : 0;
}

void CHUDRichEditBox::DeleteSelection()
{
    if (!HasSelection())
        return;
    // The marks can stand either way round. After a drag to the left with the anchor at 5 and the
    // end at 2, elements 2, 3 and 4 go and the caret lands at 2.
    const int32_t from = std::min(m_Anchor.index, m_End.index);
    const int32_t to = std::max(m_Anchor.index, m_End.index);
    for (int32_t i = from; i < to; ++i)
        Destroy(m_Elements[size_t(i)]);
    m_Elements.erase(m_Elements.begin() + from, m_Elements.begin() + to);
    PlaceCaret(from, true);
}

void CHUDRichEditBox::Insert(CHUDRichLabelElement* element)
{
    // The row owns the element from here on. The caret moves behind it, so a run of inserts keeps
    // its order.
    m_Elements.insert(m_Elements.begin() + m_CaretIndex, element);
    PlaceCaret(m_CaretIndex + 1, true);
}

int CHUDRichEditBox::InsertChar(char16_t character)
{
    // The selection goes before the limit is tested, so the text being replaced makes room: in a
    // full box of 10 with 3 units selected, the test starts from 7.
    DeleteSelection();
    const char16_t one[1] = {character};
    if (m_MaxLength != -1 && GetLength() + RichTextUnits(one, 1) > m_MaxLength)
        return 0;
    CHUDRichLabelString* element = CObjectBankMgr::GetInstance()->CreateRichLabelString();
    if (!element)
        return 0;
    // A box that has no font style yet falls back to the default one.
    element->Init(character, m_pFontStyle ? m_pFontStyle : GetHUDRes()->GetFontStyle(kHUDDefaultStyleId), nullptr);
    element->SetColor(m_TextColour);
    Insert(element);
    // The filter is asked when the character already stands in the row, and its answer decides
    // whether OnChar reports a change. Nothing of the box is touched after the call, because the
    // filter may have deleted it.
    return AskCharFilter(character);
}

int CHUDRichEditBox::InsertChatFace(int32_t faceId)
{
    DeleteSelection();
    // A face takes one unit of the length and also has a count limit of its own: with the limit at
    // 10, the eleventh is refused.
    if (CountChatFaces() >= m_MaxChatFaces || (m_MaxLength != -1 && GetLength() + 1 > m_MaxLength))
        return 0;
    CHUDRichLabelChatFace* face = CObjectBankMgr::GetInstance()->CreateRichLabelChatFace();
    if (!face)
        return 0;
    face->Init(faceId, nullptr);
    // Sized before Insert, because placing the caret measures the row's widths.
    face->SetHeight(CaretHeight());
    Insert(face);
    return 1;
}

int CHUDRichEditBox::InsertItemElement(CHUDRichLabelItem* item)
{
    // Takes over the item in either case: it joins the row, or it is destroyed here when its data
    // was not valid or it would pass the length limit. Callers must not use the pointer after a 0.
    if (!item->m_bValid || (m_MaxLength != -1 && GetLength() + item->GetLength() > m_MaxLength)) {
        Destroy(item);
        return 0;
    }
    Insert(item);
    return 1;
}

int CHUDRichEditBox::InsertItem(CSlotObject* object)
{
    // Done before the count, so a selected item that is being replaced does not count against the
    // limit.
    DeleteSelection();
    if (CountItems() >= m_MaxItems)
        return 0;
    CHUDRichLabelItem* item = CObjectBankMgr::GetInstance()->CreateRichLabelItem();
    if (!item)
        return 0;
    item->InitFromSlotObject(object, m_pFontStyle, nullptr);
    return InsertItemElement(item);
}

int CHUDRichEditBox::InsertItemRecord(int32_t recordType, const uint8_t* record)
{
    // Follows the same course as InsertItem, with the item built from a record instead of a slot
    // object.
    DeleteSelection();
    if (CountItems() >= m_MaxItems)
        return 0;
    CHUDRichLabelItem* item = CObjectBankMgr::GetInstance()->CreateRichLabelItem();
    if (!item)
        return 0;
    item->InitFromRecord(recordType, record, m_pFontStyle, nullptr);
    return InsertItemElement(item);
}

void CHUDRichEditBox::SetText(const std::u16string& text)
{
    // Fills the row directly and not through InsertChar, so neither the length limit nor the
    // filter applies and no change event is raised. The caret is placed once at the end, which
    // saves measuring the row for each character. If the bank gives no element, the text ends
    // there.
    DestroyLine(m_Elements);
    const HUDFontStyle* font = m_pFontStyle ? m_pFontStyle : GetHUDRes()->GetFontStyle(kHUDDefaultStyleId);
    for (char16_t character : text) {
        CHUDRichLabelString* element = CObjectBankMgr::GetInstance()->CreateRichLabelString();
        if (!element)
            break;
        element->Init(character, font, nullptr);
        element->SetColor(m_TextColour);
        m_Elements.push_back(element);
    }
    PlaceCaret(int32_t(m_Elements.size()), true);
}

void CHUDRichEditBox::Clear()
{
    for (Line& entry : m_History)
        DestroyLine(entry);
    m_History.clear();
    // Clearing the list invalidates an iterator to any of its lines, so the position goes back to
    // the end, which means no line is shown.
    m_HistoryPos = m_History.end();
    DestroyLine(m_Elements);
    PlaceCaret(0, true);
}

int CHUDRichEditBox::DeleteBack()
{
    // A selection is what gets deleted, and the element before the caret then stays. Otherwise one
    // press removes one element, so an Item disappears whole.
    if (HasSelection()) {
        DeleteSelection();
        return 1;
    }
    if (m_CaretIndex == 0) {
        m_Caret.SetPos(m_Caret.GetPos()); // restarts the blink
        return 0;
    }
    const int32_t index = m_CaretIndex - 1;
    Destroy(m_Elements[size_t(index)]);
    m_Elements.erase(m_Elements.begin() + index);
    PlaceCaret(index, true);
    return 1;
}

int CHUDRichEditBox::DeleteForward()
{
    if (HasSelection()) {
        DeleteSelection();
        return 1;
    }
    if (m_CaretIndex >= int32_t(m_Elements.size())) {
        m_Caret.SetPos(m_Caret.GetPos()); // restarts the blink
        return 0;
    }
    Destroy(m_Elements[size_t(m_CaretIndex)]);
    m_Elements.erase(m_Elements.begin() + m_CaretIndex);
    // The index stays the same because the elements behind the caret have moved up to it. The call
    // is still needed to bring the marks and scroll up to date.
    PlaceCaret(m_CaretIndex, true);
    return 1;
}

// --- history ---------------------------------------------------------------------

void CHUDRichEditBox::SaveToHistory()
{
    // Two lines are the same when kind and markup agree element by element. Comparing sizes first
    // keeps the second index in range.
    auto same = [this](const Line& entry) {
        if (entry.size() != m_Elements.size())
            return false;
        for (size_t i = 0; i < entry.size(); ++i)
            if (entry[i]->GetKind() != m_Elements[i]->GetKind() ||
                entry[i]->GetMarkup() != m_Elements[i]->GetMarkup())
                return false;
        return true;
    };
    auto found = std::find_if(m_History.begin(), m_History.end(), same);
    if (found == m_History.end()) {
        // The oldest line stands at the back. It is dropped before the new one comes in, so the
        // list does not grow past kHistorySize.
        if (m_History.size() >= kHistorySize) {
            DestroyLine(m_History.back());
            m_History.pop_back();
        }
        m_History.push_front(std::move(m_Elements));
        // A moved-from vector is not promised to be empty. Clearing it makes sure the elements
        // belong to the history line alone.
        m_Elements.clear();
    } else {
        // A repeated line moves to the front without being copied. The row's own elements are then
        // duplicates and are destroyed.
        m_History.splice(m_History.begin(), m_History, found);
        DestroyLine(m_Elements);
    }
    // Back to no line shown, so the next Up key starts from the newest one.
    m_HistoryPos = m_History.end();
    PlaceCaret(0, true);
}

void CHUDRichEditBox::ShowHistory(Line& entry)
{
    // The row gets copies, never the history's own elements. Both sides destroy what they hold, so
    // sharing would free an element twice, and editing a recalled line would change the history.
    DestroyLine(m_Elements);
    CObjectBankMgr* banks = CObjectBankMgr::GetInstance();
    for (CHUDRichLabelElement* element : entry) {
        switch (element->GetKind()) {
        case kRichString: {
            auto* source = static_cast<CHUDRichLabelString*>(element);
            if (CHUDRichLabelString* copy = banks->CreateRichLabelString()) {
                copy->Init(source->GetChar(), source->GetFont(), nullptr);
                m_Elements.push_back(copy);
            }
            break;
        }
        case kRichItem:
            if (CHUDRichLabelItem* copy = banks->CreateRichLabelItem()) {
                copy->CopyFrom(*static_cast<CHUDRichLabelItem*>(element));
                m_Elements.push_back(copy);
            }
            break;
        case kRichChatFace:
            if (CHUDRichLabelChatFace* copy = banks->CreateRichLabelChatFace()) {
                copy->Init(static_cast<CHUDRichLabelChatFace*>(element)->GetFaceId(), nullptr);
                copy->SetHeight(CaretHeight());
                m_Elements.push_back(copy);
            }
            break;
        default:
            break;
        }
    }
    PlaceCaret(int32_t(m_Elements.size()), true);
    // Recalled characters take the box's present colour, not the one they were saved with.
    SetTextColor(m_TextColour);
}

// --- reading -----------------------------------------------------------------------

void CHUDRichEditBox::BuildText(int32_t from, int32_t to, std::u16string& out) const
{
    // Appends to what the caller already has in out; the range must lie within the row.
    for (int32_t i = from; i < to; ++i)
        out += m_Elements[size_t(i)]->GetText();
}

int CHUDRichEditBox::BuildMarkup(int32_t from, int32_t to, std::string& out) const
{
    // An empty range returns 0 and leaves out as it was; otherwise out is overwritten.
    if (from >= to)
        return 0;
    const int32_t fontId = m_pFontStyle ? m_pFontStyle->id : kHUDDefaultStyleId;
    out = GetRichMarkupOpen(3);
    std::u16string run;
    // Neighbouring characters are gathered into one String element, so the text "ab", a face and
    // "c" are written as a String, a ChatFace and a String. Escaping happens while the run is
    // still bare text, before the tags are put around it.
    auto flush = [&] {
        if (run.empty())
            return;
        EscapeRichText(run);
        std::string narrow;
        KyvWideToUtf8(run.data(), run.size(), narrow);
        std::string element;
        WriteRichString(element, 0, narrow.c_str(), m_TextColour, fontId);
        out += element;
        run.clear();
    };
    for (int32_t i = from; i < to; ++i) {
        CHUDRichLabelElement* element = m_Elements[size_t(i)];
        if (element->GetKind() == kRichString) {
            run += element->GetText();
            continue;
        }
        // The characters gathered so far must be written before this element, or the order would
        // change.
        flush();
        out += element->GetMarkup();
    }
    // Writes the characters that follow the last Item or face.
    flush();
    out += GetRichMarkupClose(3);
    return 1;
}

void CHUDRichEditBox::GetPlainText(std::u16string& out) const { BuildText(0, int32_t(m_Elements.size()), out); }

int CHUDRichEditBox::GetContentMarkup(std::string& out) const
{
    return BuildMarkup(0, int32_t(m_Elements.size()), out);
}

int CHUDRichEditBox::GetSelectedText(std::u16string& out) const
{
    if (!HasSelection())
        return 0;
    BuildText(std::min(m_Anchor.index, m_End.index), std::max(m_Anchor.index, m_End.index), out);
    return 1;
}

int CHUDRichEditBox::GetSelectedMarkup(std::string& out) const
{
    if (!HasSelection())
        return 0;
    return BuildMarkup(std::min(m_Anchor.index, m_End.index), std::max(m_Anchor.index, m_End.index), out);
}

// --- clipboard -----------------------------------------------------------------------

int CHUDRichEditBox::Copy()
{
    bool stored = false;
    return CopySelection(stored);
}

int CHUDRichEditBox::CopySelection(bool& stored)
{
    // The return value tells that there was something to copy, while stored tells that the
    // clipboard could be opened for it. Cut needs both answers, Copy just the first.
    stored = false;
    const UINT format = RegisterClipboardFormatA(kRichEditClipboardFormat);
    if (!format)
        return 0;
    std::u16string text;
    std::string markup;
    if (!GetSelectedText(text) || !GetSelectedMarkup(markup))
        return 0;
    if (!OpenClipboard(GetHUDClient()->GetMainWindowHandle()))
        return 1;
    stored = true;
    // Besides emptying it, this makes our window the clipboard's owner, which has to come before
    // the data is set.
    EmptyClipboard();
    // Two bytes for each unit and two for the ending zero, which the zeroed block already holds:
    // "ab" takes 6 bytes.
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * text.size() + 2)) {
        if (void* memory = GlobalLock(block)) {
            std::memcpy(memory, text.data(), 2 * text.size());
            GlobalUnlock(block);
        }
        // Once the clipboard accepts the block, the system owns it, so it is not freed here.
        SetClipboardData(CF_UNICODETEXT, block);
    }
    // Both forms are offered: other programs take the plain text, and a box like this one takes
    // the markup, which keeps Items and faces whole.
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, markup.size() + 1)) {
        if (void* memory = GlobalLock(block)) {
            std::memcpy(memory, markup.data(), markup.size());
            GlobalUnlock(block);
        }
        SetClipboardData(format, block);
    }
    CloseClipboard();
    return 1;
}

int CHUDRichEditBox::Cut()
{
    // Only what the clipboard took is deleted: a clipboard another program
    // holds open leaves the selection where it was.
    bool stored = false;
    if (!CopySelection(stored))
        return 0;
    if (stored && HasSelection()) {
        DeleteSelection();
        // Raised last, since a handler may delete the box.
        RaisePlainEvent(kEventChanged);
    }
    return 1;
}

namespace {

// The first paragraph's String, Item and ChatFace elements into the box;
// the reading stops when a handler deleted the box.
class CPasteSink : public IRichMarkupSink {
public:
    explicit CPasteSink(CHUDRichEditBox* box) : m_pBox(box), m_Watch(box) {}
    bool Alive() const { return m_Watch.Alive(); }
    bool ReadElement(ERichTag tag, const TiXmlElement& e) override
    {
        if (!m_Watch.Alive())
            return false;
        switch (tag) {
        case kRichTagString: {
            std::u16string chars;
            if (!RichStringChars(e, chars))
                break;
            // The first refused character ends this String; the elements after it are still read.
            for (char16_t character : chars)
                if (!m_pBox->InsertChar(character))
                    break;
            break;
        }
        case kRichTagItem: {
            // PasteItemTag does not remove the selection itself, so that is done here, before its
            // item count.
            m_pBox->DeleteSelection();
            const int32_t type = RichAttrInt(e, "type");
            const char* data = RichAttrText(e, "data");
            if (type > 0 && data)
                m_pBox->PasteItemTag(type, data);
            break;
        }
        case kRichTagChatFace:
            if (RichAttrExists(e, "id"))
                m_pBox->InsertChatFace(RichAttrInt(e, "id"));
            break;
        default:
            break;
        }
        return m_Watch.Alive();
    }

private:
    CHUDRichEditBox* m_pBox;
    CHUDSourceWatch m_Watch;
};

} // namespace

int CHUDRichEditBox::PasteItemTag(int32_t recordType, const char* tag)
{
    if (CountItems() >= m_MaxItems)
        return 0;
    CHUDRichLabelItem* item = CObjectBankMgr::GetInstance()->CreateRichLabelItem();
    if (!item)
        return 0;
    // Ends like the other item inserts: an item that cannot be read from its tag comes out as not
    // valid and is destroyed in InsertItemElement.
    item->InitFromTag(recordType, tag, m_pFontStyle, nullptr);
    return InsertItemElement(item);
}

int CHUDRichEditBox::PasteMarkup(const std::string& markup)
{
    CPasteSink sink(this);
    RichReadOptions options;
    options.accepted = kRichEditTags;
    // The box holds a single line, so nothing after the first paragraph is taken.
    options.maxParagraphs = 1;
    return ReadRichDocument(markup.data(), markup.size(), sink, options);
}

int CHUDRichEditBox::Paste()
{
    const UINT format = RegisterClipboardFormatA(kRichEditClipboardFormat);
    if (!format || !OpenClipboard(GetHUDClient()->GetMainWindowHandle()))
        return 0;
    // The box's own format comes first because it keeps Items and faces; plain text is the
    // fallback when it is absent.
    if (HANDLE block = GetClipboardData(format)) {
        const size_t size = GlobalSize(block);
        std::string markup;
        if (size > 1)
            if (const void* memory = GlobalLock(block)) {
                // Leaves off the ending zero that CopySelection stored behind the markup.
                markup.assign(static_cast<const char*>(memory), size - 1);
                GlobalUnlock(block);
            }
        // The markup is copied by now, so the clipboard is released before any filter can run.
        CloseClipboard();
        // An empty block pastes nothing.
        return markup.empty() ? 0 : PasteMarkup(markup);
    }
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (!block) {
        CloseClipboard();
        return 0;
    }
    const size_t size = GlobalSize(block);
    std::u16string text;
    if (size >= 2)
        if (const void* memory = GlobalLock(block)) {
            // The size is in bytes and includes the ending zero: 6 bytes make 2 units. The check
            // above matters because a size of 0 would wrap round to a huge length here.
            text.resize(size / 2 - 1);
            std::memcpy(text.data(), memory, text.size() * 2);
            GlobalUnlock(block);
        }
    CloseClipboard();
    // A filter or change handler may delete the box: the paste stops.
    CHUDSourceWatch watch(this);
    // The box has one line, so pasting ends at the first line break.
    for (char16_t character : text) {
        if (character == u'\r' || character == u'\n')
            break;
        CHUDKeyMessage key(0, character);
        // Each character takes the same road as a typed one, with limit, filter and change event.
        OnChar(&key);
        if (!watch.Alive())
            break;
    }
    return 1;
}

// --- input ----------------------------------------------------------------------------

void CHUDRichEditBox::MoveCaretLeft()
{
    // With Shift held the anchor stays, so each step widens or narrows the selection. Without it
    // the selection is dropped, even at the row's end where the caret cannot move.
    const bool shift = IsKeyDown(kKeyShift) != 0;
    if (m_CaretIndex == 0) {
        m_Caret.SetPos(m_Caret.GetPos()); // restarts the blink
        if (!shift)
            m_Anchor = m_End;
        return;
    }
    PlaceCaret(m_CaretIndex - 1, !shift);
}

void CHUDRichEditBox::MoveCaretRight()
{
    const bool shift = IsKeyDown(kKeyShift) != 0;
    if (m_CaretIndex >= int32_t(m_Elements.size())) {
        m_Caret.SetPos(m_Caret.GetPos()); // restarts the blink
        if (!shift)
            m_Anchor = m_End;
        return;
    }
    PlaceCaret(m_CaretIndex + 1, !shift);
}

void CHUDRichEditBox::OnKeyDown(CHUDKeyMessage* message)
{
    CHUDWindow::OnKeyDown(message);
    const bool control = IsKeyDown(kKeyControl) != 0;
    switch (message->m_Key) {
    case kKeyEnd:
        PlaceCaret(int32_t(m_Elements.size()), true);
        break;
    case kKeyHome:
        PlaceCaret(0, true);
        break;
    case kKeyLeft:
        MoveCaretLeft();
        break;
    case kKeyRight:
        MoveCaretRight();
        break;
    case kKeyUp:
        if (m_History.empty())
            break;
        // Up goes from newer to older. With the lines c, b, a, newest first, repeated presses show
        // c, b, a and then c again. At the end position the increment is not evaluated, since
        // stepping past the end of a list is not allowed.
        if (m_HistoryPos == m_History.end() || ++m_HistoryPos == m_History.end())
            m_HistoryPos = m_History.begin();
        ShowHistory(*m_HistoryPos);
        break;
    case kKeyDown:
        if (m_History.empty())
            break;
        // Down goes the other way. With no line shown, or from the newest, it jumps to the oldest,
        // because there is nothing before the first line to step to.
        if (m_HistoryPos == m_History.end() || m_HistoryPos == m_History.begin())
            m_HistoryPos = std::prev(m_History.end());
        else
            --m_HistoryPos;
        ShowHistory(*m_HistoryPos);
        break;
    case kKeyDelete:
        // The event follows a real deletion; at the end of the row with nothing selected there is
        // none.
        if (DeleteForward())
            RaisePlainEvent(kEventChanged);
        break;
    case 'C':
        if (control)
            Copy();
        break;
    case 'V':
        if (control)
            Paste();
        break;
    case 'X':
        if (control)
            Cut();
        break;
    default:
        break;
    }
}

void CHUDRichEditBox::OnChar(CHUDKeyMessage* message)
{
    CHUDWindow::OnChar(message);
    switch (message->m_Char) {
    // Backspace, Enter and Escape arrive as characters 8, 13 and 27. They are caught here so that
    // they do not end up in the text.
    case 8:
        if (DeleteBack())
            RaisePlainEvent(kEventChanged);
        break;
    case 13:
        RaisePlainEvent(kEventEnter);
        break;
    case 27:
        break;
    default:
        if (InsertChar(message->m_Char))
            RaisePlainEvent(kEventChanged);
        break;
    }
}

void CHUDRichEditBox::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDown(message);
    // The capture keeps the mouse moves coming when a drag leaves the box; OnLButtonUp gives it
    // back.
    GetWindowManager()->SetCapture(this);
    const HUD_RECT area = TextArea();
    const HUD_POSITION& point = message->m_Pos;
    // A click on the frame around the text leaves the caret alone. Inside, the scroll and the
    // area's edge are taken off to get the row's x: a click at 60 with the area at 10 and scroll
    // -50 gives 100.
    if (point.x >= area.x && point.x < area.x + area.width && point.y >= area.y && point.y < area.y + area.height)
        PlaceCaret(IndexFromX(point.x - m_Scroll - area.x), true);
}

void CHUDRichEditBox::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
    if (!IsLButtonPressed())
        return;
    const HUD_RECT area = TextArea();
    // There is no test of the area during a drag. A point beyond either side picks the first or
    // last position, and PlaceCaret scrolls there, so a drag can select text that was out of view.
    PlaceCaret(IndexFromX(message->m_Pos.x - m_Scroll - area.x), false);
}

void CHUDRichEditBox::OnLButtonUp(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonUp(message);
    // The caret index has to agree with the end of the selection, since the next insert or arrow
    // key starts from it.
    m_CaretIndex = m_End.index;
    m_Caret.SetPos(HUD_POSITION(m_End.x, 0));
    GetWindowManager()->ReleaseCapture();
}

void CHUDRichEditBox::OnLButtonDblClk(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDblClk(message);
    // Selects the whole row: the anchor goes to the start, and the caret moves to the end without
    // collapsing.
    m_Anchor = Mark{0, 0};
    PlaceCaret(int32_t(m_Elements.size()), false);
}

int CHUDRichEditBox::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    // Disabled wins over focus, and focus over hover. The box is disabled by its own flag or by
    // the state the message brings.
    int32_t state = kStateNormal;
    if (message->m_State == kStateDisable || !m_bEnabled)
        state = kStateDisable;
    else if (GetFocus())
        state = kStateFocus;
    else if (IsMouseOver())
        state = kStateHover;
    const HUD_POSITION at(message->m_Origin.x + m_Rect.x, message->m_Origin.y + m_Rect.y);
    const HUD_RECT area = TextArea();
    m_Frame.SetState(state);
    m_Frame.Draw(at, message->m_Clip);

    HUD_RECT clip(at.x + area.x, at.y + area.y, area.width, area.height);
    // Narrows the text area to the part the parent lets through; when nothing is left, the row,
    // selection and caret are skipped.
    if (CHUDDrawBatcher::IntersectClip(clip, message->m_Clip)) {
        // The scroll moves the origin but not the clip, so the row slides under a fixed window.
        const HUD_POSITION origin(at.x + area.x + m_Scroll, at.y + area.y);
        const bool live = m_bEnabled && state != kStateDisable;
        if (live && GetFocus() && HasSelection()) {
            // Uses the x stored in the marks, taking the smaller as the left edge, so a selection
            // made in either direction draws the same. It is drawn before the text and so lies
            // under it.
            const int32_t from = std::min(m_Anchor.x, m_End.x);
            HUD_RECT selection(origin.x + from, origin.y, std::abs(m_Anchor.x - m_End.x), CaretHeight());
            if (CHUDDrawBatcher::IntersectClip(selection, clip)) {
                const uint32_t colour = m_pColorStyle ? m_pColorStyle->colors[0][kStateSelected] : 0x80FFFFFF;
                const HUDFlatQuad quad{selection.x, selection.y, selection.width, selection.height, colour};
                GetDrawBatcher()->AddQuads(&quad, 1);
            }
        }
        // Positions are given out anew at each drawing, so inserts and deletes do not have to lay
        // the row out. An Item's parts are placed one by one.
        int32_t pen = 0;
        ForEachBox(m_Elements, [&](CHUDRichLabelElement* box) {
            box->SetPos(HUD_POSITION(pen, 0));
            pen += box->GetSize().width;
        });
        // One read of the text settings and one quad batch for the line's
        // characters, as a rich label draws; a face between them is handed
        // over in its place, and the caret goes over all of them.
        const CHUDGlyphRun::DrawSettings settings = CHUDGlyphRun::ReadDrawSettings();
        {
            // Lives in its own block so that the batch is finished before the caret is drawn.
            CHUDGlyphQuads quads;
            for (CHUDRichLabelElement* element : m_Elements)
                element->Draw(origin, clip, settings, quads);
        }
        if (live)
            m_Caret.Draw(origin, clip);
    }
    // Stands outside the clip test, so the tip is handled even when no part of the text area is
    // visible.
    DrawTipsAtPointer();
    return 0;
}
