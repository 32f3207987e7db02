/*
 * Implements an icon slot that holds one reference-counted object and turns mouse input into
 * events, links, tooltips and drags. Hovering rebuilds the tooltip from the object. A left press
 * goes through the link key, the active flag, the click events and the Shift handlers before
 * RunDrag starts a modal loop. Handlers and that loop run foreign code that can empty the slot or
 * destroy it, so the object and the window are checked again afterwards. Render draws background,
 * object and caption in that order, with one state chosen by DrawStateOf.
 */
#include "HUDSlot.h"

#include <typeinfo>

#include <DataRecords.h>

#include "CursorMgr.h"
#include "DataTemplate.h"
#include "GuiServices.h"
#include "HUDBoxOwner.h"
#include "HUDDrawBatcher.h"
#include "HUDInput.h"
#include "HUDKeys.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDTips.h"
#include "HUDWindowManager.h"
#include "SlotObject.h"

namespace {

constexpr int32_t kEventLeftDown = 7;
constexpr int32_t kEventLeftUp = 8;
// Unlike 7 and 8, this one goes to the global hook as well as to the slot's own handlers, for left
// and right presses alike.
constexpr int32_t kEventClickHook = 127;

bool UsesCompareTips(int32_t itemClass) { return itemClass == 1 || itemClass == 11 || itemClass == 47; }

} // namespace

CHUDSlot::CHUDSlot(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeSlot, parent, id, rect)
{
}

CHUDSlot::~CHUDSlot() { ReleaseContents(); }

// Each pointer is cleared after its release, so a second call finds nothing to give back. The
// caption goes back to the HUD system, which allocated it, and is not deleted here.
void CHUDSlot::ReleaseContents()
{
    if (m_pObject)
        m_pObject->Release();
    m_pObject = nullptr;
    if (m_pDefaultTips)
        m_pDefaultTips->Release();
    m_pDefaultTips = nullptr;
    if (m_pCaption)
        GetHUDSystem()->FreeText(m_pCaption);
    m_pCaption = nullptr;
}

int CHUDSlot::SetObject(CSlotObject* object)
{
    // The order matters when the same object is set again: a count of 1 goes to 2 and back to 1,
    // whereas releasing first could destroy the object before it is stored.
    if (object)
        object->AddRef();
    if (m_pObject)
        m_pObject->Release();
    m_pObject = object;
    if (!object)
        SetTips(m_pDefaultTips, true);
    return 1;
}

void CHUDSlot::AddObjectState(int32_t bits)
{
    if (m_pObject)
        m_pObject->AddState(bits);
}

void CHUDSlot::RemoveObjectState(int32_t bits)
{
    if (m_pObject)
        m_pObject->RemoveState(bits);
}

int32_t CHUDSlot::GetObjectState() const { return m_pObject ? m_pObject->GetState() : 0; }

void CHUDSlot::SetDefaultTips(const std::u16string& text, bool enabled)
{
    if (m_pDefaultTips)
        m_pDefaultTips->Release();
    m_pDefaultTips = GetHUDSystem()->AllocTips();
    if (!m_pDefaultTips)
        return;
    m_pDefaultTips->SetText(text);
    m_pDefaultTips->SetEnabled(enabled);
    m_pDefaultTips->AddRef();
    // A held object keeps its own tooltip. The default then waits until SetObject(nullptr)
    // installs it.
    if (!m_pObject)
        SetTips(m_pDefaultTips, true);
}

void CHUDSlot::SetCaption(const std::u16string& text, int32_t fontStyleId, uint32_t colour)
{
    // Font, format and colour apply only on the call that creates the caption; later calls replace
    // just the text, so flags added by AddCaptionFormat and the alpha from SetAlpha survive.
    if (!m_pCaption) {
        m_pCaption = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        if (!m_pCaption)
            return;
        m_pCaption->SetFont(GetHUDRes()->GetFontStyle(fontStyleId));
        m_pCaption->SetFormat(CHUDText::kLeft | CHUDText::kTop | CHUDText::kClip);
        m_pCaption->SetColor(colour);
    }
    m_pCaption->SetText(text.c_str());
}

void CHUDSlot::AddCaptionFormat(uint32_t flags)
{
    if (m_pCaption)
        m_pCaption->SetFormat(m_pCaption->GetFormat() | flags);
}

void CHUDSlot::SetAlpha(uint8_t alpha)
{
    // The top byte of a colour is its alpha. Alpha 0x80 turns 0xFF336699 into 0x80336699 and
    // leaves the other three bytes alone.
    const uint32_t byte = uint32_t(alpha) << 24;
    m_Background.SetColor((m_Background.GetColor() & 0x00FFFFFF) | byte);
    if (m_pCaption)
        m_pCaption->SetColor((m_pCaption->GetColor() & 0x00FFFFFF) | byte);
    if (m_pObject)
        m_pObject->SetAlpha(alpha);
}

