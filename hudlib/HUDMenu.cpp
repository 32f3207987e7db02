/*
 * Stacks items vertically inside a frame and drives a chain of popups, with one open submenu
 * tracked per menu. Changes to items or captions run Layout, which sets the menu's size; Popup and
 * OpenSubmenu use that size to choose a position. Pointer moves go through HitTest to Unhover and
 * Hover, which close and open submenus, and a left release on a leaf closes the popups and raises
 * the choice event. HitTest and Render walk the items from ItemsOrigin in the same way and must
 * stay in step.
 */
#include "HUDMenu.h"

#include <algorithm>

#include "HUDDrawBatcher.h"
#include "HUDInput.h"
#include "HUDMenuItem.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"

namespace {
constexpr int32_t kMenuSplitStyle = 1006;
constexpr int32_t kMenuItemSplitStyle = 1007;
// A submenu overlaps its menu by this many pixels.
constexpr int32_t kSubmenuOverlap = 6;
} // namespace

CHUDMenu::CHUDMenu(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeMenu, parent, id, rect)
{
    m_pSplitStyle = GetHUDRes()->GetSplitStyle(kMenuSplitStyle);
}

CHUDMenu::~CHUDMenu()
{
    m_pOpenSubmenu = nullptr;
    m_pHoverItem = nullptr;
    for (CHUDMenuItem* item : m_Items)
        delete item;
}

// Null gives false, so the by-ID methods can pass on a failed FindItem and nothing happens.
bool CHUDMenu::IsTextItem(const CHUDMenuItem* item)
{
    return item && item->GetKind() == kHUDItemMenu;
}

void CHUDMenu::Layout()
{
    int32_t width = 0;
    int64_t height = 0;
    for (CHUDMenuItem* item : m_Items) {
        width = std::max(width, item->GetSize().width);
        height += item->GetSize().height;
    }
    if (m_FixedWidth != 0)
        width = m_FixedWidth;
    // Items get the menu's width but a height without their extra part: an item 24 high with 4
    // extra is passed 20.
    for (CHUDMenuItem* item : m_Items)
        item->SetSize(HUD_SIZE(width, item->GetSize().height - item->GetExtraHeight()));
    m_Frame.SetStyle(m_pSplitStyle);
    const HUD_SIZE border = m_Frame.GetBorderSize();
    const HUD_SIZE size(width + border.width, int32_t(std::min<int64_t>(height + border.height, INT32_MAX)));
    m_Frame.SetSize(size);
    SetSize(size);
}

HUD_POSITION CHUDMenu::ItemsOrigin()
{
    // Set here as well as in Render, since a hit test may come before any drawing. Piece (1, 1) is
    // the centre, inside the borders.
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    const HUD_RECT centre = m_Frame.GetPieceRect(1, 1);
    return HUD_POSITION(centre.x, centre.y);
}

CHUDMenuItem* CHUDMenu::InsertItem(const std::u16string& caption, int32_t id, int32_t index)
{
    if (index < 0 || index > int32_t(m_Items.size()))
        return nullptr;
    auto* item = new CHUDMenuItem(this, id);
    // The style comes before the caption because SetCaption adds the frame's border to the text
    // size.
    item->SetFrameStyle(GetHUDRes()->GetSplitStyle(kMenuItemSplitStyle));
    item->SetCaption(caption);
    m_Items.insert(m_Items.begin() + index, item);
    Layout();
    return item;
}

int CHUDMenu::RemoveItem(int32_t index)
{
    if (index < 0 || index >= int32_t(m_Items.size()))
        return 0;
    CHUDMenuItem* item = m_Items[size_t(index)];
    // The submenu is deleted with its item, so it has to leave the screen first.
    if (m_pOpenSubmenu && m_pOpenSubmenu == item->GetSubMenu())
        CloseSubmenu();
    if (m_pHoverItem == item)
        m_pHoverItem = nullptr;
    m_Items.erase(m_Items.begin() + index);
    delete item;
    Layout();
    return 1;
}

CHUDMenuItem* CHUDMenu::GetItem(int32_t index) const
{
    if (index < 0 || index >= int32_t(m_Items.size()))
        return nullptr;
    return m_Items[size_t(index)];
}

// Searches this menu only, not its submenus; with duplicate ids the first item wins.
CHUDMenuItem* CHUDMenu::FindItem(int32_t id) const
{
    for (CHUDMenuItem* item : m_Items)
        if (item->GetID() == id)
            return item;
    return nullptr;
}

int CHUDMenu::SetItemCaption(CHUDMenuItem* item, const std::u16string& caption)
{
    if (!IsTextItem(item))
        return 0;
    item->SetCaption(caption);
    Layout();
    return 1;
}

// Passing null deletes the current submenu, passing the same one again keeps it. Never give one
// submenu to two items, as both would delete it.
int CHUDMenu::SetItemSubmenu(int32_t index, CHUDMenu* submenu)
{
    CHUDMenuItem* item = GetItem(index);
    if (!item)
        return 0;
    // The item owns its submenu: one it gives up is deleted, not leaked.
    CHUDMenu* old = item->GetSubMenu();
    if (old && old != submenu) {
        if (m_pOpenSubmenu == old)
            CloseSubmenu();
        delete old;
    }
    item->SetSubMenu(submenu);
    return 1;
}

