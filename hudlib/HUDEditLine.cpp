/*
 * Text, advances and places run in parallel, one entry per character. A change of text, font or
 * box brings the first two up to date and ends in Layout, which writes the places and the total
 * size; hit testing, the caret and drawing read those results. Glyph runs hang behind: a text or
 * font change drops them and the next Draw makes them again, while a new box or colour keeps them,
 * since a run is told its position only as it is drawn.
 */
#include "HUDEditLine.h"

#include <algorithm>

#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDGlyphRun.h"
#include "HUDStyles.h"
#include "HUDSystem.h"

CHUDEditLine::~CHUDEditLine()
{
    FreeRuns();
}

void CHUDEditLine::FreeRuns()
{
    // Each run goes back to the system that gave it out; clearing the list afterwards keeps a
    // later Draw from using a returned run.
    for (CHUDGlyphRun* run : m_Runs)
        GetHUDSystem()->FreeGlyphRun(run);
    m_Runs.clear();
}

CHUDGlyphRun* CHUDEditLine::MakeRun(char16_t character)
{
    CHUDGlyphRun* run = GetHUDSystem()->AllocGlyphRun();
    if (!run)
        return nullptr;
    run->SetFontStyle(m_pFont);
    run->SetChar(character);
    run->SetColor(m_TextColor);
    run->SetShadowColor(m_ShadowColor);
    return run;
}

void CHUDEditLine::MakeRuns()
{
    // Equal sizes mean the runs are current, because each change of text or font frees them first.
    // When the pool ran out, the sizes differ, so the next Draw frees the partial set and tries
    // again from the start.
    if (m_Runs.size() == m_Text.size())
        return;
    FreeRuns();
    m_Runs.reserve(m_Text.size());
    for (char16_t c : m_Text) {
        CHUDGlyphRun* run = MakeRun(c);
        if (!run)
            break; // the pool is out: the rest is not drawn
        m_Runs.push_back(run);
    }
}

void CHUDEditLine::Measure(size_t index)
{
    // Resizing keeps the advances before the index. It comes before the early return, so an
    // emptied text also empties this array.
    m_Advances.resize(m_Text.size());
    CHUDFont* font = m_pFont ? m_pFont->font : nullptr;
    if (index >= m_Text.size())
        return;
    if (font)
        font->MeasureAdvances(m_Text.data() + index, m_Text.size() - index, m_Advances.data() + index);
    else
        std::fill(m_Advances.begin() + std::ptrdiff_t(index), m_Advances.end(), 0);
}

int32_t CHUDEditLine::LineHeight() const
{
    // Without a font the height and all advances are 0, so Layout never wraps and puts each
    // character at 0, 0.
    return m_pFont && m_pFont->font ? m_pFont->font->GetLineHeight() : 0;
}

void CHUDEditLine::SetFont(const HUDFontStyle* style)
{
    if (style == m_pFont)
        return;
    m_pFont = style;
    // Runs hold glyphs of the old font: make them again.
    FreeRuns();
    // Layout reads the advances, so they have to be those of the new font before it runs.
    Measure(0);
    Layout();
}

void CHUDEditLine::SetBox(const HUD_SIZE& box)
{
    if (SizeEqual(box, m_Box))
        return;
    m_Box = box;
    Layout();
}

void CHUDEditLine::SetText(const char16_t* text, int32_t length)
{
    FreeRuns();
    m_Text.clear();
    if (text && length > 0)
        m_Text.assign(text, size_t(length));
    Measure(0);
    // A selection 3..8 becomes 3..5 over a new text of 5 characters, and the empty 2..2 over one
    // of 2.
    m_SelStart = std::min<int32_t>(m_SelStart, GetLength());
    m_SelEnd = std::min<int32_t>(m_SelEnd, GetLength());
    Layout();
}

int CHUDEditLine::InsertText(int32_t index, const char16_t* text, int32_t length)
{
    if (!text || index < 0 || index > GetLength())
        return 0;
    // Only -1 asks for the terminator search; other negative lengths fall to the next check and
    // insert nothing.
    if (length == -1)
        length = int32_t(std::char_traits<char16_t>::length(text));
    if (length <= 0)
        return 0;
    FreeRuns();
    // The text grows before the measuring below reads the new characters from it. The selection
    // keeps its indices, which stay in range because the text only gets longer.
    m_Text.insert(size_t(index), text, size_t(length));
    // Only the new characters are measured; those after them move along.
    m_Advances.insert(m_Advances.begin() + index, size_t(length), 0);
    CHUDFont* font = m_pFont ? m_pFont->font : nullptr;
    if (font)
        font->MeasureAdvances(m_Text.data() + index, size_t(length), m_Advances.data() + index);
    Layout();
    return 1;
}

int CHUDEditLine::DeleteText(int32_t index, int32_t count)
{
    const int32_t units = GetLength();
    // The sum is taken in 64 bits: index 5 with count 2147483647 would overflow 32 bits, but here
    // it exceeds the length and is refused. A count of 0 passes and returns 1.
    if (index < 0 || index > units || count < 0 || int64_t(index) + count > units)
        return 0;
    FreeRuns();
    m_Advances.erase(m_Advances.begin() + index, m_Advances.begin() + index + count);
    m_Text.erase(size_t(index), size_t(count));
    m_SelStart = std::min<int32_t>(m_SelStart, GetLength());
    m_SelEnd = std::min<int32_t>(m_SelEnd, GetLength());
    Layout();
    return 1;
}

