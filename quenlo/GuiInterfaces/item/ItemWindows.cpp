/*
 * Hands the shell one static service that looks up the bag dialog on each call.
 */
#include "ItemWindows.h"

#include "DlgPackage.h"
#include "ItemWindowService.h"

namespace {

class CItemWindowService final : public IItemWindowService {
public:
    CHUDWindow* GetBagWindow() override { return g_pDlgPackage; }
    void OpenAllSlots() override
    {
        if (g_pDlgPackage)
            g_pDlgPackage->OpenAllSlots();
    }
};

CItemWindowService g_ItemWindowService;

} // namespace

void BindItemWindows()
{
    SetItemWindowService(&g_ItemWindowService);
}

void UnbindItemWindows()
{
    // A service that replaced this one since the bind stays installed.
    if (GetItemWindowService() == &g_ItemWindowService)
        SetItemWindowService(nullptr);
}
