/*
 * Forwards the client shell's calls to the property window through one static service object. Each
 * call looks at g_pDlgProperty anew, so without a window the calls do nothing or give null or
 * false.
 */
#include "PropertyWindows.h"

#include "DlgProperty.h"
#include "EquipCompareTips.h"
#include "GuiServices.h"
#include "PropertyWindowService.h"

namespace {

class CPropertyWindowService final : public IPropertyWindowService {
public:
    CHUDWindow* GetPropertyWindow() override { return g_pDlgProperty; }
    bool IsAutoFighting() override { return g_pDlgProperty && g_pDlgProperty->IsAutoFighting(); }
    void SetAutoFight(bool on) override
    {
        if (g_pDlgProperty)
            g_pDlgProperty->SetAutoFight(on);
    }
    void CastDuringAutoFight(int32_t spell) override
    {
        if (g_pDlgProperty)
            g_pDlgProperty->CastDuringAutoFight(spell);
    }
};

CPropertyWindowService g_PropertyWindowService;

} // namespace

void BindPropertyWindows()
{
    SetPropertyWindowService(&g_PropertyWindowService);
}

void UnbindPropertyWindows()
{
    // A different service installed in the meantime is left in place.
    if (GetPropertyWindowService() == &g_PropertyWindowService)
        SetPropertyWindowService(nullptr);
}
