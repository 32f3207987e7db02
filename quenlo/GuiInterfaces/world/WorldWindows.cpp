/*
 * Turns the shell's requests into calls on the global dialogs, each checked for null at the call,
 * so that a request made while a dialog does not exist does nothing or answers false.
 */
#include "WorldWindows.h"

#include "DlgIntonate.h"
#include "DlgPlayerHint.h"
#include "DlgSystem.h"
#include "WorldWindowService.h"

namespace {

class CWorldWindowService final : public IWorldWindowService {
public:
    void ShowSystemMenu() override
    {
        // A menu already on screen is left alone, so ShowModal is not entered a second time.
        if (g_pDlgSystem && !g_pDlgSystem->IsVisible())
            g_pDlgSystem->ShowModal();
    }
    bool RequestQuit(bool toDesktop) override { return g_pDlgSystem && g_pDlgSystem->RequestQuit(toDesktop); }
    bool IsCastingBarVisible() override { return g_pDlgIntonate && g_pDlgIntonate->IsChanting(); }
    void CancelCast() override
    {
        if (g_pDlgIntonate)
            g_pDlgIntonate->CancelCast();
    }
    void SetHintPlayer(uint64_t id) override
    {
        if (g_pDlgPlayerHint)
            g_pDlgPlayerHint->SetPlayer(id);
    }
};

CWorldWindowService g_WorldWindowService;

} // namespace

void BindWorldWindows()
{
    SetWorldWindowService(&g_WorldWindowService);
}

void UnbindWorldWindows()
{
    if (GetWorldWindowService() == &g_WorldWindowService)
        SetWorldWindowService(nullptr);
}
