/*
 * Draws a push button, turns a press and its release into a click, and supplies the state, colour,
 * sound and event helpers that the check box also uses. A release clicks only if that button was
 * held before it. The release event goes first, then Click runs the global hook, native event 127
 * and plain event 107, and the property sound comes last. Handlers may destroy the button on the
 * way, so a CHUDSourceWatch is asked before the object is touched again.
 */
#include "HUDButton.h"

#include <typeinfo>

#include "HUDDrawBatcher.h"
#include "HUDInput.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"

int32_t GetControlDrawState(CHUDWindow* window, const CHUDRenderMessage* message)
{
    // The tests run in order of precedence: disabled beats pressed, and pressed beats hovered, so
    // a held button under the pointer shows state 1, not 2. A null message is allowed and leaves
    // the choice to the window.
    if ((message && message->m_State == kStateDisable) || !window->IsEnable())
        return kStateDisable;
    if (window->IsLButtonPressed())
        return kStateMouseDown;
    if (window->IsMouseOver())
        return kStateHover;
    return kStateNormal;
}

uint32_t GetControlTextColour(CHUDWindow* window, int32_t state)
{
    const HUDColorStyle* style = window->GetColorStyle();
    // The state indexes the colour array directly, so it is range-checked before use.
    if (!style || state < 0 || state >= kStateCount)
        return 0xFFFFFFFF;
    return style->colors[0][state];
}

void PlayPropertySound(CHUDWindow* window, const char* property)
{
    int32_t sound = 0;
    if (window->GetProperties().GetInt(property, sound))
        GetHUDSystem()->PlaySound(sound);
}

void RaiseNotifyEvent(CHUDWindow* window, int32_t eventId, int32_t type, uint32_t data, bool nativeOnly)
{
    // Both paths build the message through this one factory; RaiseEvent receives the factory
    // itself rather than a finished message.
    auto make = [window, type, data] {
        CHUDNotifyMessage message(type, window, window->GetID());
        message.SetWord(0, data);
        return message;
    };
    if (!nativeOnly) {
        window->RaiseEvent(eventId, make);
        return;
    }
    HUD_EVENT_HANDLER* record = window->GetEventHandler(eventId);
    if (!record || !record->HasNative())
        return;
    auto message = make();
    auto method = record->method; // a handler may replace its record
    method(&message);
}

void RaiseClickNotice(CHUDWindow* window)
{
    HUD_EVENT_HANDLER* record = window->GetEventHandler(127);
    if (!record || !record->HasNative())
        return;
    CHUDNotifyMessage message(127, window, window->GetID());
    message.SetObject(0, window);
    auto method = record->method;
    method(&message);
}

CHUDButton::CHUDButton(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDButton(kHUDTypeButton, parent, id, rect)
{
}

CHUDButton::CHUDButton(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(typeId, parent, id, rect)
{
}

CHUDButton::~CHUDButton()
{
    if (m_pCaption)
        GetHUDSystem()->FreeText(m_pCaption);
}

void CHUDButton::SetCaption(const std::u16string& text)
{
    // The text object is made on the first caption and gets the font only then. If allocation
    // fails the caption is dropped and GetCaption keeps answering kHUDNoText.
    if (!m_pCaption) {
        m_pCaption = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        if (!m_pCaption)
            return;
        m_pCaption->SetFont(m_pFontStyle);
    }
    m_pCaption->SetText(text.c_str(), int32_t(text.size()));
    m_pCaption->SetFormat(kHUDCaptionCentred);
}

const std::u16string& CHUDButton::GetCaption() const
{
    return m_pCaption ? m_pCaption->GetText() : kHUDNoText;
}

void CHUDButton::Click()
{
    if (!m_bEnabled)
        return;
    // A handler may run a blocking box, in whose frames the button and its
    // window may go: nothing of it is touched once it went.
    CHUDSourceWatch watch(this);
    CallGlobalEventHook(127);
    if (!watch.Alive())
        return;
    RaiseClickNotice(this);
    if (!watch.Alive())
        return;
    RaisePlainEvent(107);
}

void CHUDButton::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDown(message);
    RaisePlainEvent(7);
}

void CHUDButton::OnLButtonUp(CHUDMouseMessage* message)
{
    // Sampled before the base handler, which processes the release. A release whose press was not
    // held here ends after the base call, and a false answer from event 8 cancels both click and
    // sound.
    const bool held = IsLButtonPressed();
    CHUDWindow::OnLButtonUp(message);
    if (!held || !RaisePlainEvent(8))
        return;
    CHUDSourceWatch watch(this);
    Click();
    if (watch.Alive())
        PlayPropertySound(this, "Sound_Click");
}

void CHUDButton::OnRButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnRButtonDown(message);
    RaisePlainEvent(9);
}

void CHUDButton::OnRButtonUp(CHUDMouseMessage* message)
{
    // Same sequence as the left button, with event 10 in place of 8; both end in the same Click.
    const bool held = IsRButtonPressed();
    CHUDWindow::OnRButtonUp(message);
    if (!held || !RaisePlainEvent(10))
        return;
    CHUDSourceWatch watch(this);
    Click();
    if (watch.Alive())
        PlayPropertySound(this, "Sound_Click");
}

void CHUDButton::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseEnter(message);
    RaisePlainEvent(110);
}

void CHUDButton::OnMouseLeave()
{
    CHUDWindow::OnMouseLeave();
    RaisePlainEvent(111);
}

void CHUDButton::SetAlpha(uint8_t alpha)
{
    // Replaces only the top byte and keeps the RGB part: alpha 0x80 turns 0xFFFFFFFF into
    // 0x80FFFFFF. The caption is not affected, since Render recolours it from the style.
    const uint32_t byte = uint32_t(alpha) << 24;
    m_BGImage.SetColor((m_BGImage.GetColor() & 0x00FFFFFF) | byte);
    m_Frame.SetColor((m_Frame.GetColor() & 0x00FFFFFF) | byte);
}

bool CHUDButton::DrawsNothingWhileHidden() const
{
    // An exact type match, so a derived control such as CHUDBrowser answers false unless it
    // overrides this itself.
    return typeid(*this) == typeid(CHUDButton);
}

int CHUDButton::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    const HUD_RECT rect(GetScreenPos(), GetSize());
    const int32_t state = GetControlDrawState(this, message);
    if (!m_ForceBGRender) {
        m_Frame.SetStyle(m_pSplitStyle);
        m_Frame.SetSize(rect.GetSize());
        m_Frame.SetState(state);
        m_Frame.Draw(rect.GetPos(), message->m_Clip);
    } else {
        m_BGImage.SetStyle(m_pBGStyle ? &m_pBGStyle->sets[0] : nullptr);
        m_BGImage.SetSize(rect.GetSize());
        m_BGImage.SetState(state);
        m_BGImage.Draw(rect.GetPos(), message->m_Clip);
    }
    HUD_RECT clip = rect;
    if (m_pCaption && CHUDDrawBatcher::IntersectClip(clip, message->m_Clip)) {
        // The caption is laid out in the full rectangle and only its drawing gets the reduced
        // clip, so a partly cut-off button does not shift its text.
        m_pCaption->SetExtent(rect.width, rect.height);
        m_pCaption->SetColor(GetControlTextColour(this, state));
        m_pCaption->Draw(rect.GetPos(), clip);
    }
    DrawSprite(message->m_Origin, message->m_Clip);
    DrawTipsAtPointer();
    return 0;
}
