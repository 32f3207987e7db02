// CHUDMenu: the popup menu (window type 21): a vertical stack of menu items
// in a nine-piece frame, shown as a popup of the active screen at a point,
// with cascading submenus that open while the pointer rests on their item.
// A click on an enabled leaf item closes all popups and raises event 116
// with the item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDSplitFrame.h"
#include "HUDWindow.h"

class CHUDMenuItem;

constexpr int32_t kHUDTypeMenu = 21;
// Event 116: a menu choice (sender id = the menu clicked, word 0 = the
// item, word 1 = its id).
constexpr int32_t kHUDEventMenuChoice = 116;

class CHUDMenu : public CHUDWindow {
public:
    using CHUDEventSource::AddEventHandler;

    CHUDMenu(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    // Deletes every item, and with them every submenu.
    ~CHUDMenu() override;

    // Registered on the menu and on every submenu.
    int AddEventHandler(void* target, int32_t eventId, std::function<void(CHUDMessage*)> method) override;
    int RemoveEventHandler(int32_t eventId) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int Render(CHUDRenderMessage* message) override;
    // A script handler on the menu and on every submenu.
    virtual int AddScriptHandlerToAll(CHUDEventSource* scriptOwner, int32_t eventId, const std::string& function);

    // index 0 to the item count; null otherwise.
    CHUDMenuItem* InsertItem(const std::u16string& caption, int32_t id, int32_t index);
    int RemoveItem(int32_t index);
    CHUDMenuItem* GetItem(int32_t index) const;
    CHUDMenuItem* FindItem(int32_t id) const;
    int32_t GetItemCount() const { return int32_t(m_Items.size()); }
    int SetItemCaption(CHUDMenuItem* item, const std::u16string& caption);
    int SetItemSubmenu(int32_t index, CHUDMenu* submenu);
    void EnableItem(CHUDMenuItem* item, bool enable);
    void EnableItemByID(int32_t id, bool enable);
    bool IsItemEnabled(CHUDMenuItem* item) const;
    // Hidden items take no row, but still count in the menu's height.
    void ShowItem(CHUDMenuItem* item, bool show);
    void ShowItemByID(int32_t id, bool show);
    int SetItemTips(CHUDMenuItem* item, const std::u16string& text);
    // This menu's items and, recursively, every submenu's.
    void SetAllItemsEnabled(bool enable);
    // 0: as wide as the widest item.
    void SetFixedWidth(int32_t width);
    // Shown at the point (up and left of it where the screen ends) as the
    // active screen's only popup; 0 without an active screen.
    int Popup(const HUD_POSITION& point, CHUDWindow* owner);

    CHUDMenuItem* GetHoverItem() const { return m_pHoverItem; }
    CHUDMenu* GetOpenSubmenu() const { return m_pOpenSubmenu; }
    CHUDWindow* GetPopupOwner() const { return m_pPopupOwner; }
    // The visible, enabled item whose row holds the point's y (menu
    // coordinates), and its row's top-left; null for none.
    CHUDMenuItem* HitTest(const HUD_POSITION& point, HUD_POSITION& rowOrigin);

private:
    static bool IsTextItem(const CHUDMenuItem* item);
    void Layout();
    void Hover(CHUDMenuItem* item, const HUD_POSITION& rowOrigin);
    void Unhover(CHUDMenuItem* item);
    void OpenSubmenu(CHUDMenu* submenu, HUD_POSITION at);
    void CloseSubmenu();
    HUD_POSITION ItemsOrigin();

    std::vector<CHUDMenuItem*> m_Items;
    CHUDSplitFrame m_Frame;
    CHUDMenuItem* m_pHoverItem = nullptr;
    CHUDMenu* m_pOpenSubmenu = nullptr;
    CHUDWindow* m_pPopupOwner = nullptr;
    int32_t m_FixedWidth = 0;
};
