/*
 * Edits text held as a list of pooled lines, one for each stretch between line feeds, with the
 * feeds themselves not stored. The caret is a line and column, while the selection uses offsets
 * into the text as GetText joins it; LineOffset and OffsetToPosition convert between the two. An
 * edit changes the lines, then sets the caret, then renews the selection and the caret's pixel
 * position, and only then raises events, so handlers see a finished state. At least one line must
 * exist, since the caret's line is indexed without a check.
 */
#include "HUDMultilineEditBoxView.h"

#include <algorithm>

#include "HUDContainer.h"
#include "HUDDrawBatcher.h"
#include "HUDEditLine.h"
#include "HUDFont.h"
#include "HUDInput.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"

namespace {
constexpr char16_t kLineFeed = 10;
constexpr int32_t kTextMessage = 101;
} // namespace

int32_t GetHUDCharWeight(char16_t character)
{
    // The limit is strict: 256 still weighs 1, 257 and above weigh 2.
    return character > 256 ? 2 : 1;
}

CHUDMultilineEditBoxView::CHUDMultilineEditBoxView(CHUDContainer* owner, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeMultilineEditBoxView, owner, id, rect)
{
    m_Caret.SetSize(2, FontHeight());
    // Even an empty text has one line, which gives the caret a place to stand.
    if (CHUDEditLine* line = NewLine())
        m_Lines.push_back(line);
    EnableKeyInput(true);
}

CHUDMultilineEditBoxView::~CHUDMultilineEditBoxView()
{
    // SetFocus switched the IME on when focus came, so a view that goes while focused has to
    // switch it off itself.
    if (GetFocus())
        GetHUDSystem()->EnableIME(0);
    for (CHUDEditLine* line : m_Lines)
        FreeLine(line);
    m_Lines.clear();
}

int32_t CHUDMultilineEditBoxView::FontHeight() const
{
    return m_pFontStyle && m_pFontStyle->font ? m_pFontStyle->font->GetLineHeight() : 0;
}

// Takes a line from the system's pool and gives it the current font and box before it has text.
// Returns null when the pool has none. The caller must put the line into m_Lines or hand it to
// FreeLine.
CHUDEditLine* CHUDMultilineEditBoxView::NewLine()
{
    CHUDEditLine* line = GetHUDSystem()->AllocEditLine();
    if (!line)
        return nullptr;
    line->SetFont(m_pFontStyle);
    line->SetBox(GetSize());
    return line;
}

void CHUDMultilineEditBoxView::FreeLine(CHUDEditLine* line)
{
    GetHUDSystem()->FreeEditLine(line);
}

// --- text ----------------------------------------------------------------------------

void CHUDMultilineEditBoxView::SetLines(const std::u16string& text)
{
    // The new lines are gathered before an old one is freed, so if not even one can be had the old
    // text stays. If the pool runs out later, the text ends with the last line obtained. An empty
    // text gives one empty line, and "a" plus a line feed gives two lines, the second empty.
    std::vector<CHUDEditLine*> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(kLineFeed, start);
        const size_t stop = end == std::u16string::npos ? text.size() : end;
        CHUDEditLine* line = NewLine();
        if (!line)
            break;
        line->SetText(text.data() + start, int32_t(stop - start));
        lines.push_back(line);
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    if (lines.empty())
        return;
    for (CHUDEditLine* line : m_Lines)
        FreeLine(line);
    m_Lines.swap(lines);
    // Caret and selection stay the caller's, but never past the text.
    m_CaretLine = std::min(m_CaretLine, GetLineCount() - 1);
    // The line is clamped first because the column's limit is the length of that line.
    m_CaretColumn = std::min(m_CaretColumn, m_Lines[size_t(m_CaretLine)]->GetLength());
}

std::u16string CHUDMultilineEditBoxView::GetText() const
{
    std::u16string text;
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        if (i > 0)
            text += kLineFeed;
        text += m_Lines[i]->GetText();
    }
    return text;
}

