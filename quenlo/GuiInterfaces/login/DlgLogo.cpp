/*
 * Shows one sprite as a window of its own and keeps a global pointer to the live instance, so that
 * other windows can show or hide it without owning it.
 */
#include "DlgLogo.h"

#include "ClientInterfaces.h"
#include "DialogFactory.h"
#include "HUDPicture.h"
#include "iltclient.h"

namespace {

DlgLogo* g_pDlgLogo = nullptr;

} // namespace

DlgLogo* DlgLogo::Instance()
{
    return g_pDlgLogo;
}

DlgLogo::DlgLogo(CHUDContainer* parent, int32_t id, const HUD_RECT& rect) : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgLogo, this);
}

DlgLogo::~DlgLogo()
{
    // Cleared only while it still names this window, so that a newer instance's claim survives.
    if (g_pDlgLogo == this)
        g_pDlgLogo = nullptr;
}

int DlgLogo::OnInitDialog()
{
    if (!CHUDDialog::OnInitDialog())
        return 0;
    m_pPicture_Logo = dynamic_cast<CHUDPicture*>(GetChildByName("DlgLogin_Picture_Logo"));
    if (!m_pPicture_Logo) {
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("Load Control Failed %s, File %s, Line %d", "m_pPicture_Logo", "DlgLogo",
                                        __LINE__ - 3);
        return 0;
    }
    m_pPicture_Logo->SetSprite("fx\\FXSPRITE\\login_text.spr");
    m_pPicture_Logo->Show(true);
    return 1;
}