// Leaves the current tooltip in place when the slot is empty, when an item has no template, or
// when no new tooltip could be made.
void CHUDSlot::BuildTips()
{
    if (!m_pObject)
        return;
    IHUDTips* tips = nullptr;
    // The comparison tooltip needs the mouse over the slot, so a RefreshTips call from elsewhere
    // gets the object's plain tooltip. Mode 1 turns the comparison off even under the mouse.
    if (IsMouseOver() && m_TipsMode != 1 && m_pObject->GetKind() == kSlotItem) {
        const ItemTemplate* item =
            g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(uint32_t(m_pObject->GetID())) : nullptr;
        if (!item)
            return;
        tips = UsesCompareTips(int32_t(item->nItemType)) ? CreateEquipCompareTip(m_pObject, item->iEquipSlot)
                                                          : m_pObject->CreateTips();
    } else {
        tips = m_pObject->CreateTips();
    }
    if (tips)
        SetTips(tips, true);
}

void CHUDSlot::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseEnter(message);
    if (m_bTipsRefresh)
        BuildTips();
}

void CHUDSlot::SendObjectLink()
{
    if (!m_pObject)
        return;
    GuiServiceHooks& hooks = GetGuiServiceHooks();
    // Every hook is optional and is tested before its call. A visible bugle input takes the link
    // for itself: even without an insert hook, the link does not fall through to the chats.
    if (hooks.isBugleInputVisible && hooks.isBugleInputVisible()) {
        if (hooks.bugleInsertSlotLink)
            hooks.bugleInsertSlotLink(m_pObject);
        return;
    }
    CHUDWindow* p2p = hooks.getActiveChatP2P ? hooks.getActiveChatP2P() : nullptr;
    // The private chat takes items only; an object of another kind goes on to the chat input
    // although a private chat is active.
    if (p2p && m_pObject->GetKind() == kSlotItem) {
        if (hooks.chatP2PInsertSlotLink)
            hooks.chatP2PInsertSlotLink(p2p, m_pObject);
        return;
    }
    if (hooks.chatInputInsertSlotLink)
        hooks.chatInputInsertSlotLink(m_pObject);
}

void CHUDSlot::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDown(message);
    // Tested before the active flag, so a slot with dragging switched off can still send its link,
    // and a link click raises none of the events below.
    if (IsKeyDown(kKeyControl)) {
        SendObjectLink();
        return;
    }
    if (!m_bActive)
        return;
    CallGlobalEventHook(kEventClickHook);
    RaisePlainEvent(kEventClickHook);
    RaisePlainEvent(kEventLeftDown);
    if (!IsDragEnabled() || !m_pObject)
        return;
    if (IsKeyDown(kKeyShift)) {
        // Each handler gets a message of its own; either may take the click.
        // A handler may ask (the split's amount) and run a drag loop, in
        // whose frames the slot's window may be hidden or go.
        CHUDBoxOwner owner(this);
        // Collects the answers of both handlers: the script handler runs even if the native one
        // took the click, and one flag set by either stops the drag.
        int32_t handled = 0;
        if (HUD_EVENT_HANDLER* record = GetEventHandler(kSlotEventShiftClick)) {
            if (record->HasNative()) {
                CHUDSlotClickMessage click(this, m_ID);
                auto method = record->method;
                method(&click);
                handled |= click.m_Handled;
            }
            if (!owner.Shown())
                return;
            // Looked up again because the native handler may have changed or removed the
            // registration while it ran.
            record = GetEventHandler(kSlotEventShiftClick);
            if (record && record->HasScript()) {
                CHUDSlotClickMessage click(this, m_ID);
                record->scriptOwner->CallScriptHandler(record->scriptFunction, &click);
                handled |= click.m_Handled;
            }
        }
        if (handled || !owner.Shown())
            return;
    }
    // An owner's handler may have emptied the slot.
    if (!m_pObject || (m_pObject->GetState() & kSlotStateNoDrag))
        return;
    RunDrag();
}

