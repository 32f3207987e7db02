/*
 * Keeps a row of paging buttons in step with a current page, a page count and a limit on numbered
 * buttons. Setting either count recreates the numbered buttons and lays out the row; choosing a
 * page, by call or by click, runs Refresh, which decides the page behind each numbered button and
 * what is shown or enabled. m_PageButtons and m_ButtonPages run in parallel, so a click finds its
 * page through the button's index. Clicks also raise event 126.
 */
#include "HUDPageNavigator.h"

#include <algorithm>

#include "HUDButton.h"
#include "HUDStringTable.h"

namespace {

// Widening char by char works because decimal digits have the same codes in UTF-16. The 64-bit
// parameter lets Refresh pass page + 1 without overflow.
std::u16string PageCaption(int64_t page)
{
    const std::string digits = std::to_string(page);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

CHUDPageNavigator::CHUDPageNavigator(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypePageNavigator, parent, id, rect)
{
    const struct {
        CHUDButton** button;
        int32_t id;
        const char* key;
    } kNavigation[] = {
        {&m_pFirst, kFirstId, "IDS_PAGE_NVI_FIRST"},
        {&m_pPrev, kPrevId, "IDS_PAGE_NVI_PREV"},
        {&m_pNext, kNextId, "IDS_PAGE_NVI_NEXT"},
        {&m_pLast, kLastId, "IDS_PAGE_NVI_LAST"},
    };
    for (const auto& entry : kNavigation) {
        *entry.button = new CHUDButton(this, entry.id, HUD_RECT(0, 0, m_ButtonSize.x, m_ButtonSize.y));
        (*entry.button)->SetCaption(GetHUDString(entry.key));
        (*entry.button)->AddEventHandler(this, 107, &CHUDPageNavigator::OnNavigate);
    }
    // Has to follow the loop, because Layout dereferences all four buttons.
    SetSize(rect.GetSize());
}

CHUDPageNavigator::~CHUDPageNavigator() = default;

void CHUDPageNavigator::SetSize(const HUD_SIZE& size)
{
    CHUDContainer::SetSize(size);
    Layout();
}

int32_t CHUDPageNavigator::GetButtonPage(size_t index) const
{
    return index < m_ButtonPages.size() ? m_ButtonPages[index] : -1;
}

void CHUDPageNavigator::SetPageCount(int32_t count)
{
    m_PageCount = count;
    for (CHUDButton* button : {m_pFirst, m_pPrev, m_pNext, m_pLast})
        button->Enable(true);
    RebuildPageButtons();
    Layout();
}

void CHUDPageNavigator::SetDisplayPageCount(int32_t count)
{
    m_DisplayCount = count;
    RebuildPageButtons();
    Layout();
}

int CHUDPageNavigator::SetCurPage(int32_t page)
{
    // The unsigned compare refuses negative pages as well, since -1 becomes 4294967295. The page
    // already current gets no shortcut, so passing it again numbers buttons that a rebuild left
    // blank.
    if (uint32_t(page) >= uint32_t(m_PageCount))
        return 0;
    m_CurPage = page;
    Refresh();
    return 1;
}

void CHUDPageNavigator::SetButtonSize(const HUD_POSITION& size)
{
    m_ButtonSize = size;
    for (CHUDButton* button : {m_pFirst, m_pPrev, m_pNext, m_pLast})
        button->SetSize(HUD_SIZE(size.x, size.y));
    for (CHUDButton* button : m_PageButtons)
        button->SetSize(HUD_SIZE(size.x, size.y));
}

void CHUDPageNavigator::SetButtonStyles(const HUDColorStyle* color, const HUDBGStyle* bg, const HUDSplitStyle* split,
                                        const HUDFontStyle* font)
{
    for (CHUDButton* button : {m_pFirst, m_pPrev, m_pNext, m_pLast}) {
        if (button->GetType() != kHUDTypeButton)
            continue;
        if (color)
            button->SetColorStyle(color);
        if (bg)
            button->SetBGStyle(bg);
        if (split)
            button->SetSplitStyle(split);
        if (font)
            button->SetFontStyle(font);
    }
    // Kept for RebuildPageButtons: numbered buttons already in the row keep their look until the
    // next rebuild. Null is stored too, and later buttons then get no such style set.
    m_pPageBGStyle = bg;
    m_pPageSplitStyle = split;
}

void CHUDPageNavigator::SetForceBackground(int32_t flag)
{
    m_ForceBackground = flag;
    for (CHUDButton* button : {m_pFirst, m_pPrev, m_pNext, m_pLast})
        button->SetForceBGRender(flag);
    for (CHUDButton* button : m_PageButtons)
        button->SetForceBGRender(flag);
}

void CHUDPageNavigator::RebuildPageButtons()
{
    std::vector<CHUDButton*> old;
    // Both lists are emptied before the children are deleted, so neither holds a pointer to a
    // dying button.
    old.swap(m_PageButtons);
    m_ButtonPages.clear();
    for (CHUDButton* button : old)
        DeleteChild(button);
    // The smaller count wins: 3 pages with a limit of 5 give 3 buttons, and zero or less gives
    // none.
    const int32_t count = std::min(m_DisplayCount, m_PageCount);
    for (int32_t index = 0; index < count; ++index) {
        auto* button = new CHUDButton(this, -1, HUD_RECT(0, 0, m_ButtonSize.x, m_ButtonSize.y));
        if (m_pPageSplitStyle)
            button->SetSplitStyle(m_pPageSplitStyle);
        if (m_pPageBGStyle)
            button->SetBGStyle(m_pPageBGStyle);
        button->AddEventHandler(this, 107, &CHUDPageNavigator::OnPageButton);
        m_PageButtons.push_back(button);
        // OnPageButton ignores a button with -1, so a new one does nothing until Refresh gives it
        // a page.
        m_ButtonPages.push_back(-1);
    }
    SetForceBackground(m_ForceBackground);
}

void CHUDPageNavigator::Layout()
{
    // Unsigned steps as the layout has always computed them: a navigator
    // narrower than a button wraps instead of trapping.
    const uint32_t w = uint32_t(m_Rect.width);
    const uint32_t d = uint32_t(m_ButtonSize.x);
    const uint32_t c = uint32_t(m_PageButtons.size());
    // The step between buttons: width 100, button width 10 and 5 numbered buttons give (100 - 10)
    // / 8 = 11, so previous stands at 11, next at 79 and last at 90.
    const uint32_t e = (w - d) / (c + 3);
    m_pFirst->SetPos(HUD_POSITION(0, 0));
    m_pPrev->SetPos(HUD_POSITION(int32_t(e), 0));
    m_pNext->SetPos(HUD_POSITION(int32_t(w - d - e), 0));
    m_pLast->SetPos(HUD_POSITION(int32_t(w - d), 0));
    // With at least as many pages as the limit, numbered buttons use the same step: 22, 33, 44 and
    // so on in that example. With fewer, they share the space between previous and next evenly: 2
    // pages in width 100 give e = 18 and gap = 24 / 3 = 8, hence positions 36 and 54.
    const bool fixedSteps = m_PageCount >= m_DisplayCount;
    const int64_t gap = (int64_t(m_Rect.width) - 2 * int64_t(m_ButtonSize.x) - 2 * int64_t(e) -
                         int64_t(c) * m_ButtonSize.x) /
                        (int64_t(c) + 1);
    for (uint32_t g = 0; g < c; ++g) {
        int64_t x = fixedSteps ? int64_t(uint32_t((g + 2) * e))
                               : int64_t(e) + m_ButtonSize.x + gap * (g + 1) + int64_t(g) * m_ButtonSize.x;
        m_PageButtons[g]->SetPos(HUD_POSITION(int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)), 0));
    }
}

