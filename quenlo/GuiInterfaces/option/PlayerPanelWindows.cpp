/*
 * Lets other code reach the pet shortcut bar and the action window through one service object,
 * without including their dialogs.
 */
#include "PlayerPanelWindows.h"

#include "DlgAction.h"
#include "DlgPetShortcutBar.h"
#include "PlayerPanelService.h"

namespace {

class CPlayerPanelService final : public IPlayerPanelService {
public:
    void UsePetCommand(int32_t mode) override
    {
        if (g_pDlgPetShortcutBar)
            g_pDlgPetShortcutBar->UseCommand(mode);
    }
    CHUDWindow* GetActionWindow() override { return g_pDlgAction; }
};

CPlayerPanelService g_PlayerPanelService;

} // namespace

void BindPlayerPanelWindows()
{
    SetPlayerPanelService(&g_PlayerPanelService);
}

void UnbindPlayerPanelWindows()
{
    // Removes the service only if it is still this one, so another installed later survives.
    if (GetPlayerPanelService() == &g_PlayerPanelService)
        SetPlayerPanelService(nullptr);
}
