// CHUDFont: one face at one pixel size, italic and bold. It renders
// characters with FreeType into 512 x 512 pages of 16-bit texels, packed in
// fixed cells, keeps a map from character to cached glyph with reference
// counts, and recycles the cells of glyphs nobody uses after a purge. All
// FreeType work and every change of the glyph map, the reuse list, the pages
// and the glyphs' counts happen under the font lock.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ilttexinterface.h"

class CHUDFontFace;

struct HUDGlyphInfo {
    char16_t character = 0;
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t advance = 0;    // the run's width in the layout
    int32_t lineHeight = 0; // the font's line height (cell height for a blank glyph)
    float u = 0.0f;
    float v = 0.0f;
    float uExtent = 0.0f;
    float vExtent = 0.0f;
    HTEXTURE page = nullptr; // none for a blank glyph
    int32_t left = 0;
    int32_t topOffset = 0;
    int32_t quadWidth = 0; // 0 x 0 for a blank glyph: nothing is drawn
    int32_t quadHeight = 0;
    int32_t references = 0;
};

class CHUDFont {
public:
    static constexpr int32_t kPageSize = 512;
    static constexpr size_t kMaxPages = 10;

    // Loads at once (see Load); CHUDRes keeps the font only when loaded.
    CHUDFont(const char* faceName, int32_t size, int italic, int bold, int32_t renderMode);
    ~CHUDFont();
    CHUDFont(const CHUDFont&) = delete;
    CHUDFont& operator=(const CHUDFont&) = delete;

    // Acquires the face and sizes it (rendering a space); 1, or 0.
    int Load(const char* faceName, int32_t size, int italic, int bold, int32_t renderMode);
    bool IsLoaded() const { return m_bLoaded != 0; }

    // The glyph with one more reference: rendered into a reused or a new
    // cell on first use, a blank glyph (a cell wide, no picture) when that
    // fails. Null only when not even a blank entry could be made.
    HUDGlyphInfo* GetGlyph(char16_t character);
    // One reference less; the glyph stays cached until the next purge.
    void ReleaseGlyph(char16_t character);
    // GetGlyph and ReleaseGlyph for each of count characters under one
    // lock, for a text's characters taken or given back together.
    void GetGlyphs(const char16_t* characters, size_t count, HUDGlyphInfo** glyphs);
    void ReleaseGlyphs(const char16_t* characters, size_t count);
    // The advances of the characters (0 where not even a blank glyph could
    // be made), under one lock: glyphs are rendered as GetGlyph renders
    // them, but no reference is kept.
    void MeasureAdvances(const char16_t* text, size_t count, int32_t* advances);
    // Moves every unreferenced glyph from the map to the end of the reuse
    // list (blank glyphs, which have no cell, are deleted).
    void Purge();
    // Releases the pages, deletes every glyph and gives the face back.
    void Release();

    int32_t GetSize() const { return m_Size; }
    int32_t GetLineHeight() const { return m_LineHeight; }
    int32_t GetAscender() const { return m_Ascender; }
    int32_t GetDescender() const { return m_Descender; }
    int32_t GetUnderlineOffset() const { return m_UnderlineOffset; }
    int32_t GetStrikeOffset() const { return m_StrikeOffset; }
    int32_t GetLineThickness() const { return m_LineThickness; }
    int32_t GetCellWidth() const { return m_CellWidth; }
    int32_t GetCellHeight() const { return m_CellHeight; }
    int IsItalic() const { return m_bItalic; }
    int IsBold() const { return m_bBold; }
    int32_t GetRenderMode() const { return m_RenderMode; }
    int32_t GetPageCount() const;
    CHUDFontFace* GetFace() const { return m_pFace; }

    // Tests and the test bed: the glyph whose cell on that page holds the
    // texel (x, y), copied; false when none does.
    bool FindGlyphAt(HTEXTURE page, int32_t x, int32_t y, HUDGlyphInfo& glyph) const;
    size_t GetReuseCount() const;

private:
    // A glyph new to the map (a blank one when rendering fails), no
    // reference set; under the lock.
    HUDGlyphInfo* Render(char16_t character);
    HUDGlyphInfo* RenderNewCell(char16_t character);
    HUDGlyphInfo* RenderReusedCell(char16_t character);
    // GetGlyph and ReleaseGlyph under the lock.
    HUDGlyphInfo* TakeGlyph(char16_t character);
    void GiveGlyph(char16_t character);
    bool AddPage();
    // Writes the face's last bitmap at (x, y) of the open page, cut at the
    // page's edges.
    static void WriteBitmap(uint16_t* texels, int32_t x, int32_t y, const struct HUDGlyphBitmap& bitmap);

    CHUDFontFace* m_pFace = nullptr;
    std::vector<HTEXTURE> m_Pages;
    HTEXTURE m_hCurrentPage = nullptr;
    uint16_t* m_pPagePixels = nullptr;
    int32_t m_CursorX = 1;
    int32_t m_CursorY = 1;
    int32_t m_CellWidth = 0;
    int32_t m_CellHeight = 0;
    int32_t m_Size = 0;
    int32_t m_LineHeight = 0;
    int32_t m_Ascender = 0;
    int32_t m_Descender = 0;
    int32_t m_UnderlineOffset = 0;
    int32_t m_StrikeOffset = 0;
    int32_t m_LineThickness = 1;
    int m_bItalic = 0;
    int m_bBold = 0;
    int32_t m_RenderMode = 0;
    // Enters a glyph in the map, in a node a purge left behind when there is
    // one: purges and renders come back every few minutes for as long as
    // the game runs, and cost no allocation once the map has had its size.
    void Keep(char16_t character, HUDGlyphInfo* glyph);

    using GlyphMap = std::unordered_map<char16_t, HUDGlyphInfo*>;
    GlyphMap m_Glyphs;
    std::vector<GlyphMap::node_type> m_SpareNodes;
    // Cells offered for reuse, oldest first from m_ReuseHead on.
    std::vector<HUDGlyphInfo*> m_Reuse;
    size_t m_ReuseHead = 0;
    // Blank glyphs a purge let go, for the next blank.
    std::vector<HUDGlyphInfo*> m_SpareBlanks;
    int m_bLoaded = 0;
    int m_bNeedPage = 1;
    bool m_bReleased = false;
};

// Glyph references given back in batches: the characters of one font, added
// one after another, go back under one lock (CHUDFont::ReleaseGlyphs) when
// the font changes, the batch is full, or at Flush and the end of its life.
class CHUDGlyphReturn {
public:
    CHUDGlyphReturn() = default;
    ~CHUDGlyphReturn() { Flush(); }
    CHUDGlyphReturn(const CHUDGlyphReturn&) = delete;
    CHUDGlyphReturn& operator=(const CHUDGlyphReturn&) = delete;

    void Add(CHUDFont* font, char16_t character)
    {
        if (font != m_pFont || m_Count == kCapacity) {
            Flush();
            m_pFont = font;
        }
        m_Characters[m_Count++] = character;
    }
    void Flush()
    {
        if (m_Count > 0 && m_pFont)
            m_pFont->ReleaseGlyphs(m_Characters, m_Count);
        m_Count = 0;
    }

private:
    static constexpr size_t kCapacity = 64;
    CHUDFont* m_pFont = nullptr;
    size_t m_Count = 0;
    char16_t m_Characters[kCapacity];
};
