// CHUDLVItem: one cell of a list view row (item kind 2): a row id, a column
// index, the cell's window (usually a label or a picture inside the rows
// window), a pointer-sized user word and the item's data word. A row is the
// chain of its cells, column 0 first (the row head, which also keeps the
// row's height); the next cell is the item's next item.
#pragma once

#include <cstdint>

#include "HUDItem.h"

constexpr int32_t kHUDItemListViewCell = 2;

class CHUDLVItem : public CHUDItem {
public:
    CHUDLVItem(CHUDWindow* owner, int32_t rowId, int32_t column, CHUDWindow* window)
        : CHUDItem(owner, kHUDItemListViewCell), m_RowId(rowId), m_Column(column), m_pWindow(window)
    {
    }

    // The cell's window draws itself as a child of the rows window.
    void Draw(const HUD_POSITION&, const HUD_RECT&, int32_t) override {}

    int32_t GetRowID() const { return m_RowId; }
    void SetRowID(int32_t rowId) { m_RowId = rowId; }
    int32_t GetColumn() const { return m_Column; }
    CHUDWindow* GetWindow() const { return m_pWindow; }
    void SetWindow(CHUDWindow* window) { m_pWindow = window; }
    // Objects that callers hang on a cell (records, names) are pointer-sized.
    void SetUserValue(uintptr_t value) { m_UserValue = value; }
    uintptr_t GetUserValue() const { return m_UserValue; }
    template <typename T>
    T* GetUserObject() const
    {
        return reinterpret_cast<T*>(m_UserValue);
    }
    // Kept in the row head by the rows window's layout: the row's height
    // and its top in the rows window's client coordinates.
    void SetRowHeight(int32_t height) { m_Size.height = height; }
    int32_t GetRowHeight() const { return m_Size.height; }
    void SetRowTop(int32_t top) { m_RowTop = top; }
    int32_t GetRowTop() const { return m_RowTop; }
    CHUDLVItem* GetNextCell() const { return static_cast<CHUDLVItem*>(GetNextItem()); }

private:
    int32_t m_RowId;
    int32_t m_Column;
    CHUDWindow* m_pWindow;
    uintptr_t m_UserValue = 0;
    int32_t m_RowTop = 0;
};
