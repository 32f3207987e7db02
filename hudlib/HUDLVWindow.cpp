/*
 * Keeps list rows as chains of cell items and gives them their places, selection, frames and
 * events. Adding, putting back or deleting a row goes through Relayout, which moves only the rows
 * from the changed one down while the stored places still hold; sorting and reversing only mark
 * the places stale, so a layout has to follow. Mouse and key handlers turn a point or a neighbour
 * into a row head, change m_pSelected and report through Notify. m_pSelected and m_pHovered are
 * bare pointers to row heads, so the methods that take rows out clear them before any cell is
 * freed.
 */
#include "HUDLVWindow.h"

#include <algorithm>

#include "HUDColumnSet.h"
#include "HUDDrawBatcher.h"
#include "HUDKeys.h"
#include "HUDLVItem.h"
#include "HUDMenu.h"

namespace {

// Space above every row.
constexpr int32_t kRowGap = 2;

} // namespace

CHUDLVWindow::CHUDLVWindow(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypeLVWindow, parent, id, rect)
{
}

CHUDLVWindow::~CHUDLVWindow()
{
    // The cell windows go with the container part.
    DeleteAllRows(false);
}

// Ids count up from 40000 and start over in DeleteAllRows. TakeAllRows leaves the counter alone,
// because the windows of taken rows stay children here and keep their ids.
int32_t CHUDLVWindow::NewChildID()
{
    return m_NextId++;
}

void CHUDLVWindow::DeleteChild(CHUDWindow* window)
{
    if (!window)
        return;
    // Cells hold bare window pointers, so each one that names this window is cleared before the
    // window goes; layout and drawing skip a cell without a window.
    for (CHUDLVItem* row : m_Rows)
        for (CHUDItem* cell = row; cell; cell = cell->GetNextItem())
            if (static_cast<CHUDLVItem*>(cell)->GetWindow() == window)
                static_cast<CHUDLVItem*>(cell)->SetWindow(nullptr);
    CHUDContainer::DeleteChild(window);
}

// Cells of a row have to arrive in column order: column 0 opens the row, and column n is accepted
// only while the chain ends at n - 1. On 0 nothing was linked and the cell is still the caller's;
// on 1 the list frees it with its row.
int CHUDLVWindow::AddCell(CHUDLVItem* cell)
{
    if (!cell || !m_pColumns)
        return 0;
    const int32_t column = cell->GetColumn();
    if (column < 0 || column >= m_pColumns->GetColumnCount())
        return 0;
    size_t index = m_Rows.size();
    if (column == 0) {
        cell->SetNextItem(nullptr);
        cell->SetParent(nullptr);
        m_Rows.push_back(cell);
    } else {
        // The row being built: the latest with that id.
        auto row = std::find_if(m_Rows.rbegin(), m_Rows.rend(),
                                [cell](const CHUDLVItem* head) { return head->GetRowID() == cell->GetRowID(); });
        if (row == m_Rows.rend())
            return 0;
        CHUDItem* before = (*row)->GetItemAfter(column - 1);
        // A second cell for a column would shift every later column.
        if (!before || before->GetNextItem())
            return 0;
        cell->SetNextItem(nullptr);
        cell->SetParent(*row);
        before->SetNextItem(cell);
        // The distance to rend counts the rows up to and including this one: with 5 rows and a
        // match at index 3 it is 4, which gives index 3.
        index = size_t(m_Rows.rend() - row) - 1;
    }
    m_bDirty = true;
    Relayout(index);
    return 1;
}

// Without a column set there is no stamp to compare, so that case takes the full layout every
// time.
void CHUDLVWindow::Relayout(size_t index)
{
    // Only the changed row and those below it move, unless the places
    // above went stale.
    if (m_bLayoutValid && m_pColumns && m_LayoutStamp == m_pColumns->GetStamp())
        LayoutFrom(index);
    else
        Layout();
}

// If ids repeat, the first row with the id answers, even when it lacks the column; AddCell, in
// contrast, extends the last such row.
CHUDLVItem* CHUDLVWindow::GetCell(int32_t rowId, int32_t column) const
{
    for (CHUDLVItem* row : m_Rows)
        if (row->GetRowID() == rowId)
            return static_cast<CHUDLVItem*>(row->GetItemAfter(column));
    return nullptr;
}

CHUDLVItem* CHUDLVWindow::GetCellAt(int32_t rowIndex, int32_t column) const
{
    CHUDLVItem* row = GetRow(rowIndex);
    return row ? static_cast<CHUDLVItem*>(row->GetItemAfter(column)) : nullptr;
}

