// CHUDGlyphRun: one character of a text. It draws the cached glyph picture
// tinted with a colour, with an optional drop shadow or outline and optional
// underline and strike-through lines. Runs are pool elements
// (CHUDSystem::AllocGlyphRun) and hold one reference to their glyph.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDDrawRecords.h"
#include "HUDGeometry.h"
#include "ilttexinterface.h"

struct HUDGlyphInfo;
struct HUDFontStyle;
class CHUDDrawBatcher;
class CHUDKeptGlyphQuads;

// The glyph quads of one text on their way to the draw batcher: quads put
// one after another on the same glyph page go to it as one add, written
// straight into its storage (CHUDDrawBatcher::OpenTextAdd). Within an add
// the batcher keeps the order, so a copy put later still lies over one put
// earlier; a text needs one depth step per page change, not one per quad.
// Anything else added to the batcher between two glyphs (a line, a
// selection) ends the add first, so that it lies between them.
class CHUDGlyphQuads {
public:
    CHUDGlyphQuads() {}
    // Quads put go to keep instead of the batcher (a text keeping its
    // draw; never one with lines, which go to the batcher between glyphs).
    explicit CHUDGlyphQuads(CHUDKeptGlyphQuads* keep) : m_pKeep(keep) {}
    ~CHUDGlyphQuads() { Flush(); }
    CHUDGlyphQuads(const CHUDGlyphQuads&) = delete;
    CHUDGlyphQuads& operator=(const CHUDGlyphQuads&) = delete;

    void Put(HTEXTURE page, const HUDTexturedQuad& quad)
    {
        if (m_pKeep) {
            Keep(page, quad);
            return;
        }
        HUDTexturedQuad* room = Room(page);
        *room = quad;
        ++m_Count;
    }
    // Puts count quads on one page, each moved by (dx, dy), as Put one
    // after another would.
    void PutMoved(HTEXTURE page, const HUDTexturedQuad* quads, int32_t count, int32_t dx, int32_t dy);
    // Ends the add: what was put is the batcher's.
    void Flush();

    // The most quads one add to the batcher carries.
    static constexpr int32_t kCapacity = 64;

private:
    void Keep(HTEXTURE page, const HUDTexturedQuad& quad);
    // Where the next quad on the page goes: an add is ended when full or
    // of another page, and one opened when none is.
    HUDTexturedQuad* Room(HTEXTURE page)
    {
        if (m_Count == kCapacity || (m_Count > 0 && page != m_hPage))
            Flush();
        if (m_Count == 0)
            Open(page);
        return m_pRoom + m_Count;
    }
    void Open(HTEXTURE page);

    CHUDKeptGlyphQuads* m_pKeep = nullptr;
    // The open add's room in the batcher and how much of it is written.
    CHUDDrawBatcher* m_pBatcher = nullptr;
    HUDTexturedQuad* m_pRoom = nullptr;
    int32_t m_Count = 0;
    HTEXTURE m_hPage = nullptr;
};

// The glyph quads of one draw of a text, kept in the text's own coordinates
// to be drawn again at another place: the quads in the order they were put
// and, for each stretch of them on one glyph page, that page. Put again in
// that order, they reach the batcher in the same adds as the first time.
// Clearing keeps the memory for the next draw.
//
// A draw crossing its clip's edge cuts the quads there. A cut depends only
// on where the clip lies relative to the quads, so the quads as cut for the
// last such clip are kept beside them and put again while that relative
// clip stays (a bubble or a scrolled log moving with its clip): Clear, Add
// and Free drop them, as does a draw against another relative clip.
class CHUDKeptGlyphQuads {
public:
    void Clear()
    {
        m_Kept.Clear();
        m_Cut.Clear();
        m_bCutKept = false;
        m_Left = m_Top = m_Right = m_Bottom = 0;
    }
    // Gives the memory back as well.
    void Free();
    // Free, when the room grown (kept or as cut) is for more than quads: a
    // store kept from draw to draw keeps no more than a usual content's.
    void TrimTo(size_t quads);
    void Add(HTEXTURE page, const HUDTexturedQuad& quad);
    // Makes room for the quads as cut (never more than are kept), so that
    // a draw across the clip takes no memory: for quads kept on an event
    // that often lie across their clip (a chat log's lines, a bubble's).
    void ReserveCut() { m_Cut.quads.reserve(m_Kept.quads.size()); }
    // What a keep may put at most: quads, and page changes between them.
    struct Room {
        size_t quads = 0;
        size_t pageChanges = 0;
        HTEXTURE lastPage = nullptr;

