// CHUDText: a text a control shows. It holds one wide string, lays it out in
// a box (one line, lines broken at line feeds, or lines wrapped at the box
// width), aligns, measures and draws it, one glyph run per character. Texts
// are pool elements (CHUDSystem::AllocText); a text is used by one thread at
// a time. A text keeps the glyph quads of its last draw and draws them again
// at the next place until something changes what it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDGeometry.h"
#include "HUDGlyphRun.h"

class CHUDSystem;
struct HUDFontStyle;

// What a control without a text of its own reports as its text.
inline const std::u16string kHUDNoText;

class CHUDText {
public:
    // Format flags.
    static constexpr uint32_t kSingleLine = 0x1;
    static constexpr uint32_t kLineFeeds = 0x2;
    static constexpr uint32_t kWrap = 0x4;
    static constexpr uint32_t kClip = 0x8;
    static constexpr uint32_t kLeft = 0x80;
    static constexpr uint32_t kCenter = 0x100;
    static constexpr uint32_t kRight = 0x200;
    static constexpr uint32_t kTop = 0x400;
    static constexpr uint32_t kMiddle = 0x800;
    static constexpr uint32_t kBottom = 0x1000;
    static constexpr uint32_t kUnderline = 0x2000;
    static constexpr uint32_t kStrike = 0x4000;
    // The bits the layout depends on.
    static constexpr uint32_t kLayoutBits =
        kSingleLine | kLineFeeds | kWrap | kLeft | kCenter | kRight | kTop | kMiddle | kBottom;
    // Texts not drawn for this long give their glyph runs back.
    static constexpr uint32_t kIdleMilliseconds = 300000;

    struct Run {
        int32_t x = 0;
        int32_t y = 0;
        CHUDGlyphRun* run = nullptr;
    };
    // A line: its origin (set by the alignment), its size and its runs (a
    // range of the run list: runs of a line are consecutive).
    struct Line {
        int32_t originX = 0;
        int32_t originY = 0;
        int32_t width = 0;
        int32_t height = 0;
        uint32_t firstRun = 0;
        uint32_t runCount = 0;
    };

    CHUDText();
    ~CHUDText();
    CHUDText(const CHUDText&) = delete;
    CHUDText& operator=(const CHUDText&) = delete;

    // Owners set the font once, right after taking the text from the pool.
    void SetFont(const HUDFontStyle* style);
    int HasFont() const { return m_bHasFont; }
    const HUDFontStyle* GetFont() const { return m_pFontStyle; }
    // Assigns when the text differs (compared up to its terminator); 1.
    int SetText(const char16_t* text, int32_t length = -1);
    // The first length characters (-1: all); the runs go, the layout is due.
    void Assign(const char16_t* text, int32_t length = -1);
    const std::u16string& GetText() const { return m_Text; }
    // Controls set their caption's extent and colour on every draw, mostly
    // to what they already are: only a change leaves the header.
    void SetExtent(int32_t width, int32_t height)
    {
        if (m_Extent.width != width || m_Extent.height != height)
            ChangeExtent(width, height);
    }
    HUD_SIZE GetExtent() const { return m_Extent; }
    // A change of a layout bit makes the layout due; every run gets the word.
    void SetFormat(uint32_t format);
    uint32_t GetFormat() const { return m_Format; }
    void SetColor(uint32_t color)
    {
        if (color != m_Color)
            ChangeColor(color);
    }
    void SetShadowColor(uint32_t color);
    uint32_t GetColor() const { return m_Color; }
    // The measured size (laid out first when due).
    HUD_SIZE GetSize();
    // The advance and height of the character at that index (0, 0 outside
    // the text, and for a line feed when lines break at them).
    HUD_SIZE GetCharSize(int32_t index);
    void Draw(const HUD_POSITION& position, const HUD_RECT& clip);
    // When not drawn for more than 5 minutes (by the clock value given, or
    // now): the runs and lines go; the next draw builds them again.
    void ReleaseIfIdle();
    void ReleaseIfIdle(uint32_t now);
    // The runs and lines go, the strings are emptied.
    void Reset();

    const std::vector<Line>& GetLines() const { return m_Lines; }
    const std::vector<Run>& GetRuns() const { return m_Runs; }
    bool IsPurged() const { return m_bPurged != 0; }
    bool IsLayoutDue() const { return m_bDirty != 0; }
    // The clock value of the last draw, as its draw pass read it (of the
    // making, before the first draw).
    uint32_t GetLastDraw() const { return m_LastDraw; }

private:
    void ChangeExtent(int32_t width, int32_t height);
    void ChangeColor(uint32_t color);
    friend class CHUDSystem;
    friend class CHUDSpareTextStores;

    void BuildRuns();
    void ReleaseRuns();
    // The kept quads no longer show the text: every change of the runs, the
    // layout, the format, the colours or the font calls it.
    void DropKeptQuads() { m_bKept = 0; }
    void KeepQuads(const CHUDGlyphRun::DrawSettings& settings);
    void Layout();
    void AlignLines();

    HUD_SIZE m_Extent;
    HUD_SIZE m_Size;
    uint32_t m_Format = kClip;
    const HUDFontStyle* m_pFontStyle = nullptr;
    std::u16string m_Text;
    uint8_t m_bPurged = 0;
    std::vector<Run> m_Runs;
    std::vector<Line> m_Lines;
    int32_t m_bHasFont = 0;
    int32_t m_bDirty = 1;
    uint32_t m_Color = 0xFFFFFFFF;
    uint32_t m_ShadowColor = 0xFF000000;
    uint32_t m_LastDraw = 0;
    // The glyph quads of the last draw at (0, 0), as it was with the draw
    // settings it read. A run holds a reference to its glyph, and a font
    // re-renders only cells of glyphs nobody holds (after a purge), so the
    // glyphs of the kept runs keep their pages and pictures meanwhile.
    CHUDKeptGlyphQuads m_KeptQuads;
    uint8_t m_bKept = 0;
    uint8_t m_bKeptPlainOutline = 0;
    // The HUD system's list of live texts, which it keeps.
    CHUDSystem* m_pLiveOwner = nullptr;
    CHUDText* m_pLivePrev = nullptr;
    CHUDText* m_pLiveNext = nullptr;
};

// The memory of texts given back (their run, line and kept-quad lists,
// emptied), handed on to the texts made next: a window that makes its short
// texts anew at each refill (the slot counts of a bag the server refills)
// lays them out again without taking memory. Only short texts' lists are
// kept, and at most kStores of them; the HUD system holds one.
class CHUDSpareTextStores {
public:
    static constexpr size_t kStores = 256;
    // Runs of the longest text whose lists are kept.
    static constexpr size_t kMostRuns = 32;

    CHUDSpareTextStores() : m_Stores(kStores) {}
    // A text about to be destroyed leaves its lists here (its runs given back
    // first).
    void Keep(CHUDText& text);
    // A text just made takes the lists kept last.
    void Give(CHUDText& text);
    size_t Count() const { return m_Count; }

private:
    struct Store {
        std::vector<CHUDText::Run> runs;
        std::vector<CHUDText::Line> lines;
        CHUDKeptGlyphQuads kept;
    };
    std::vector<Store> m_Stores;
    size_t m_Count = 0;
};
