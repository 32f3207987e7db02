// CHUDListView: the multi-column list (window type 18): a nine-piece frame,
// a header bar of column buttons (5100 + column), a rows window of cell
// windows, and scroll bars made when the rows stop fitting. A click on a
// column header sorts the rows by that column's compare function,
// ascending then descending, unless the owner takes header clicks (121).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDColumnSet.h"
#include "HUDContainer.h"
#include "HUDLVWindow.h"
#include "HUDSplitFrame.h"

class CHUDLabel;
class CHUDLVItem;
class CHUDPicture;
class CHUDScrollBar;

constexpr int32_t kHUDTypeListView = 18;

class CHUDListView : public CHUDContainer {
public:
    static constexpr int32_t kHeaderButtonId = 5100;
    static constexpr int32_t kSortSlots = 50;
    // Columns that header clicks can sort.
    static constexpr int32_t kSortableColumns = 48;

    CHUDListView(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDListView() override;

    void SetSize(const HUD_SIZE& size) override;
    void SetSplitStyle(const HUDSplitStyle* style) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    void SetContextMenu(CHUDMenu* menu) override;
    CHUDMenu* GetContextMenu() override;

    // --- columns --------------------------------------------------------------
    int SetColumnCount(int32_t count);
    void SetHeaderHeight(int32_t height);
    // 0 outside 0..count - 1. A tips text that is not empty becomes the
    // header button's tooltip.
    int SetColumn(int32_t index, int32_t width, const std::u16string& caption, const std::u16string& tips);
    int SetColumnCaption(int32_t index, const std::u16string& text);
    const HUDColumnInfo& GetColumn(int32_t index) const { return m_Columns.GetColumn(index); }
    int32_t GetColumnCount() const { return m_Columns.GetColumnCount(); }
    void SetHeaderColorStyle(const HUDColorStyle* style) { m_Columns.SetHeaderColorStyle(style); }
    void SetHeaderBGStyle(const HUDBGStyle* style) { m_Columns.SetHeaderBGStyle(style); }
    void SetHeaderSplitStyle(const HUDSplitStyle* style) { m_Columns.SetHeaderSplitStyle(style); }
    void SetHeaderFontStyle(const HUDFontStyle* style) { m_Columns.SetHeaderFontStyle(style); }
    // The header keeps its space while hidden.
    void ShowHeader(bool show);

    // --- cells and rows -----------------------------------------------------
    CHUDLabel* CreateCellLabel(int32_t column, const std::u16string& text, uint32_t format);
    CHUDPicture* CreateCellPicture(int32_t bgStyleId);
    // Column 0 starts a row at the end; another column follows the previous
    // column's cell of the row with that id. Null when refused.
    CHUDLVItem* InsertItem(int32_t rowId, int32_t column, CHUDWindow* window, uintptr_t userValue, uint32_t data);
    void DeleteAllItems(bool deleteWindows);
    // A rebuild that keeps its rows (CHUDLVWindow::TakeAllRows): every row
    // taken out; each put back at the end under a row id (the layout is
    // brought up to date once all are back, UpdateLayout), or deleted.
    void TakeAllRows(std::vector<CHUDLVItem*>& rows);
    int PutRow(CHUDLVItem* row, int32_t rowId) { return m_pRows->PutRow(row, rowId); }
    void DeleteTakenRow(CHUDLVItem* row) { m_pRows->DeleteTakenRow(row); }
    int DeleteRow(CHUDLVItem* row, bool deleteWindows);
    CHUDLVItem* GetItem(int32_t rowId, int32_t column) const { return m_pRows->GetCell(rowId, column); }
    CHUDLVItem* GetItemAt(int32_t rowIndex, int32_t column) const { return m_pRows->GetCellAt(rowIndex, column); }
    CHUDLVItem* FindItem(int32_t column, uint32_t data) const { return m_pRows->FindCell(column, data); }
    void SelectRowById(int32_t rowId) { m_pRows->SelectRowById(rowId); }
    int32_t GetRowCount() const { return m_pRows->GetRowCount(); }
    CHUDLVItem* GetSelectedRow() const { return m_pRows->GetSelectedRow(); }
    // No event.
    void SetSelectedRow(CHUDLVItem* row) { m_pRows->SetSelectedRow(row); }
    void SetHoverFrameStyle(int32_t splitStyleId);
    void SetSelectFrameStyle(int32_t splitStyleId);
    void SetHoverSelectFrameStyle(int32_t splitStyleId);
    void SetDrawSelection(bool on) { m_pRows->SetDrawSelection(on); }

    // --- sorting ------------------------------------------------------------
    void SetColumnSortFunc(int32_t column, HUDLVCompare compare);
    void SortByColumn(int32_t column);
    void Resort();
    int32_t GetSortColumn() const { return m_SortColumn; }
    void ClearSort();
    // Whether the column's last header sort was ascending.
    bool IsAscending(int32_t column) const;

    // --- scrolling and layout -----------------------------------------------------
    void SetScrollPos(const HUD_POSITION& offset);
    bool GetVScrollInfo(int32_t& position, int32_t& maximum) const;
    HUD_SIZE GetIdealSize();
    void UpdateScrollBars();
    void LayoutHeader();
    void UpdateLayout();

    CHUDLVWindow* GetRowsWindow() const { return m_pRows; }
    CHUDContainer* GetHeader() const { return m_pHeader; }
    CHUDScrollBar* GetVScrollBar() const { return m_pVScroll; }
    CHUDScrollBar* GetHScrollBar() const { return m_pHScroll; }
    CHUDColumnSet& GetColumnSet() { return m_Columns; }

private:
    void OnRowEvent(CHUDMessage* message);
    void OnHeaderClick(CHUDMessage* message);
    void OnVScroll(CHUDMessage* message);
    void OnHScroll(CHUDMessage* message);
    void ClearAscending();
    HUD_RECT RefreshFrame();

    CHUDSplitFrame m_Frame;
    CHUDColumnSet m_Columns;
    CHUDContainer* m_pHeader = nullptr;
    CHUDLVWindow* m_pRows = nullptr;
    CHUDScrollBar* m_pVScroll = nullptr;
    CHUDScrollBar* m_pHScroll = nullptr;
    HUDLVCompare m_SortFunctions[kSortSlots] = {};
    bool m_Ascending[kSortableColumns] = {};
    int32_t m_SortColumn = -1;
};
