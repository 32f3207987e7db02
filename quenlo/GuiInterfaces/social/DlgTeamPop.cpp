/*
 * Sizes two small team windows around their text. DlgTeamPop measures its margins once in
 * OnInitDialog; each SetText then fits the label, the dialog and the frame to the new message and
 * restarts the timer that hides the popup. DlgTeamMemberName places up to two title pictures
 * directly after a member's name.
 */
#include "DlgTeamPop.h"

#include <algorithm>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "HUDFrame.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "KyvTime.h"
#include "RichTextMarkup.h"
#include "SpecPointers.h"
#include "TeamManage.h"

// --- DlgTeamPop -------------------------------------------------------------------------------------

DlgTeamPop::DlgTeamPop() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    // Only created and listed here; SetText sets the real duration and starts it.
    m_pHideTimer = new CTimer(NewTimerCallback(this, &DlgTeamPop::OnHideTimer), 5000);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pHideTimer);
}

DlgTeamPop::~DlgTeamPop()
{
    // Taken off the list before the delete, so the list does not keep a pointer to a freed timer.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pHideTimer);
    delete m_pHideTimer;
}

int DlgTeamPop::OnInitDialog()
{
    m_pFrm = dynamic_cast<CHUDFrame*>(GetChildByName("DlgChat_Party_Frm"));
    m_pPic = dynamic_cast<CHUDPicture*>(GetChildByName("DlgChat_Party_Pic"));
    m_pRbl = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgChat_Party_Rbl"));
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pFrm, "m_ui.m_pFrm", __LINE__}, {m_pPic, "m_ui.m_pPic", __LINE__}, {m_pRbl, "m_ui.m_pRbl", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgTeamPop", bind.line);
            return 0;
        }
    // Records the label's and frame's distances to the right and bottom edges as laid out. In a
    // dialog 200 wide, a label at x 20 and 150 wide has a right margin of 30. This must happen
    // before SetText first resizes anything.
    const HUD_SIZE size = GetSize();
    auto distances = [&size](CHUDWindow* control, int32_t& bottom, int32_t& right) {
        bottom = size.height - control->GetPos().y - control->GetSize().height;
        right = size.width - control->GetPos().x - control->GetSize().width;
    };
    distances(m_pRbl, m_nRblBottom, m_nRblRight);
    distances(m_pFrm, m_nFrmBottom, m_nFrmRight);
    CHUDPropertyMap& properties = GetProperties();
    properties.GetInt("MINTPW", m_nMinWidth);
    properties.GetInt("MINTPH", m_nMinHeight);
    properties.GetInt("TPW", m_nTextWidth);
    properties.GetInt("TPH", m_nTextHeight);
    return 1;
}

void DlgTeamPop::SetText(const std::string& markup, uint32_t durationMs)
{
    if (!m_pRbl)
        return;
    m_pRbl->Clear();
    // The previous call shrank the label to its text, so the full text box is restored before new
    // content is added.
    m_pRbl->SetSize(HUD_SIZE(m_nTextWidth, m_nTextHeight));
    // Another player's chat: only the tags a chat line may carry.
    if (!m_pRbl->AppendContent(markup, kRichEditTags))
        return;
    const HUD_SIZE content = *m_pRbl->GetContentSize();
    const int32_t w = content.width;
    // Only the height is capped at the text box; the width follows the content.
    const int32_t h = std::min(content.height, m_nTextHeight);
    m_pRbl->SetSize(HUD_SIZE(w, h));
    const HUD_POSITION at = m_pRbl->GetPos();
    // With x 20, a right margin of 30 and content 100 wide, the dialog becomes 150 wide, or
    // m_nMinWidth if that is larger.
    const HUD_SIZE size(std::max(m_nMinWidth, at.x + m_nRblRight + w), std::max(m_nMinHeight, at.y + m_nRblBottom + h));
    SetSize(size);
    const HUD_POSITION frame = m_pFrm->GetPos();
    m_pFrm->SetSize(HUD_SIZE(size.width - frame.x - m_nFrmRight, size.height - frame.y - m_nFrmBottom));
    // A new message restarts the countdown, so an earlier one cannot hide it too soon.
    m_pHideTimer->Restart(durationMs);
    m_pHideTimer->Start(true);
    Show(true);
}

void DlgTeamPop::OnHideTimer(CTimer*)
{
    Show(false);
}

// --- DlgTeamMemberName ------------------------------------------------------------------------------

DlgTeamMemberName::DlgTeamMemberName(CHUDContainer* parent) : CHUDPanel(parent) {}

int DlgTeamMemberName::OnInitPanel()
{
    m_pPicPellixVip = dynamic_cast<CHUDPicture*>(GetChildByName("Pnl_PellixVipPic"));
    m_pPicGameVip = dynamic_cast<CHUDPicture*>(GetChildByName("Pnl_GameVipPic"));
    m_pLblName = dynamic_cast<CHUDLabel*>(GetChildByName("Pnl_NameLbl"));
    return m_pPicPellixVip && m_pPicGameVip && m_pLblName ? 1 : 0;
}

// Expects the name to be in the label already, as it measures that text. A null member leaves both
// pictures hidden.
void DlgTeamMemberName::SetVipTitles(const TEAM_MEMBER* member)
{
    if (!m_pLblName)
        return;
    m_pPicPellixVip->Show(false);
    m_pPicGameVip->Show(false);
    if (!member)
        return;
    // The label is narrowed to its text so that the pictures start where the name ends and not at
    // the edge of the layout's label.
    m_pLblName->SetSize(HUD_SIZE(m_pLblName->GetTextExtent().width, m_pLblName->GetSize().height));
    int32_t cursor = m_pLblName->GetPos().x + m_pLblName->GetSize().width;
    auto place = [&cursor](CHUDPicture* picture, uint32_t titleId, const char* tipKey) {
        const TitleTemplate* title =
            titleId != 0 && g_pDataTemplate ? g_pDataTemplate->GetTitleTemplate(titleId) : nullptr;
        // A title id of 0 or one without a template returns before the cursor moves, so no gap is
        // left. For a name ending at x 70 and a first picture 16 wide, the second goes to 86, or
        // to 70 if the first is absent.
        if (!title)
            return;
        picture->SetPos(HUD_POSITION(cursor, picture->GetPos().y));
        picture->SetBGStyle(GetHUDRes()->GetBGStyle(int32_t(title->nColor)));
        picture->SetTipsText(GetHUDString(tipKey), true);
        picture->Show(true);
        cursor += picture->GetSize().width;
    };
    place(m_pPicPellixVip, member->nSecondTitleId, "IDS_TITLE_TIPS_PELLIXVIP");
    place(m_pPicGameVip, member->nGameTitleId, "IDS_TITLE_TIPS_GAMEVIP");
}
