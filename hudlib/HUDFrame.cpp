/*
 * Passes the window's current style, size and state to the frame at every render, so none of them
 * has to be kept in step between draws.
 */
#include "HUDFrame.h"

#include <typeinfo>

#include "HUDButton.h"

CHUDFrame::CHUDFrame(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeFrame, parent, id, rect)
{
}

CHUDFrame::~CHUDFrame() = default;

bool CHUDFrame::DrawsNothingWhileHidden() const
{
    // Exact type only: a derived class may draw something while hidden.
    return typeid(*this) == typeid(CHUDFrame);
}

int CHUDFrame::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    m_Frame.SetStyle(GetSplitStyle());
    m_Frame.SetSize(GetSize());
    m_Frame.SetState(GetControlDrawState(this, message));
    m_Frame.Draw(GetScreenPos(), message->m_Clip);
    return DrawSprite(message->m_Origin, message->m_Clip);
}

void CHUDFrame::SetAlpha(uint8_t alpha)
{
    m_Frame.SetColor((m_Frame.GetColor() & 0x00FFFFFF) | (uint32_t(alpha) << 24));
}
