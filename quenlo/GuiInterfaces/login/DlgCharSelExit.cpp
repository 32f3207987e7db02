/*
 * Ties the exit bar's buttons to the ways out of the login screen: the server button disconnects
 * and then brings up the server list, the exit button asks for confirmation. The constructor
 * publishes the instance that Instance() hands out, and OnInitDialog has to bind the buttons
 * before ShowAndEnable can reach them.
 */
#include "DlgCharSelExit.h"

#include "DialogFactory.h"
#include "DlgLogin.h"
#include "DlgServerList.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "LoginScreens.h"

namespace {

DlgCharSelExit* g_pDlgCharSelExit = nullptr;

constexpr int32_t kEventButtonClick = 107;

} // namespace

DlgCharSelExit::DlgCharSelExit(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgCharSelExit, this);
}

DlgCharSelExit::~DlgCharSelExit()
{
    // Cleared only while it still names this window, so destroying one instance cannot drop the
    // pointer to another.
    if (g_pDlgCharSelExit == this)
        g_pDlgCharSelExit = nullptr;
}

DlgCharSelExit* DlgCharSelExit::Instance()
{
    return g_pDlgCharSelExit;
}

int DlgCharSelExit::OnInitDialog()
{
    if (!CHUDDialog::OnInitDialog())
        return 0;
    m_pBtnThread = dynamic_cast<CHUDButton*>(GetChildByName("DlgChar_SelExit_Thread"));
    m_pBtnServer = dynamic_cast<CHUDButton*>(GetChildByName("DlgChar_SelExit_Server"));
    m_pBtnExit = dynamic_cast<CHUDButton*>(GetChildByName("DlgChar_SelExit_Exit"));
    if (!m_pBtnThread || !m_pBtnServer || !m_pBtnExit)
        return 0;
    // The thread button must exist for the dialog to load, but it gets no handler here.
    m_pBtnServer->AddEventHandler(this, kEventButtonClick, [this](CHUDMessage*) { OnServerClicked(); });
    m_pBtnExit->AddEventHandler(this, kEventButtonClick,
                                [](CHUDMessage*) { ConfirmLeaveCharacterSelection(); });
    return 1;
}

void DlgCharSelExit::ShowAndEnable()
{
    Show(true);
    Enable(true);
    if (m_pBtnServer)
        m_pBtnServer->Enable(true);
    if (m_pBtnExit)
        m_pBtnExit->Enable(true);
}

void DlgCharSelExit::OnServerClicked()
{
    DisconnectFromServer();
    if (DlgServerList* list = DlgServerList::GetInstance())
        list->Show(true);
}
