/*
 * Keeps the column records of a list and owns the header windows stored in them. SetColumnCount,
 * SetColumn and SetColumnWidth end in UpdateTotalWidth, which renews the sum and steps the stamp
 * that tells users their layout is stale. Header height and styles are just stored: a height
 * reaches a window when SetColumn sizes it, and positions change when LayoutHeaders is called.
 */
#include "HUDColumnSet.h"

#include <algorithm>

#include "HUDContainer.h"
#include "HUDRes.h"
#include "HUDStyles.h"

namespace {
const HUDColumnInfo kNoColumn;
}

CHUDColumnSet::CHUDColumnSet(CHUDContainer* owner) : m_pOwner(owner)
{
    CHUDRes* res = GetHUDRes();
    m_pColorStyle = res->GetColorStyle(kHUDDefaultStyleId);
    m_pBGStyle = res->GetBGStyle(kHUDDefaultStyleId);
    m_pSplitStyle = res->GetSplitStyle(kHUDDefaultStyleId);
    m_pFontStyle = res->GetFontStyle(kHUDDefaultStyleId);
}

CHUDColumnSet::~CHUDColumnSet()
{
    // The slot is emptied before its window goes, so code run by the window's destructor finds no
    // dangling header.
    for (HUDColumnInfo& column : m_Columns) {
        CHUDWindow* header = column.header;
        column.header = nullptr;
        DeleteHeader(header);
    }
}

void CHUDColumnSet::DeleteHeader(CHUDWindow* header)
{
    if (!header)
        return;
    // DeleteChild also drops the parent's hover and focus pointers to the header.
    if (CHUDContainer* parent = header->GetParent())
        parent->DeleteChild(header);
    else
        delete header;
}

void CHUDColumnSet::UpdateTotalWidth()
{
    // Summed wide: layout widths come from files.
    int64_t total = 0;
    for (const HUDColumnInfo& column : m_Columns)
        total += column.width;
    // Two widths of 2000000000 add up to 4000000000 and are stored as 2147483647.
    m_TotalWidth = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    ++m_Stamp;
}

int CHUDColumnSet::SetColumnCount(int32_t count)
{
    if (count < 0 || count == GetColumnCount())
        return 0;
    while (GetColumnCount() > count) {
        CHUDWindow* header = m_Columns.back().header;
        m_Columns.pop_back();
        DeleteHeader(header);
    }
    while (GetColumnCount() < count) {
        HUDColumnInfo column;
        column.headerHeight = m_HeaderHeight;
        m_Columns.push_back(std::move(column));
    }
    UpdateTotalWidth();
    return 1;
}

int CHUDColumnSet::SetColumn(int32_t index, int32_t width, const std::u16string& caption, CHUDWindow* header)
{
    if (index < 0 || index >= GetColumnCount())
        return 0;
    HUDColumnInfo& column = m_Columns[size_t(index)];
    column.width = width;
    column.headerHeight = m_HeaderHeight;
    column.caption = caption;
    CHUDWindow* old = column.header;
    column.header = header;
    // Passing the present header again must not delete it, as when just the width or caption
    // changes.
    if (old != header)
        DeleteHeader(old);
    if (header)
        header->SetSize(HUD_SIZE(width, m_HeaderHeight));
    UpdateTotalWidth();
    return 1;
}

int CHUDColumnSet::SetColumnWidth(int32_t index, int32_t width)
{
    if (index < 0 || index >= GetColumnCount())
        return 0;
    m_Columns[size_t(index)].width = width;
    UpdateTotalWidth();
    return 1;
}

const HUDColumnInfo& CHUDColumnSet::GetColumn(int32_t index) const
{
    // The reference points into the vector, so it goes stale when SetColumnCount adds or removes
    // columns.
    if (index < 0 || index >= GetColumnCount())
        return kNoColumn;
    return m_Columns[size_t(index)];
}

CHUDWindow* CHUDColumnSet::GetHeader(int32_t index) const
{
    return GetColumn(index).header;
}

void CHUDColumnSet::LayoutHeaders(const HUD_POSITION& position)
{
    int64_t x = position.x;
    for (const HUDColumnInfo& column : m_Columns) {
        // A column without a header still takes up its width: from x 10, widths 100, 50 and 80
        // start at 10, 110 and 160.
        if (column.header)
            column.header->SetPos(HUD_POSITION(int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)), position.y));
        x += column.width;
    }
}

int CHUDColumnSet::SetHeaderHeight(int32_t height)
{
    m_HeaderHeight = height;
    return 1;
}

void CHUDColumnSet::ApplyHeaderStyles(CHUDWindow* window) const
{
    window->SetColorStyle(m_pColorStyle);
    window->SetBGStyle(m_pBGStyle);
    window->SetSplitStyle(m_pSplitStyle);
    window->SetFontStyle(m_pFontStyle);
}
