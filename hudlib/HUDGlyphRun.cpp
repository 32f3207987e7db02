/*
 * Turns characters into textured quads for the draw batcher, either at once or through a store
 * that replays them elsewhere. A run takes its glyph and measurements when its character is set;
 * drawing then only adds offsets to an origin. Quads on one page gather in an add opened in the
 * batcher's own storage, closed when the page changes, when it is full or before a line is drawn,
 * which keeps the painting order. Stored quads stay uncut and unmoved: offset and clip are applied
 * at each replay, and the last cut result is reused while it fits.
 */
#include "HUDGlyphRun.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "HUDClient.h"
#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDStyles.h"

namespace {
// Registered by the client with the value 1: "DrawFont" other than 1 hides
// all text; "DrawFontMode" above 1 draws outlines once instead of nine times.
CHUDConsoleVariable g_DrawFont("DrawFont");
CHUDConsoleVariable g_DrawFontMode("DrawFontMode");
} // namespace

void CHUDGlyphRun::SetChar(char16_t character)
{
    CHUDFont* font = m_pFontStyle ? m_pFontStyle->font : nullptr;
    // The old reference goes back through the style set now, so the style must not change to
    // another font while a glyph is held.
    if (m_Char != 0 && m_pGlyph && font)
        font->ReleaseGlyph(m_Char);
    SetGlyph(character, font ? font->GetGlyph(character) : nullptr);
}

void CHUDGlyphRun::SetGlyph(char16_t character, HUDGlyphInfo* glyph)
{
    CHUDFont* font = m_pFontStyle ? m_pFontStyle->font : nullptr;
    m_Char = character;
    m_pGlyph = glyph;
    // The character stays recorded, so GetChar still answers, but the run takes up no space.
    if (!m_pGlyph || !font) {
        m_Size = HUD_SIZE();
        m_GlyphOffset = HUD_POSITION();
        m_QuadSize = HUD_SIZE();
        m_UnderlineY = m_StrikeY = 0;
        return;
    }
    m_Size = HUD_SIZE(m_pGlyph->advance, font->GetLineHeight());
    // The picture's top is counted from the top of the line: line height 20, topOffset -12 and
    // descender -4 put it 4 pixels below the origin.
    m_GlyphOffset = HUD_POSITION(m_pGlyph->left,
                                 font->GetLineHeight() + m_pGlyph->topOffset + font->GetDescender());
    m_QuadSize = HUD_SIZE(m_pGlyph->quadWidth, m_pGlyph->quadHeight);
    m_UnderlineY = font->GetAscender() + font->GetUnderlineOffset();
    m_StrikeY = font->GetAscender() + font->GetStrikeOffset();
}

char16_t CHUDGlyphRun::HandOverGlyph()
{
    // Worked out before the fields are cleared. A nonzero result means that style and font are set
    // and that the caller owes one release; a second call gives 0.
    const char16_t held = m_Char != 0 && m_pGlyph && m_pFontStyle && m_pFontStyle->font ? m_Char : 0;
    m_Char = 0;
    m_pGlyph = nullptr;
    return held;
}

void CHUDGlyphRun::Release()
{
    // The run is already cleared when the glyph goes back, so the destructor after an explicit
    // Release gives nothing back twice.
    if (const char16_t held = HandOverGlyph())
        m_pFontStyle->font->ReleaseGlyph(held);
}

void CHUDGlyphQuads::Keep(HTEXTURE page, const HUDTexturedQuad& quad)
{
    m_pKeep->Add(page, quad);
}

void CHUDGlyphQuads::PutMoved(HTEXTURE page, const HUDTexturedQuad* quads, int32_t count, int32_t dx, int32_t dy)
{
    // A store takes its quads singly, since each one may widen its box or start a new stretch.
    if (m_pKeep) {
        for (int32_t i = 0; i < count; ++i) {
            HUDTexturedQuad moved = quads[i];
            moved.x += dx;
            moved.y += dy;
            Keep(page, moved);
        }
        return;
    }
    // Whole stretches at once: the same adds as quad by quad.
    while (count > 0) {
        // Room comes before the free space is worked out, as it may flush and reset m_Count. With
        // 60 quads already open on the page, 100 more go as 4, 64 and 32.
        HUDTexturedQuad* room = Room(page);
        const int32_t taken = std::min(count, kCapacity - m_Count);
        CHUDDrawBatcher::CopyMoved(room, quads, taken, dx, dy);
        m_Count += taken;
        quads += taken;
        count -= taken;
    }
}

