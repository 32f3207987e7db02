// CHUDList: the single-selection list control (window type 17). A container
// of a row window (id 5000, the rows and the selection), a header bar (5001)
// with one button per column (5100 + column), a column set shared with the
// row window, and scroll bars (5002 horizontal, 5003 vertical) made when the
// rows stop fitting. It re-raises the row window's item events under its own
// id and reports header clicks (121).
#pragma once

#include <cstdint>
#include <string>

#include "HUDColumnSet.h"
#include "HUDContainer.h"
#include "HUDSplitFrame.h"

class CHUDItem;
class CHUDListItem;
class CHUDListWindow;
class CHUDScrollBar;

constexpr int32_t kHUDTypeList = 17;

class CHUDList : public CHUDContainer {
public:
    // Child ids of the parts.
    static constexpr int32_t kRowsId = 5000;
    static constexpr int32_t kHeaderId = 5001;
    static constexpr int32_t kHScrollId = 5002;
    static constexpr int32_t kVScrollId = 5003;
    static constexpr int32_t kHeaderButtonId = 5100;

    CHUDList(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDList() override;

    void SetSize(const HUD_SIZE& size) override;
    void SetSplitStyle(const HUDSplitStyle* style) override;
    void SetFocus(bool focus) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    void SetContextMenu(CHUDMenu* menu) override;
    CHUDMenu* GetContextMenu() override;

    // --- columns --------------------------------------------------------------
    int SetColumnCount(int32_t count);
    // 1, or 0 (no header button left behind) outside 0..count - 1.
    int SetColumnInfo(int32_t column, int32_t width, const std::u16string& caption);
    void SetHeaderHeight(int32_t height);
    int32_t GetColumnCount() const { return m_Columns.GetColumnCount(); }
    int32_t GetColumnWidth(int32_t column) const { return m_Columns.GetColumn(column).width; }
    // The last column takes the client width the columns leave free.
    void FitLastColumn();
    // The styles of header buttons made afterwards.
    void SetHeaderColorStyle(const HUDColorStyle* style) { m_Columns.SetHeaderColorStyle(style); }
    void SetHeaderStyles(const HUDColorStyle* color, const HUDBGStyle* bg, const HUDSplitStyle* split,
                         const HUDFontStyle* font);
    CHUDColumnSet& GetColumnSet() { return m_Columns; }

    // --- rows -------------------------------------------------------------------
    CHUDListItem* InsertItem(const std::u16string& text, int32_t index);
    void DeleteAllItems();
    int SetItemText(CHUDItem* item, const std::u16string& text);
    CHUDListItem* GetItem(int32_t index) const;
    int32_t GetItemCount() const;
    // Column 0: the row itself; column c: the row's cell c - 1.
    CHUDItem* GetChildItem(CHUDItem* item, int32_t column) const;
    // A list item's caption, else the shared empty text.
    const std::u16string& GetItemText(CHUDItem* item) const;
    int32_t IndexOf(CHUDItem* item) const;
    CHUDListItem* GetSelectedItem() const;
    // None (selection kept) outside 0..count - 1.
    CHUDListItem* SelectItemAt(int32_t index);
    void SetSelectedItem(CHUDItem* item);
    void SetRightButtonSelects(bool on);

    CHUDListWindow* GetRowWindow() const { return m_pRows; }
    CHUDContainer* GetHeader() const { return m_pHeader; }
    CHUDScrollBar* GetVScrollBar() const { return m_pVScroll; }
    CHUDScrollBar* GetHScrollBar() const { return m_pHScroll; }
    // The frame's centre piece, in the list's coordinates.
    HUD_RECT GetClientArea();

    void LayoutHeader();
    void UpdateLayout();

private:
    void OnRowEvent(CHUDMessage* message);
    void OnHeaderClick(CHUDMessage* message);
    void OnVScroll(CHUDMessage* message);
    void OnHScroll(CHUDMessage* message);
    CHUDScrollBar* MakeScrollBar(int32_t id, bool vertical, const HUD_SIZE& size);

    CHUDSplitFrame m_Frame;
    CHUDListWindow* m_pRows = nullptr;
    CHUDContainer* m_pHeader = nullptr;
    CHUDScrollBar* m_pVScroll = nullptr;
    CHUDScrollBar* m_pHScroll = nullptr;
    CHUDColumnSet m_Columns;
};