int32_t CHUDMultilineEditBoxView::GetTextWeight() const
{
    // Each break between lines weighs 1, like a typed line feed: "ab" and "c" on two lines weigh 1
    // + 2 + 1 = 4.
    int32_t weight = std::max(GetLineCount() - 1, 0);
    for (const CHUDEditLine* line : m_Lines)
        for (char16_t c : line->GetText())
            weight += GetHUDCharWeight(c);
    return weight;
}

HUD_SIZE CHUDMultilineEditBoxView::GetContentSize() const
{
    // The widest line gives the width and the stacked heights give the height; the edit box
    // compares this with its client area to choose the bars.
    HUD_SIZE size;
    for (const CHUDEditLine* line : m_Lines) {
        size.width = std::max(size.width, line->GetSize().width);
        size.height += line->GetSize().height;
    }
    return size;
}

// --- positions -----------------------------------------------------------------------

int32_t CHUDMultilineEditBoxView::LineOffset(int32_t line) const
{
    int32_t offset = 0;
    for (int32_t i = 0; i < line && i < GetLineCount(); ++i)
        offset += m_Lines[size_t(i)]->GetLength() + 1;
    return offset;
}

int32_t CHUDMultilineEditBoxView::LineTop(int32_t line) const
{
    int32_t top = 0;
    for (int32_t i = 0; i < line && i < GetLineCount(); ++i)
        top += m_Lines[size_t(i)]->GetSize().height;
    return top;
}

void CHUDMultilineEditBoxView::OffsetToPosition(int32_t offset, int32_t& line, int32_t& column) const
{
    int32_t start = 0;
    const int32_t last = GetLineCount() - 1;
    for (int32_t i = 0; i <= last; ++i) {
        const int32_t length = m_Lines[size_t(i)]->GetLength();
        const int32_t end = start + length + 1;
        if (end >= offset) {
            if (offset == end && i < last) {
                line = i + 1;
                column = 0;
            } else {
                line = i;
                column = std::clamp(offset - start, 0, length);
            }
            return;
        }
        start = end;
    }
    line = last;
    column = m_Lines[size_t(last)]->GetLength();
}

void CHUDMultilineEditBoxView::PointToPosition(const HUD_POSITION& point, int32_t& line, int32_t& column) const
{
    int32_t top = 0;
    const int32_t last = GetLineCount() - 1;
    for (int32_t i = 0; i <= last; ++i) {
        const int32_t bottom = top + m_Lines[size_t(i)]->GetSize().height;
        // A point below the text falls to the last line and one above it to the first, so a
        // position is found for any point while there is a line.
        if (bottom > point.y || i == last) {
            line = i;
            column = m_Lines[size_t(i)]->HitTest(HUD_POSITION(point.x, point.y - top));
            return;
        }
        top = bottom;
    }
}

void CHUDMultilineEditBoxView::UpdateCaret()
{
    const HUD_POSITION inLine = m_Lines[size_t(m_CaretLine)]->GetCaretPos(m_CaretColumn);
    // Kept in content coordinates, without the client offset, which Render adds. It has to be
    // renewed whenever the caret or the layout of the lines changes.
    m_Caret.SetPos(HUD_POSITION(inLine.x, LineTop(m_CaretLine) + inLine.y));
}

void CHUDMultilineEditBoxView::MoveCaretToEnd()
{
    m_CaretLine = GetLineCount() - 1;
    m_CaretColumn = m_Lines[size_t(m_CaretLine)]->GetLength();
    // The selection offsets are taken from the caret, so line and column must be final before this
    // call.
    Collapse();
    UpdateCaret();
}

// --- selection ----------------------------------------------------------------------

void CHUDMultilineEditBoxView::Collapse()
{
    // Anchor and active end move to the caret too, so a later Extend starts from here. After an
    // edit this also replaces offsets that referred to the old text.
    m_SelStart = m_SelEnd = m_Anchor = m_Active = CaretOffset();
    for (CHUDEditLine* line : m_Lines)
        line->ClearSelection();
}