void CHUDGlyphQuads::Open(HTEXTURE page)
{
    // Put writes up to kCapacity quads into the room without asking the batcher again, so one add
    // must hold that many.
    static_assert(kCapacity <= CHUDDrawBatcher::kMostOpenText);
    m_pBatcher = GetDrawBatcher();
    m_pBatcher->SetTexture(page);
    // The batcher is given this object so that it can have the add ended before it takes anything
    // else.
    m_pRoom = m_pBatcher->OpenTextAdd(this);
    m_hPage = page;
}

void CHUDKeptGlyphQuads::Stretches::Free()
{
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<HUDTexturedQuad>().swap(quads);
    first = Page();
    std::vector<Page>().swap(later);
}

void CHUDKeptGlyphQuads::Stretches::Add(HTEXTURE page, const HUDTexturedQuad& quad)
{
    // A first stretch with count 0 means an empty store. Pages A, A, B, A become A with 2, B with
    // 1 and A with 1: the two A stretches are not merged, as that would change the painting order.
    Page* last = later.empty() ? &first : &later.back();
    if (last->count == 0) {
        last->page = page;
    } else if (last->page != page) {
        later.push_back({page, 0});
        last = &later.back();
    }
    ++last->count;
    quads.push_back(quad);
}

void CHUDKeptGlyphQuads::Reserve(const Room& room)
{
    // From a capacity of 100, a need of 110 reserves 150 and a need of 200 reserves 200.
    auto grow = [](auto& vector, size_t needed) {
        if (needed > vector.capacity())
            vector.reserve(std::max(needed, vector.capacity() + vector.capacity() / 2));
    };
    for (Stretches* stretches : {&m_Kept, &m_Cut}) {
        grow(stretches->quads, room.quads);
        // One entry per page change is enough, since the first stretch lies outside this vector.
        grow(stretches->later, room.pageChanges);
    }
}

void CHUDKeptGlyphQuads::Free()
{
    m_Kept.Free();
    m_Cut.Free();
    m_bCutKept = false;
    m_Left = m_Top = m_Right = m_Bottom = 0;
}

void CHUDKeptGlyphQuads::TrimTo(size_t quads)
{
    // Capacity is tested, not size, because Clear keeps the memory. One vector over the limit
    // frees everything, kept quads included, so they must be added again before a Draw shows
    // anything.
    if (m_Kept.quads.capacity() > quads || m_Cut.quads.capacity() > quads || m_Kept.later.capacity() > quads ||
        m_Cut.later.capacity() > quads)
        Free();
}

void CHUDKeptGlyphQuads::Add(HTEXTURE page, const HUDTexturedQuad& quad)
{
    const int64_t right = int64_t(quad.x) + quad.width;
    const int64_t bottom = int64_t(quad.y) + quad.height;
    // The first quad sets the box outright; merged with the cleared zeros, the box would stretch
    // to the text's origin. This test has to come before the quad is stored below.
    if (m_Kept.quads.empty()) {
        m_Left = quad.x;
        m_Top = quad.y;
        m_Right = right;
        m_Bottom = bottom;
    } else {
        m_Left = std::min<int64_t>(m_Left, quad.x);
        m_Top = std::min<int64_t>(m_Top, quad.y);
        m_Right = std::max(m_Right, right);
        m_Bottom = std::max(m_Bottom, bottom);
    }
    m_Kept.Add(page, quad);
    // The cut copy lacks the new quad, so it no longer counts.
    m_bCutKept = false;
}

