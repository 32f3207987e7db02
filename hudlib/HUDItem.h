// CHUDItem: the light row object of lists, trees, tree views and menus.
// Items are no windows: the window that owns them draws and hit-tests them.
// An item has a size, state bits, two user words, an optional parent item
// (the row of a cell, the tree item of a child) and a next item in its
// chain (the cells of one row).
#pragma once

#include <cstdint>

#include "HUDGeometry.h"

class CHUDWindow;

// Item kinds.
constexpr int32_t kHUDItemList = 1;
constexpr int32_t kHUDItemTree = 3;
constexpr int32_t kHUDItemTreeView = 4;
constexpr int32_t kHUDItemMenu = 5;

// Item state bits.
constexpr uint32_t kHUDItemHover = 0x01;
constexpr uint32_t kHUDItemSelected = 0x02;
constexpr uint32_t kHUDItemDisabled = 0x04;
constexpr uint32_t kHUDItemExpanded = 0x08;
constexpr uint32_t kHUDItemSubmenu = 0x10;

class CHUDItem {
public:
    CHUDItem(CHUDWindow* owner, int32_t kind) : m_pOwner(owner), m_Kind(kind) {}
    CHUDItem(const CHUDItem&) = delete;
    CHUDItem& operator=(const CHUDItem&) = delete;

    // --- virtual operations, in slot order ----------------------------------
    // Scripts may hold the item: their references to it name nothing after.
    virtual ~CHUDItem();
    // Sets the bits when on, clears them otherwise.
    virtual void SetState(uint32_t bits, bool on) { m_State = on ? (m_State | bits) : (m_State & ~bits); }
    // Whether any of the bits is set.
    virtual bool HasState(uint32_t bits) const { return (m_State & bits) != 0; }
    virtual void SetData(uint32_t value) { m_Data = value; }
    virtual uint32_t GetData() const { return m_Data; }
    virtual void SetUserWord(uint32_t value) { m_UserWord = value; }
    virtual uint32_t GetUserWord() const { return m_UserWord; }
    virtual void Draw(const HUD_POSITION& position, const HUD_RECT& clip, int32_t renderState) = 0;

    HUD_SIZE GetSize() const { return m_Size; }
    CHUDWindow* GetOwner() const { return m_pOwner; }
    int32_t GetKind() const { return m_Kind; }
    uint32_t GetState() const { return m_State; }
    void SetParent(CHUDItem* parent) { m_pParent = parent; }
    CHUDItem* GetParent() const { return m_pParent; }
    void SetNextItem(CHUDItem* next) { m_pNext = next; }
    CHUDItem* GetNextItem() const { return m_pNext; }
    // steps along the chain (0: this item); null when the chain ends first.
    CHUDItem* GetItemAfter(int32_t steps);

protected:
    HUD_SIZE m_Size;
    CHUDWindow* m_pOwner;
    uint32_t m_State = 0;
    uint32_t m_Data = 0;
    uint32_t m_UserWord = 0;
    CHUDItem* m_pParent = nullptr;
    CHUDItem* m_pNext = nullptr;
    int32_t m_Kind;
};
