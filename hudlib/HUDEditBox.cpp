/*
 * Turns key, character and mouse messages into edits of one line of text and draws the result. A
 * typed character passes the filter, replaces any selection, is checked against the length limit
 * and goes into the text, which is then copied to the display object that measures and draws it.
 * Widths are read from that object, so it must hold the current text before the caret is placed.
 * In password mode the text holds asterisks while the characters sit enciphered in a block under
 * the same indexes, so typed and deleted characters change both. Caret and selection are kept as
 * an index plus a pixel position in unscrolled text coordinates; the scroll offset is added for
 * drawing and subtracted for hit tests.
 */
#include "HUDEditBox.h"

#include <algorithm>
#include <cstring>

#include "BlockCiphers.h"
#include "HUDButton.h"
#include "HUDClient.h"
#include "HUDContainer.h"
#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDInput.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "iltclient.h"

namespace {

constexpr int32_t kScrollStep = 50;
constexpr char16_t kMaskChar = u'*';
constexpr uint8_t kEmptyBlockByte = 0x20;

// Upper-case letters of the Latin, Greek and Cyrillic blocks to their
// lower-case forms; every other character as it is.
char16_t LowerCase(char16_t c)
{
    // Within each range the lower-case form lies a fixed distance above the upper-case one, so
    // adding that distance converts it.
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 0x20);
    // 0xD7 is the multiplication sign in the middle of the accented capitals; it has no lower-case
    // form and must pass unchanged.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return char16_t(c + 0x20);
    // 0x3A2 is an unassigned gap in the Greek capitals and is left alone.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return char16_t(c + 0x20);
    if (c >= 0x410 && c <= 0x42F)
        return char16_t(c + 0x20);
    // These Cyrillic capitals have their small forms 0x50 higher, not 0x20: 0x401 becomes 0x451,
    // whereas 0x410 above becomes 0x430.
    if (c >= 0x400 && c <= 0x40F)
        return char16_t(c + 0x50);
    return c;
}

// One UTF-16 unit as UTF-8; a lone surrogate half becomes U+FFFD, so each
// typed unit stays exactly one character of the plain password.
size_t EncodeUtf8(char16_t c, uint8_t out[3])
{
    uint32_t code = c;
    if (code >= 0xD800 && code <= 0xDFFF)
        code = 0xFFFD;
    // The result is one to three bytes, because a single UTF-16 unit cannot exceed 0xFFFF. 0xE9
    // takes the two-byte branch and gives C3 A9; 0x20AC takes the last one and gives E2 82 AC.
    if (code < 0x80) {
        out[0] = uint8_t(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = uint8_t(0xC0 | (code >> 6));
        out[1] = uint8_t(0x80 | (code & 0x3F));
        return 2;
    }
    out[0] = uint8_t(0xE0 | (code >> 12));
    out[1] = uint8_t(0x80 | ((code >> 6) & 0x3F));
    out[2] = uint8_t(0x80 | (code & 0x3F));
    return 3;
}

// The byte offset of a character index in UTF-8 bytes (the end when the
// index is past the last character).
size_t Utf8Offset(const uint8_t* bytes, size_t size, int32_t index)
{
    size_t offset = 0;
    // Each round steps over one lead byte and then over its continuation bytes, which have the top
    // bits 10. For the bytes 61 C3 A9 62, index 2 gives offset 3. A negative index gives 0.
    for (int32_t i = 0; i < index && offset < size; ++i) {
        ++offset;
        while (offset < size && (bytes[offset] & 0xC0) == 0x80)
            ++offset;
    }
    return offset;
}

} // namespace

// A plain password on the stack, wiped when it goes.
struct CHUDEditBox::PlainPassword {
    // Holds no terminating zero: size says how many bytes belong to the password, and it may reach
    // the full 32.
    uint8_t bytes[kHUDPasswordPlainSize] = {};
    size_t size = 0;
    PlainPassword() = default;
    // Without copying, plain characters cannot be duplicated by passing the struct by value; the
    // methods hand it on by reference.
    PlainPassword(const PlainPassword&) = delete;
    PlainPassword& operator=(const PlainPassword&) = delete;
    // Clears the whole array, not just size bytes, and runs on every way out of the method that
    // owns the object.
    ~PlainPassword() { WipeHUDMemory(bytes, sizeof(bytes)); }
};

int32_t GetHUDTextUnits(char16_t character)
{
    return character > 0x100 ? 2 : 1;
}

int32_t GetHUDTextUnits(const std::u16string& text)
{
    // An 'a' followed by the Cyrillic 0x436 gives 1 + 2 = 3 units, the measure m_MaxLength is
    // compared with.
    int32_t units = 0;
    for (char16_t c : text)
        units += GetHUDTextUnits(c);
    return units;
}