bool CHUDKeptGlyphQuads::LieInside(const HUD_POSITION& offset, const HUD_RECT* clip) const
{
    // Touching the clip's edge is still inside: a box from 0 to 50 moved by 10 fits a clip at x 10
    // of width 50. A false result also means that clip is not null, which Put and Draw rely on
    // when they dereference it.
    return !clip || (m_Left + offset.x >= clip->x && m_Top + offset.y >= clip->y &&
                     m_Right + offset.x <= int64_t(clip->x) + clip->width &&
                     m_Bottom + offset.y <= int64_t(clip->y) + clip->height);
}

const CHUDKeptGlyphQuads::Stretches* CHUDKeptGlyphQuads::CutTo(const HUD_POSITION& offset, const HUD_RECT& clip)
{
    // Cutting the quads at the clip's place relative to them and moving the
    // result gives what cutting the moved quads gives, while every place
    // involved is a coordinate.
    auto fits = [](int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; };
    // A clip at x 100 with offset 80 lies at 20 relative to the quads, and still does after both
    // move by 5, so the earlier cut can be used again.
    const int64_t clipX = int64_t(clip.x) - offset.x;
    const int64_t clipY = int64_t(clip.y) - offset.y;
    // The box's edges stand for all the quads: when they fit after the move, so does each quad
    // within.
    if (!fits(clipX) || !fits(clipY) || !fits(m_Left + offset.x) || !fits(m_Top + offset.y) ||
        !fits(m_Right + offset.x) || !fits(m_Bottom + offset.y))
        return nullptr;
    const HUD_RECT relative(int32_t(clipX), int32_t(clipY), clip.width, clip.height);
    if (m_bCutKept && relative.x == m_CutClip.x && relative.y == m_CutClip.y && relative.width == m_CutClip.width &&
        relative.height == m_CutClip.height)
        return &m_Cut;
    m_Cut.Clear();
    m_Cut.quads.reserve(m_Kept.quads.size());
    m_Kept.ForEach([&](HTEXTURE page, const HUDTexturedQuad* quad, uint32_t count) {
        for (const HUDTexturedQuad* end = quad + count; quad != end; ++quad) {
            // The cut is written to a copy, as the kept quad must stay whole for the next clip.
            HUDTexturedQuad cut = *quad;
            // Cut as a glyph drawn afresh is: its quad on its own.
            if (CHUDDrawBatcher::ClipTexturedQuad(HUD_RECT(cut.x, cut.y, cut.width, cut.height), relative, cut))
                m_Cut.Add(page, cut);
        }
    });
    m_CutClip = relative;
    // Set even when no quad was left, so a text wholly outside its clip is not cut again at the
    // next draw.
    m_bCutKept = true;
    return &m_Cut;
}

void CHUDKeptGlyphQuads::PutMoved(const Stretches& stretches, const HUD_POSITION& offset, CHUDGlyphQuads& quads)
{
    stretches.ForEach([&](HTEXTURE page, const HUDTexturedQuad* quad, uint32_t count) {
        quads.PutMoved(page, quad, int32_t(count), offset.x, offset.y);
    });
}

void CHUDKeptGlyphQuads::Put(const HUD_POSITION& offset, const HUD_RECT* clip, CHUDGlyphQuads& quads)
{
    if (m_Kept.quads.empty())
        return;
    if (LieInside(offset, clip)) {
        PutMoved(m_Kept, offset, quads);
        return;
    }
    if (const Stretches* cut = CutTo(offset, *clip)) {
        PutMoved(*cut, offset, quads);
        return;
    }
    // Reached when CutTo found a place outside the 32-bit range: each quad is moved first and then
    // cut against the clip as given, and nothing is remembered.
    m_Kept.ForEach([&](HTEXTURE page, const HUDTexturedQuad* quad, uint32_t count) {
        for (const HUDTexturedQuad* end = quad + count; quad != end; ++quad) {
            HUDTexturedQuad moved = *quad;
            moved.x += offset.x;
            moved.y += offset.y;
            if (!CHUDDrawBatcher::ClipTexturedQuad(HUD_RECT(moved.x, moved.y, moved.width, moved.height),
                                                              *clip, moved))
                continue;
            quads.Put(page, moved);
        }
    });
}

