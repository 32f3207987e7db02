#include "SkillWindows.h"

#include "DlgSpell.h"
#include "HUDSprite.h"
#include "SkillWindowService.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "WorldWindowPlaceholders.h"

void UpdateSpellSlotCooldown(CSlotObject* object, uint32_t spellId)
{
    CHUDSprite* sprite = object ? object->GetMarkSprite() : nullptr;
    if (!sprite)
        return;
    float total = 0.0f;
    float remaining = 0.0f;
    if (g_pSpellSpec && g_pSpellSpec->GetCooldown(spellId, &total, &remaining)) {
        sprite->SetPlayTime(total);
        sprite->SetElapsedOffset(total - remaining);
        sprite->Restart();
        sprite->Show(true);
        return;
    }
    sprite->Show(false);
}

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
};

CSkillWindowService g_SkillWindowService;

} // namespace

void BindSkillWindows()
{
    SetSkillWindowService(&g_SkillWindowService);
}

void UnbindSkillWindows()
{
    if (GetSkillWindowService() == &g_SkillWindowService)
        SetSkillWindowService(nullptr);
}