void CHUDMultilineEditBoxView::Select(int32_t a, int32_t b)
{
    m_SelStart = std::min(a, b);
    m_SelEnd = std::max(a, b);
    // An empty or negative range is not kept: the selection falls back to the caret's position.
    if (m_SelStart < 0 || m_SelStart == m_SelEnd) {
        Collapse();
        return;
    }
    int32_t offset = 0;
    for (CHUDEditLine* line : m_Lines) {
        const int32_t length = line->GetLength();
        // Each line is treated as one longer than its text, so a range that begins on its line
        // feed still includes it. Selecting 1 to 4 in "ab" and "cd" marks columns 1 to 2 of the
        // first line and 0 to 1 of the second.
        if (offset < m_SelEnd && offset + length + 1 > m_SelStart)
            line->SetSelection(std::max(m_SelStart, offset) - offset, std::min(m_SelEnd - offset, length));
        else
            line->ClearSelection();
        offset += length + 1;
    }
}

void CHUDMultilineEditBoxView::Extend()
{
    // Only the active end follows the caret. The anchor stays, so the selection can shrink and
    // grow out on the other side.
    m_Active = CaretOffset();
    Select(m_Anchor, m_Active);
}

void CHUDMultilineEditBoxView::StepLeft()
{
    // Passing from column 0 to the end of the line above crosses one line feed, a single step in
    // offsets. At the start of the text nothing happens.
    if (m_CaretColumn > 0) {
        --m_CaretColumn;
    } else if (m_CaretLine > 0) {
        --m_CaretLine;
        m_CaretColumn = m_Lines[size_t(m_CaretLine)]->GetLength();
    }
}

void CHUDMultilineEditBoxView::StepRight()
{
    if (m_CaretColumn < m_Lines[size_t(m_CaretLine)]->GetLength()) {
        ++m_CaretColumn;
    } else if (m_CaretLine < GetLineCount() - 1) {
        ++m_CaretLine;
        m_CaretColumn = 0;
    }
}

void CHUDMultilineEditBoxView::AfterCaretMove(bool shift)
{
    if (shift)
        Extend();
    else
        Collapse();
    // The caret's pixel position is renewed before the event, as the edit box scrolls by it. The
    // event stays last because a handler may delete the view.
    UpdateCaret();
    RaiseCaretMoved();
}

// --- events --------------------------------------------------------------------------

void CHUDMultilineEditBoxView::RaiseTextChanged()
{
    // Both events carry the same message type, 101; listeners tell text changes from caret moves
    // by the event number, 4 or 5.
    RaiseEvent(4, [this] { return CHUDMessage(kTextMessage, this, m_ID); });
}

void CHUDMultilineEditBoxView::RaiseCaretMoved()
{
    RaiseEvent(5, [this] { return CHUDMessage(kTextMessage, this, m_ID); });
}

// --- editing -------------------------------------------------------------------------

void CHUDMultilineEditBoxView::JoinWithNext(int32_t line)
{
    CHUDEditLine* upper = m_Lines[size_t(line)];
    CHUDEditLine* lower = m_Lines[size_t(line + 1)];
    // A reference into the lower line, not a copy, so that line may be freed only after the text
    // has been appended. The caller makes sure that a next line exists.
    const std::u16string& tail = lower->GetText();
    if (!tail.empty())
        upper->InsertText(upper->GetLength(), tail.data(), int32_t(tail.size()));
    m_Lines.erase(m_Lines.begin() + line + 1);
    FreeLine(lower);
}

int CHUDMultilineEditBoxView::InsertChar(char16_t character)
{
    if (m_SelStart != m_SelEnd)
        DeleteSelection();
    // The selection has already gone, so its weight no longer counts. With a maximum of 10 and a
    // weight of 9, a character of weight 1 fits and one of weight 2 is refused.
    if (m_MaxLength != -1 && int64_t(GetTextWeight()) + GetHUDCharWeight(character) > m_MaxLength) {
        m_Caret.Show(true);
        return 0;
    }
    CHUDEditLine* current = m_Lines[size_t(m_CaretLine)];
    if (character == kLineFeed) {
        // The new line is obtained before the current one is cut, so an exhausted pool leaves the
        // text whole.
        CHUDEditLine* line = NewLine();
        if (!line)
            return 0;
        const std::u16string tail = current->GetText().substr(size_t(m_CaretColumn));
        line->SetText(tail.data(), int32_t(tail.size()));
        current->DeleteText(m_CaretColumn, int32_t(tail.size()));
        m_Lines.insert(m_Lines.begin() + m_CaretLine + 1, line);
    } else if (!current->InsertText(m_CaretColumn, &character, 1)) {
        return 0;
    }
    // Works for both cases: after a character it moves one column; after a break the current line
    // ends at the caret, so the step leads to column 0 of the new line.
    StepRight();
    Collapse();
    UpdateCaret();
    RaiseCaretMoved();
    return 1;
}