// Compares the item's data word, not the user value, and returns the topmost match. Rows too short
// to have the column are passed over.
CHUDLVItem* CHUDLVWindow::FindCell(int32_t column, uint32_t data) const
{
    for (CHUDLVItem* row : m_Rows) {
        CHUDItem* cell = row->GetItemAfter(column);
        if (cell && cell->GetData() == data)
            return static_cast<CHUDLVItem*>(cell);
    }
    return nullptr;
}

// The pointer is compared but not followed, which lets Press ask about a row that a handler may
// already have deleted.
int32_t CHUDLVWindow::IndexOfRow(const CHUDLVItem* row) const
{
    if (!row)
        return -1;
    auto found = std::find(m_Rows.begin(), m_Rows.end(), row);
    return found == m_Rows.end() ? -1 : int32_t(found - m_Rows.begin());
}

CHUDLVItem* CHUDLVWindow::GetRow(int32_t index) const
{
    if (index < 0 || index >= GetRowCount())
        return nullptr;
    return m_Rows[size_t(index)];
}

void CHUDLVWindow::SetSelectedRow(CHUDLVItem* row)
{
    m_pSelected = IndexOfRow(row) < 0 ? nullptr : row;
}

void CHUDLVWindow::DeleteCells(CHUDLVItem* row, bool deleteWindows)
{
    CHUDItem* cell = row;
    while (cell) {
        // The link and the window are read before the cell is freed. The container's DeleteChild
        // is called directly, since there is no point in clearing window pointers in cells that
        // are about to go.
        CHUDItem* next = cell->GetNextItem();
        CHUDWindow* window = static_cast<CHUDLVItem*>(cell)->GetWindow();
        if (deleteWindows && window)
            CHUDContainer::DeleteChild(window);
        delete cell;
        cell = next;
    }
}

int CHUDLVWindow::DeleteRow(CHUDLVItem* row, bool deleteWindows)
{
    const int32_t index = IndexOfRow(row);
    if (index < 0)
        return 0;
    if (m_pHovered == row)
        m_pHovered = nullptr;
    if (m_pSelected == row)
        m_pSelected = nullptr;
    m_Rows.erase(m_Rows.begin() + index);
    DeleteCells(row, deleteWindows);
    // The index now names the row that followed the deleted one. After deleting index 4 of 5 it
    // equals the new row count, so no row is moved and only the content size is worked out again,
    // from the row above.
    Relayout(size_t(index));
    return 1;
}

void CHUDLVWindow::DeleteAllRows(bool deleteWindows)
{
    m_pHovered = m_pSelected = nullptr;
    std::vector<CHUDLVItem*> rows;
    // The swap leaves m_Rows empty while cells and windows are being deleted, so nothing reached
    // from there can find a half-deleted row.
    rows.swap(m_Rows);
    for (CHUDLVItem* row : rows)
        DeleteCells(row, deleteWindows);
    m_ContentSize = HUD_SIZE();
    m_bLayoutValid = false;
    m_NextId = 40000;
}

void CHUDLVWindow::TakeAllRows(std::vector<CHUDLVItem*>& rows)
{
    m_pHovered = m_pSelected = nullptr;
    rows.insert(rows.end(), m_Rows.begin(), m_Rows.end());
    // The row list keeps its room for the rows that come back.
    m_Rows.clear();
    m_ContentSize = HUD_SIZE();
    m_bLayoutValid = false;
}

int CHUDLVWindow::PutRow(CHUDLVItem* row, int32_t rowId)
{
    // AddCell gives row heads no parent and every later cell its head as parent, so these tests
    // let only a head through. A row still listed is refused because a second entry would have its
    // cells freed twice.
    if (!row || row->GetColumn() != 0 || row->GetParent() || IndexOfRow(row) >= 0)
        return 0;
    for (CHUDItem* cell = row; cell; cell = cell->GetNextItem())
        static_cast<CHUDLVItem*>(cell)->SetRowID(rowId);
    m_Rows.push_back(row);
    m_bDirty = true;
    Relayout(m_Rows.size() - 1);
    return 1;
}

void CHUDLVWindow::DeleteTakenRow(CHUDLVItem* row)
{
    // A row that is still listed is left untouched, since freeing it here would leave its pointer
    // in m_Rows; DeleteRow is the way for those.
    if (row && IndexOfRow(row) < 0)
        DeleteCells(row, true);
}

void CHUDLVWindow::SelectRowById(int32_t rowId)
{
    // The fallback is set first, so the selection ends up null only when the list is empty.
    m_pSelected = m_Rows.empty() ? nullptr : m_Rows.back();
    for (CHUDLVItem* row : m_Rows)
        if (row->GetRowID() == rowId) {
            m_pSelected = row;
            break;
        }
}

