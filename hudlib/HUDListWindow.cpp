/*
 * Keeps an ordered vector of heap-allocated rows and turns it into drawing, hits and selection
 * events. Render and ItemFromPoint both walk m_Rows from m_ClientOffset, adding up row heights, so
 * their geometry must agree. Mouse presses go through ItemFromPoint to Press, arrow keys through
 * IndexOf and GetItem; both change m_pSelected first and call Notify afterwards. Handlers run
 * synchronously and may alter the list, so a row pointer needs checking after a Notify.
 */
#include "HUDListWindow.h"

#include <algorithm>

#include "HUDColumnSet.h"
#include "HUDDrawBatcher.h"
#include "HUDKeys.h"
#include "HUDListItem.h"
#include "HUDMenu.h"
#include "HUDRes.h"

CHUDListWindow::CHUDListWindow(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeListWindow, parent, id, rect)
{
}

CHUDListWindow::~CHUDListWindow()
{
    m_pHovered = m_pSelected = nullptr;
    for (CHUDListItem* row : m_Rows)
        delete row;
    m_Rows.clear();
}

// Existing rows keep their cells: InsertItem sizes a row by the columns at that moment, so set the
// columns before adding rows. Null is accepted and makes Render draw nothing.
int CHUDListWindow::SetColumns(CHUDColumnSet* columns)
{
    m_pColumns = columns;
    m_bLayoutValid = false;
    return 1;
}

CHUDListItem* CHUDListWindow::InsertItem(const std::u16string& text, int32_t index)
{
    if (index < 0 || index > GetItemCount())
        return nullptr;
    auto* row = new CHUDListItem(this, nullptr, text);
    const int32_t columns = m_pColumns ? m_pColumns->GetColumnCount() : 0;
    // Column 0 is the row's own text, so 4 columns give cells 0, 1 and 2, and a missing column set
    // gives none.
    for (int32_t cell = 0; cell + 1 < columns; ++cell)
        row->InsertCell(std::u16string(), cell);
    m_Rows.insert(m_Rows.begin() + index, row);
    m_bLayoutValid = false;
    return row;
}

int CHUDListWindow::SetItemText(CHUDItem* row, const std::u16string& text)
{
    if (!row || row->GetKind() != kHUDItemList)
        return 0;
    static_cast<CHUDListItem*>(row)->SetText(text);
    m_bLayoutValid = false;
    return 1;
}

int CHUDListWindow::DeleteAllItems()
{
    if (m_Rows.empty())
        return 0;
    m_pHovered = m_pSelected = nullptr;
    std::vector<CHUDListItem*> rows;
    // With m_Rows emptied before the deletes, no lookup made meanwhile can return a half-deleted
    // row.
    rows.swap(m_Rows);
    for (CHUDListItem* row : rows)
        delete row;
    m_bLayoutValid = false;
    return 1;
}

int32_t CHUDListWindow::IndexOf(const CHUDItem* row) const
{
    if (!row)
        return -1;
    // Compares addresses without reading the row, which Press relies on when a handler may have
    // deleted it.
    auto found = std::find(m_Rows.begin(), m_Rows.end(), row);
    return found == m_Rows.end() ? -1 : int32_t(found - m_Rows.begin());
}

CHUDListItem* CHUDListWindow::GetItem(int32_t index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_Rows[size_t(index)];
}

HUD_SIZE CHUDListWindow::GetContentSize()
{
    // Only this flag is checked, so a row or column changed from outside needs InvalidateLayout.
    // Heights are summed in 64 bits and clamped at the end.
    if (!m_bLayoutValid) {
        m_bLayoutValid = true;
        m_ContentWidth = m_pColumns ? m_pColumns->GetTotalWidth() : 0;
        int64_t height = 0;
        for (CHUDListItem* row : m_Rows)
            height += row->GetSize().height;
        m_ContentHeight = Clamp32(height);
    }
    return HUD_SIZE(m_ContentWidth, m_ContentHeight);
}

CHUDListItem* CHUDListWindow::ItemFromPoint(const HUD_POSITION& point)
{
    // Rectangles hold both edges: a point on the line between two rows
    // belongs to the upper one.
    const int64_t width = m_pColumns ? m_pColumns->GetTotalWidth() : 0;
    const int64_t x = m_ClientOffset.x;
    int64_t y = m_ClientOffset.y;
    // With m_ClientOffset.y at -15 and rows 20 high, the first spans -15 to 5 and the second 5 to
    // 25, so y 5 hits the first and y 6 the second.
    for (CHUDListItem* row : m_Rows) {
        const int64_t height = row->GetSize().height;
        if (point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height)
            return row;
        y += height;
    }
    return nullptr;
}

void CHUDListWindow::Notify(int32_t type, CHUDListItem* first, CHUDListItem* second, int32_t reason)
{
    HUD_EVENT_HANDLER* record = GetEventHandler(type);
    if (!record || !record->HasNative())
        return;
    CHUDNotifyMessage message(type, nullptr, m_ID);
    message.SetObject(0, first);
    message.SetObject(1, second);
    message.SetWord(2, uint32_t(reason));
    auto method = record->method; // a handler may replace its record
    method(&message);
}