void CHUDMultilineEditBoxView::DeleteSelection()
{
    if (m_SelStart == m_SelEnd)
        return;
    int32_t firstLine = 0, firstColumn = 0, lastLine = 0, lastColumn = 0;
    // Both ends are resolved before the first deletion, while the offsets still fit the lines.
    OffsetToPosition(m_SelStart, firstLine, firstColumn);
    OffsetToPosition(m_SelEnd, lastLine, lastColumn);
    CHUDEditLine* first = m_Lines[size_t(firstLine)];
    if (firstLine == lastLine) {
        first->DeleteText(firstColumn, std::max(lastColumn - firstColumn, 0));
    } else {
        // Only the rest of the last line survives, copied before that line is freed. Deleting 1 to
        // 7 from "ab", "cd", "ef" keeps "a" and "f", joins them to "af" and frees the other two
        // lines.
        const std::u16string tail = m_Lines[size_t(lastLine)]->GetText().substr(size_t(lastColumn));
        first->DeleteText(firstColumn, first->GetLength() - firstColumn);
        if (!tail.empty())
            first->InsertText(firstColumn, tail.data(), int32_t(tail.size()));
        for (int32_t i = firstLine + 1; i <= lastLine; ++i)
            FreeLine(m_Lines[size_t(i)]);
        m_Lines.erase(m_Lines.begin() + firstLine + 1, m_Lines.begin() + lastLine + 1);
    }
    // Nothing before the start has changed, so that offset is still valid and gives the new caret.
    // No event is raised here; that is left to the callers.
    m_SelEnd = m_Anchor = m_Active = m_SelStart;
    for (CHUDEditLine* line : m_Lines)
        line->ClearSelection();
    OffsetToPosition(m_SelStart, m_CaretLine, m_CaretColumn);
    UpdateCaret();
}

void CHUDMultilineEditBoxView::DeleteForward()
{
    if (m_SelStart != m_SelEnd) {
        DeleteSelection();
    } else {
        CHUDEditLine* line = m_Lines[size_t(m_CaretLine)];
        // At the end of a line the character ahead is the line feed, and deleting it means joining
        // the next line. The caret doesn't move in either case.
        if (m_CaretColumn < line->GetLength())
            line->DeleteText(m_CaretColumn, 1);
        else if (m_CaretLine < GetLineCount() - 1)
            JoinWithNext(m_CaretLine);
    }
    Collapse();
    UpdateCaret();
}

void CHUDMultilineEditBoxView::Backspace()
{
    if (m_SelStart != m_SelEnd) {
        DeleteSelection();
    } else if (m_CaretColumn > 0) {
        m_Lines[size_t(m_CaretLine)]->DeleteText(m_CaretColumn - 1, 1);
        --m_CaretColumn;
    } else if (m_CaretLine > 0) {
        // Read before the join, which lengthens the upper line. With "ab" over "cd" the caret must
        // land at column 2 of "abcd", not at its end.
        const int32_t length = m_Lines[size_t(m_CaretLine - 1)]->GetLength();
        JoinWithNext(m_CaretLine - 1);
        --m_CaretLine;
        m_CaretColumn = length;
    }
    Collapse();
    UpdateCaret();
}

int CHUDMultilineEditBoxView::Copy()
{
    if (m_SelStart == m_SelEnd)
        return 0;
    const std::u16string text = GetText();
    if (m_SelStart < 0 || m_SelStart >= int32_t(text.size()))
        return 0;
    // The offsets count one unit per line feed, as GetText writes them, so they can be used
    // directly on the joined text.
    GetHUDSystem()->SetClipboardText(text.substr(size_t(m_SelStart), size_t(m_SelEnd - m_SelStart)));
    return 1;
}

