/*
 * Helpers for the login screens that act through the window manager, the first camera, and the
 * engine's player object together with the player controller. Each function looks up what it needs
 * at the time of the call and keeps no state. HideAllLoginDialogs and AdjustCameraDist do nothing
 * when their screen or game status is absent.
 */
#include "LoginScreenFunctions.h"

#include <vector>

#include "CameraMgr.h"
#include "ClientInterfaces.h"
#include "GameStatusManage.h"
#include "HUDScreen.h"
#include "HUDWindow.h"
#include "HUDWindowManager.h"
#include "PlayerController.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "ltserverobj.h"
#include "MessageRef.h"

namespace {

constexpr int32_t kLoginScreenKey = 1;
// The scripted controller, whose parameters are the login screens' camera
// distances.
constexpr int32_t kLoginCameraParameters = CCameraController::kScripted;

} // namespace

void HideAllLoginDialogs(CHUDWindow* except)
{
    CHUDWindowManager* manager = GetWindowManager();
    CHUDScreen* screen = manager ? manager->FindScreen(kLoginScreenKey) : nullptr;
    if (!screen)
        return;
    // Hiding a window may reorder the screen's list; walk a copy.
    const std::vector<CHUDWindow*> windows = screen->GetTopWindows();
    for (CHUDWindow* window : windows)
        if (window != except && window->IsVisible() && !screen->IsModal(window))
            window->Show(false);
}

void AdjustCameraDist()
{
    if (g_pGameStatusSpec && g_pGameStatusSpec->IsInLoginStage())
        CCameraMgr::GetInstance()->ApplyParameterSet(1, kLoginCameraParameters);
}

void ShowPlayer(int32_t show)
{
    if (g_pLTClient && g_pLTCommon) {
        // The last argument is the mask: just the visible bit changes, and the object's other
        // flags stay as they are.
        if (HOBJECT player = g_pLTClient->GetClientObject())
            g_pLTCommon->SetObjectFlags(player, OFT_Flags, show ? uint32_t(FLAG_VISIBLE) : 0u, FLAG_VISIBLE);
    }
    CPlayerController::GetInstance()->SetPlayerModelVisible(show);
}