void CHUDMenu::EnableItem(CHUDMenuItem* item, bool enable)
{
    if (IsTextItem(item))
        item->SetState(kHUDItemDisabled, !enable);
}

void CHUDMenu::EnableItemByID(int32_t id, bool enable)
{
    EnableItem(FindItem(id), enable);
}

bool CHUDMenu::IsItemEnabled(CHUDMenuItem* item) const
{
    return IsTextItem(item) && !item->HasState(kHUDItemDisabled);
}

void CHUDMenu::ShowItem(CHUDMenuItem* item, bool show)
{
    if (IsTextItem(item))
        item->SetVisible(show);
}

void CHUDMenu::ShowItemByID(int32_t id, bool show)
{
    ShowItem(FindItem(id), show);
}

int CHUDMenu::SetItemTips(CHUDMenuItem* item, const std::u16string& text)
{
    return IsTextItem(item) ? item->SetTipsText(text) : 0;
}

void CHUDMenu::SetAllItemsEnabled(bool enable)
{
    for (CHUDMenuItem* item : m_Items) {
        item->SetState(kHUDItemDisabled, !enable);
        if (CHUDMenu* submenu = item->GetSubMenu())
            submenu->SetAllItemsEnabled(enable);
    }
}

// Takes effect at the next Layout, which inserting, removing or recaptioning an item runs.
void CHUDMenu::SetFixedWidth(int32_t width)
{
    m_FixedWidth = width;
}

int CHUDMenu::Popup(const HUD_POSITION& point, CHUDWindow* owner)
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!screen)
        return 0;
    m_pPopupOwner = owner;
    const HUD_SIZE screenSize = GetHUDSystem()->GetScreenSize();
    HUD_POSITION at = point;
    // On a screen 800 wide, a menu 100 wide asked for at x 780 would end at 880, so it opens at
    // 680.
    if (int64_t(point.x) + m_Rect.width > screenSize.width)
        at.x = point.x - m_Rect.width;
    if (int64_t(point.y) + m_Rect.height > screenSize.height)
        at.y = point.y - m_Rect.height;
    SetPos(at);
    screen->PushPopup(this, m_pPopupOwner, true);
    return 1;
}

// Reaches only submenus attached at the time of the call; SetItemSubmenu copies no handlers to one
// added later.
int CHUDMenu::AddEventHandler(void* target, int32_t eventId, std::function<void(CHUDMessage*)> method)
{
    CHUDWindow::AddEventHandler(target, eventId, method);
    for (CHUDMenuItem* item : m_Items)
        if (CHUDMenu* submenu = item->GetSubMenu())
            submenu->AddEventHandler(target, eventId, method);
    return 1;
}

int CHUDMenu::RemoveEventHandler(int32_t eventId)
{
    CHUDWindow::RemoveEventHandler(eventId);
    for (CHUDMenuItem* item : m_Items)
        if (CHUDMenu* submenu = item->GetSubMenu())
            submenu->RemoveEventHandler(eventId);
    return 1;
}

int CHUDMenu::AddScriptHandlerToAll(CHUDEventSource* scriptOwner, int32_t eventId, const std::string& function)
{
    CHUDEventSource::AddScriptHandler(scriptOwner, eventId, function);
    for (CHUDMenuItem* item : m_Items)
        if (CHUDMenu* submenu = item->GetSubMenu())
            submenu->AddScriptHandlerToAll(scriptOwner, eventId, function);
    return 1;
}

CHUDMenuItem* CHUDMenu::HitTest(const HUD_POSITION& point, HUD_POSITION& rowOrigin)
{
    HUD_POSITION row = ItemsOrigin();
    // Hidden items are skipped without advancing, as in Render. With rows 20 high from y 5, y 25
    // lies on two edges and goes to the upper row. A disabled item ends the search with null,
    // though rowOrigin is set.
    for (CHUDMenuItem* item : m_Items) {
        if (!item->IsVisible())
            continue;
        const int32_t height = item->GetSize().height;
        // Only y counts: the row is as wide as the menu.
        if (point.y >= row.y && int64_t(point.y) <= int64_t(row.y) + height) {
            rowOrigin = row;
            return item->HasState(kHUDItemDisabled) ? nullptr : item;
        }
        row.y += height;
    }
    return nullptr;
}

void CHUDMenu::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
    HUD_POSITION row;
    CHUDMenuItem* item = HitTest(message->m_Pos, row);
    // Leaving early while the pointer stays on one row keeps its submenu from closing and
    // reopening with each move.
    if (item == m_pHoverItem)
        return;
    if (m_pHoverItem)
        Unhover(m_pHoverItem);
    if (item)
        Hover(item, row);
}

void CHUDMenu::OnMouseLeave()
{
    CHUDWindow::OnMouseLeave();
    if (m_pHoverItem)
        Unhover(m_pHoverItem);
}