        // count quads, all on page, put after the others.
        void Add(HTEXTURE page, size_t count)
        {
            if (count == 0)
                return;
            if (quads > 0 && page != lastPage)
                ++pageChanges;
            lastPage = page;
            quads += count;
        }
    };
    // Makes room for a keep of up to room, kept and as cut, grown by at
    // least half again when it grows: a keep within it then takes no memory
    // (a bubble's window drawn first long after its line came).
    void Reserve(const Room& room);
    // Puts every quad moved by offset; with a clip, each quad crossing its
    // edge is cut to it (the quads were kept uncut) and one outside is left
    // out. When the box of all of them lies inside, none is looked at alone.
    void Put(const HUD_POSITION& offset, const HUD_RECT* clip, CHUDGlyphQuads& quads);
    // Put as a draw of its own (with nothing put before or after it): the
    // same adds reach the batcher, and the quads are moved as the batcher
    // copies them, not copied twice.
    void Draw(const HUD_POSITION& offset, const HUD_RECT* clip);
    // Starts reading the kept quads into the cache, for a Draw or Put soon
    // after: each text's quads lie in their own block, which a frame of
    // many texts finds evicted since the last frame, and one wait for all
    // its lines beats a wait for each.
    void Prefetch() const
    {
        const char* line = reinterpret_cast<const char*>(m_Kept.quads.data());
        const char* const end = line + m_Kept.quads.size() * sizeof(HUDTexturedQuad);
        for (int lines = 0; line < end && lines < kMostPrefetchedLines; line += kCacheLine, ++lines)
            __builtin_prefetch(line);
    }

private:
    static constexpr int kCacheLine = 64;
    static constexpr int kMostPrefetchedLines = 32;
    struct Page {
        HTEXTURE page = nullptr;
        uint32_t count = 0;
    };
    // Quads with their stretches: the first stretch here (most texts keep
    // quads of one glyph page, and a draw then reads nothing from another
    // block), the others after it.
    struct Stretches {
        std::vector<HUDTexturedQuad> quads;
        Page first;
        std::vector<Page> later;

        void Clear()
        {
            quads.clear();
            first = Page();
            later.clear();
        }
        void Free();
        void Add(HTEXTURE page, const HUDTexturedQuad& quad);
        // Calls visit(page, first quad, count) for each stretch, in order.
        template <typename Visit>
        void ForEach(Visit visit) const
        {
            const HUDTexturedQuad* quad = quads.data();
            if (first.count == 0)
                return;
            visit(first.page, quad, first.count);
            quad += first.count;
            for (const Page& page : later) {
                visit(page.page, quad, page.count);
                quad += page.count;
            }
        }
    };

    // Whether all the quads, moved by offset, lie inside the clip (none).
    bool LieInside(const HUD_POSITION& offset, const HUD_RECT* clip) const;
    // The quads cut to the clip (which they cross) as m_Cut, cut again
    // only when the clip lies elsewhere relative to them; null when that
    // relative clip is out of the coordinates' range.
    const Stretches* CutTo(const HUD_POSITION& offset, const HUD_RECT& clip);
    static void PutMoved(const Stretches& stretches, const HUD_POSITION& offset, CHUDGlyphQuads& quads);

    Stretches m_Kept;
    // The edges of what the quads cover (wider than a rectangle may be).
    int64_t m_Left = 0;
    int64_t m_Top = 0;
    int64_t m_Right = 0;
    int64_t m_Bottom = 0;
    // The kept quads cut to m_CutClip (in their coordinates), when
    // m_bCutKept.
    Stretches m_Cut;
    HUD_RECT m_CutClip;
    bool m_bCutKept = false;
};

class CHUDGlyphRun {
public:
    static constexpr uint32_t kFormatClip = 0x8;
    static constexpr uint32_t kFormatUnderline = 0x2000;
    static constexpr uint32_t kFormatStrike = 0x4000;

    CHUDGlyphRun() = default;
    // Gives the glyph back (Release).
    ~CHUDGlyphRun() { Release(); }
    CHUDGlyphRun(const CHUDGlyphRun&) = delete;
    CHUDGlyphRun& operator=(const CHUDGlyphRun&) = delete;

