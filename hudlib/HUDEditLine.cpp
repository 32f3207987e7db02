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
    for (CHUDGlyphRun* run : m_Runs)
        GetHUDSystem()->FreeGlyphRun(run);
    m_Runs.clear();
    m_Places.clear();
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

int32_t CHUDEditLine::LineHeight() const
{
    return m_pFont && m_pFont->font ? m_pFont->font->GetLineHeight() : 0;
}

void CHUDEditLine::SetFont(const HUDFontStyle* style)
{
    if (style == m_pFont)
        return;
    m_pFont = style;
    // Runs hold glyphs of the old font: make them again.
    const std::u16string text = m_Text;
    SetText(text.data(), int32_t(text.size()));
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
    for (char16_t c : m_Text)
        if (CHUDGlyphRun* run = MakeRun(c))
            m_Runs.push_back(run);
    // A run the pool could not give leaves the text and the runs apart:
    // keep only the characters that have one.
    m_Text.resize(m_Runs.size());
    m_SelStart = std::min<int32_t>(m_SelStart, GetLength());
    m_SelEnd = std::min<int32_t>(m_SelEnd, GetLength());
    Layout();
}

int CHUDEditLine::InsertText(int32_t index, const char16_t* text, int32_t length)
{
    if (!text || index < 0 || index > int32_t(m_Runs.size()))
        return 0;
    if (length == -1)
        length = int32_t(std::char_traits<char16_t>::length(text));
    if (length <= 0)
        return 0;
    // Room for all the runs at once, so that a long text in front of a long
    // tail moves the tail once.
    m_Runs.insert(m_Runs.begin() + index, size_t(length), nullptr);
    int32_t made = 0;
    for (; made < length; ++made) {
        CHUDGlyphRun* run = MakeRun(text[made]);
        if (!run)
            break;
        m_Runs[size_t(index + made)] = run;
    }
    if (made < length)
        m_Runs.erase(m_Runs.begin() + index + made, m_Runs.begin() + index + length);
    m_Text.insert(size_t(index), text, size_t(made));
    Layout();
    return 1;
}

int CHUDEditLine::DeleteText(int32_t index, int32_t count)
{
    const int32_t runs = int32_t(m_Runs.size());
    if (index < 0 || index > runs || count < 0 || int64_t(index) + count > runs)
        return 0;
    for (int32_t i = index; i < index + count; ++i)
        GetHUDSystem()->FreeGlyphRun(m_Runs[size_t(i)]);
    m_Runs.erase(m_Runs.begin() + index, m_Runs.begin() + index + count);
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
    for (CHUDGlyphRun* run : m_Runs)
        run->SetColor(color);
}

void CHUDEditLine::Layout()
{
    m_Places.resize(m_Runs.size());
    int32_t x = 0, y = 0, widest = 0, breaks = 0;
    for (size_t i = 0; i < m_Runs.size(); ++i) {
        const HUD_SIZE size = m_Runs[i]->GetSize();
        // A row always takes its first character, however narrow the box.
        if (x > 0 && int64_t(m_Box.width) < int64_t(x) + size.width) {
            widest = std::max(widest, x);
            x = 0;
            y += size.height;
            ++breaks;
        }
        m_Places[i] = {x, y};
        x += size.width;
    }
    widest = std::max(widest, x);
    m_Size = HUD_SIZE(widest, LineHeight() + breaks * LineHeight());
}

int32_t CHUDEditLine::HitTest(const HUD_POSITION& point) const
{
    const int32_t count = int32_t(m_Runs.size());
    if (count == 0)
        return 0;
    const int32_t px = std::clamp(point.x, 0, m_Size.width);
    const int32_t py = std::clamp(point.y, 0, m_Size.height);
    // The first row whose bottom reaches the point.
    int32_t first = 0;
    while (first < count) {
        const int32_t rowY = m_Places[size_t(first)].y;
        int32_t end = first;
        while (end < count && m_Places[size_t(end)].y == rowY)
            ++end;
        const int32_t bottom = rowY + m_Runs[size_t(first)]->GetSize().height;
        if (bottom >= py || end == count) {
            for (int32_t i = first; i < end; ++i) {
                const int32_t left = m_Places[size_t(i)].x;
                const int32_t right = left + m_Runs[size_t(i)]->GetSize().width;
                if (right >= px)
                    return right - px < px - left ? i + 1 : i;
            }
            return end;
        }
        first = end;
    }
    return count;
}

HUD_POSITION CHUDEditLine::GetCaretPos(int32_t index) const
{
    const int32_t count = int32_t(m_Runs.size());
    if (count == 0 || index <= 0)
        return HUD_POSITION();
    if (index < count)
        return HUD_POSITION(m_Places[size_t(index)].x, m_Places[size_t(index)].y);
    const Place& last = m_Places[size_t(count - 1)];
    return HUD_POSITION(last.x + m_Runs[size_t(count - 1)]->GetSize().width, last.y);
}

void CHUDEditLine::Draw(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    const CHUDGlyphRun::DrawSettings settings = CHUDGlyphRun::ReadDrawSettings();
    for (size_t i = 0; i < m_Runs.size(); ++i) {
        CHUDGlyphRun* run = m_Runs[i];
        const HUD_POSITION at(origin.x + m_Places[i].x, origin.y + m_Places[i].y);
        if (int32_t(i) >= m_SelStart && int32_t(i) < m_SelEnd) {
            HUD_RECT fill;
            if (CHUDDrawBatcher::IntersectRect(HUD_RECT(at, run->GetSize()), clip, fill)) {
                HUDFlatQuad quad{fill.x, fill.y, fill.width, fill.height, m_SelectionColor};
                GetDrawBatcher()->AddQuads(&quad, 1);
            }
        }
        run->Draw(at, clip, settings);
    }
}
