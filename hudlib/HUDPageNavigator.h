// CHUDPageNavigator: a row of buttons for paging through a list (window
// type 26): first (5000), previous (5001), a window of numbered page
// buttons, next (5003) and last (5004). Owners set the page count and the
// current page; user clicks raise event 126 (previous page, current page,
// page count).
#pragma once

#include <cstdint>
#include <vector>

#include "HUDContainer.h"

class CHUDButton;

constexpr int32_t kHUDTypePageNavigator = 26;

class CHUDPageNavigator : public CHUDContainer {
public:
    static constexpr int32_t kFirstId = 5000;
    static constexpr int32_t kPrevId = 5001;
    static constexpr int32_t kNextId = 5003;
    static constexpr int32_t kLastId = 5004;

    CHUDPageNavigator(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDPageNavigator() override;

    void SetSize(const HUD_SIZE& size) override;

    // The current page stays; the new page buttons show no number until the
    // next page change.
    void SetPageCount(int32_t count);
    int32_t GetPageCount() const { return m_PageCount; }
    void SetDisplayPageCount(int32_t count);
    int32_t GetDisplayPageCount() const { return m_DisplayCount; }
    // 0 for a page at or beyond the count (a negative one too); no event.
    int SetCurPage(int32_t page);
    int32_t GetCurPage() const { return m_CurPage; }
    // Every button, without a new layout.
    void SetButtonSize(const HUD_POSITION& size);
    void SetButtonStyles(const HUDColorStyle* color, const HUDBGStyle* bg, const HUDSplitStyle* split,
                         const HUDFontStyle* font);
    void SetForceBackground(int32_t flag);
    void SetSelColorStyle(const HUDColorStyle* style) { m_pSelColorStyle = style; }
    const HUDColorStyle* GetSelColorStyle() const { return m_pSelColorStyle; }

    CHUDButton* GetFirstButton() const { return m_pFirst; }
    CHUDButton* GetPrevButton() const { return m_pPrev; }
    CHUDButton* GetNextButton() const { return m_pNext; }
    CHUDButton* GetLastButton() const { return m_pLast; }
    const std::vector<CHUDButton*>& GetPageButtons() const { return m_PageButtons; }
    // The page a page button shows, -1 for none.
    int32_t GetButtonPage(size_t index) const;

private:
    void RebuildPageButtons();
    void Layout();
    void Refresh();
    void RaisePageChanged(int32_t previous);
    void OnNavigate(CHUDMessage* message);
    void OnPageButton(CHUDMessage* message);

    CHUDButton* m_pFirst = nullptr;
    CHUDButton* m_pPrev = nullptr;
    CHUDButton* m_pNext = nullptr;
    CHUDButton* m_pLast = nullptr;
    std::vector<CHUDButton*> m_PageButtons;
    std::vector<int32_t> m_ButtonPages;
    int32_t m_CurPage = 0;
    int32_t m_PageCount = 0;
    int32_t m_DisplayCount = 5;
    HUD_POSITION m_ButtonSize = HUD_POSITION(10, 10);
    int32_t m_ForceBackground = 0;
    const HUDBGStyle* m_pPageBGStyle = nullptr;
    const HUDSplitStyle* m_pPageSplitStyle = nullptr;
    const HUDColorStyle* m_pSelColorStyle = nullptr;
};