void WipeHUDMemory(void* data, size_t size)
{
    // Writes through a volatile pointer count as visible effects. An ordinary memset on memory
    // about to be released could be dropped as having no use.
    volatile uint8_t* bytes = static_cast<volatile uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

CHUDEditBox::CHUDEditBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeEditBox, parent, id, rect)
{
    Reset();
    // Also creates the display object, since Reset has just left the pointer null; without it
    // SetText and TypeChar would refuse to work.
    SetFontStyle(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
}

CHUDEditBox::CHUDEditBox(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(typeId, parent, id, rect)
{
    Reset();
}

CHUDEditBox::~CHUDEditBox()
{
    // A box that goes while focused gives the game its input back, as
    // losing the focus would; otherwise the game would stay deaf.
    if (GetFocus()) {
        if (ILTClient* client = GetHUDLTClient())
            client->SetGameInputEnabled(true);
        // Mirrors SetFocus, which switches the input method on only for a box that can be edited.
        if (!m_bReadOnly)
            GetHUDSystem()->EnableIME(0);
    }
    if (m_pDisplay)
        GetHUDSystem()->FreeText(m_pDisplay);
    // The string's own destructor releases its memory without clearing it, so the wipe has to come
    // first.
    if (m_bWipeText)
        WipeText();
}

void CHUDEditBox::Reset()
{
    // Overwrites the pointer without freeing anything, so this is for construction, before a
    // display object exists.
    m_pDisplay = nullptr;
    m_MaxLength = -1;
    m_SelStart = m_SelEnd = m_CaretIndex = 0;
    m_TextFormat = 0;
    m_bReadOnly = 0;
    m_bPasswordMode = 0;
    std::memset(m_PasswordBlock, kEmptyBlockByte, sizeof(m_PasswordBlock));
    EnableKeyInput(true);
}

// --- text storage ----------------------------------------------------------------

void CHUDEditBox::WipeText()
{
    // The whole buffer, also what lies past the current end.
    m_Text.resize(m_Text.capacity());
    // Growing the string to its capacity does not reallocate, so this clears the very buffer that
    // held the text, including leftovers of a longer earlier text.
    WipeHUDMemory(m_Text.data(), m_Text.size() * sizeof(char16_t));
    m_Text.clear();
}

void CHUDEditBox::ReplaceText(const std::u16string& text)
{
    if (!m_bWipeText) {
        m_Text = text;
        return;
    }
    // A direct assignment could reallocate and release the old buffer with its characters still in
    // it. The new text is therefore built apart, the old buffer wiped, and the two exchanged.
    std::u16string next;
    next.reserve(text.size());
    next.assign(text);
    WipeText();
    m_Text.swap(next);
}

void CHUDEditBox::InsertText(int32_t index, char16_t character)
{
    // An index below 0 inserts at the start, one past the end appends.
    const size_t at = std::min(size_t(std::max(index, 0)), m_Text.size());
    if (!m_bWipeText) {
        m_Text.insert(at, 1, character);
        return;
    }
    std::u16string next;
    // Reserving the final size keeps the appends from reallocating midway and releasing a
    // half-filled buffer that was not wiped.
    next.reserve(m_Text.size() + 1);
    next.assign(m_Text, 0, at);
    next.push_back(character);
    next.append(m_Text, at, std::u16string::npos);
    WipeText();
    m_Text.swap(next);
}

void CHUDEditBox::EraseText(int32_t index, int32_t count)
{
    const size_t at = std::min(size_t(std::max(index, 0)), m_Text.size());
    // The count is cut to what follows the start: erasing 5 characters at index 3 of a 6-character
    // text removes 3.
    const size_t n = std::min(size_t(std::max(count, 0)), m_Text.size() - at);
    if (!m_bWipeText) {
        m_Text.erase(at, n);
        return;
    }
    std::u16string next;
    next.reserve(m_Text.size() - n);
    next.assign(m_Text, 0, at);
    next.append(m_Text, at + n, std::u16string::npos);
    WipeText();
    m_Text.swap(next);
}

// --- setters -----------------------------------------------------------------------

int CHUDEditBox::SetText(const std::u16string& text)
{
    if (!m_pDisplay)
        return 0;
    ReplaceText(text);
    // Must come before MoveCaretToEnd, which takes the caret's x from the width of the displayed
    // text.
    SetDisplayText(m_Text.c_str(), int32_t(m_Text.size()));
    MoveCaretToEnd();
    return 1;
}

int CHUDEditBox::SetTextA(const char* utf8)
{
    std::u16string wide;
    // A null pointer counts as an empty text.
    GetHUDSystem()->Utf8ToWide(utf8 ? utf8 : "", wide);
    return SetText(wide);
}

void CHUDEditBox::SetDisplayText(const char16_t* text, int32_t length)
{
    if (m_pDisplay)
        m_pDisplay->Assign(text, length);
}

void CHUDEditBox::SetTextFormat(uint32_t flags)
{
    m_TextFormat = flags;
    UpdateScroll();
}

void CHUDEditBox::SetColorStyle(const HUDColorStyle* style)
{
    CHUDWindow::SetColorStyle(style);
    if (style)
        m_Caret.SetColor(style->colors[0][kStateFocus]);
}

void CHUDEditBox::SetFontStyle(const HUDFontStyle* style)
{
    // The same style needs no rebuild, but only once a display object exists; the first call has
    // to go on and create one.
    if (m_pDisplay && style == m_pFontStyle)
        return;
    CHUDWindow::SetFontStyle(style);
    // The shown text is saved before its object is freed and put into the new one. In password
    // mode this is the row of asterisks.
    const std::u16string kept = m_pDisplay ? m_pDisplay->GetText() : std::u16string();
    if (m_pDisplay)
        GetHUDSystem()->FreeText(m_pDisplay);
    // The member is overwritten right after the free, so a failed allocation leaves null, which
    // the other methods test for, and not a dangling pointer.
    m_pDisplay = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    if (!m_pDisplay)
        return;
    m_pDisplay->SetFont(style);
    m_pDisplay->SetColor(GetControlTextColour(this, kStateNormal));
    m_pDisplay->SetFormat(CHUDText::kClip);
    m_pDisplay->Assign(kept.c_str(), int32_t(kept.size()));
    m_Caret.SetSize(2, style && style->font ? style->font->GetLineHeight() : 0);
    // Pixel positions measured with the previous font no longer fit the text, so caret and
    // selection go back to index 0 at x 0.
    MoveCaretHome();
}

// --- focus ---------------------------------------------------------------------------

void CHUDEditBox::SetFocus(bool focus)
{
    const bool had = GetFocus();
    CHUDWindow::SetFocus(focus);
    // The state is read back after the base class has handled the request, and everything below
    // follows the real change. Asking again for the state the box already has switches nothing and
    // raises no event.
    const bool has = GetFocus();
    if (has == had)
        return;
    // The game's input is off exactly while the box has the focus, so typed keys do not also steer
    // the game.
    if (ILTClient* client = GetHUDLTClient())
        client->SetGameInputEnabled(!has);
    m_Caret.Show(has);
    if (!m_bReadOnly)
        GetHUDSystem()->EnableIME(has ? 1 : 0);
    // 112 reports the focus gained, 113 the focus lost. It is raised last, when game input, caret
    // and input method are already switched.
    RaisePlainEvent(has ? 112 : 113);
}

// --- measuring -----------------------------------------------------------------------

int32_t CHUDEditBox::CharAdvance(int32_t index) const
{
    return m_pDisplay ? m_pDisplay->GetCharSize(index).width : 0;
}

int32_t CHUDEditBox::TextWidth() const
{
    if (!m_pDisplay)
        return 0;
    int32_t width = 0;
    const int32_t length = int32_t(m_pDisplay->GetText().size());
    for (int32_t i = 0; i < length; ++i)
        width += m_pDisplay->GetCharSize(i).width;
    return width;
}

int32_t CHUDEditBox::TextHeight() const
{
    if (m_pDisplay && !m_pDisplay->GetText().empty())
        return m_pDisplay->GetSize().height;
    // An empty text borrows the caret's height, which is the font's line height, so the caret of
    // an empty box is aligned vertically like a line of text.
    return m_Caret.GetSize().height;
}

HUD_RECT CHUDEditBox::GetClientRect()
{
    // The frame needs the current style and size before it can tell where its inner piece lies.
    // The result is relative to the box; Render adds the screen position.
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    return m_Frame.GetPieceRect(1, 1);
}

void CHUDEditBox::UpdateScroll()
{
    const HUD_RECT client = GetClientRect();
    if (m_TextFormat & CHUDText::kCenter) {
        // Centred text keeps its offset.
    } else if (m_TextFormat & CHUDText::kRight) {
        // The caret's width is kept free at the right edge: a client width of 200, a text of 150
        // and a caret of 2 give an offset of 48.
        m_Scroll.x = client.width - TextWidth() - m_Caret.GetSize().width;
    } else {
        // Steps of 50 pixels until the caret lies inside the client width.
        const int64_t caret = m_Caret.GetPos().x;
        int64_t scroll = m_Scroll.x;
        // With a client width of 100, a scroll of 0 and the caret at 130, the excess is 30, so 30
        // / 50 + 1 = 1 step moves the scroll to -50 and the caret appears at 80. A caret exactly
        // at 100 also counts as outside.
        if (caret + scroll >= client.width)
            scroll -= kScrollStep * ((caret + scroll - client.width) / kScrollStep + 1);
        // Rounds up to whole steps: a caret 20 pixels left of the edge needs (20 + 49) / 50 = 1
        // step and then appears at 30.
        if (caret + scroll < 0)
            scroll += kScrollStep * ((-(caret + scroll) + kScrollStep - 1) / kScrollStep);
        m_Scroll.x = int32_t(std::clamp<int64_t>(scroll, INT32_MIN, INT32_MAX));
    }
    if (m_TextFormat & CHUDText::kMiddle)
        m_Scroll.y = (client.height - TextHeight()) / 2;
    else if (m_TextFormat & CHUDText::kBottom)
        m_Scroll.y = client.height - TextHeight();
    else
        m_Scroll.y = 0;
}

// --- caret and selection ---------------------------------------------------------

void CHUDEditBox::CollapseSelection()
{
    // Index and pixel position have to change together, and the caret must already be at its new
    // place. The start is the anchor from which a later shift step or mouse drag extends the
    // selection.
    m_SelStart = m_SelEnd = m_CaretIndex;
    m_SelStartPos = m_SelEndPos = m_Caret.GetPos();
}

void CHUDEditBox::ShowCaretAgain()
{
    m_Caret.SetPos(m_Caret.GetPos());
}

int CHUDEditBox::SelectAll()
{
    if (!m_pDisplay || m_pDisplay->GetText().empty())
        return 0;
    const int32_t length = int32_t(m_pDisplay->GetText().size());
    const int32_t width = TextWidth();
    m_SelStart = 0;
    m_SelStartPos = HUD_POSITION(0, 0);
    m_SelEnd = length;
    m_SelEndPos = HUD_POSITION(width, 0);
    // The caret goes to the selection's end, so a following shift step moves that end while the
    // start stays at 0.
    m_CaretIndex = length;
    m_Caret.SetPos(HUD_POSITION(width, 0));
    UpdateScroll();
    return 1;
}

void CHUDEditBox::MoveCaretToEnd()
{
    // The index comes from m_Text and the x from the display object, so both must hold the same
    // characters here.
    m_CaretIndex = int32_t(m_Text.size());
    m_Caret.SetPos(HUD_POSITION(TextWidth(), 0));
    CollapseSelection();
    UpdateScroll();
}

void CHUDEditBox::MoveCaretHome()
{
    m_CaretIndex = 0;
    m_Caret.SetPos(HUD_POSITION(0, 0));
    CollapseSelection();
    UpdateScroll();
}

int CHUDEditBox::MoveCaretLeft(bool shift)
{
    if (m_CaretIndex <= 0) {
        ShowCaretAgain();
        if (!shift)
            CollapseSelection();
        return shift ? 0 : 1;
    }
    // The character stepped over lies before the caret, so the index drops first and then names
    // the one whose width is subtracted.
    --m_CaretIndex;
    m_Caret.SetPos(HUD_POSITION(m_Caret.GetPos().x - CharAdvance(m_CaretIndex), 0));
    if (!shift) {
        CollapseSelection();
    } else {
        // With shift only the end follows the caret. It may pass the start, so users of the
        // selection sort the two first.
        m_SelEnd = m_CaretIndex;
        m_SelEndPos = m_Caret.GetPos();
    }
    UpdateScroll();
    return 1;
}

int CHUDEditBox::MoveCaretRight(bool shift)
{
    if (m_CaretIndex >= int32_t(m_Text.size())) {
        ShowCaretAgain();
        if (!shift)
            CollapseSelection();
        return shift ? 0 : 1;
    }
    // Here the character stepped over is the one at the present index, so its width is read before
    // the index grows.
    m_Caret.SetPos(HUD_POSITION(m_Caret.GetPos().x + CharAdvance(m_CaretIndex), 0));
    ++m_CaretIndex;
    if (!shift) {
        CollapseSelection();
    } else {
        m_SelEnd = m_CaretIndex;
        m_SelEndPos = m_Caret.GetPos();
    }
    UpdateScroll();
    return 1;
}

// --- editing ---------------------------------------------------------------------------

void CHUDEditBox::DeleteSelection()
{
    const int32_t length = int32_t(m_Text.size());
    int32_t lo = std::clamp(m_SelStart, 0, length);
    int32_t hi = std::clamp(m_SelEnd, 0, length);
    HUD_POSITION loPos = m_SelStartPos;
    // A selection made leftwards has its end before its start. With start 5 and end 2 this gives
    // lo 2 and hi 5, and the caret must take the end's x, not the start's.
    if (hi < lo) {
        std::swap(lo, hi);
        loPos = m_SelEndPos;
    }
    m_SelStart = m_SelEnd = lo;
    m_SelStartPos = m_SelEndPos = loPos;
    // Has to precede EraseText: RemovePasswordChars checks the range against m_Text and does
    // nothing when it is empty, so after a full erase the old characters would stay in the block.
    if (m_bPasswordMode)
        RemovePasswordChars(lo, hi - lo);
    EraseText(lo, hi - lo);
    SetDisplayText(m_Text.c_str(), int32_t(m_Text.size()));
    m_CaretIndex = lo;
    m_Caret.SetPos(loPos);
}

int CHUDEditBox::TypeChar(char16_t character)
{
    // The filter is asked before anything changes, so a refused character leaves the selection and
    // its text in place.
    if (!m_pDisplay || !AskCharFilter(character))
        return 0;
    if (m_SelStart != m_SelEnd)
        DeleteSelection();
    // Measured after the selection is gone, so typing over a selection works in a full box. With a
    // limit of 10 and 9 units present, a character of 2 units is refused.
    if (m_MaxLength != -1 && GetHUDTextUnits(m_Text) + GetHUDTextUnits(character) > m_MaxLength)
        return 0;
    if (m_bPasswordMode) {
        // The block can refuse the character, so it is asked before the text changes; otherwise an
        // asterisk would stand for a character the password lacks.
        if (!InsertPasswordChar(character, m_CaretIndex))
            return 0;
        character = kMaskChar;
    }
    InsertText(m_CaretIndex, character);
    // MoveCaretRight compares the index with m_Text and reads the new character's width from the
    // display object, so both are updated before it runs.
    SetDisplayText(m_Text.c_str(), int32_t(m_Text.size()));
    MoveCaretRight(false);
    // A handler may delete the box, so the event comes after the last use of a member.
    RaisePlainEvent(115);
    return 1;
}

int CHUDEditBox::Backspace()
{
    if (m_SelStart != m_SelEnd) {
        DeleteSelection();
        UpdateScroll();
        return 1;
    }
    if (m_CaretIndex <= 0)
        return 0;
    --m_CaretIndex;
    // The width must be read while the display object still holds the character about to go.
    m_Caret.SetPos(HUD_POSITION(m_Caret.GetPos().x - CharAdvance(m_CaretIndex), 0));
    CollapseSelection();
    if (m_bPasswordMode)
        RemovePasswordChars(m_CaretIndex, 1);
    EraseText(m_CaretIndex, 1);
    SetDisplayText(m_Text.c_str(), int32_t(m_Text.size()));
    UpdateScroll();
    return 1;
}

int CHUDEditBox::DeleteForward()
{
    if (m_SelStart != m_SelEnd) {
        DeleteSelection();
        UpdateScroll();
        m_Caret.SetPos(m_SelStartPos);
        return 1;
    }
    if (m_CaretIndex >= int32_t(m_Text.size())) {
        ShowCaretAgain();
        return 0;
    }
    // Sets m_SelStartPos to the caret's present place, which the last SetPos uses again: removing
    // a character to the right does not move the caret.
    CollapseSelection();
    if (m_bPasswordMode)
        RemovePasswordChars(m_CaretIndex, 1);
    EraseText(m_CaretIndex, 1);
    SetDisplayText(m_Text.c_str(), int32_t(m_Text.size()));
    UpdateScroll();
    m_Caret.SetPos(m_SelStartPos);
    return 1;
}

void CHUDEditBox::OnChar(CHUDKeyMessage* message)
{
    CHUDWindow::OnChar(message);
    if (m_bReadOnly)
        return;
    switch (message->m_Char) {
    case 8:
        // The change event is raised only if something was removed; at the start of the text
        // nothing happens.
        if (Backspace())
            RaisePlainEvent(115);
        break;
    case 13:
        RaisePlainEvent(101);
        break;
    case 27:
        // Escape gives up the focus through the parent.
        if (m_pParent)
            m_pParent->SetFocusChild(nullptr);
        break;
    default:
        // TypeChar raises the change event itself, so none is raised here.
        TypeChar(message->m_Char);
        break;
    }
}

void CHUDEditBox::OnKeyDown(CHUDKeyMessage* message)
{
    CHUDWindow::OnKeyDown(message);
    if (m_bReadOnly)
        return;
    // 16 and 17 are the Windows virtual-key codes of Shift and Ctrl. The cases below use the same
    // codes: 35 End, 36 Home, 37 Left, 39 Right, 46 Delete, and the letters C, X and V.
    const bool shift = IsKeyDown(16) != 0;
    const bool control = IsKeyDown(17) != 0;
    switch (message->m_Key) {
    case 35:
        MoveCaretToEnd();
        break;
    case 36:
        MoveCaretHome();
        break;
    case 37:
        MoveCaretLeft(shift);
        break;
    case 39:
        MoveCaretRight(shift);
        break;
    case 46:
        if (DeleteForward())
            RaisePlainEvent(115);
        break;
    case 67:
        if (control)
            Copy();
        break;
    case 88:
        if (control)
            Cut();
        break;
    case 86:
        if (control)
            Paste();
        break;
    default:
        break;
    }
}

// --- clipboard -------------------------------------------------------------------------

int CHUDEditBox::Copy()
{
    if (!m_pDisplay)
        return 0;
    // The source is the displayed text, so in password mode the clipboard receives asterisks.
    const std::u16string& shown = m_pDisplay->GetText();
    const int32_t lo = std::min(m_SelStart, m_SelEnd);
    const int32_t hi = std::max(m_SelStart, m_SelEnd);
    if (lo == hi || lo < 0 || hi > int32_t(shown.size()))
        return 0;
    GetHUDSystem()->SetClipboardText(shown.substr(size_t(lo), size_t(hi - lo)));
    return 1;
}

int CHUDEditBox::Cut()
{
    // If nothing reached the clipboard, because the selection was empty or there is no display
    // object, nothing is deleted.
    if (!Copy())
        return 0;
    DeleteSelection();
    UpdateScroll();
    return 1;
}

int CHUDEditBox::Paste()
{
    std::u16string clip;
    if (!GetHUDSystem()->GetClipboardText(clip))
        return 0;
    // Read before the loop, because the members can no longer be read if a handler deletes the
    // box, while the local copy of the clipboard must still be wiped.
    const bool wipe = m_bWipeText || m_bPasswordMode;
    bool alive = true;
    {
        // A filter or change handler may delete the box: the paste stops.
        CHUDSourceWatch watch(this);
        for (char16_t c : clip) {
            // The box holds a single line, so the paste ends at the first line break: of "ab", a
            // line feed and "cd", only "ab" is entered.
            if (c == 13 || c == 10)
                break;
            // Each character takes the path of a typed one, so read-only mode, filter, length
            // limit and password block apply to it, and each accepted one raises its own change
            // event.
            CHUDKeyMessage key(0, c);
            OnChar(&key);
            if (!watch.Alive()) {
                alive = false;
                break;
            }
        }
    }
    if (wipe) {
        clip.resize(clip.capacity());
        WipeHUDMemory(clip.data(), clip.size() * sizeof(char16_t));
    }
    if (alive)
        m_Caret.Show(true);
    return 1;
}

// --- mouse -------------------------------------------------------------------------------

void CHUDEditBox::HitTest(const HUD_POSITION& point, int32_t& index, int32_t& x)
{
    const HUD_RECT client = GetClientRect();
    // Converts the point to text coordinates, in which the first character starts at 0 whatever
    // the scroll.
    const int64_t target = int64_t(point.x) - m_Scroll.x - client.x;
    const int32_t length = m_pDisplay ? int32_t(m_pDisplay->GetText().size()) : 0;
    int64_t left = 0, right = 0, edge = 0;
    int32_t hit = length;
    bool found = false;
    for (int32_t i = 0; i < length; ++i) {
        const int32_t advance = CharAdvance(i);
        if (edge + advance > target) {
            hit = i + 1;
            left = edge;
            right = edge + advance;
            found = true;
            break;
        }
        edge += advance;
    }
    // A point past the text is weighed against the last character's edges. With an empty text both
    // edges stay 0 and the result is index 0 at x 0.
    if (!found && length > 0) {
        right = edge;
        left = edge - CharAdvance(length - 1);
    }
    // The nearer edge wins, a tie goes left. With characters 10 wide, a target of 14 lies 6 from
    // the right edge and 4 from the left, giving index 1 at x 10; a target of 17 gives index 2 at
    // x 20.
    if (right - target < target - left) {
        index = hit;
        x = int32_t(right);
    } else {
        index = std::max(hit - 1, 0);
        x = int32_t(left);
    }
}

void CHUDEditBox::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDown(message);
    if (m_bReadOnly)
        return;
    // Keeps mouse messages coming here while a drag runs outside the box. It is set before the
    // test of the client area, so a press on the frame captures too; OnLButtonUp lets go.
    GetWindowManager()->SetCapture(this);
    const HUD_RECT client = GetClientRect();
    const HUD_POSITION& p = message->m_Pos;
    if (p.x < client.x || p.y < client.y || p.x > client.x + client.width || p.y > client.y + client.height)
        return;
    int32_t index = 0, x = 0;
    HitTest(p, index, x);
    m_CaretIndex = index;
    m_Caret.SetPos(HUD_POSITION(x, 0));
    // Makes the pressed place the anchor that OnMouseMove leaves alone while it moves the end.
    CollapseSelection();
    UpdateScroll();
}

void CHUDEditBox::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
    if (m_bReadOnly || !IsLButtonPressed())
        return;
    int32_t index = 0, x = 0;
    HitTest(message->m_Pos, index, x);
    // Points beyond the text give its first or last index, and the UpdateScroll below then keeps
    // the caret in view, so dragging past an edge scrolls left-aligned text.
    m_SelEnd = index;
    m_SelEndPos = HUD_POSITION(x, 0);
    m_CaretIndex = index;
    m_Caret.SetPos(m_SelEndPos);
    UpdateScroll();
}

