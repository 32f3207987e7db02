/*
 * Toggles a captioned box when a held mouse button is released, and draws the box picture with its
 * caption. The state changes before the events go out, so a handler reading it sees the new value.
 * A left release runs the global hook, the click notice and event 109, while a right release
 * raises event 10 here.
 */
#include "HUDCheckBox.h"

#include <typeinfo>

#include "HUDButton.h"
#include "HUDDrawBatcher.h"
#include "HUDInput.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"

CHUDCheckBox::CHUDCheckBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeCheckBox, parent, id, rect)
{
}

CHUDCheckBox::~CHUDCheckBox()
{
    if (m_pCaption)
        GetHUDSystem()->FreeText(m_pCaption);
}

void CHUDCheckBox::SetCaption(const std::u16string& text)
{
    if (!m_pCaption) {
        m_pCaption = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        if (!m_pCaption)
            return;
        m_pCaption->SetFont(m_pFontStyle);
    }
    m_pCaption->SetText(text.c_str(), int32_t(text.size()));
    // Every new caption returns to the left-aligned format, whatever m_ForceTextCenter holds.
    m_pCaption->SetFormat(kHUDCaptionLeft);
}

const std::u16string& CHUDCheckBox::GetCaption() const
{
    return m_pCaption ? m_pCaption->GetText() : kHUDNoText;
}

int32_t CHUDCheckBox::SetCheck(int32_t state)
{
    m_Checked = state;
    return m_Checked;
}

void CHUDCheckBox::SetForceTextCenter(int32_t flag)
{
    if (!m_pCaption)
        return;
    m_ForceTextCenter = flag;
    m_pCaption->SetFormat(flag ? kHUDCaptionCentred : kHUDCaptionLeft);
}

int32_t CHUDCheckBox::Toggle()
{
    if (m_Checked == 1) {
        PlayPropertySound(this, "Sound_CheckTrue");
        m_Checked = 0;
    } else {
        PlayPropertySound(this, "Sound_CheckFalse");
        m_Checked = 1;
    }
    return m_Checked;
}

void CHUDCheckBox::OnLButtonUp(CHUDMouseMessage* message)
{
    // Read before the base handler processes the release, so only a press that was held here
    // toggles the box.
    const bool held = IsLButtonPressed();
    CHUDWindow::OnLButtonUp(message);
    if (!held)
        return;
    const int32_t state = Toggle();
    CallGlobalEventHook(127);
    RaiseClickNotice(this);
    RaiseNotifyEvent(this, 109, 109, uint32_t(state));
}

void CHUDCheckBox::OnRButtonUp(CHUDMouseMessage* message)
{
    const bool held = IsRButtonPressed();
    CHUDWindow::OnRButtonUp(message);
    if (!held)
        return;
    const int32_t state = Toggle();
    // The event id is 10, but the message type is 109 as for a left click, with the new state in
    // word 0.
    RaiseNotifyEvent(this, 10, 109, uint32_t(state));
}

void CHUDCheckBox::SetAlpha(uint8_t alpha)
{
    // Only the box picture takes the alpha; Render sets the caption colour from the style each
    // frame.
    m_BoxImage.SetColor((m_BoxImage.GetColor() & 0x00FFFFFF) | (uint32_t(alpha) << 24));
}

bool CHUDCheckBox::DrawsNothingWhileHidden() const
{
    return typeid(*this) == typeid(CHUDCheckBox);
}

int CHUDCheckBox::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    const HUD_RECT rect(GetScreenPos(), GetSize());
    const int32_t state = GetControlDrawState(this, message);
    m_BoxImage.SetStyle(m_pBGStyle ? &m_pBGStyle->sets[m_Checked ? 1 : 0] : nullptr);
    m_BoxImage.SetState(state);
    const HUD_SIZE box = m_BoxImage.GetSize();
    // The box sits at the left edge, centred vertically: in a window 20 high, a box 12 high starts
    // 4 below the top.
    m_BoxImage.Draw(HUD_POSITION(rect.x, rect.y + (rect.height - box.height) / 2), message->m_Clip);
    HUD_RECT clip = rect;
    if (m_pCaption && CHUDDrawBatcher::IntersectClip(clip, message->m_Clip)) {
        // A left-aligned caption starts 2 past the box: with the window at x 100 and a box 16
        // wide, at 118. A centred one starts at the window's corner, so it centres over the whole
        // window.
        const HUD_POSITION origin = m_ForceTextCenter ? rect.GetPos() : HUD_POSITION(rect.x + box.width + 2, rect.y);
        m_pCaption->SetExtent(rect.width, rect.height);
        m_pCaption->SetColor(GetControlTextColour(this, state));
        m_pCaption->Draw(origin, clip);
        m_pCaption->SetFormat(m_ForceTextCenter ? kHUDCaptionCentred : kHUDCaptionLeft);
    }
    DrawSprite(message->m_Origin, message->m_Clip);
    DrawTipsAtPointer();
    return 0;
}