void CHUDKeptGlyphQuads::Draw(const HUD_POSITION& offset, const HUD_RECT* clip)
{
    if (m_Kept.quads.empty())
        return;
    const Stretches* stretches = &m_Kept;
    if (!LieInside(offset, clip)) {
        stretches = CutTo(offset, *clip);
        if (!stretches) {
            // Its destructor flushes on return, which ends the last add.
            CHUDGlyphQuads quads;
            Put(offset, clip, quads);
            return;
        }
    }
    // Put into an empty CHUDGlyphQuads, each stretch (its page differs from
    // the one before: Add starts a stretch only at a change of page) goes
    // to the batcher in adds of up to kCapacity quads, in order.
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    stretches->ForEach([&](HTEXTURE page, const HUDTexturedQuad* quad, uint32_t count) {
        batcher->SetTexture(page);
        while (count > 0) {
            // 150 quads on one page go as 64, 64 and 22.
            const uint32_t taken = std::min<uint32_t>(count, CHUDGlyphQuads::kCapacity);
            batcher->AddTextQuadsMoved(quad, int32_t(taken), offset.x, offset.y);
            quad += taken;
            count -= taken;
        }
    });
}

void CHUDGlyphQuads::Flush()
{
    // An add opened but left empty would not be closed here, so whoever calls Room must write at
    // least one quad.
    if (m_Count == 0)
        return;
    // Cleared first: the batcher may ask an owner to end its add only once.
    const int32_t count = m_Count;
    m_Count = 0;
    m_pRoom = nullptr;
    m_pBatcher->CloseTextAdd(count);
}

HUDTexturedQuad CHUDGlyphRun::GlyphQuadAt(int32_t x, int32_t y, uint32_t color) const
{
    HUDTexturedQuad quad;
    quad.x = x + m_GlyphOffset.x;
    quad.y = y + m_GlyphOffset.y;
    quad.width = m_QuadSize.width;
    quad.height = m_QuadSize.height;
    quad.u = m_pGlyph->u;
    quad.v = m_pGlyph->v;
    quad.uExtent = m_pGlyph->uExtent;
    quad.vExtent = m_pGlyph->vExtent;
    quad.color = color;
    return quad;
}

size_t CHUDGlyphRun::MostUncutQuads() const
{
    if (!m_pGlyph)
        return 0;
    // Nine outline copies and the coloured glyph. The plain outline puts only two, but the
    // settings are not known here. Outline is tested first because DrawClipped leaves out the
    // shadow when there is one.
    if (m_pFontStyle && m_pFontStyle->outline)
        return 10;
    return m_pFontStyle && m_pFontStyle->shadow ? 2 : 1;
}

void CHUDGlyphRun::PutGlyph(int32_t x, int32_t y, uint32_t color, const HUD_RECT* clip, CHUDGlyphQuads& quads) const
{
    if (!m_pGlyph)
        return;
    HUDTexturedQuad quad = GlyphQuadAt(x, y, color);
    // Without this format bit the clip is ignored and the quad goes out whole, whatever its size.
    if (m_Format & kFormatClip) {
        // Inside the clip a quad is kept as it is when at least a pixel.
        if (clip ? !CHUDDrawBatcher::ClipTexturedQuad(HUD_RECT(quad.x, quad.y, quad.width, quad.height), *clip, quad)
                 : quad.width < 1 || quad.height < 1)
            return;
    }
    quads.Put(m_pGlyph->page, quad);
}

void CHUDGlyphRun::PutLine(int32_t x, int32_t y, int32_t thickness, uint32_t color, const HUD_RECT* clip) const
{
    HUDFlatQuad line;
    line.x = x;
    line.y = y;
    line.width = m_QuadSize.width;
    line.height = thickness;
    line.color = color;
    if ((m_Format & kFormatClip) && !clip) {
        if (line.width < 1 || line.height < 1)
            return;
    } else if (m_Format & kFormatClip) {
        HUD_RECT cut;
        if (!CHUDDrawBatcher::IntersectRect(HUD_RECT(line.x, line.y, line.width, line.height), *clip, cut))
            return;
        line.x = cut.x;
        line.y = cut.y;
        line.width = cut.width;
        line.height = cut.height;
    }
    GetDrawBatcher()->AddQuads(&line, 1);
}

