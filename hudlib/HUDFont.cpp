/*
 * Serves glyphs from a map and renders a missing one on its first request, into a fixed cell of a
 * texture page. Render takes the oldest purged cell when one waits and the next free cell at the
 * cursor otherwise; if that fails, it enters a blank glyph instead. GetGlyph, ReleaseGlyph and
 * their batch forms take the font lock once and pass on to TakeGlyph and GiveGlyph, which rely on
 * it being held. Load must come before rendering, since it sets the face and the cell size by
 * which pages are divided.
 */
#include "HUDFont.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "HUDFontFace.h"
#include "HUDFontFaceCache.h"
#include "HUDLock.h"
#include "HUDSystem.h"

namespace {

// What an empty texel holds in a reused cell. The gray value equals what WriteBitmap stores for
// coverage 0, so cleared texels match the empty ones of the new picture.
constexpr uint16_t kClearedMono = 0x0000;
constexpr uint16_t kClearedGray = 0x0FFF;

// The half aims at the texel's centre: position 1 gives 1.5 / 512, not the border between two
// texels.
float TexelCoordinate(int32_t position)
{
    return (float(position) + 0.5f) / float(CHUDFont::kPageSize);
}

} // namespace

CHUDFont::CHUDFont(const char* faceName, int32_t size, int italic, int bold, int32_t renderMode)
{
    Load(faceName, size, italic, bold, renderMode);
}

CHUDFont::~CHUDFont()
{
    Release();
}

int CHUDFont::Load(const char* faceName, int32_t size, int italic, int bold, int32_t renderMode)
{
    CHUDFontFaceCache* cache = GetFontFaceCache();
    CHUDFontFace* face = cache->Acquire(faceName);
    if (!face)
        return 0;
    // Stored before the test render, so that Release gives the face back even when the rest of
    // Load fails.
    m_pFace = face;
    CHUDLockGuard guard(cache->m_pLock);
    // Rendering the space sets the shared face to this size. GetMetrics reads the face's current
    // size, so both stay under one lock; another font could change the size in between.
    if (!face->RenderGlyph(32, size, 0, 0, uint8_t(renderMode)))
        return 0;
    m_Size = size;
    m_bItalic = italic;
    m_bBold = bold;
    m_RenderMode = renderMode;
    HUDFontMetrics metrics;
    face->GetMetrics(metrics);
    m_CellWidth = metrics.maxAdvance;
    m_CellHeight = metrics.lineHeight;
    m_LineHeight = metrics.height;
    m_Ascender = metrics.ascent;
    m_Descender = metrics.descent;
    m_UnderlineOffset = metrics.underlineOffset;
    m_StrikeOffset = metrics.strikeOffset;
    m_LineThickness = metrics.underlineThickness;
    m_bLoaded = 1;
    return 1;
}

// Every path leaves the glyph in the map. A failed render moves neither the cursor nor the reuse
// head, so its cell stays on offer. The blank stays in the map too, so the character is not tried
// again until a purge removes it.
HUDGlyphInfo* CHUDFont::Render(char16_t character)
{
    HUDGlyphInfo* glyph = m_ReuseHead == m_Reuse.size() ? RenderNewCell(character) : RenderReusedCell(character);
    if (!glyph) {
        if (m_SpareBlanks.empty()) {
            glyph = new HUDGlyphInfo;
        } else {
            glyph = m_SpareBlanks.back();
            m_SpareBlanks.pop_back();
            *glyph = HUDGlyphInfo();
        }
        glyph->character = character;
        glyph->advance = m_CellWidth;
        glyph->lineHeight = m_CellHeight;
        Keep(character, glyph);
    }
    return glyph;
}

void CHUDFont::Keep(char16_t character, HUDGlyphInfo* glyph)
{
    if (m_SpareNodes.empty()) {
        m_Glyphs[character] = glyph;
        return;
    }
    // A key in the map is constant; it can be changed only while the node is outside.
    GlyphMap::node_type node = std::move(m_SpareNodes.back());
    m_SpareNodes.pop_back();
    node.key() = character;
    node.mapped() = glyph;
    GlyphMap::insert_return_type entered = m_Glyphs.insert(std::move(node));
    // For a character already present, insert hands the node back: the existing entry takes the
    // glyph and the node returns to the spares.
    if (!entered.inserted) {
        entered.position->second = glyph;
        m_SpareNodes.push_back(std::move(entered.node));
    }
}

HUDGlyphInfo* CHUDFont::GetGlyph(char16_t character)
{
    CHUDLockGuard guard(GetFontFaceCache()->m_pLock);
    return TakeGlyph(character);
}