    // Takes the character's glyph from the font style's font (which must be
    // set before) and its sizes and offsets.
    void SetChar(char16_t character);
    // SetChar on a run that holds no glyph, with the character's glyph taken
    // from the style's font already (CHUDFont::GetGlyphs, null when none):
    // the run holds that reference.
    void SetGlyph(char16_t character, HUDGlyphInfo* glyph);
    // Release, with the reference handed to the caller to give back
    // (CHUDFont::ReleaseGlyphs): the character, 0 when none was held.
    char16_t HandOverGlyph();
    char16_t GetChar() const { return m_Char; }
    // The glyph's advance and the font's line height.
    HUD_SIZE GetSize() const { return m_Size; }
    void SetColor(uint32_t color) { m_Color = color; }
    void SetShadowColor(uint32_t color) { m_ShadowColor = color; }
    void SetFormat(uint32_t format) { m_Format = format; }
    uint32_t GetFormat() const { return m_Format; }
    void SetFontStyle(const HUDFontStyle* style) { m_pFontStyle = style; }
    const HUDGlyphInfo* GetGlyph() const { return m_pGlyph; }
    // Gives the glyph back and clears the character.
    void Release();
    // What the console variables "DrawFont" and "DrawFontMode" ask of text
    // drawing: no text at all, outlines drawn once instead of nine times.
    struct DrawSettings {
        bool hidden = false;
        bool plainOutline = false;
    };
    // Read once per draw pass (CHUDDrawBatcher::GetPass), at its first ask:
    // a change of either variable shows from the next pass on.
    static DrawSettings ReadDrawSettings();
    // Draws at the origin: the picture (with its outline or shadow) and the
    // lines of the format. A text draws its runs with the settings it read
    // once for all of them.
    void Draw(const HUD_POSITION& origin, const HUD_RECT& clip) { Draw(origin, clip, ReadDrawSettings()); }
    void Draw(const HUD_POSITION& origin, const HUD_RECT& clip, const DrawSettings& settings)
    {
        CHUDGlyphQuads quads;
        Draw(origin, clip, settings, quads);
    }
    // Puts the glyph's quads with those of the runs drawn before it.
    void Draw(const HUD_POSITION& origin, const HUD_RECT& clip, const DrawSettings& settings, CHUDGlyphQuads& quads)
    {
        DrawClipped(origin, &clip, settings, quads);
    }
    // What Draw puts when everything lies inside the clip: nothing is cut,
    // and with the clip format a quad smaller than a pixel is left out.
    void DrawUncut(const HUD_POSITION& origin, const DrawSettings& settings, CHUDGlyphQuads& quads)
    {
        DrawClipped(origin, nullptr, settings, quads);
    }
    // The most quads DrawUncut puts, with any settings: none without a
    // glyph, ten with an outline, two with a shadow, else one. All lie on
    // the glyph's page.
    size_t MostUncutQuads() const;

private:
    // Without a clip: everything lies inside it.
    void DrawClipped(const HUD_POSITION& origin, const HUD_RECT* clip, const DrawSettings& settings,
                     CHUDGlyphQuads& quads);
    // The glyph's quad drawn at (x, y), uncut; needs a glyph.
    HUDTexturedQuad GlyphQuadAt(int32_t x, int32_t y, uint32_t color) const;
    void PutGlyph(int32_t x, int32_t y, uint32_t color, const HUD_RECT* clip, CHUDGlyphQuads& quads) const;
    void PutLine(int32_t x, int32_t y, int32_t thickness, uint32_t color, const HUD_RECT* clip) const;
    // The lines of the format at an offset, optionally one pixel higher and
    // two thicker (the outline's lines), after the glyph quads put so far.
    void PutLines(int32_t x, int32_t y, int32_t grow, uint32_t color, const HUD_RECT* clip,
                  CHUDGlyphQuads& quads) const;

    HUDGlyphInfo* m_pGlyph = nullptr;
    const HUDFontStyle* m_pFontStyle = nullptr;
    uint32_t m_Format = 8;
    char16_t m_Char = 0;
    HUD_SIZE m_Size;
    HUD_POSITION m_GlyphOffset;
    HUD_SIZE m_QuadSize;
    uint32_t m_Color = 0xFFFFFFFF;
    uint32_t m_ShadowColor = 0xFF000000;
    int32_t m_UnderlineY = 0;
    int32_t m_StrikeY = 0;
};
