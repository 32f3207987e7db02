/*
 * Draws a split frame behind its child windows and reports changes of visibility through two
 * overridable hooks. The hooks stay silent until SetLoaded(true), so showing or hiding a panel
 * while it is first being built raises no event.
 */
#include "HUDPanel.h"

#include <typeinfo>

#include "HUDStyles.h"

CHUDPanel::CHUDPanel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypePanel, parent, id, rect)
{
}

CHUDPanel::CHUDPanel(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(typeId, parent, id, rect)
{
}

CHUDPanel::CHUDPanel(CHUDContainer* parent) : CHUDContainer(kHUDTypePanel, parent, -1, HUD_RECT()) {}

CHUDPanel::~CHUDPanel() = default;

void CHUDPanel::Show(bool show)
{
    if (show == m_bVisible)
        return;
    SetShown(show);
    if (!m_bLoaded)
        return;
    if (show)
        OnPanelShow();
    else
        OnPanelHide();
}

bool CHUDPanel::DrawsNothingWhileHidden() const
{
    // Tests the exact class, because a derived panel may override Render and draw even while
    // hidden.
    return typeid(*this) == typeid(CHUDPanel);
}

int CHUDPanel::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    int32_t state = kStateNormal;
    // Disabled wins over focus, whether it comes from the message or from the panel itself.
    if (message->m_State == kStateDisable || !m_bEnabled)
        state = kStateDisable;
    else if (GetFocus())
        state = kStateFocus;
    m_Frame.SetState(state);
    m_Frame.Draw(GetScreenPos(), message->m_Clip);
    return CHUDContainer::Render(message);
}

void CHUDPanel::OnPanelShow()
{
    RaisePlainEvent(105, true);
}

void CHUDPanel::OnPanelHide()
{
    RaisePlainEvent(106, true);
}

// Both hooks can veto loading: a 0 makes the panel factory's Fill fail.
int CHUDPanel::OnCreate() { return 1; }
int CHUDPanel::OnInitPanel() { return 1; }
