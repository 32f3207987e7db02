/*
 * Hands the client shell one static service object for the talisman windows; unbinding clears the
 * pointer only while it still refers to this object, so a service installed since then stays.
 */
#include "TalismanWindows.h"

#include "DlgTrumpShortcutBar.h"
#include "TalismanWindowService.h"

namespace {

class CTalismanWindowService final : public ITalismanWindowService {
public:
    bool ActivateTalismanXp() override
    {
        if (!g_pDlgTrumpShortcutBar)
            return false;
        g_pDlgTrumpShortcutBar->ActivateXp();
        return true;
    }
};

CTalismanWindowService g_TalismanWindowService;

} // namespace

void BindTalismanWindows()
{
    SetTalismanWindowService(&g_TalismanWindowService);
}

void UnbindTalismanWindows()
{
    if (GetTalismanWindowService() == &g_TalismanWindowService)
        SetTalismanWindowService(nullptr);
}
