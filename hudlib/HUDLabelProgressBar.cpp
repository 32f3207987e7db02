/*
 * Joins a caption label and a progress bar into one window by making both its children and placing
 * them side by side. The bar's position is worked out only in SetBarSize and uses the label's
 * width, so SetLabelSize has to come first.
 */
#include "HUDLabelProgressBar.h"

#include "HUDInput.h"
#include "HUDLabel.h"
#include "HUDProgressBar.h"

CHUDLabelProgressBar::CHUDLabelProgressBar(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypeLabelProgressBar, parent, id, rect),
      m_pLabel(new CHUDLabel(this, kLabelId, HUD_RECT())),
      m_pBar(new CHUDProgressBar(this, kBarId, HUD_RECT(), 1, 0))
{
}

CHUDLabelProgressBar::~CHUDLabelProgressBar() = default;

void CHUDLabelProgressBar::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
}

void CHUDLabelProgressBar::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDContainer::OnMouseEnter(message);
    RaisePlainEvent(110);
}

void CHUDLabelProgressBar::OnMouseLeave()
{
    CHUDWindow::OnMouseLeave();
    RaisePlainEvent(111);
}

int CHUDLabelProgressBar::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    CHUDContainer::Render(message);
    // Drawn after the children so that the tip lies over them.
    DrawTipsAtPointer();
    return 0;
}

void CHUDLabelProgressBar::SetLabelSize(const HUD_SIZE& size)
{
    m_pLabel->SetSize(size);
}

void CHUDLabelProgressBar::SetBarSize(const HUD_SIZE& size)
{
    m_pBar->SetSize(size);
    // With a label 80 wide, a window 20 high and a bar 10 high, the bar goes to (80, 5).
    m_pBar->SetPos(HUD_POSITION(m_pLabel->GetSize().width, (m_Rect.height - m_pBar->GetSize().height) / 2));
}

void CHUDLabelProgressBar::SetCaption(const std::u16string& text)
{
    m_pLabel->SetCaption(text);
}