void CHUDMultilineEditBoxView::Cut()
{
    // Copy runs first and its failure ends the cut, so text that did not reach the clipboard step
    // is not deleted. A read-only view changes neither text nor clipboard here.
    if (m_bReadOnly || !Copy())
        return;
    DeleteSelection();
    RaiseTextChanged();
}

void CHUDMultilineEditBoxView::Paste()
{
    if (m_bReadOnly)
        return;
    std::u16string clip;
    if (!GetHUDSystem()->GetClipboardText(clip))
        return;
    // An empty clipboard text leaves the selection alone. Otherwise it goes before the weighing,
    // so its room can be used by the pasted text.
    if (!clip.empty() && m_SelStart != m_SelEnd)
        DeleteSelection();
    // The characters go in as if typed one by one: each is weighed against
    // the maximum length on its own, and a refused one is skipped while a
    // lighter one after it may still fit. They are then inserted in one
    // step, so a long clipboard costs one pass and one layout per line.
    std::u16string accepted;
    accepted.reserve(clip.size());
    int64_t weight = GetTextWeight();
    bool refused = false;
    for (size_t i = 0; i < clip.size(); ++i) {
        const char16_t c = clip[i];
        if (c == u'\r' && i + 1 < clip.size() && clip[i + 1] == kLineFeed)
            continue; // CR LF reads as one line feed
        const int32_t charWeight = GetHUDCharWeight(c);
        if (m_MaxLength != -1 && weight + charWeight > m_MaxLength) {
            refused = true;
            continue;
        }
        weight += charWeight;
        accepted += c;
    }
    if (refused)
        m_Caret.Show(true);
    if (InsertText(accepted)) {
        Collapse();
        UpdateCaret();
        // Raised directly rather than through RaiseCaretMoved, which drops the result needed here.
        if (!RaiseEvent(5, [this] { return CHUDMessage(kTextMessage, this, m_ID); }))
            return; // a handler deleted the view
    }
    // Raised even if no character was accepted, since the selection may have been deleted above.
    RaiseTextChanged();
}

// Inserts at the caret without weighing and moves its line and column, but leaves the selection
// and the pixel position to the caller. Pasting "x", a line feed and "y" between "ab" and "cd"
// gives "abx" and "ycd", with the caret on the second line at column 1. Returns 0 with the text
// unchanged when nothing could be inserted.
int CHUDMultilineEditBoxView::InsertText(const std::u16string& text)
{
    if (text.empty())
        return 0;
    CHUDEditLine* current = m_Lines[size_t(m_CaretLine)];
    const size_t firstBreak = text.find(kLineFeed);
    if (firstBreak == std::u16string::npos) {
        if (!current->InsertText(m_CaretColumn, text.data(), int32_t(text.size())))
            return 0;
        m_CaretColumn += int32_t(text.size());
        return 1;
    }
    // The caret line keeps its head and takes the first part; every further
    // part becomes a new line; the caret line's tail follows the last part,
    // and the caret stands in front of it.
    std::vector<CHUDEditLine*> added;
    int32_t caretColumn = 0;
    for (size_t start = firstBreak + 1;;) {
        size_t end = text.find(kLineFeed, start);
        const bool last = end == std::u16string::npos;
        if (last)
            end = text.size();
        CHUDEditLine* line = NewLine();
        if (!line)
            break; // the pool is out: the rest of the text is dropped
        line->SetText(text.data() + start, int32_t(end - start));
        caretColumn = line->GetLength();
        added.push_back(line);
        if (last)
            break;
        start = end + 1;
    }
    if (added.empty())
        return 0;
    // The new lines are complete before the caret line is touched. Its tail moves behind the last
    // part first; only then does the first part go in at the caret column, which is now the line's
    // end.
    if (m_CaretColumn < current->GetLength()) {
        const std::u16string tail = current->GetText().substr(size_t(m_CaretColumn));
        added.back()->InsertText(caretColumn, tail.data(), int32_t(tail.size()));
        current->DeleteText(m_CaretColumn, int32_t(tail.size()));
    }
    if (firstBreak > 0)
        current->InsertText(m_CaretColumn, text.data(), int32_t(firstBreak));
    m_Lines.insert(m_Lines.begin() + m_CaretLine + 1, added.begin(), added.end());
    m_CaretLine += int32_t(added.size());
    m_CaretColumn = caretColumn;
    return 1;
}