int CHUDEditLine::SetSelection(int32_t a, int32_t b)
{
    m_SelStart = std::min(a, b);
    m_SelEnd = std::max(a, b);
    if (m_SelStart < 0 || m_SelEnd > GetLength()) {
        m_SelStart = std::clamp<int32_t>(m_SelStart, 0, GetLength());
        m_SelEnd = m_SelStart;
        return 0;
    }
    return 1;
}

int CHUDEditLine::GetSelectedText(std::u16string& out) const
{
    // An empty selection leaves the output string as it was.
    if (m_SelStart == m_SelEnd)
        return 0;
    out = m_Text.substr(size_t(m_SelStart), size_t(m_SelEnd - m_SelStart));
    return 1;
}

void CHUDEditLine::SetTextColor(uint32_t color)
{
    if (color == m_TextColor)
        return;
    m_TextColor = color;
    // Existing runs are recoloured in place; those made later take the colour in MakeRun.
    for (CHUDGlyphRun* run : m_Runs)
        run->SetColor(color);
}

void CHUDEditLine::Layout()
{
    // With a box width of 10, a line height of 12 and advances 4, 4, 4, the third character would
    // end at 12, so it wraps. The places are (0,0), (4,0), (0,12) and the size is 8 by 24. A row
    // that ends exactly at the box width does not wrap, and an empty text still has the height of
    // one line.
    const size_t count = m_Text.size();
    m_Places.resize(count);
    const int32_t height = LineHeight();
    const int32_t* advances = m_Advances.data();
    Place* places = m_Places.data();
    int32_t x = 0, y = 0, widest = 0, breaks = 0;
    for (size_t i = 0; i < count; ++i) {
        const int32_t width = advances[i];
        // A row always takes its first character, however narrow the box.
        if (x > 0 && int64_t(m_Box.width) < int64_t(x) + width) {
            widest = std::max(widest, x);
            x = 0;
            y += height;
            ++breaks;
        }
        places[i] = {x, y};
        x += width;
    }
    widest = std::max(widest, x);
    m_Size = HUD_SIZE(widest, LineHeight() + breaks * LineHeight());
}

int32_t CHUDEditLine::HitTest(const HUD_POSITION& point) const
{
    const int32_t count = GetLength();
    if (count == 0)
        return 0;
    // Clamping moves an outside point to the nearest edge, so a point above the text hits the
    // first row and one below it the last.
    const int32_t px = std::clamp(point.x, 0, m_Size.width);
    const int32_t py = std::clamp(point.y, 0, m_Size.height);
    // The first row whose bottom reaches the point.
    int32_t first = 0;
    while (first < count) {
        const int32_t rowY = m_Places[size_t(first)].y;
        int32_t end = first;
        while (end < count && m_Places[size_t(end)].y == rowY)
            ++end;
        const int32_t bottom = rowY + CharSize(size_t(first)).height;
        if (bottom >= py || end == count) {
            for (int32_t i = first; i < end; ++i) {
                const int32_t left = m_Places[size_t(i)].x;
                const int32_t right = left + CharSize(size_t(i)).width;
                if (right >= px)
                    return right - px < px - left ? i + 1 : i;
            }
            // Right of a wrapped row the answer is the index after its last character, which
            // GetCaretPos places at the start of the next row.
            return end;
        }
        first = end;
    }
    return count;
}

HUD_POSITION CHUDEditLine::GetCaretPos(int32_t index) const
{
    const int32_t count = GetLength();
    if (count == 0 || index <= 0)
        return HUD_POSITION();
    if (index < count)
        return HUD_POSITION(m_Places[size_t(index)].x, m_Places[size_t(index)].y);
    const Place& last = m_Places[size_t(count - 1)];
    return HUD_POSITION(last.x + CharSize(size_t(count - 1)).width, last.y);
}

void CHUDEditLine::Draw(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    MakeRuns();
    const CHUDGlyphRun::DrawSettings settings = CHUDGlyphRun::ReadDrawSettings();
    CHUDGlyphQuads quads;
    // The loop counts runs, not characters, as the pool may have given fewer.
    for (size_t i = 0; i < m_Runs.size(); ++i) {
        CHUDGlyphRun* run = m_Runs[i];
        const HUD_POSITION at(origin.x + m_Places[i].x, origin.y + m_Places[i].y);
        if (int32_t(i) >= m_SelStart && int32_t(i) < m_SelEnd) {
            HUD_RECT fill;
            if (CHUDDrawBatcher::IntersectRect(HUD_RECT(at, CharSize(i)), clip, fill)) {
                // The glyphs gathered so far are flushed before the fill is added, which keeps the
                // submission in character order: the fill comes after the earlier glyphs and
                // before its own.
                quads.Flush();
                HUDFlatQuad quad{fill.x, fill.y, fill.width, fill.height, m_SelectionColor};
                GetDrawBatcher()->AddQuads(&quad, 1);
            }
        }
        run->Draw(at, clip, settings, quads);
    }
}