void CHUDMenu::Hover(CHUDMenuItem* item, const HUD_POSITION& rowOrigin)
{
    m_pHoverItem = item;
    item->SetState(kHUDItemHover, true);
    // Unhover may have left a submenu open for the pointer, so it is closed before another opens.
    CloseSubmenu();
    if (CHUDMenu* submenu = item->GetSubMenu())
        OpenSubmenu(submenu, HUD_POSITION(m_Rect.x + rowOrigin.x + m_Rect.width - kSubmenuOverlap,
                                          m_Rect.y + rowOrigin.y));
}

void CHUDMenu::OpenSubmenu(CHUDMenu* submenu, HUD_POSITION at)
{
    CHUDScreen* screen = GetScreen() ? GetScreen() : GetWindowManager()->GetActiveScreen();
    if (!screen)
        return;
    const HUD_SIZE screenSize = GetHUDSystem()->GetScreenSize();
    const HUD_SIZE size = submenu->GetSize();
    // With this menu at x 700 and a screen 800 wide, a submenu 90 wide that does not fit goes left
    // to 700 - 90 + 6 = 616, still overlapping by 6. Vertically, one 120 high with 4 items, due at
    // y 550 on a screen 600 high, moves to 550 + 30 - 120 = 460.
    if (int64_t(at.x) + size.width > screenSize.width)
        at.x = m_Rect.x - size.width + kSubmenuOverlap;
    // Lifted so that its last row lines up with the hovered row; a submenu
    // without items has no rows and stays.
    if (int64_t(at.y) + size.height > screenSize.height && submenu->GetItemCount() > 0)
        at.y = at.y + size.height / submenu->GetItemCount() - size.height;
    m_pOpenSubmenu = submenu;
    submenu->m_pPopupOwner = m_pPopupOwner;
    submenu->SetPos(at);
    screen->PushPopup(submenu, m_pPopupOwner, false);
}

void CHUDMenu::Unhover(CHUDMenuItem* item)
{
    item->SetState(kHUDItemHover, false);
    // Cleared even if the submenu then stays open, so coming back to the item runs Hover again,
    // which closes and reopens it.
    m_pHoverItem = nullptr;
    CHUDMenu* submenu = item->GetSubMenu();
    if (!submenu || !submenu->GetScreen() || !submenu->GetScreen()->IsPopup(submenu))
        return;
    HUD_POSITION relative;
    int kind = 0;
    CHUDWindow* target = submenu->GetScreen()->FindMouseTarget(GetHUDCursorPos(), relative, kind);
    // Moving into the open submenu keeps it open.
    if (target == submenu && kind == 3)
        return;
    if (m_pOpenSubmenu == submenu) {
        CloseSubmenu();
    } else {
        submenu->GetScreen()->RemovePopup(submenu);
        submenu->CloseSubmenu();
    }
}

// Goes down the chain: each level takes its submenu off the screen, then has that submenu close
// its own.
void CHUDMenu::CloseSubmenu()
{
    CHUDMenu* submenu = m_pOpenSubmenu;
    if (!submenu)
        return;
    if (CHUDScreen* screen = submenu->GetScreen())
        screen->RemovePopup(submenu);
    submenu->CloseSubmenu();
    m_pOpenSubmenu = nullptr;
}

void CHUDMenu::OnLButtonUp(CHUDMouseMessage* message)
{
    // Read before the base handler runs, so a change it makes to the pressed state cannot hide the
    // press.
    const bool pressedHere = IsLButtonPressed();
    CHUDWindow::OnLButtonUp(message);
    if (!pressedHere)
        return;
    HUD_POSITION row;
    CHUDMenuItem* item = HitTest(message->m_Pos, row);
    if (!item || item->GetSubMenu())
        return;
    // Closed before the event, so a popup opened by the choice handler is not closed again here.
    if (CHUDScreen* screen = GetWindowManager()->GetActiveScreen())
        screen->ClosePopups();
    RaiseEvent(kHUDEventMenuChoice, [this, item] {
        CHUDNotifyMessage choice(kHUDEventMenuChoice, nullptr, m_ID);
        choice.SetObject(0, item);
        choice.SetWord(1, uint32_t(item->GetID()));
        return choice;
    });
}

int CHUDMenu::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    const HUD_RECT rect(GetScreenPos(), GetSize());
    HUD_RECT clip = rect;
    if (!CHUDDrawBatcher::IntersectClip(clip, message->m_Clip))
        return 0;
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(rect.GetSize());
    m_Frame.Draw(rect.GetPos(), clip);
    // Rows start where the hit test finds them: inside the frame's borders.
    const HUD_POSITION inner = ItemsOrigin();
    HUD_POSITION at(rect.x + inner.x, rect.y + inner.y);
    // An open submenu is not drawn here: it is a popup of the screen in its own right.
    for (CHUDMenuItem* item : m_Items) {
        if (!item->IsVisible())
            continue;
        item->Draw(at, clip, message->m_State);
        at.y += item->GetSize().height;
    }
    return 0;
}
