// MenuBase: the client's pop-up menu, a dialog holding a vertical list of
// text items kept in the order of their sort keys; an item may carry a
// cascading sub-menu that opens to its left while the pointer rests on it.
// The menu is a pop-up of the current screen, which closes it on a click
// elsewhere. Derived menus give the items their meaning. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDButton.h"
#include "HUDDialog.h"

class CHUDPicture;
class CHUDText;
class MenuBase;

// Events an item raises to its menu: the pointer entered and left it.
constexpr int32_t kMenuEventItemEnter = 110;
constexpr int32_t kMenuEventItemLeave = 111;
// The caption's text format and the highlight's background style.
constexpr uint32_t kMenuCaptionFormat = 2184;
constexpr int32_t kMenuHighlightStyle = 1000049;
// The caption's offset from the item's left edge.
constexpr int32_t kMenuCaptionIndent = 20;

class MenuBaseItem : public CHUDButton {
public:
    MenuBaseItem(MenuBase* menu, int32_t id, int32_t index);
    ~MenuBaseItem() override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int Render(CHUDRenderMessage* message) override;
    virtual void SetText(const std::u16string& text);

    // A new sub-menu (parent null, user data = the menu) to the left of the
    // item; 0 when the item has one already.
    int CreateSubMenu(MenuBase* menu);
    MenuBase* GetSubMenu() const { return m_pSubMenu; }
    int32_t GetIndex() const { return m_nIndex; }
    void SetIndex(int32_t index) { m_nIndex = index; }
    void SetHighlightRect(const HUD_RECT& rect);
    void SetHighlightStyle(int32_t style);
    CHUDPicture* GetHighlight() const { return m_pHighlight; }
    CHUDText* GetCaptionText() const { return m_pText; }

private:
    void RaiseCrossing(int32_t eventId);

    int32_t m_nIndex;
    MenuBase* m_pSubMenu = nullptr;
    CHUDPicture* m_pHighlight = nullptr;
    CHUDText* m_pText = nullptr;
};

class MenuBase : public CHUDDialog {
public:
    MenuBase(CHUDContainer* parent, void* userData, int32_t id, const HUD_RECT& rect);
    ~MenuBase() override;

    virtual void OnItemEnter(CHUDMessage* message);
    virtual void OnItemLeave(CHUDMessage* message);
    // Closes the current screen's pop-ups.
    virtual void OnItemClicked(CHUDMessage* message);

    // The item takes its place by the key (after the items of an equal
    // key); null, and nothing added, when an item of the list is gone.
    MenuBaseItem* AddItem(const std::u16string& text, int32_t sortKey);
    int ClearItems();
    // 0 for an index outside the list; else the item gets its sub-menu.
    int OpenSubMenu(int32_t index, int32_t ignored = 0);
    // The menu's right edge at the point, pushed as a pop-up of the current
    // screen; 0 without one.
    int ShowAt(const HUD_POSITION& point, CHUDWindow* owner, bool closeOthers);
    void LayoutItems();

    MenuBaseItem* GetItemAt(int32_t index);
    int32_t GetItemCount() const { return int32_t(m_ItemIds.size()); }
    const std::vector<int32_t>& GetItemIds() const { return m_ItemIds; }
    void* GetUserData() const { return m_pUserData; }
    MenuBase* GetOpenSubMenu() const { return m_pOpenSubMenu; }
    void SetItemOrigin(const HUD_POSITION& origin) { m_ItemOrigin = origin; }
    void SetItemSize(const HUD_SIZE& size) { m_ItemSize = size; }
    HUD_SIZE GetMenuSize() const { return m_MenuSize; }
    int32_t GetContentHeight() const { return m_nContentHeight; }

private:
    friend class MenuBaseItem;
    // The item at that place of the list while it is still the menu's
    // child; the one whose events the message carries.
    MenuBaseItem* ItemOfList(size_t place);
    MenuBaseItem* ItemOfMessage(CHUDMessage* message);

    // The keys in order, and their items (equal keys share an id, so items
    // are kept by themselves, not found by id).
    std::vector<int32_t> m_ItemIds;
    std::vector<MenuBaseItem*> m_Items;
    void* m_pUserData;
    MenuBase* m_pOpenSubMenu = nullptr;
    CHUDWindow* m_pPopupOwner = nullptr;
    HUD_POSITION m_ItemOrigin;
    HUD_SIZE m_MenuSize;
    HUD_SIZE m_ItemSize;
    int32_t m_nContentHeight = 0;
};