// --- window operations ---------------------------------------------------------------

void CHUDMultilineEditBoxView::SetSize(const HUD_SIZE& size)
{
    CHUDWindow::SetSize(size);
    // A new box can change how a line is laid out and how high it is, so the caret's pixel
    // position is found again although its line and column stay.
    for (CHUDEditLine* line : m_Lines)
        line->SetBox(GetSize());
    UpdateCaret();
}

void CHUDMultilineEditBoxView::SetFontStyle(const HUDFontStyle* style)
{
    CHUDWindow::SetFontStyle(style);
    m_Caret.SetSize(2, FontHeight());
    // Rebuilding the text from itself passes every line through NewLine, which is where a line
    // receives its font.
    SetLines(GetText());
    UpdateCaret();
    RaiseTextChanged();
}

void CHUDMultilineEditBoxView::SetFocus(bool focus)
{
    const bool had = GetFocus();
    CHUDWindow::SetFocus(focus);
    // Asked again after the base call, because the request alone doesn't prove a change. IME and
    // event follow only a real one, 112 for gained and 113 for lost.
    const bool has = GetFocus();
    m_Caret.Show(has);
    if (has == had)
        return;
    GetHUDSystem()->EnableIME(has ? 1 : 0);
    RaisePlainEvent(has ? 112 : 113);
}

void CHUDMultilineEditBoxView::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDown(message);
    // Taking away the client offset turns a window point into a content point: y 10 in a view
    // scrolled to -30 is 40 in the text.
    PointToPosition(PosSub(message->m_Pos, m_ClientOffset), m_CaretLine, m_CaretColumn);
    UpdateCaret();
    // Sets the anchor from which a following drag extends the selection.
    Collapse();
    RaiseCaretMoved();
    // The mouse is captured so that a drag goes on beyond the view's edge; OnLButtonUp gives it
    // back.
    GetWindowManager()->SetCapture(this);
}

void CHUDMultilineEditBoxView::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
    if (!IsLButtonPressed())
        return;
    int32_t line = 0, column = 0;
    PointToPosition(PosSub(message->m_Pos, m_ClientOffset), line, column);
    // Movement within one character position changes nothing, so no selection is rebuilt and no
    // event raised.
    if (line == m_CaretLine && column == m_CaretColumn)
        return;
    m_CaretLine = line;
    m_CaretColumn = column;
    UpdateCaret();
    Extend();
    RaiseCaretMoved();
}

void CHUDMultilineEditBoxView::OnLButtonUp(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonUp(message);
    CHUDWindowManager* manager = GetWindowManager();
    if (manager->GetCapture() == this)
        manager->ReleaseCapture();
}

void CHUDMultilineEditBoxView::OnLButtonDblClk(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDblClk(message);
    m_CaretColumn = m_Lines[size_t(m_CaretLine)]->GetLength();
    m_Anchor = LineOffset(m_CaretLine);
    m_Active = m_Anchor + m_CaretColumn;
    Select(m_Anchor, m_Active);
    UpdateCaret();
    RaiseCaretMoved();
}

