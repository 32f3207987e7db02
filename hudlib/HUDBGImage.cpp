/*
 * Turns a texture set, a state and a size into one textured quad for the draw batcher. Setters
 * only mark the picture dirty; the next Draw or GetQuad goes through Prepare, which resolves the
 * state's piece and cuts the quad to the clip. DrawChanged keeps that quad, and the inline Draw
 * adds it again while nothing it depends on has changed.
 */
#include "HUDBGImage.h"

#include "HUDDrawBatcher.h"
#include "HUDRes.h"
#include "HUDSystem.h"

namespace {

// The normal state's piece gives the size whatever state is set, so changing state does not resize
// the picture.
HUD_SIZE NaturalSize(const HUDBGTextureSet& set)
{
    HUD_SIZE size(set.states[kStateNormal].width, set.states[kStateNormal].height);
    GetHUDSystem()->ScalePoint(size);
    return size;
}

} // namespace

CHUDBGImage::CHUDBGImage()
{
    m_Quad.color = 0xFFFFFFFF;
    Reset();
}

void CHUDBGImage::Reset()
{
    m_Quad = HUDTexturedQuad();
    // The fresh quad has lost its colour, so it is set again.
    m_Quad.color = 0xFFFFFFFF;
    m_bKept = false;
    if (const HUDBGStyle* style = GetHUDRes()->GetBGStyle(kHUDDefaultStyleId)) {
        m_pSet = &style->sets[0];
        m_Size = NaturalSize(*m_pSet);
    }
}

// The old piece is dropped so that nothing of the former set is drawn. A null set keeps the size;
// any other replaces it, so a size of the caller's own has to be set after the style.
void CHUDBGImage::ChangeStyle(const HUDBGTextureSet* set)
{
    m_pSet = set;
    m_pStatePiece = nullptr;
    if (set)
        m_Size = NaturalSize(*set);
    m_bDirty = 1;
}

void CHUDBGImage::Resolve()
{
    // Cleared even when no piece is found, so the search is not repeated until a setter marks the
    // picture again.
    m_bDirty = 0;
    m_bKept = false;
    if (m_pSet && m_State >= 0 && m_State < kStateCount)
        m_pStatePiece = &m_pSet->states[m_State];
    if (!m_pStatePiece)
        return;
    m_Quad.x = m_pStatePiece->x;
    m_Quad.y = m_pStatePiece->y;
    m_Quad.u = m_pStatePiece->u;
    m_Quad.v = m_pStatePiece->v;
    m_Quad.uExtent = m_pStatePiece->uExtent;
    m_Quad.vExtent = m_pStatePiece->vExtent;
    m_Quad.width = m_Size.width;
    m_Quad.height = m_Size.height;
}

bool CHUDBGImage::Prepare(HUDTexturedQuad& quad, const HUD_POSITION& position, const HUD_RECT& clip)
{
    if (m_bDirty)
        Resolve();
    // A picture never resolved has nothing to draw.
    if (!m_pStatePiece)
        return false;
    quad = m_Quad;
    quad.x = position.x;
    quad.y = position.y;
    quad.width = m_Size.width;
    quad.height = m_Size.height;
    const HUD_RECT rect(position, m_Size);
    // Without clipping the quad is cut to its own rectangle, which takes nothing off.
    CHUDDrawBatcher::ClipTexturedQuad(rect, m_bClip ? clip : rect, quad);
    return true;
}

int CHUDBGImage::DrawChanged(const HUD_POSITION& position, const HUD_RECT& clip)
{
    // GetQuad also clears the dirty flag through Prepare, but Resolve drops the kept quad too, so
    // the next Draw still comes here.
    m_bKept = Prepare(m_Kept, position, clip);
    if (!m_bKept)
        return 0;
    m_KeptAt = position;
    m_KeptClip = clip;
    m_bKeptClip = m_bClip;
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    batcher->SetTexture(m_pStatePiece->texture);
    batcher->AddTexturedQuads(&m_Kept, 1);
    return 1;
}

int CHUDBGImage::GetQuad(HUDTexturedQuad& quad, const HUD_POSITION& position, const HUD_RECT& clip)
{
    return Prepare(quad, position, clip) ? 1 : 0;
}
