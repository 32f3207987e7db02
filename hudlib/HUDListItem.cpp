/*
 * Keeps one text per item and, for a row, the cells that InsertCell makes and the destructor
 * deletes. SetText fills the text object and then sizes the item from it, while Draw gives the
 * text the clip's extent. Without a text object, SetText and Draw do nothing and GetText returns
 * the shared empty text.
 */
#include "HUDListItem.h"

#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindow.h"

CHUDListItem::CHUDListItem(CHUDWindow* owner, CHUDItem* parent, const std::u16string& text)
    : CHUDItem(owner, kHUDItemList)
{
    m_pParent = parent;
    m_pText = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    if (!m_pText)
        return;
    // Font and format are set before SetText, which measures the text at once.
    m_pText->SetFont(owner ? owner->GetFontStyle() : nullptr);
    m_pText->SetFormat(CHUDText::kClip);
    SetText(text);
}

CHUDListItem::~CHUDListItem()
{
    for (CHUDListItem* cell : m_Cells)
        delete cell;
    if (m_pText)
        GetHUDSystem()->FreeText(m_pText);
}

void CHUDListItem::Measure()
{
    const HUD_SIZE size = m_pText->GetSize();
    m_pText->SetExtent(size.width, size.height);
    m_Size = size;
}

void CHUDListItem::SetText(const std::u16string& text)
{
    if (!m_pText)
        return;
    m_pText->SetText(text.c_str(), int32_t(text.size()));
    Measure();
}

const std::u16string& CHUDListItem::GetText() const
{
    return m_pText ? m_pText->GetText() : kHUDNoText;
}

CHUDListItem* CHUDListItem::InsertCell(const std::u16string& text, int32_t index)
{
    // With 2 cells, index 2 appends and index 3 gives null.
    if (index < 0 || index > int32_t(m_Cells.size()))
        return nullptr;
    auto* cell = new CHUDListItem(m_pOwner, this, text);
    m_Cells.insert(m_Cells.begin() + index, cell);
    return cell;
}

CHUDListItem* CHUDListItem::GetCell(int32_t index) const
{
    if (index < 0 || index >= int32_t(m_Cells.size()))
        return nullptr;
    return m_Cells[size_t(index)];
}

void CHUDListItem::Draw(const HUD_POSITION& position, const HUD_RECT& clip, int32_t)
{
    if (!m_pText)
        return;
    m_pText->SetExtent(clip.width, clip.height);
    m_pText->Draw(position, clip);
}