HUDGlyphInfo* CHUDFont::TakeGlyph(char16_t character)
{
    auto found = m_Glyphs.find(character);
    if (found != m_Glyphs.end()) {
        ++found->second->references;
        return found->second;
    }
    HUDGlyphInfo* glyph = Render(character);
    glyph->references = 1;
    return glyph;
}

void CHUDFont::GetGlyphs(const char16_t* characters, size_t count, HUDGlyphInfo** glyphs)
{
    CHUDLockGuard guard(GetFontFaceCache()->m_pLock);
    for (size_t i = 0; i < count; ++i)
        glyphs[i] = TakeGlyph(characters[i]);
}

void CHUDFont::ReleaseGlyphs(const char16_t* characters, size_t count)
{
    CHUDLockGuard guard(GetFontFaceCache()->m_pLock);
    for (size_t i = 0; i < count; ++i)
        GiveGlyph(characters[i]);
}

void CHUDFont::MeasureAdvances(const char16_t* text, size_t count, int32_t* advances)
{
    CHUDLockGuard guard(GetFontFaceCache()->m_pLock);
    // Plain letters come again and again: their advances are kept here.
    constexpr char16_t kKept = 128;
    int32_t kept[kKept];
    // -1 marks a letter not measured yet, so an advance of 0 still counts as known. In "aba" the
    // second a comes from kept[97] without a map lookup.
    std::fill(std::begin(kept), std::end(kept), -1);
    for (size_t i = 0; i < count; ++i) {
        const char16_t character = text[i];
        if (character < kKept && kept[character] >= 0) {
            advances[i] = kept[character];
            continue;
        }
        auto found = m_Glyphs.find(character);
        HUDGlyphInfo* glyph = found != m_Glyphs.end() ? found->second : nullptr;
        if (!glyph) {
            glyph = Render(character);
            // The glyph stays cached but unreferenced, so the next purge may take its cell.
            glyph->references = 0;
        }
        advances[i] = glyph->advance;
        if (character < kKept)
            kept[character] = glyph->advance;
    }
}

void CHUDFont::ReleaseGlyph(char16_t character)
{
    CHUDLockGuard guard(GetFontFaceCache()->m_pLock);
    GiveGlyph(character);
}

// An unknown character or a count already at 0 is ignored, so the count never goes negative here.
void CHUDFont::GiveGlyph(char16_t character)
{
    auto found = m_Glyphs.find(character);
    if (found != m_Glyphs.end() && found->second->references > 0)
        --found->second->references;
}

void CHUDFont::Purge()
{
    CHUDLockGuard guard(GetFontFaceCache()->m_pLock);
    for (auto it = m_Glyphs.begin(); it != m_Glyphs.end();) {
        HUDGlyphInfo* glyph = it->second;
        if (glyph->references != 0) {
            ++it;
            continue;
        }
        // A blank glyph owns no cell: it cannot be offered for reuse.
        if (glyph->page) {
            // The cells taken already leave room at the front.
            if (m_ReuseHead > 0 && m_Reuse.size() == m_Reuse.capacity()) {
                // Shifting out the taken entries avoids growing the list. With capacity and size
                // 100 and the head at 40, 60 entries remain and 40 places are free again.
                m_Reuse.erase(m_Reuse.begin(), m_Reuse.begin() + std::ptrdiff_t(m_ReuseHead));
                m_ReuseHead = 0;
            }
            m_Reuse.push_back(glyph);
        } else {
            m_SpareBlanks.push_back(glyph);
        }
        // The iterator steps on before the node leaves the map; the node itself is kept for Keep
        // to fill again.
        m_SpareNodes.push_back(m_Glyphs.extract(it++));
    }
}

void CHUDFont::Release()
{
    if (m_bReleased)
        return;
    m_bReleased = true;
    for (HTEXTURE page : m_Pages)
        GetHUDSystem()->ReleaseTexture(page);
    m_Pages.clear();
    m_hCurrentPage = nullptr;
    for (auto& [character, glyph] : m_Glyphs)
        delete glyph;
    m_Glyphs.clear();
    // Entries before the head were handed out again and belong to the map or to a later entry.
    // Starting at 0 would delete them twice.
    for (size_t i = m_ReuseHead; i < m_Reuse.size(); ++i)
        delete m_Reuse[i];
    m_Reuse.clear();
    m_ReuseHead = 0;
    for (HUDGlyphInfo* glyph : m_SpareBlanks)
        delete glyph;
    m_SpareBlanks.clear();
    m_SpareNodes.clear();
    if (m_pFace) {
        // Find, unlike Get, makes no new cache. When it returns null the cache is gone and has
        // deleted its faces itself.
        if (CHUDFontFaceCache* cache = FindFontFaceCache())
            cache->Release(m_pFace);
    }
    m_pFace = nullptr;
}