void CHUDEditBox::OnLButtonUp(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonUp(message);
    if (m_bReadOnly)
        return;
    m_CaretIndex = m_SelEnd;
    m_Caret.SetPos(m_SelEndPos);
    CHUDWindowManager* manager = GetWindowManager();
    // The capture may have passed to another window meanwhile; that one must keep it.
    if (manager->GetCapture() == this)
        manager->ReleaseCapture();
}

void CHUDEditBox::OnLButtonDblClk(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDblClk(message);
    if (!m_bReadOnly)
        SelectAll();
}

// --- drawing -----------------------------------------------------------------------------

int CHUDEditBox::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    const HUD_POSITION position = GetScreenPos();
    const bool drawnDisabled = message->m_State == kStateDisable || !m_bEnabled;
    int32_t state = kStateNormal;
    if (drawnDisabled)
        state = kStateDisable;
    else if (GetFocus())
        state = kStateFocus;
    else if (IsMouseOver())
        state = kStateHover;
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    m_Frame.SetState(state);
    m_Frame.Draw(position, message->m_Clip);

    HUD_RECT client = m_Frame.GetPieceRect(1, 1);
    client.x += position.x;
    client.y += position.y;
    HUD_RECT cut;
    // Text, highlight and caret are limited to the part of the inner area that the caller's clip
    // rectangle leaves, so scrolled text does not run over the frame.
    if (!CHUDDrawBatcher::IntersectRect(client, message->m_Clip, cut))
        return 0;
    // The screen place of text coordinate 0. With the client area at x 100 and a scroll of -50 the
    // text starts at 50 and its first 50 pixels are cut off.
    const HUD_POSITION origin(client.x + m_Scroll.x, client.y + m_Scroll.y);

    if (!m_bReadOnly && GetFocus() && !drawnDisabled && m_SelStart != m_SelEnd) {
        // Uses the stored pixel positions, sorted because a leftward selection has its end first;
        // a negative width would result otherwise.
        const int32_t lo = std::min(m_SelStartPos.x, m_SelEndPos.x);
        const int32_t hi = std::max(m_SelStartPos.x, m_SelEndPos.x);
        HUD_RECT highlight;
        if (CHUDDrawBatcher::IntersectRect(HUD_RECT(origin.x + lo, origin.y, hi - lo, m_Caret.GetSize().height), cut,
                                           highlight)) {
            HUDFlatQuad quad{highlight.x, highlight.y, highlight.width, highlight.height,
                             GetControlTextColour(this, kStateSelected)};
            GetDrawBatcher()->AddQuads(&quad, 1);
        }
    }
    if (m_pDisplay) {
        m_pDisplay->SetColor(GetControlTextColour(this, state));
        m_pDisplay->Draw(origin, cut);
    }
    if (!m_bReadOnly && !drawnDisabled)
        m_Caret.Draw(origin, cut);
    DrawSprite(message->m_Origin, message->m_Clip);
    DrawTipsAtPointer();
    return 0;
}