void CHUDLVWindow::SortRows(HUDLVCompare compare)
{
    if (!compare)
        return;
    // Rows that compare equal keep their order, so sorting by one column and then by another
    // leaves the first as the tie-breaker. The compare function must be a strict order: it has to
    // return false for a row against itself.
    std::stable_sort(m_Rows.begin(), m_Rows.end(), compare);
    m_bLayoutValid = false;
}

void CHUDLVWindow::ReverseRows()
{
    std::reverse(m_Rows.begin(), m_Rows.end());
    m_bLayoutValid = false;
}

void CHUDLVWindow::Layout()
{
    LayoutFrom(0);
    m_bLayoutValid = true;
    m_LayoutStamp = m_pColumns ? m_pColumns->GetStamp() : 0;
}

// Works out tops downwards from the row above the index, or from the first gap for index 0 or one
// past the end. Rows of heights 20 and 30 get tops 2 and 24, and the content height becomes 56,
// with a gap below the last row too. Sums are 64-bit and are narrowed by Clamp32 only when stored.
void CHUDLVWindow::LayoutFrom(size_t index)
{
    int64_t y = kRowGap;
    if (index > 0 && index <= m_Rows.size()) {
        const CHUDLVItem* above = m_Rows[index - 1];
        y = int64_t(above->GetRowTop()) + above->GetRowHeight() + kRowGap;
    } else {
        index = 0;
    }
    for (; index < m_Rows.size(); ++index) {
        CHUDLVItem* row = m_Rows[index];
        int32_t height = 0;
        // The row height is the tallest window's, and it must be known before the second walk can
        // centre the cells.
        for (CHUDItem* cell = row; cell; cell = cell->GetNextItem())
            if (CHUDWindow* window = static_cast<CHUDLVItem*>(cell)->GetWindow())
                height = std::max(height, window->GetSize().height);
        row->SetRowHeight(height);
        row->SetRowTop(Clamp32(y));
        int64_t x = 0;
        for (CHUDItem* cell = row; cell; cell = cell->GetNextItem()) {
            auto* item = static_cast<CHUDLVItem*>(cell);
            if (CHUDWindow* window = item->GetWindow()) {
                // Centres the window in its row: a window 10 high in a row of height 20 at y 24
                // goes to 24 + 10 - 5 = 29.
                const int64_t cellY = y + height / 2 - window->GetSize().height / 2;
                window->SetPos(HUD_POSITION(Clamp32(x), Clamp32(cellY)));
            }
            // The column's width counts even when the cell has no window, so later cells stay in
            // their columns.
            x += m_pColumns ? m_pColumns->GetColumn(item->GetColumn()).width : 0;
        }
        y += int64_t(height) + kRowGap;
    }
    m_ContentSize = HUD_SIZE(m_pColumns ? m_pColumns->GetTotalWidth() : 0, Clamp32(y));
    m_bDirty = false;
}

// Returning the row itself at the end lets OnKeyDown see that the selection can't move. Null means
// the row isn't listed, which includes having no selection.
CHUDLVItem* CHUDLVWindow::PrevRow(CHUDLVItem* row) const
{
    const int32_t index = IndexOfRow(row);
    if (index < 0)
        return nullptr;
    return index == 0 ? row : m_Rows[size_t(index - 1)];
}

CHUDLVItem* CHUDLVWindow::NextRow(CHUDLVItem* row) const
{
    const int32_t index = IndexOfRow(row);
    if (index < 0)
        return nullptr;
    return index + 1 == GetRowCount() ? row : m_Rows[size_t(index + 1)];
}

// Adds up the stored heights from the scrolled client origin, so it needs a current layout. Both
// edges count as inside: a row at top 2 with height 20 takes y 2 to 22, while 23 lies in the gap
// and hits nothing.
CHUDLVItem* CHUDLVWindow::RowFromPoint(const HUD_POSITION& point) const
{
    const int64_t width = m_pColumns ? m_pColumns->GetTotalWidth() : 0;
    const int64_t x = m_ClientOffset.x;
    int64_t y = int64_t(m_ClientOffset.y) + kRowGap;
    for (CHUDLVItem* row : m_Rows) {
        const int64_t height = row->GetRowHeight();
        if (point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height)
            return row;
        y += height + kRowGap;
    }
    return nullptr;
}

void CHUDLVWindow::Notify(int32_t type, CHUDLVItem* first, CHUDLVItem* second, int32_t reason)
{
    HUD_EVENT_HANDLER* record = GetEventHandler(type);
    if (!record || !record->HasNative())
        return;
    CHUDNotifyMessage message(type, this, m_ID);
    message.SetObject(0, first);
    message.SetObject(1, second);
    message.SetWord(2, uint32_t(reason));
    auto method = record->method; // a handler may replace its record
    method(&message);
}