void CHUDPageNavigator::Refresh()
{
    const uint32_t n = uint32_t(m_DisplayCount);
    const int64_t p = m_PageCount;
    const int64_t cur = m_CurPage;
    const uint32_t half = n / 2;
    const int64_t count = int64_t(m_PageButtons.size());
    for (CHUDButton* button : m_PageButtons)
        button->Show(false);
    auto show = [this, p](int64_t index, int64_t page) {
        if (page < 0 || page >= p)
            return;
        m_PageButtons[size_t(index)]->Show(true);
        m_PageButtons[size_t(index)]->SetCaption(PageCaption(page + 1));
        m_ButtonPages[size_t(index)] = int32_t(page);
    };
    // Picks the run of pages. With 10 pages and 5 buttons half is 2: index 1 shows 0 to 4, index 5
    // is centred in 3 to 7, and index 8 would run past the end, so the buttons are filled
    // backwards from the last page with 5 to 9.
    if (cur >= int64_t(half) && int64_t(m_DisplayCount) < p) {
        if (p < int64_t(half) + cur + 1) {
            for (int64_t index = count - 1, page = p - 1; index >= 0; --index, --page)
                show(index, page);
        } else {
            for (int64_t index = 0; index < count; ++index)
                show(index, cur - half + index);
        }
    } else {
        for (int64_t index = 0; index < count; ++index)
            show(index, index);
    }

    m_pFirst->Show(true);
    m_pLast->Show(true);
    // With 10 pages and 5 buttons, first is hidden for indexes 0 to 2 and last from index 7 on. If
    // the pages do not outnumber the limit, both are hidden.
    if (int64_t(m_DisplayCount) < p) {
        if (int64_t(half) >= cur)
            m_pFirst->Show(false);
        if (!(int64_t(half) < p - cur - 1))
            m_pLast->Show(false);
    } else {
        m_pFirst->Show(false);
        m_pLast->Show(false);
    }

    for (CHUDButton* button : {m_pFirst, m_pPrev, m_pNext, m_pLast})
        button->Enable(false);
    if (p > 0) {
        m_pNext->Enable(cur < p - 1);
        m_pLast->Enable(cur < p - 1);
        m_pFirst->Enable(cur > 0);
        m_pPrev->Enable(cur > 0);
    }
}