// Pressing empty space keeps the selection. Event 117 goes out only when the row changes, 119 also
// on a repeated press.
void CHUDListWindow::Press(CHUDMouseMessage* message, int32_t reason)
{
    CHUDListItem* row = ItemFromPoint(message->m_Pos);
    if (!row)
        return;
    if (row != m_pSelected) {
        CHUDListItem* previous = m_pSelected;
        m_pSelected = row;
        Notify(117, row, previous, reason);
        // The handler may have emptied the list.
        if (IndexOf(row) < 0)
            return;
    }
    // m_pSelected is read again here: it is normally the row itself, but the 117 handler may have
    // moved the selection.
    Notify(119, row, m_pSelected, reason);
}

void CHUDListWindow::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDown(message);
    Press(message, 1);
}

void CHUDListWindow::OnRButtonDown(CHUDMouseMessage* message)
{
    CHUDWindow::OnRButtonDown(message);
    if (m_bRightClickSelects)
        Press(message, 5);
}

void CHUDListWindow::OnRButtonUp(CHUDMouseMessage* message)
{
    CHUDWindow::OnRButtonUp(message);
    CHUDMenu* menu = GetContextMenu();
    // Needs a selected row, not one under the pointer. The window position becomes a screen one:
    // origin 300, 200 plus 40, 25 asks for the menu at 340, 225.
    if (!m_pSelected || !menu)
        return;
    const HUD_POSITION origin = GetScreenPos();
    menu->Popup(HUD_POSITION(Clamp32(int64_t(origin.x) + message->m_Pos.x), Clamp32(int64_t(origin.y) + message->m_Pos.y)),
                nullptr);
}

void CHUDListWindow::OnLButtonDblClk(CHUDMouseMessage* message)
{
    CHUDWindow::OnLButtonDblClk(message);
    if (CHUDListItem* row = ItemFromPoint(message->m_Pos))
        Notify(120, row, nullptr, 12);
}

void CHUDListWindow::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDWindow::OnMouseMove(message);
    m_pHovered = ItemFromPoint(message->m_Pos);
}

void CHUDListWindow::OnMouseLeave()
{
    CHUDWindow::OnMouseLeave();
    m_pHovered = nullptr;
}

void CHUDListWindow::OnKeyDown(CHUDKeyMessage* message)
{
    if (message->m_Key != kKeyUp && message->m_Key != kKeyDown) {
        CHUDWindow::OnKeyDown(message);
        return;
    }
    // Claimed before the bounds checks, so an arrow key at either end of the list is not handed to
    // the base class.
    message->m_pHandler = this;
    CHUDListItem* next = nullptr;
    const int32_t index = IndexOf(m_pSelected);
    // With nothing selected, Down picks row 0 and Up does nothing; past either end GetItem returns
    // null and the selection stays.
    if (index < 0)
        next = message->m_Key == kKeyDown ? GetItem(0) : nullptr;
    else
        next = GetItem(message->m_Key == kKeyDown ? index + 1 : index - 1);
    if (!next)
        return;
    CHUDListItem* previous = m_pSelected;
    m_pSelected = next;
    Notify(117, next, previous, 0);
}

int CHUDListWindow::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible || !m_pColumns)
        return 0;
    HUD_RECT clip = GetScreenRect();
    if (!CHUDDrawBatcher::IntersectClip(clip, message->m_Clip))
        return 0;
    const HUD_POSITION screen = GetScreenPos();
    const int32_t width = m_pColumns->GetTotalWidth();
    const int32_t columns = m_pColumns->GetColumnCount();
    HUD_POSITION origin(Clamp32(int64_t(screen.x) + m_ClientOffset.x), Clamp32(int64_t(screen.y) + m_ClientOffset.y));
    for (CHUDListItem* row : m_Rows) {
        const int32_t height = row->GetSize().height;
        HUD_RECT rowRect(origin, HUD_SIZE(width, height));
        if (CHUDDrawBatcher::IntersectClip(rowRect, clip)) {
            const bool hovered = row == m_pHovered, selected = row == m_pSelected;
            if (hovered || selected) {
                // One frame object serves all rows, so style and size are set again for each
                // highlighted row. Drawn first, it lies beneath the cells.
                m_RowFrame.SetStyle(GetHUDRes()->GetSplitStyle(hovered && selected ? 2112 : hovered ? 2110 : 2111));
                m_RowFrame.SetSize(HUD_SIZE(width, height));
                m_RowFrame.Draw(origin, clip);
            }
            int64_t x = origin.x;
            for (int32_t column = 0; column < columns; ++column) {
                const int32_t columnWidth = m_pColumns->GetColumn(column).width;
                CHUDItem* cell = column == 0 ? static_cast<CHUDItem*>(row) : row->GetCell(column - 1);
                HUD_RECT cellRect(Clamp32(x), origin.y, columnWidth, height);
                // Taken before IntersectClip trims cellRect, so a partly hidden cell is still
                // drawn from its true corner: x 100 stays 100 when the clip starts at 120.
                const HUD_POSITION at = cellRect.GetPos();
                if (cell && CHUDDrawBatcher::IntersectClip(cellRect, clip))
                    cell->Draw(at, cellRect, message->m_State);
                x += columnWidth;
            }
        }
        // Clipped rows advance too, or the rows after them would move up.
        origin.y = Clamp32(int64_t(origin.y) + height);
    }
    return 0;
}
