/*
 * Draws one option of an exclusive group and switches the group when it is clicked. The state
 * lives in m_Checked: a left release sets it through SetCheck, which clears the siblings, and
 * Render picks the art from it. The caption is a text object taken from the HUD system on first
 * need through TakeCaption and given back in the destructor, so code that uses it has to allow for
 * null.
 */
#include "HUDRadioButton.h"

#include <typeinfo>

#include "HUDButton.h"
#include "HUDContainer.h"
#include "HUDDrawBatcher.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"

CHUDRadioButton::CHUDRadioButton(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeRadioButton, parent, id, rect)
{
}

CHUDRadioButton::~CHUDRadioButton()
{
    if (m_pCaption)
        GetHUDSystem()->FreeText(m_pCaption);
}

// The font is handed over when the text object is created. A failed allocation leaves the pointer
// null, so the next call tries again.
CHUDText* CHUDRadioButton::TakeCaption()
{
    if (!m_pCaption) {
        m_pCaption = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        if (m_pCaption)
            m_pCaption->SetFont(m_pFontStyle);
    }
    return m_pCaption;
}

void CHUDRadioButton::SetCaption(const std::u16string& text)
{
    if (!TakeCaption())
        return;
    m_pCaption->SetText(text.c_str(), int32_t(text.size()));
    m_pCaption->SetFormat(m_ForceTextCenter ? kHUDCaptionCentred : kHUDCaptionLeft);
}

void CHUDRadioButton::SetCaptionA(const char* utf8)
{
    std::u16string wide;
    GetHUDSystem()->MultiByteToWide(utf8, wide, 1);
    SetCaption(wide);
}

const std::u16string& CHUDRadioButton::GetCaption() const
{
    return m_pCaption ? m_pCaption->GetText() : kHUDNoText;
}

// The state is stored before the siblings are visited. Each sibling's SetCheck(0) returns right
// after storing, so the recursion goes one level deep.
void CHUDRadioButton::SetCheck(int32_t state)
{
    m_Checked = state;
    if (!state || !m_pParent)
        return;
    for (CHUDWindow* child : m_pParent->GetChildren()) {
        // The type test has to come before the cast below, as the parent's children can be windows
        // of other kinds.
        if (child == this || child->GetType() != kHUDTypeRadioButton)
            continue;
        auto* other = static_cast<CHUDRadioButton*>(child);
        if (other->m_Group == m_Group)
            other->SetCheck(0);
    }
}

void CHUDRadioButton::SetForceTextCenter(int32_t flag)
{
    m_ForceTextCenter = flag;
    if (TakeCaption())
        m_pCaption->SetFormat(flag ? kHUDCaptionCentred : kHUDCaptionLeft);
}

void CHUDRadioButton::OnLButtonUp(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonUp(message);
    // Releasing on a button that is already checked raises no event and plays no sound.
    if (m_Checked)
        return;
    // The group is switched before the hooks and events run, so their handlers see the new state.
    SetCheck(1);
    CallGlobalEventHook(127);
    RaiseClickNotice(this);
    RaiseNotifyEvent(this, 109, 109, 1);
    PlayPropertySound(this, "Sound_CheckTrue");
}

void CHUDRadioButton::OnLButtonDblClk(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDblClk(message);
    RaisePlainEvent(108);
}

bool CHUDRadioButton::DrawsNothingWhileHidden() const
{
    // A derived class may draw something in its own Render while hidden, so the promise is limited
    // to this exact class.
    return typeid(*this) == typeid(CHUDRadioButton);
}

int CHUDRadioButton::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    const HUD_RECT rect(GetScreenPos(), GetSize());
    const int32_t state = GetControlDrawState(this, message);
    HUD_POSITION origin = rect.GetPos();
    if (m_ForceSplitRender) {
        m_Frame.SetStyle(m_Checked ? m_pStylePlus : m_pSplitStyle);
        m_Frame.SetSize(rect.GetSize());
        m_Frame.SetState(state);
        m_Frame.Draw(rect.GetPos(), message->m_Clip);
    } else {
        // Set 0 of the background style is the unchecked look, set 1 the checked one.
        m_BoxImage.SetStyle(m_pBGStyle ? &m_pBGStyle->sets[m_Checked ? 1 : 0] : nullptr);
        m_BoxImage.SetState(state);
        const HUD_SIZE box = m_BoxImage.GetSize();
        // The box is centred vertically: with a height of 20 and a box of 12 it sits 4 lower than
        // the top.
        m_BoxImage.Draw(HUD_POSITION(rect.x, rect.y + (rect.height - box.height) / 2), message->m_Clip);
        // A left-aligned caption starts 2 units after the box; a centred one keeps the control's
        // own left edge.
        if (!m_ForceTextCenter)
            origin.x += box.width + 2;
    }
    HUD_RECT clip = rect;
    if (m_pCaption && CHUDDrawBatcher::IntersectClip(clip, message->m_Clip)) {
        m_pCaption->SetExtent(rect.width, rect.height);
        m_pCaption->SetColor(GetControlTextColour(this, state));
        m_pCaption->Draw(origin, clip);
    }
    return CHUDWindow::Render(message);
}
