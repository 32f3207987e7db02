/*
 * Runs a notice button whose meaning lies in m_nChangeKind. The kind has to be set before a click,
 * because OnClick picks its question from it and does nothing for kNone. A click uses the kind up,
 * and confirming the question opens the noble tab.
 */
#include "DlgVip.h"

#include <string>

#include "ClientHUDBinding.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "PnlPropNoble.h"
#include "TKyvMessageBox.h"

namespace {

constexpr int32_t kVipEventClick = 107;

} // namespace

DlgVip::DlgVip() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgVip, this);
    Datalayer::GetInstance()->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgVip::OnLogout));
}

DlgVip::~DlgVip()
{
    // If another window has claimed the global since, it is left alone.
    if (g_pDlgVip == this)
        g_pDlgVip = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
}

int DlgVip::OnInitDialog()
{
    // The button is not required: without it the window only never shows.
    m_pBtn = dynamic_cast<CHUDButton*>(FindChildByName("DlgVip_MiniBtn_Btn"));
    if (m_pBtn)
        m_pBtn->AddEventHandler(this, kVipEventClick, [this](CHUDMessage*) { OnClick(); });
    ShowButton(false);
    return 1;
}

void DlgVip::ShowButton(bool show)
{
    Show(show);
    if (m_pBtn)
        m_pBtn->Show(show);
}

void DlgVip::OnClick()
{
    const char* key = nullptr;
    if (m_nChangeKind == kLevelUp)
        key = "IDS_PROP_NOBLE_LEVEL_UP_TIP";
    else if (m_nChangeKind == kLevelDown)
        key = "IDS_PROP_NOBLE_LEVEL_DOWN_TIP";
    if (!key)
        return;
    // Cleared before the question opens, so that one change is asked about once and a further
    // click finds no kind.
    m_nChangeKind = kNone;
    ShowButton(false);
    ShowMessageBoxOKCancel(
        this, [](CHUDWindow*, TKyvMessageBox*) { PnlPropNoble::OpenNobleTab(); }, nullptr, GetEmptyHUDText(),
        GetHUDString(key), GetWindowManager()->FindScreen(kScreenWorld));
}

uint32_t DlgVip::OnLogout(uint32_t, IMessageReader*)
{
    ShowButton(false);
    return 1;
}
