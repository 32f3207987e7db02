// CHUDListItem: a row or cell of a list with one text (item kind 1). A row
// owns the cells of its further columns; a cell has none.
#pragma once

#include <string>
#include <vector>

#include "HUDItem.h"

class CHUDText;

class CHUDListItem : public CHUDItem {
public:
    // The text in the owner's font, format 8; the item takes its size.
    CHUDListItem(CHUDWindow* owner, CHUDItem* parent, const std::u16string& text);
    ~CHUDListItem() override;

    // The text's extent becomes the clip's size; drawn at the position
    // within the clip.
    void Draw(const HUD_POSITION& position, const HUD_RECT& clip, int32_t renderState) override;

    void SetText(const std::u16string& text);
    const std::u16string& GetText() const;
    CHUDText* GetTextObject() const { return m_pText; }
    // index 0 to the cell count; null otherwise.
    CHUDListItem* InsertCell(const std::u16string& text, int32_t index);
    CHUDListItem* GetCell(int32_t index) const;
    int32_t GetCellCount() const { return int32_t(m_Cells.size()); }

private:
    void Measure();

    std::vector<CHUDListItem*> m_Cells;
    CHUDText* m_pText = nullptr;
};
