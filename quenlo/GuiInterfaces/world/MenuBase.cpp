/*
 * Keeps a pop-up menu's items sorted by key, lays them out as a column, and opens or closes a
 * sub-menu as the pointer crosses an item. AddItem hooks each item's enter and leave events to the
 * menu, so a crossing runs from RaiseCrossing to OnItemEnter or OnItemLeave, which push or remove
 * pop-ups on the active screen. m_ItemIds and m_Items run in parallel and must change together.
 * Items and highlights are the menu's children, while a sub-menu belongs to its item.
 */
#include "MenuBase.h"

#include <algorithm>

#include "HUDDrawBatcher.h"
#include "HUDInput.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"

namespace {

CHUDScreen* MenuCurrentScreen()
{
    // Null without a window manager too, so callers test the result before they touch pop-ups.
    CHUDWindowManager* manager = GetWindowManager();
    return manager ? manager->GetActiveScreen() : nullptr;
}

} // namespace

// --- MenuBaseItem -------------------------------------------------------------

MenuBaseItem::MenuBaseItem(MenuBase* menu, int32_t id, int32_t index)
    : CHUDButton(menu, id, HUD_RECT()), m_nIndex(index)
{
    m_pHighlight = new CHUDPicture(menu, -1, HUD_RECT());
    SetHighlightStyle(kMenuHighlightStyle);
}

MenuBaseItem::~MenuBaseItem()
{
    // The sub-menu was made without a parent, so the item deletes it here. The highlight is left
    // alone because the menu owns it.
    delete m_pSubMenu;
    if (m_pText)
        GetHUDSystem()->FreeText(m_pText);
}

void MenuBaseItem::RaiseCrossing(int32_t eventId)
{
    RaiseEvent(eventId, [this, eventId] { return CHUDNotifyMessage(eventId, this, GetID()); });
}

void MenuBaseItem::OnMouseEnter(CHUDMouseMessage* message)
{
    // A handler of the event may delete this item, for instance by clearing the menu, so the base
    // class is called only while the watch still reports it alive.
    CHUDSourceWatch watch(this);
    RaiseCrossing(kMenuEventItemEnter);
    if (watch.Alive())
        CHUDWindow::OnMouseEnter(message);
}

void MenuBaseItem::OnMouseLeave()
{
    CHUDSourceWatch watch(this);
    RaiseCrossing(kMenuEventItemLeave);
    if (watch.Alive())
        CHUDWindow::OnMouseLeave();
}

int MenuBaseItem::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    CHUDButton::Render(message);
    const HUD_RECT rect(GetScreenPos(), GetSize());
    // Clipping is tested on a copy, so rect keeps the item's full size for the extent and position
    // below.
    HUD_RECT clip = rect;
    if (m_pText && CHUDDrawBatcher::IntersectClip(clip, message->m_Clip)) {
        m_pText->SetExtent(rect.width, rect.height);
        m_pText->SetColor(GetControlTextColour(this, GetControlDrawState(this, message)));
        m_pText->Draw(HUD_POSITION(rect.x + kMenuCaptionIndent, rect.y), message->m_Clip);
    }
    // Rendered after the caption, so the highlight is drawn over it.
    if (m_pHighlight)
        m_pHighlight->Render(message);
    return 0;
}

void MenuBaseItem::SetText(const std::u16string& text)
{
    // The text object is made with the first caption and reused later; font and format are set
    // only then. If none can be had, the item stays without a caption.
    if (!m_pText) {
        m_pText = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        if (!m_pText)
            return;
        m_pText->SetFont(GetFontStyle());
        m_pText->SetFormat(kMenuCaptionFormat);
    }
    m_pText->SetText(text.c_str(), int32_t(text.size()));
}