int32_t CHUDFont::GetPageCount() const
{
    return int32_t(m_Pages.size());
}

// False when the page limit is reached or the texture cannot be made. m_bNeedPage then stays set,
// so the next new cell asks again.
bool CHUDFont::AddPage()
{
    if (m_Pages.size() >= kMaxPages)
        return false;
    // A new page starts all zero, which is why RenderNewCell writes without clearing its cell
    // first.
    const std::vector<uint16_t> zeros(size_t(kPageSize) * kPageSize, 0);
    HTEXTURE page = GetHUDSystem()->CreateTexture(kPageSize, kPageSize, zeros.data(), 2);
    if (!page)
        return false;
    m_Pages.push_back(page);
    m_hCurrentPage = page;
    // Room for every cell of the pages in the lists a purge fills, so that
    // purging allocates nothing.
    const size_t cells = size_t(kPageSize / std::max(m_CellWidth + 3, 1) + 1) *
                         size_t(kPageSize / std::max(m_CellHeight + 3, 1) + 1);
    // For a 20 x 30 cell this reserves (512 / 23 + 1) * (512 / 33 + 1) = 23 * 16 = 368 places a
    // page, a little more than the 22 * 15 cells the cursor reaches.
    m_Reuse.reserve(cells * m_Pages.size());
    m_SpareNodes.reserve(cells * m_Pages.size());
    m_CursorX = 1;
    m_CursorY = 1;
    m_bNeedPage = 0;
    return true;
}

// Bitmaps of a depth other than 1 or 8 bits are left undrawn. Positions are summed in 64 bits, so
// a large offset is cut at the page's edge instead of wrapping around.
void CHUDFont::WriteBitmap(uint16_t* texels, int32_t x, int32_t y, const HUDGlyphBitmap& bitmap)
{
    if (!bitmap.buffer || (bitmap.bitsPerPixel != 1 && bitmap.bitsPerPixel != 8))
        return;
    const int64_t stride = bitmap.pitch < 0 ? -int64_t(bitmap.pitch) : int64_t(bitmap.pitch);
    for (int32_t row = 0; row < bitmap.rows; ++row) {
        const int64_t ty = int64_t(y) + row;
        if (ty < 0 || ty >= kPageSize)
            continue;
        // A negative pitch stores the rows bottom first.
        const uint8_t* line = bitmap.buffer + (bitmap.pitch >= 0 ? row : bitmap.rows - 1 - row) * stride;
        uint16_t* out = texels + ty * kPageSize;
        for (int32_t column = 0; column < bitmap.width; ++column) {
            const int64_t tx = int64_t(x) + column;
            if (tx < 0 || tx >= kPageSize)
                continue;
            if (bitmap.bitsPerPixel == 1) {
                // The leftmost pixel is the highest bit: column 10 tests byte 1 with mask 0x20.
                // Clear bits write nothing, so the cell must be empty beforehand.
                if (line[column >> 3] & (0x80 >> (column & 7)))
                    out[tx] = 0xFFFF;
            } else {
                // Coverage ends up in the top four bits and the rest are ones: 0x8A becomes 0x8A00
                // | 0x0FFF = 0x8FFF.
                out[tx] = uint16_t(uint16_t(line[column]) << 8 | 0x0FFF);
            }
        }
    }
}