// --- password block ------------------------------------------------------------------------

void CHUDEditBox::DecipherPassword(PlainPassword& plain) const
{
    plain.size = 0;
    // An empty text means an empty password whatever the block still holds, so the first character
    // typed into an empty box starts a new password.
    if (m_Text.empty())
        return;
    // The empty state (all spaces) would read as a length of 0x20202020.
    const uint32_t length = uint32_t(m_PasswordBlock[0]) << 24 | uint32_t(m_PasswordBlock[1]) << 16 |
                            uint32_t(m_PasswordBlock[2]) << 8 | uint32_t(m_PasswordBlock[3]);
    if (length != kHUDPasswordPlainSize)
        return;
    if (AesDecryptWithLength(GetPasswordCipher(), m_PasswordBlock, plain.bytes) != 0)
        return;
    // The length is not stored apart: the padding shows the end. A password of all 32 bytes has no
    // space, so the bound stops the count.
    while (plain.size < kHUDPasswordPlainSize && plain.bytes[plain.size] != ' ')
        ++plain.size;
}

void CHUDEditBox::EncipherPassword(const PlainPassword& plain)
{
    if (plain.size == 0) {
        // An empty password gets the all-space state and not an enciphered row of spaces, so an
        // empty block has a single form.
        std::memset(m_PasswordBlock, kEmptyBlockByte, sizeof(m_PasswordBlock));
        return;
    }
    PlainPassword padded;
    // "abc" becomes three letters and 29 spaces. The fixed padding makes equal passwords encipher
    // to equal blocks and marks the end for DecipherPassword.
    std::memset(padded.bytes, ' ', sizeof(padded.bytes));
    std::memcpy(padded.bytes, plain.bytes, std::min(plain.size, kHUDPasswordPlainSize));
    AesEncryptWithLength(GetPasswordCipher(), padded.bytes, m_PasswordBlock, uint32_t(kHUDPasswordPlainSize));
}

