// CHUDEditLine: one paragraph of the multi-line edit view. A wide string
// with the advance of each character, wrapped at a width between any two
// characters (no word wrapping), with a selection; it measures, draws,
// hit-tests and places the caret. Its glyph runs, one per character, are
// made when it is first drawn, so that a long text of which little shows
// holds runs only for the lines on screen. Lines are pool elements
// (CHUDSystem::AllocEditLine) and give their runs back to the run pool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDGeometry.h"

class CHUDGlyphRun;
struct HUDFontStyle;

class CHUDEditLine {
public:
    CHUDEditLine() = default;
    ~CHUDEditLine();
    CHUDEditLine(const CHUDEditLine&) = delete;
    CHUDEditLine& operator=(const CHUDEditLine&) = delete;

    // Only a different font or box changes anything; the line is measured
    // again.
    void SetFont(const HUDFontStyle* style);
    const HUDFontStyle* GetFont() const { return m_pFont; }
    // Only the width is used: the wrap width.
    void SetBox(const HUD_SIZE& box);
    // Replaces the text: the runs go back to the pool.
    void SetText(const char16_t* text, int32_t length);
    // 1, or 0 when index lies outside 0..length or the length (-1: up to
    // the terminator) is not positive.
    int InsertText(int32_t index, const char16_t* text, int32_t length = -1);
    // 1, or 0 when index lies outside 0..length, count < 0 or
    // index + count exceeds the length.
    int DeleteText(int32_t index, int32_t count);
    const std::u16string& GetText() const { return m_Text; }
    int32_t GetLength() const { return int32_t(m_Text.size()); }

    // start = min, end = max; 0 and an empty selection at start when start
    // < 0 or end > the text length.
    int SetSelection(int32_t a, int32_t b);
    void ClearSelection() { m_SelEnd = m_SelStart; }
    // 0 when the selection is empty.
    int GetSelectedText(std::u16string& out) const;
    int32_t GetSelStart() const { return m_SelStart; }
    int32_t GetSelEnd() const { return m_SelEnd; }

    void SetTextColor(uint32_t color);
    uint32_t GetTextColor() const { return m_TextColor; }
    void SetSelectionColor(uint32_t color) { m_SelectionColor = color; }
    uint32_t GetSelectionColor() const { return m_SelectionColor; }

    // Widest row, total height.
    HUD_SIZE GetSize() const { return m_Size; }
    // The character index nearest to a point of the line.
    int32_t HitTest(const HUD_POSITION& point) const;
    // Where the caret stands before that character (at a row break: at the
    // start of the next row).
    HUD_POSITION GetCaretPos(int32_t index) const;
    void Draw(const HUD_POSITION& origin, const HUD_RECT& clip);

private:
    struct Place {
        int32_t x;
        int32_t y;
    };
    // The rows walk: where each run stands.
    void Layout();
    void FreeRuns();
    // A run for every character, when they are not there yet.
    void MakeRuns();
    CHUDGlyphRun* MakeRun(char16_t character);
    int32_t LineHeight() const;
    // The advance and the line height of the character at the index.
    HUD_SIZE CharSize(size_t index) const { return HUD_SIZE(m_Advances[index], LineHeight()); }
    // The advances of the characters from the index on, measured again.
    void Measure(size_t index);

    std::u16string m_Text;
    std::vector<int32_t> m_Advances;
    std::vector<CHUDGlyphRun*> m_Runs;
    std::vector<Place> m_Places;
    HUD_SIZE m_Box;
    HUD_SIZE m_Size;
    const HUDFontStyle* m_pFont = nullptr;
    int32_t m_SelStart = 0;
    int32_t m_SelEnd = 0;
    uint32_t m_TextColor = 0xFFFFFFFF;
    uint32_t m_ShadowColor = 0xFF000000;
    uint32_t m_SelectionColor = 0xFF0000FF;
};