void CHUDPageNavigator::RaisePageChanged(int32_t previous)
{
    // Copied now and captured by value, so the message carries the state at this call whenever the
    // lambda runs.
    const int32_t current = m_CurPage, count = m_PageCount;
    RaiseEvent(126, [this, previous, current, count] {
        CHUDNotifyMessage message(126, this, m_ID);
        message.SetWord(0, uint32_t(previous));
        message.SetWord(1, uint32_t(current));
        message.SetWord(2, uint32_t(count));
        return message;
    });
}

void CHUDPageNavigator::OnNavigate(CHUDMessage* message)
{
    const int32_t previous = m_CurPage;
    if (m_PageCount <= 0)
        return;
    switch (message->GetSenderID()) {
    case kFirstId:
        if (m_CurPage <= 0)
            return;
        m_CurPage = 0;
        Refresh();
        break;
    case kPrevId:
        if (m_CurPage <= 0)
            return;
        SetCurPage(m_CurPage - 1);
        break;
    case kNextId:
        // Widened so that the sum cannot overflow; on the last page the click ends here without an
        // event.
        if (int64_t(m_CurPage) + 1 >= m_PageCount)
            return;
        SetCurPage(m_CurPage + 1);
        break;
    case kLastId:
        if (int64_t(m_CurPage) + 1 >= m_PageCount)
            return;
        SetCurPage(m_PageCount - 1);
        break;
    default:
        return;
    }
    RaisePageChanged(previous);
}

void CHUDPageNavigator::OnPageButton(CHUDMessage* message)
{
    auto found = std::find(m_PageButtons.begin(), m_PageButtons.end(), message->GetSender());
    if (found == m_PageButtons.end())
        return;
    const int32_t page = m_ButtonPages[size_t(found - m_PageButtons.begin())];
    if (page < 0 || page >= m_PageCount)
        return;
    // A click on the current page's own button still raises the event, with previous and current
    // equal.
    const int32_t previous = m_CurPage;
    m_CurPage = page;
    Refresh();
    RaisePageChanged(previous);
}
