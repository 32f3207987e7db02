/*
 * Implements the skill window service by forwarding each call to the global window concerned. A
 * window that does not exist makes the call do nothing, or report false or 0. BindSkillWindows
 * must run before the shell can reach this object, and UnbindSkillWindows takes it back out.
 */
#include "SkillWindows.h"

#include <DataRecords.h>

#include "DataTemplate.h"
#include "DlgFastRide.h"
#include "DlgShortcutBar.h"
#include "DlgSpell.h"
#include "DlgTarget.h"
#include "GameActions.h"
#include "HUDSprite.h"
#include "PanelShortcutFunc.h"
#include "SkillWindowService.h"
#include "SlotObject.h"

namespace {

class CSkillWindowService final : public ISkillWindowService {
public:
    bool ToggleSkillBook() override
    {
        if (!g_pDlgSpell)
            return false;
        g_pDlgSpell->Show(!g_pDlgSpell->IsVisible());
        return true;
    }
    bool UseShortcutKey(uint32_t virtualKey) override
    {
        return g_pDlgShortcutBar && g_pDlgShortcutBar->OnShortcutKey(virtualKey);
    }
    void CyclePkMode() override
    {
        if (g_pPanelShortcutFunc)
            g_pPanelShortcutFunc->CyclePkMode();
    }
    bool ToggleRide() override
    {
        if (!g_pDlgFastRide || !g_pDlgFastRide->HasMount())
            return false;
        g_pDlgFastRide->UseMount();
        return true;
    }
    uint64_t GetTargetId() override { return g_pDlgTarget ? g_pDlgTarget->GetTargetId() : 0; }
    bool CastAttackSpell(int32_t spell) override
    {
        // A negative number means no spell and is rejected before the unsigned cast would make it
        // a large id.
        if (spell < 0 || !CastSpell(uint32_t(spell)))
            return false;
        // A default attack spell shines in the skill book like a used icon.
        const SpellTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(uint32_t(spell)) : nullptr;
        // The spell has been cast by now, so a missing template or window only costs the shine and
        // the result stays true.
        if (!data || !data->isSetDefault || !g_pDlgSpell)
            return true;
        if (CSlotObject* object = g_pDlgSpell->FindSpellSlot(data->iNodeId))
            if (CHUDSprite* shine = object->GetEffectSprite())
                shine->Show(true);
        return true;
    }
};

CSkillWindowService g_SkillWindowService;

} // namespace

void BindSkillWindows()
{
    SetSkillWindowService(&g_SkillWindowService);
}

void UnbindSkillWindows()
{
    // Leaves the pointer alone if another service has been installed since.
    if (GetSkillWindowService() == &g_SkillWindowService)
        SetSkillWindowService(nullptr);
}
