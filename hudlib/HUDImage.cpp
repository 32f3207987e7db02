/*
 * Draws a button whose picture is an owned engine texture. SetTexture swaps the texture and
 * releases the one before it, the destructor releases the last, and Render draws it as one
 * textured quad, then the button's own sprite and, under the mouse, its tips.
 */
#include "HUDImage.h"

#include "HUDClient.h"
#include "HUDDrawBatcher.h"
#include "HUDInput.h"
#include "iltdrawprim.h"

namespace {
void ReleaseOwned(HTEXTURE texture)
{
    if (!texture)
        return;
    if (ILTTexInterface* textures = GetHUDTexInterface())
        textures->ReleaseTexture(texture);
}
} // namespace

CHUDImage::CHUDImage(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDButton(kHUDTypeImage, parent, id, rect)
{
}

CHUDImage::~CHUDImage()
{
    ReleaseOwned(m_hTexture);
}

void CHUDImage::SetTexture(HTEXTURE texture)
{
    // Without this test the held texture would be released and its dead handle stored again.
    if (texture == m_hTexture)
        return;
    ReleaseOwned(m_hTexture);
    m_hTexture = texture;
}

int CHUDImage::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible || !m_hTexture)
        return 0;
    ILTDrawPrim* drawPrim = GetHUDDrawPrim();
    ILTTexInterface* textures = GetHUDTexInterface();
    if (!drawPrim)
        return 0;
    const HUD_POSITION at = GetScreenPos();
    HUD_SIZE size = GetSize();
    uint32_t width = 0, height = 0;
    // The window's own size stands in when the texture's dimensions can't be read.
    if (textures && textures->GetTextureDims(m_hTexture, &width, &height) == LT_OK)
        size = HUD_SIZE(int32_t(width), int32_t(height));

    CHUDDrawBatcher* batcher = GetDrawBatcher();
    LT_POLYGT4 quad{};
    ILTDrawPrim::SetVertexPositionsB(&quad, float(at.x), float(at.y), float(size.width), float(size.height));
    for (LT_VERTGT& corner : quad.verts)
        corner.z = batcher->GetDepth();
    // Stepping after the corners took their depth gives the next thing drawn a different one.
    batcher->StepDepth();
    ILTDrawPrim::SetVertexColorB(&quad, 0xFFFFFFFF);
    ILTDrawPrim::SetVertexUVs(&quad, 0.0f, 0.0f, 1.0f, 1.0f);
    drawPrim->SetTexture(m_hTexture);
    drawPrim->DrawPrimListB(&quad, 1);

    DrawSprite(message->m_Origin, message->m_Clip);
    if (IsMouseOver())
        DrawTipsAtPointer();
    return 0;
}