// Pressing an unselected row raises 117 with the new and the previous row, then 119; pressing the
// selected row raises 119 alone. The selection changes before 117, so the handler already sees the
// new one.
void CHUDLVWindow::Press(CHUDMouseMessage* message, int32_t reason)
{
    CHUDLVItem* row = RowFromPoint(message->m_Pos);
    if (!row)
        return;
    if (row != m_pSelected) {
        CHUDLVItem* previous = m_pSelected;
        m_pSelected = row;
        Notify(117, row, previous, reason);
        // The handler may have removed the row.
        if (IndexOfRow(row) < 0)
            return;
    }
    // m_pSelected is read again here, because the 117 handler may have moved the selection; the
    // two objects can then differ.
    Notify(119, row, m_pSelected, reason);
}

void CHUDLVWindow::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDContainer::OnLButtonDown(message);
    Press(message, 1);
}

void CHUDLVWindow::OnRButtonDown(CHUDMouseMessage* message)
{
    CHUDContainer::OnRButtonDown(message);
    if (m_bRightClickSelects)
        Press(message, 5);
}

void CHUDLVWindow::OnRButtonUp(CHUDMouseMessage* message)
{
    CHUDContainer::OnRButtonUp(message);
    CHUDMenu* menu = GetContextMenu();
    // The menu depends on there being a selected row, not on a row lying under the pointer.
    if (!m_pSelected || !menu)
        return;
    const HUD_POSITION origin = GetScreenPos();
    menu->Popup(HUD_POSITION(Clamp32(int64_t(origin.x) + message->m_Pos.x), Clamp32(int64_t(origin.y) + message->m_Pos.y)),
                nullptr);
}

void CHUDLVWindow::OnLButtonDblClk(CHUDMouseMessage* message)
{
    CHUDContainer::OnLButtonDblClk(message);
    // The point only decides whether a row was hit; the event carries the selected row.
    if (RowFromPoint(message->m_Pos))
        Notify(120, m_pSelected, nullptr, 12);
}

void CHUDLVWindow::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDContainer::OnMouseMove(message);
    m_pHovered = RowFromPoint(message->m_Pos);
}

void CHUDLVWindow::OnMouseLeave()
{
    CHUDContainer::OnMouseLeave();
    m_pHovered = nullptr;
}

void CHUDLVWindow::OnKeyDown(CHUDKeyMessage* message)
{
    if (message->m_Key != kKeyUp && message->m_Key != kKeyDown) {
        CHUDContainer::OnKeyDown(message);
        return;
    }
    // Up and Down are claimed before it is known whether the selection can move, so they don't go
    // on to the container at the ends of the list either.
    message->m_pHandler = this;
    CHUDLVItem* next = message->m_Key == kKeyUp ? PrevRow(m_pSelected) : NextRow(m_pSelected);
    if (!next || next == m_pSelected)
        return;
    CHUDLVItem* previous = m_pSelected;
    m_pSelected = next;
    Notify(117, next, previous, 0);
}

void CHUDLVWindow::DrawFrame(EFrame which, CHUDLVItem* row, const HUD_RECT& clip)
{
    if (!m_pFrameStyles[which])
        return;
    HUD_POSITION at;
    if (CHUDWindow* first = row->GetWindow()) {
        at = first->GetScreenPos();
    } else {
        const HUD_POSITION screen = GetScreenPos();
        at = HUD_POSITION(Clamp32(int64_t(screen.x) + m_ClientOffset.x), Clamp32(int64_t(screen.y) + m_ClientOffset.y));
    }
    CHUDSplitFrame& frame = m_Frames[which];
    frame.SetStyle(m_pFrameStyles[which]);
    frame.SetSize(HUD_SIZE(m_pColumns ? m_pColumns->GetTotalWidth() : 0, Clamp32(int64_t(row->GetRowHeight()) + 4)));
    // The frame begins 2 above the head cell's window and is 4 taller than the row. With a window
    // as tall as its row, say 20, it is 24 high and stands out 2 above and below.
    frame.Draw(HUD_POSITION(at.x, Clamp32(int64_t(at.y) - 2)), clip);
}

int CHUDLVWindow::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    if (m_bDrawSelection) {
        HUD_RECT clip = GetScreenRect();
        if (CHUDDrawBatcher::IntersectClip(clip, message->m_Clip)) {
            // A row both hovered and selected gets one combined frame in place of two. Frames are
            // drawn before the container renders, so the cells appear on top of them.
            if (m_pSelected && m_pSelected == m_pHovered) {
                DrawFrame(kBoth, m_pSelected, clip);
            } else {
                if (m_pSelected)
                    DrawFrame(kSelected, m_pSelected, clip);
                if (m_pHovered)
                    DrawFrame(kHover, m_pHovered, clip);
            }
        }
    }
    return CHUDContainer::Render(message);
}