// The bitmap is fetched before a page is made or opened, so a character that cannot be rendered
// uses up no space.
HUDGlyphInfo* CHUDFont::RenderNewCell(char16_t character)
{
    if (!m_pFace || !m_pFace->RenderGlyph(uint16_t(character), m_Size, m_bItalic, m_bBold, uint8_t(m_RenderMode)))
        return nullptr;
    HUDGlyphBitmap bitmap;
    if (!m_pFace->GetGlyphBitmap(bitmap))
        return nullptr;
    // Pages are made only when a cell is needed, the first one included.
    if (m_bNeedPage && !AddPage())
        return nullptr;
    CHUDSystem* system = GetHUDSystem();
    m_pPagePixels = static_cast<uint16_t*>(system->BeginTextureWrite(m_hCurrentPage));
    if (!m_pPagePixels)
        return nullptr;
    WriteBitmap(m_pPagePixels, m_CursorX, m_CursorY, bitmap);

    auto* glyph = new HUDGlyphInfo;
    glyph->character = character;
    glyph->cellX = m_CursorX;
    glyph->cellY = m_CursorY;
    glyph->advance = bitmap.advance;
    glyph->lineHeight = bitmap.lineHeight;
    glyph->quadWidth = bitmap.advance;
    glyph->quadHeight = bitmap.lineHeight;
    glyph->left = bitmap.left;
    glyph->topOffset = bitmap.top;
    glyph->u = TexelCoordinate(m_CursorX);
    glyph->v = TexelCoordinate(m_CursorY);
    glyph->uExtent = float(bitmap.advance) / float(kPageSize);
    glyph->vExtent = float(bitmap.lineHeight) / float(kPageSize);
    glyph->page = m_hCurrentPage;
    Keep(character, glyph);

    system->EndTextureWrite(m_hCurrentPage);
    m_pPagePixels = nullptr;

    m_CursorX += m_CellWidth + 3;
    // Wraps when another cell would not fit. With width 20 the cursor goes from 484 to 507, and
    // 507 + 24 exceeds 512, so the next cell starts a new row at 1.
    if (m_CursorX + m_CellWidth + 4 > kPageSize) {
        m_CursorY += m_CellHeight + 3;
        m_CursorX = 1;
        if (m_CursorY + m_CellHeight + 4 > kPageSize) {
            m_bNeedPage = 1;
            // Only the cursor leaves the full page; m_Pages still holds it for its glyphs and for
            // Release.
            m_hCurrentPage = nullptr;
            m_CursorX = 1;
            m_CursorY = 1;
        }
    }
    return glyph;
}

// Overwrites the record of the oldest purged glyph. Its page, cell position, u and v still hold,
// so they are not set again. Failures return before the head moves.
HUDGlyphInfo* CHUDFont::RenderReusedCell(char16_t character)
{
    if (!m_pFace || !m_pFace->RenderGlyph(uint16_t(character), m_Size, m_bItalic, m_bBold, uint8_t(m_RenderMode)))
        return nullptr;
    HUDGlyphBitmap bitmap;
    if (!m_pFace->GetGlyphBitmap(bitmap))
        return nullptr;
    HUDGlyphInfo* glyph = m_Reuse[m_ReuseHead];
    CHUDSystem* system = GetHUDSystem();
    auto* texels = static_cast<uint16_t*>(system->BeginTextureWrite(glyph->page));
    if (!texels)
        return nullptr;
    // The whole cell is cleared first, because a smaller picture would leave parts of the old one
    // visible around it.
    const uint16_t cleared = bitmap.bitsPerPixel == 8 ? kClearedGray : kClearedMono;
    for (int32_t row = 0; row < m_CellHeight; ++row) {
        const int64_t ty = int64_t(glyph->cellY) + row;
        if (ty < 0 || ty >= kPageSize)
            continue;
        for (int32_t column = 0; column < m_CellWidth; ++column) {
            const int64_t tx = int64_t(glyph->cellX) + column;
            if (tx >= 0 && tx < kPageSize)
                texels[ty * kPageSize + tx] = cleared;
        }
    }
    WriteBitmap(texels, glyph->cellX, glyph->cellY, bitmap);
    // Once the last waiting cell is taken the list is emptied, so the next purge fills it from the
    // front.
    if (++m_ReuseHead == m_Reuse.size()) {
        m_Reuse.clear();
        m_ReuseHead = 0;
    }
    glyph->character = character;
    glyph->advance = bitmap.advance;
    glyph->lineHeight = bitmap.lineHeight;
    glyph->quadWidth = bitmap.advance;
    glyph->quadHeight = bitmap.lineHeight;
    glyph->left = bitmap.left;
    glyph->topOffset = bitmap.top;
    glyph->uExtent = float(bitmap.advance) / float(kPageSize);
    glyph->vExtent = float(bitmap.lineHeight) / float(kPageSize);
    Keep(character, glyph);
    system->EndTextureWrite(glyph->page);
    return glyph;
}

bool CHUDFont::FindGlyphAt(HTEXTURE page, int32_t x, int32_t y, HUDGlyphInfo& found) const
{
    CHUDLockGuard guard(GetFontFaceCache()->m_pLock);
    for (const auto& [character, glyph] : m_Glyphs) {
        // The second test keeps blank glyphs out when the page asked for is null.
        if (glyph->page != page || !glyph->page)
            continue;
        // The cell includes the three texels of spacing: at width 20 a cell at 1 covers 1 to 23,
        // and the next starts at 24.
        if (x >= glyph->cellX && x < glyph->cellX + m_CellWidth + 3 && y >= glyph->cellY &&
            y < glyph->cellY + m_CellHeight + 3) {
            found = *glyph;
            return true;
        }
    }
    return false;
}

size_t CHUDFont::GetReuseCount() const
{
    CHUDLockGuard guard(GetFontFaceCache()->m_pLock);
    return m_Reuse.size() - m_ReuseHead;
}