int MenuBaseItem::CreateSubMenu(MenuBase* menu)
{
    if (m_pSubMenu)
        return 0;
    m_pSubMenu = new MenuBase(nullptr, menu, -1, HUD_RECT());
    // Only a first position, taken from the item's own rectangle; OnItemEnter sets the real one
    // before the sub-menu is shown.
    m_pSubMenu->SetPos(HUD_POSITION(GetRect().x - GetRect().width, GetRect().y));
    return 1;
}

void MenuBaseItem::SetHighlightRect(const HUD_RECT& rect)
{
    if (!m_pHighlight)
        return;
    m_pHighlight->SetPos(rect.GetPos());
    m_pHighlight->SetSize(rect.GetSize());
}

void MenuBaseItem::SetHighlightStyle(int32_t style)
{
    if (m_pHighlight && GetHUDRes())
        m_pHighlight->SetBGStyle(GetHUDRes()->GetBGStyle(style));
}

// --- MenuBase -----------------------------------------------------------------

MenuBase::MenuBase(CHUDContainer* parent, void* userData, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(parent, id, rect), m_pUserData(userData)
{
}

MenuBase::~MenuBase() = default;

MenuBaseItem* MenuBase::ItemOfList(size_t place)
{
    // m_Items may still hold a pointer to a child removed by other means, so a pointer is handed
    // out only while HasChild finds it.
    return place < m_Items.size() && HasChild(m_Items[place]) ? m_Items[place] : nullptr;
}

MenuBaseItem* MenuBase::ItemOfMessage(CHUDMessage* message)
{
    for (size_t i = 0; message && i < m_Items.size(); ++i)
        if (m_Items[i] == message->GetSender())
            return ItemOfList(i);
    return nullptr;
}

MenuBaseItem* MenuBase::GetItemAt(int32_t index)
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return ItemOfList(size_t(index));
}

MenuBaseItem* MenuBase::AddItem(const std::u16string& text, int32_t sortKey)
{
    // Every item must still be there before anything is renumbered.
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (!ItemOfList(i))
            return nullptr;
    // upper_bound puts an equal key last: with keys 10, 20, 20, 30 a new 20 gets index 3, and the
    // old item 3 is renumbered to 4.
    const auto place = std::upper_bound(m_ItemIds.begin(), m_ItemIds.end(), sortKey);
    const int32_t index = int32_t(place - m_ItemIds.begin());
    for (size_t i = 0; i < m_Items.size(); ++i)
        m_Items[i]->SetIndex(int32_t(i) + (int32_t(i) >= index ? 1 : 0));
    // The key is the item's id; a second item of an equal key takes an
    // id of its own, since a window's children never share one.
    bool keyTaken = false;
    for (CHUDWindow* child : GetChildren())
        keyTaken = keyTaken || child->GetID() == sortKey;
    auto* item = new MenuBaseItem(this, keyTaken ? -1 : sortKey, index);
    item->AddEventHandler(this, kMenuEventItemEnter, [this](CHUDMessage* message) { OnItemEnter(message); });
    item->AddEventHandler(this, kMenuEventItemLeave, [this](CHUDMessage* message) { OnItemLeave(message); });
    item->SetText(text);
    // The iterator is still valid because m_ItemIds has not changed since the search. Both inserts
    // use the same index, which keeps the two lists parallel.
    m_ItemIds.insert(place, sortKey);
    m_Items.insert(m_Items.begin() + index, item);
    LayoutItems();
    return item;
}

int MenuBase::ClearItems()
{
    // The open sub-menu must leave the screen before the items go, since deleting its item deletes
    // it and the screen would be left with a dead pop-up.
    if (m_pOpenSubMenu) {
        if (CHUDScreen* screen = MenuCurrentScreen())
            screen->RemovePopup(m_pOpenSubMenu);
        m_pOpenSubMenu = nullptr;
    }
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (MenuBaseItem* item = ItemOfList(i)) {
            // The highlight is the menu's child: it goes with its item.
            if (CHUDPicture* highlight = item->GetHighlight())
                DeleteChild(highlight);
            DeleteChild(item);
        }
    m_ItemIds.clear();
    m_Items.clear();
    LayoutItems();
    return 1;
}

