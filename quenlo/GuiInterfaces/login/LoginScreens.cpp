/*
 * Connects the login screen service to the level-loading controller through an object without
 * state of its own that forwards each call. Binding makes the controller and installs that object;
 * unbinding takes both away again.
 */
#include "LoginScreens.h"

#include "ClientInterfaces.h"
#include "HUDInterface.h"
#include "HUDMessageBox.h"
#include "HUDStringTable.h"
#include "LevelLoadingCtrl.h"
#include "LoginScreenService.h"
#include "iltclient.h"
#include "PartnerSignOn.h"

namespace {

class CLoginScreenService final : public ILoginScreenService {
public:
    bool ShouldStartLoadingThread() override { return CLevelLoadingCtrl::GetInstance()->ShouldStartThread(); }
    void StartLoadingThread() override { CLevelLoadingCtrl::GetInstance()->StartThread(); }
    void SetLoadingProgress(int32_t value) override { CLevelLoadingCtrl::GetInstance()->SetLoadingProgress(value); }
    void StopLoading() override { CLevelLoadingCtrl::GetInstance()->Stop(); }
    // The leading :: picks the free function; without it the method would call itself.
    void ConfirmLeaveCharacterSelection() override { ::ConfirmLeaveCharacterSelection(); }
};

CLoginScreenService g_LoginScreenService;

} // namespace

void BindLoginScreens()
{
    if (GetLoginScreenService() == &g_LoginScreenService)
        return;
    // Made now because its constructor registers for the loading events; made at the first service
    // call, it could miss the pre-loading one.
    CLevelLoadingCtrl::GetInstance();
    SetLoginScreenService(&g_LoginScreenService);
}

void UnbindLoginScreens()
{
    // The service goes before the controller, since a forwarded call after DestroyInstance would
    // make a new one through GetInstance. A service installed by someone else stays.
    if (GetLoginScreenService() == &g_LoginScreenService)
        SetLoginScreenService(nullptr);
    StopClientPlayers();
    CLevelLoadingCtrl::DestroyInstance();
    UnloadLightSignOn();
}

void ConfirmLeaveCharacterSelection()
{
    const int32_t answer = CHUDMessageBox::Show(GetHUDString("IDS_DLG_CHARSELEXIT_EXIT_CONFIRM"),
                                                GetHUDString("IDS_PLEASE_CONFIRM"),
                                                kHUDMessageBoxYes | kHUDMessageBoxNo);
    if (answer == kHUDMessageBoxYes && g_pLTClient)
        g_pLTClient->Shutdown();
}