void CHUDSlot::RunDrag()
{
    CHUDWindowManager* manager = GetWindowManager();
    // The picture is the icon's piece for state 0, stretched to the object's size in the slot. An
    // object without a drag icon is still dragged, but no drag data is set for it.
    if (const HUDBGTextureSet* icon = m_pObject->GetDragIcon()) {
        const HUDStylePiece& piece = icon->states[0];
        HUDDragIcon drag;
        const HUD_SIZE size = m_pObject->GetSize();
        drag.width = size.width;
        drag.height = size.height;
        drag.u = piece.u;
        drag.v = piece.v;
        drag.uExtent = piece.uExtent;
        drag.vExtent = piece.vExtent;
        drag.texture = piece.texture;
        manager->SetDragData(drag);
    }
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    cursors->SetCursor(kSlotDragCursor);
    cursors->Lock();
    // The payload and message live on this stack frame and are lent to the loop by address, which
    // works because RunModal returns only after the drag has ended.
    CSlotDragData payload;
    CHUDDragMessage drag(this, &payload);
    m_pObject->AddState(kSlotStateDragging);
    // A drop may raise a box (discard, equip, sell) in whose frames the
    // slot's window goes.
    CHUDBoxOwner owner(this);
    manager->RunModal(&drag);
    // The drop may have put another object into the slot, or none.
    if (owner.Exists() && m_pObject)
        m_pObject->RemoveState(kSlotStateDragging);
    // Uses no member of the slot, so the cursor is restored and unlocked even when the drop
    // destroyed the window. Skipping it would leave the lock from above in place.
    cursors = CCursorMgr::GetInstance();
    cursors->SetDefaultCursor();
    cursors->Unlock();
}

void CHUDSlot::OnLButtonUp(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonUp(message);
    if (!m_bActive)
        return;
    HUD_EVENT_HANDLER* record = GetEventHandler(kEventLeftUp);
    if (!record)
        return;
    CHUDMessage up(kEventLeftUp, this, m_ID);
    // One handler at most runs here: a native one hides a script one, unlike the Shift-click,
    // which calls both.
    if (record->HasNative()) {
        auto method = record->method;
        method(&up);
    } else if (record->HasScript()) {
        record->scriptOwner->CallScriptHandler(record->scriptFunction, &up);
    }
}

void CHUDSlot::OnRButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnRButtonDown(message);
    if (!m_bActive || !m_pObject)
        return;
    CallGlobalEventHook(kEventClickHook);
    RaisePlainEvent(kEventClickHook);
    RaisePlainEvent(kSlotEventRightClick);
}

int32_t CHUDSlot::DrawStateOf(const CHUDRenderMessage* message) const
{
    // The order of the tests is the priority. A selected slot under the mouse draws as selected, a
    // pressed one as pressed, and a disabled one as disabled whatever else holds.
    if (message->m_State == kStateDisable || !m_bEnabled)
        return kStateDisable;
    if (IsLButtonPressed())
        return kStateMouseDown;
    if (m_bSelected)
        return kStateSelected;
    if (IsMouseOver())
        return kStateHover;
    return kStateNormal;
}

bool CHUDSlot::DrawsNothingWhileHidden() const
{
    // The exact type is compared because a derived class may override Render and do work while
    // hidden; only the plain slot is known to return at once.
    return typeid(*this) == typeid(CHUDSlot);
}

int CHUDSlot::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    const HUD_RECT rect(message->m_Origin.x + m_Rect.x, message->m_Origin.y + m_Rect.y, m_Rect.width,
                        m_Rect.height);
    if (m_pBGStyle) {
        m_Background.SetStyle(&m_pBGStyle->sets[0]);
        m_Background.SetSize(rect.GetSize());
    }
    const int32_t state = DrawStateOf(message);
    m_Background.SetState(state);
    m_Background.Draw(rect.GetPos(), message->m_Clip);

    if (m_pObject) {
        const HUD_SIZE size = m_pObject->GetSize();
        // Centres the object: a 32-wide object in a 40-wide slot starts 4 pixels in, and a 48-wide
        // one starts 4 pixels to the left of the slot. The object is clipped to its own box and
        // the message's clip, not to the slot, so a larger one may overlap the edges.
        HUD_RECT clip(rect.x + (rect.width - size.width) / 2, rect.y + (rect.height - size.height) / 2,
                      size.width, size.height);
        // Taken before the intersection narrows clip; otherwise a partly hidden object would shift
        // into the visible part instead of being cut.
        const HUD_POSITION origin = clip.GetPos();
        if (CHUDDrawBatcher::IntersectClip(clip, message->m_Clip)) {
            CHUDRenderMessage inner(origin, clip, state);
            m_pObject->Render(&inner);
        }
    }
    if (m_pCaption) {
        const HUD_SIZE box = m_Background.GetSize();
        m_pCaption->SetExtent(box.width, box.height);
        // The caption, unlike the object, is clipped to the slot's rectangle.
        HUD_RECT clip = rect;
        if (CHUDDrawBatcher::IntersectClip(clip, message->m_Clip))
            m_pCaption->Draw(rect.GetPos(), clip);
    }
    return CHUDWindow::Render(message);
}
