#include "HUDPicture.h"

#include "HUDButton.h"
#include "HUDInput.h"
#include "HUDStyles.h"

CHUDPicture::CHUDPicture(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypePicture, parent, id, rect)
{
}

CHUDPicture::~CHUDPicture() = default;

void CHUDPicture::OnLButtonUp(CHUDMouseMessage* message)
{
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
    m_Image.SetColor((m_Image.GetColor() & 0x00FFFFFF) | (uint32_t(alpha) << 24));
}

int CHUDPicture::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    if (m_ShowImage) {
        // Without a style of its own the image keeps the default style's
        // first set, which it starts with.
        if (m_pBGStyle)
            m_Image.SetStyle(&m_pBGStyle->sets[0]);
        m_Image.SetSize(GetSize());
        m_Image.SetState(GetControlDrawState(this, message));
        if (m_RenderTarget == -1) {
            m_Image.Draw(GetScreenPos(), message->m_Clip);
        }
        // PLACEHOLDER: the engine stand-in has no render targets, so a
        // picture bound to one draws nothing on the screen.
    }
    return CHUDWindow::Render(message);
}