int MenuBase::OpenSubMenu(int32_t index, int32_t)
{
    MenuBaseItem* item = GetItemAt(index);
    if (!item)
        return 0;
    // The result is ignored: an item that already has a sub-menu keeps it, and the call still
    // returns 1.
    item->CreateSubMenu(this);
    return 1;
}

int MenuBase::ShowAt(const HUD_POSITION& point, CHUDWindow* owner, bool closeOthers)
{
    CHUDScreen* screen = MenuCurrentScreen();
    if (!screen)
        return 0;
    // Kept because OnItemEnter pushes the sub-menus under the same owner.
    m_pPopupOwner = owner;
    SetPos(HUD_POSITION(point.x - GetRect().width, point.y));
    LayoutItems();
    return screen->PushPopup(this, owner, closeOthers);
}

void MenuBase::LayoutItems()
{
    const bool sized = m_ItemSize.width != 0 || m_ItemSize.height != 0;
    const HUD_SIZE size = sized ? m_ItemSize : HUD_SIZE();
    HUD_POSITION at = m_ItemOrigin;
    for (size_t i = 0; i < m_Items.size(); ++i) {
        if (MenuBaseItem* item = ItemOfList(i)) {
            item->SetPos(at);
            item->SetSize(size);
        }
        // The row is counted even when its item is gone, so the later items keep the place their
        // index gives them.
        at.y += size.height;
    }
    if (!sized) {
        m_MenuSize = HUD_SIZE(0, at.y);
        SetSize(m_MenuSize);
    }
    // With origin y 5, item height 20 and three items, the rows start at 5, 25 and 45, and the
    // height is 65 - 5 = 60.
    m_nContentHeight = at.y - m_ItemOrigin.y;
}

void MenuBase::OnItemEnter(CHUDMessage* message)
{
    MenuBaseItem* item = ItemOfMessage(message);
    CHUDScreen* screen = MenuCurrentScreen();
    if (!item || !screen)
        return;
    // Done before the new item is asked for its sub-menu, so moving onto an item without one also
    // closes the previous one.
    if (m_pOpenSubMenu) {
        screen->RemovePopup(m_pOpenSubMenu);
        m_pOpenSubMenu = nullptr;
    }
    MenuBase* sub = item->GetSubMenu();
    if (!sub)
        return;
    const HUD_RECT& menu = GetRect();
    const HUD_RECT& row = item->GetRect();
    const int32_t height = sub->GetRect().height;
    const int32_t screenHeight = GetHUDSystem()->GetScreenSize().height;
    // The row's position is relative to the menu, so the two are added. On a screen 600 high, a
    // sub-menu 200 high wanted at 470 would end at 670 and is moved up to 400; one taller than the
    // screen starts at 0.
    int32_t y = menu.y + row.y;
    if (screenHeight < height)
        y = 0;
    else if (y + height > screenHeight)
        y = screenHeight - height;
    sub->SetPos(HUD_POSITION(menu.x + row.x - sub->GetRect().width, y));
    screen->PushPopup(sub, m_pPopupOwner, false);
    m_pOpenSubMenu = sub;
}

void MenuBase::OnItemLeave(CHUDMessage* message)
{
    MenuBaseItem* item = ItemOfMessage(message);
    MenuBase* sub = item ? item->GetSubMenu() : nullptr;
    // The pointer may have left the item by moving into its sub-menu, which then has to stay open.
    if (!sub || sub->GetScreenRect().Contains(GetHUDCursorPos()))
        return;
    if (CHUDScreen* screen = MenuCurrentScreen())
        screen->RemovePopup(sub);
    // Another item's sub-menu may be the open one by now, and its record must not be lost.
    if (m_pOpenSubMenu == sub)
        m_pOpenSubMenu = nullptr;
}

void MenuBase::OnItemClicked(CHUDMessage*)
{
    if (CHUDScreen* screen = MenuCurrentScreen())
        screen->ClosePopups();
}