int CHUDEditBox::InsertPasswordChar(char16_t character, int32_t index)
{
    // The block ends the password at its first space: a space would cut it.
    if (character == u' ')
        return 0;
    uint8_t encoded[3] = {};
    const size_t count = EncodeUtf8(LowerCase(character), encoded);
    PlainPassword plain;
    DecipherPassword(plain);
    // The limit counts UTF-8 bytes, not characters: 32 ASCII letters fit, but just 16 Cyrillic
    // ones at two bytes each.
    if (plain.size + count > kHUDPasswordPlainSize) {
        WipeHUDMemory(encoded, sizeof(encoded));
        return 0;
    }
    const size_t at = Utf8Offset(plain.bytes, plain.size, index);
    // Opens a gap of count bytes; source and target overlap, hence memmove. Inserting "c" at index
    // 2 of "abd" moves "d" from offset 2 to 3 and then fills offset 2.
    std::memmove(plain.bytes + at + count, plain.bytes + at, plain.size - at);
    std::memcpy(plain.bytes + at, encoded, count);
    plain.size += count;
    WipeHUDMemory(encoded, sizeof(encoded));
    EncipherPassword(plain);
    return 1;
}

void CHUDEditBox::RemovePasswordChars(int32_t index, int32_t count)
{
    if (m_Text.empty() || index < 0 || index >= int32_t(m_Text.size()) || count <= 0)
        return;
    PlainPassword plain;
    DecipherPassword(plain);
    const size_t from = Utf8Offset(plain.bytes, plain.size, index);
    // Both ends are converted from character indexes, so a character of several bytes goes as a
    // whole. In 61 C3 A9 62, removing one character at index 1 cuts offsets 1 to 3 and leaves 61
    // 62.
    const size_t to = Utf8Offset(plain.bytes, plain.size, index + count);
    std::memmove(plain.bytes + from, plain.bytes + to, plain.size - to);
    plain.size -= to - from;
    // After the shift, bytes of the old tail remain beyond the new end and are cleared.
    WipeHUDMemory(plain.bytes + plain.size, kHUDPasswordPlainSize - plain.size);
    EncipherPassword(plain);
}

std::string CHUDEditBox::GetPasswordText() const
{
    if (!m_bPasswordMode || m_Text.empty())
        return std::string();
    PlainPassword plain;
    DecipherPassword(plain);
    return std::string(reinterpret_cast<const char*>(plain.bytes), plain.size);
}

void CHUDEditBox::CopyPasswordBlock(uint8_t destination[kHUDPasswordBlockSize]) const
{
    // Copies all 36 bytes in any mode, so the destination must have room for them.
    std::memcpy(destination, m_PasswordBlock, kHUDPasswordBlockSize);
}

void CHUDEditBox::ClearPasswordBlock()
{
    // SetText leaves the block alone, so after an empty text is set it can still hold the previous
    // password; this brings it back in line.
    if (m_bPasswordMode && m_Text.empty())
        std::memset(m_PasswordBlock, kEmptyBlockByte, sizeof(m_PasswordBlock));
}
