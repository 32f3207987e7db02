/*
 * Lays the cell out from right to left: each step hands the next one the x where free space ends,
 * so a missing title leaves no gap.
 */
#include "PanelFriendName.h"

#include <DataRecords.h>

#include "DataTemplate.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "SocialitySpec.h"

namespace {

// Places a VIP picture so that its right edge meets 'rightEdge'; the x of
// its left edge, or the edge unchanged when the title has no record.
int32_t PlaceFriendVip(CHUDPicture* picture, uint32_t titleId, int32_t rightEdge, const char* tipKey)
{
    // A title id of 0 and an id without a record are treated alike: the picture stays hidden.
    const TitleTemplate* title = titleId && g_pDataTemplate ? g_pDataTemplate->GetTitleTemplate(titleId) : nullptr;
    if (!picture || !title)
        return rightEdge;
    const int32_t left = rightEdge - picture->GetSize().width;
    picture->SetPos(HUD_POSITION(left, picture->GetPos().y));
    picture->SetBGStyle(GetHUDRes()->GetBGStyle(int32_t(title->nColor)));
    picture->SetTipsText(GetHUDString(tipKey), true);
    picture->Show(true);
    return left;
}

} // namespace

PanelFriendName::PanelFriendName(CHUDContainer* parent) : CHUDPanel(parent) {}

int PanelFriendName::OnInitPanel()
{
    m_pPicPellixVip = dynamic_cast<CHUDPicture*>(GetChildByName("Pnl_PellixVipPic"));
    m_pPicGameVip = dynamic_cast<CHUDPicture*>(GetChildByName("Pnl_GameVipPic"));
    m_pLblName = dynamic_cast<CHUDLabel*>(GetChildByName("Pnl_NameLbl"));
    // Any missing control, or one of another class, makes the panel fail to initialise.
    return m_pPicPellixVip && m_pPicGameVip && m_pLblName ? 1 : 0;
}

void PanelFriendName::SetVip(const BuddyInfoEntry& buddy)
{
    if (!m_pLblName)
        return;
    m_pPicGameVip->Show(false);
    m_pPicPellixVip->Show(false);
    // In a cell 200 wide, a label of 80 starts at 60. Pictures of 16 then go to 44 and 28; without
    // the game title, the platform picture takes 44 itself.
    const int32_t x = GetSize().width / 2 - m_pLblName->GetSize().width / 2;
    m_pLblName->SetPos(HUD_POSITION(x, m_pLblName->GetPos().y));
    int32_t edge = PlaceFriendVip(m_pPicGameVip, buddy.nGameVipTitleId, x, "IDS_TITLE_TIPS_GAMEVIP");
    PlaceFriendVip(m_pPicPellixVip, buddy.nPlatformVipTitleId, edge, "IDS_TITLE_TIPS_PELLIXVIP");
}