void CHUDGlyphRun::PutLines(int32_t x, int32_t y, int32_t grow, uint32_t color, const HUD_RECT* clip,
                            CHUDGlyphQuads& quads) const
{
    if (!(m_Format & (kFormatUnderline | kFormatStrike)))
        return;
    // Placed after the format test, so a run without lines leaves the add open and its neighbours
    // can still share it.
    quads.Flush();
    const int32_t thickness = m_pFontStyle && m_pFontStyle->font ? m_pFontStyle->font->GetLineThickness() : 1;
    // With grow 1, a line at y 18 of thickness 2 becomes y 17 and thickness 4, showing one pixel
    // above and below the coloured line drawn later.
    if (m_Format & kFormatUnderline)
        PutLine(x, y + m_UnderlineY - grow, thickness + 2 * grow, color, clip);
    if (m_Format & kFormatStrike)
        PutLine(x, y + m_StrikeY - grow, thickness + 2 * grow, color, clip);
}

CHUDGlyphRun::DrawSettings CHUDGlyphRun::ReadDrawSettings()
{
    // Only the drawing thread reads them, as only it uses the batcher.
    static uint64_t readInPass = 0;
    static DrawSettings settings;
    const uint64_t pass = GetDrawBatcher()->GetPass();
    if (pass != readInPass) {
        float value = 0.0f;
        // A variable that cannot be read changes nothing: text shows and outlines take nine
        // copies.
        settings.hidden = g_DrawFont.Read(value) && value != 1.0f;
        settings.plainOutline = g_DrawFontMode.Read(value) && value > 1.0f;
        readInPass = pass;
    }
    return settings;
}

void CHUDGlyphRun::DrawClipped(const HUD_POSITION& origin, const HUD_RECT* clip, const DrawSettings& settings,
                               CHUDGlyphQuads& quads)
{
    if (settings.hidden)
        return;
    const bool plain = settings.plainOutline;
    const bool outline = m_pFontStyle && m_pFontStyle->outline;
    const bool shadow = m_pFontStyle && m_pFontStyle->shadow;

    if (outline) {
        if (plain) {
            PutGlyph(origin.x, origin.y, m_ShadowColor, clip, quads);
        } else if (m_pGlyph && m_QuadSize.width >= 1 && m_QuadSize.height >= 1 &&
                   (!(m_Format & kFormatClip) || !clip ||
                    CHUDDrawBatcher::IsInside(HUD_RECT(origin.x + m_GlyphOffset.x - 1, origin.y + m_GlyphOffset.y - 1,
                                                       m_QuadSize.width + 2, m_QuadSize.height + 2),
                                              *clip))) {
            // The nine copies cover the glyph grown by a pixel each way:
            // inside the clip, none needs cutting.
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    quads.Put(m_pGlyph->page, GlyphQuadAt(origin.x + dx, origin.y + dy, m_ShadowColor));
        } else {
            // Copies near the clip's edge are cut one by one. A run without a glyph also comes
            // here, and PutGlyph then puts nothing.
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    PutGlyph(origin.x + dx, origin.y + dy, m_ShadowColor, clip, quads);
        }
        // The outline's lines go out before the coloured glyph, so they cannot cover it.
        PutLines(origin.x, origin.y, 1, m_ShadowColor, clip, quads);
    } else if (shadow) {
        const int32_t sx = origin.x + m_pFontStyle->shadowX;
        const int32_t sy = origin.y + m_pFontStyle->shadowY;
        PutGlyph(sx, sy, m_ShadowColor, clip, quads);
        PutLines(sx, sy, 0, m_ShadowColor, clip, quads);
    }
    // Colour comes last, over the outline or shadow and their lines.
    PutGlyph(origin.x, origin.y, m_Color, clip, quads);
    PutLines(origin.x, origin.y, 0, m_Color, clip, quads);
}