void CHUDMultilineEditBoxView::OnKeyDown(CHUDKeyMessage* message)
{
    CHUDWindow::OnKeyDown(message);
    const bool shift = IsKeyDown(16) != 0;
    const bool control = IsKeyDown(17) != 0;
    switch (message->m_Key) {
    case 36:
        m_CaretColumn = 0;
        if (control)
            m_CaretLine = 0;
        // Passes false whatever shift says, so this jump, like the one for key 35, drops the
        // selection.
        AfterCaretMove(false);
        break;
    case 35:
        // The line has to be chosen before the column, which is taken from that line's length.
        if (control)
            m_CaretLine = GetLineCount() - 1;
        m_CaretColumn = m_Lines[size_t(m_CaretLine)]->GetLength();
        AfterCaretMove(false);
        break;
    case 37:
        StepLeft();
        AfterCaretMove(shift);
        break;
    case 39:
        StepRight();
        AfterCaretMove(shift);
        break;
    case 38:
    case 40: {
        // By the caret's pixel position: one visual row, also inside a
        // wrapped line.
        const HUD_POSITION at = m_Caret.GetPos();
        // The extra 1 lands the point inside the neighbouring row rather than on its border. With
        // a font height of 16 and the caret at y 32, up probes 17, in the row from 16 to 31, and
        // down probes 49, in the row from 48 to 63.
        const int32_t step = message->m_Key == 38 ? -FontHeight() + 1 : FontHeight() + 1;
        PointToPosition(HUD_POSITION(at.x, at.y + step), m_CaretLine, m_CaretColumn);
        AfterCaretMove(shift);
        break;
    }
    case 46:
        if (!m_bReadOnly) {
            DeleteForward();
            RaiseTextChanged();
        }
        break;
    case 67:
        if (control)
            Copy();
        break;
    case 86:
        if (control)
            Paste();
        break;
    case 88:
        if (control)
            Cut();
        break;
    default:
        break;
    }
}

void CHUDMultilineEditBoxView::OnChar(CHUDKeyMessage* message)
{
    CHUDWindow::OnChar(message);
    const char16_t character = message->m_Char;
    switch (character) {
    case 8:
        if (!m_bReadOnly) {
            Backspace();
            RaiseTextChanged();
        }
        break;
    case 13:
        if (!m_bReadOnly) {
            // The stored break is a line feed, so the typed 13 is replaced before it reaches the
            // text.
            InsertChar(kLineFeed);
            RaiseTextChanged();
        }
        break;
    case 27:
        if (m_pParent)
            m_pParent->SetFocusChild(nullptr);
        break;
    default:
        // A refused character raises no text event, unlike the cases above, which raise it
        // whenever the view can be edited.
        if (!m_bReadOnly && InsertChar(character))
            RaiseTextChanged();
        break;
    }
}

int CHUDMultilineEditBoxView::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    const HUD_POSITION screen = GetScreenPos();
    // Drawing is limited to the overlap of the view and the clip passed in; without an overlap the
    // lines are not visited.
    HUD_RECT clip(screen, GetSize());
    if (!CHUDDrawBatcher::IntersectClip(clip, message->m_Clip))
        return 0;
    int32_t state = kStateNormal;
    if (message->m_State == kStateDisable || !m_bEnabled)
        state = kStateDisable;
    else if (GetFocus())
        state = kStateFocus;
    else if (IsMouseOver())
        state = kStateHover;
    const uint32_t textColor = m_pColorStyle ? m_pColorStyle->colors[0][state] : 0xFFFFFFFF;
    const uint32_t selectionColor = m_pColorStyle ? m_pColorStyle->colors[0][kStateSelected] : 0xFF0000FF;
    HUD_POSITION origin(screen.x + m_ClientOffset.x, screen.y + m_ClientOffset.y);
    for (CHUDEditLine* line : m_Lines) {
        const HUD_SIZE size = line->GetSize();
        if (clip.Contains(HUD_RECT(origin, size))) {
            line->SetTextColor(textColor);
            line->SetSelectionColor(selectionColor);
            line->Draw(origin, clip);
        }
        // Advances for skipped lines as well, otherwise the lines after them would be drawn too
        // high.
        origin.y += size.height;
    }
    m_Caret.SetColor(textColor);
    // The caret is kept in content coordinates, so it takes the same shifted origin as the first
    // line. It is drawn after the lines and so lies over them.
    m_Caret.Draw(HUD_POSITION(screen.x + m_ClientOffset.x, screen.y + m_ClientOffset.y), clip);
    DrawTipsAtPointer();
    return 0;
}
