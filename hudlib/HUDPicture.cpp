/*
 * Draws one image over the window's rectangle, to the screen or into an engine render target, and
 * turns mouse input into events. Each mouse handler runs the base window's handling first and
 * raises its event afterwards.
 */
#include "HUDPicture.h"

#include <typeinfo>

#include "HUDButton.h"
#include "HUDClient.h"
#include "HUDInput.h"
#include "HUDStyles.h"
#include "iltdrawprim.h"

CHUDPicture::CHUDPicture(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypePicture, parent, id, rect)
{
}

CHUDPicture::~CHUDPicture() = default;

void CHUDPicture::OnLButtonUp(CHUDMouseMessage* message)
{
    // Read before the base handler runs, since that may clear the pressed state. A release without
    // a press held on this window raises no click.
    const bool held = IsLButtonPressed();
    CHUDWindow::OnLButtonUp(message);
    if (held)
        RaisePlainEvent(107);
}

void CHUDPicture::OnRButtonUp(CHUDMouseMessage* message)
{
    const bool held = IsRButtonPressed();
    CHUDWindow::OnRButtonUp(message);
    if (held)
        RaisePlainEvent(10);
}

void CHUDPicture::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseEnter(message);
    RaisePlainEvent(110);
}

void CHUDPicture::OnMouseLeave()
{
    CHUDWindow::OnMouseLeave();
    RaisePlainEvent(111);
}

void CHUDPicture::SetAlpha(uint8_t alpha)
{
    // Alpha is the top byte: 128 turns 0xFF336699 into 0x80336699.
    m_Image.SetColor((m_Image.GetColor() & 0x00FFFFFF) | (uint32_t(alpha) << 24));
}

// The image's clipped quad as one engine quad, drawn into the render
// target, which is then given back to the screen.
void CHUDPicture::DrawIntoRenderTarget(const HUD_RECT& clip, int32_t state)
{
    ILTDrawPrim* drawPrim = GetHUDDrawPrim();
    HUDTexturedQuad cut;
    // Leaves before the target is switched; from the switch on there is no early return, so the
    // screen is restored on each path.
    if (!drawPrim || !m_Image.GetQuad(cut, GetScreenPos(), clip))
        return;
    const HUDBGTextureSet* set = m_Image.GetStyle();
    constexpr float kTargetDepth = 0.99999f;
    LT_POLYGT4 quad{};
    ILTDrawPrim::SetVertexPositionsB(&quad, float(cut.x), float(cut.y), float(cut.width), float(cut.height));
    ILTDrawPrim::SetVertexUVs(&quad, cut.u, cut.v, cut.uExtent, cut.vExtent);
    ILTDrawPrim::SetVertexColorB(&quad, cut.color);
    for (LT_VERTGT& corner : quad.verts)
        corner.z = kTargetDepth;
    drawPrim->SetRenderTarget(m_RenderTarget);
    // The state indexes the style's array, so a missing style or a state out of range draws with
    // no texture instead of reading outside it.
    drawPrim->SetTexture(set && state >= 0 && state < kStateCount ? set->states[state].texture : nullptr);
    drawPrim->DrawPrimListB(&quad, 1);
    drawPrim->SetRenderTarget(-1);
}

bool CHUDPicture::DrawsNothingWhileHidden() const
{
    // Only the exact class can promise this, as a derived one may draw from its own Render.
    return typeid(*this) == typeid(CHUDPicture);
}

int CHUDPicture::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    // Turning the image off skips only the picture; the base window still renders.
    if (m_ShowImage) {
        // Without a style of its own the image keeps the default style's
        // first set, which it starts with.
        if (m_pBGStyle)
            m_Image.SetStyle(&m_pBGStyle->sets[0]);
        m_Image.SetSize(GetSize());
        m_Image.SetState(GetControlDrawState(this, message));
        if (m_RenderTarget == -1)
            m_Image.Draw(GetScreenPos(), message->m_Clip);
        else
            DrawIntoRenderTarget(message->m_Clip, GetControlDrawState(this, message));
    }
    return CHUDWindow::Render(message);
}
