// CHUDColumnSet: the columns of a multi-column list (the list control and
// the list view): per column its width, header height, caption and header
// window, the total width, the header height given to new columns and the
// styles of header buttons made afterwards. The header windows are children
// of the list's header bar; the set deletes them through their parent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDGeometry.h"

class CHUDContainer;
class CHUDWindow;
struct HUDColorStyle;
struct HUDBGStyle;
struct HUDSplitStyle;
struct HUDFontStyle;

struct HUDColumnInfo {
    int32_t width = 0;
    int32_t headerHeight = 0; // with the width, the header window's size
    std::u16string caption;
    CHUDWindow* header = nullptr;
};

class CHUDColumnSet {
public:
    // The owner is the list the set belongs to.
    explicit CHUDColumnSet(CHUDContainer* owner);
    ~CHUDColumnSet();
    CHUDColumnSet(const CHUDColumnSet&) = delete;
    CHUDColumnSet& operator=(const CHUDColumnSet&) = delete;

    // 0 when unchanged or negative. Fewer: the removed columns' header
    // windows are deleted; more: empty columns are appended.
    int SetColumnCount(int32_t count);
    int32_t GetColumnCount() const { return int32_t(m_Columns.size()); }
    // 0 for a bad index. The column's old header window is deleted; the new
    // one (or none) is sized to (width, header height).
    int SetColumn(int32_t index, int32_t width, const std::u16string& caption, CHUDWindow* header);
    int SetColumnWidth(int32_t index, int32_t width);
    // A shared empty record for a bad index.
    const HUDColumnInfo& GetColumn(int32_t index) const;
    CHUDWindow* GetHeader(int32_t index) const;
    // Header windows side by side from the position.
    void LayoutHeaders(const HUD_POSITION& position);
    int SetHeaderHeight(int32_t height);
    int32_t GetHeaderHeight() const { return m_HeaderHeight; }
    int32_t GetTotalWidth() const { return m_TotalWidth; }
    CHUDContainer* GetOwner() const { return m_pOwner; }
    // Changes with every change of the columns, so that users of the set
    // can tell that their layout went stale.
    uint32_t GetStamp() const { return m_Stamp; }

    // The styles of header buttons made afterwards.
    void SetHeaderColorStyle(const HUDColorStyle* style) { m_pColorStyle = style; }
    void SetHeaderBGStyle(const HUDBGStyle* style) { m_pBGStyle = style; }
    void SetHeaderSplitStyle(const HUDSplitStyle* style) { m_pSplitStyle = style; }
    void SetHeaderFontStyle(const HUDFontStyle* style) { m_pFontStyle = style; }
    const HUDColorStyle* GetHeaderColorStyle() const { return m_pColorStyle; }
    const HUDBGStyle* GetHeaderBGStyle() const { return m_pBGStyle; }
    const HUDSplitStyle* GetHeaderSplitStyle() const { return m_pSplitStyle; }
    const HUDFontStyle* GetHeaderFontStyle() const { return m_pFontStyle; }
    // The four header styles on a window.
    void ApplyHeaderStyles(CHUDWindow* window) const;

private:
    void UpdateTotalWidth();
    static void DeleteHeader(CHUDWindow* header);

    std::vector<HUDColumnInfo> m_Columns;
    int32_t m_TotalWidth = 0;
    int32_t m_HeaderHeight = 0;
    uint32_t m_Stamp = 0;
    CHUDContainer* m_pOwner;
    const HUDColorStyle* m_pColorStyle;
    const HUDBGStyle* m_pBGStyle;
    const HUDSplitStyle* m_pSplitStyle;
    const HUDFontStyle* m_pFontStyle;
};
