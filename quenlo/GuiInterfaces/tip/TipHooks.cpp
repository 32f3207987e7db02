/*
 * Fills the shared GuiServiceHooks table with adapters that forward to the tooltip creators, and
 * empties it again. Each adapter turns the loosely typed arguments of its hook (void pointers,
 * integer flags, an integer that carries a pointer) into what the creator takes, and returns the
 * tip as an IHUDTips. The adapters hold no state of their own, so the table is all that binding
 * changes. BindTipHooks must run before a hook is called, and UnbindTipHooks must clear the same
 * set.
 */
#include "TipHooks.h"

#include <DataRecords.h>

#include "ActionHint.h"
#include "BuffHint.h"
#include "DataTemplate.h"
#include "FellowInnateHint.h"
#include "GuiServices.h"
#include "GuildScienceHint.h"
#include "HUDRichTips.h"
#include "HintBase.h"
#include "RewardTips.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "SpellTips.h"
#include "TipWindows.h"

// The lambdas spell out IHUDTips* as their return type because most creators return a
// CHUDRichTips*, which has to be converted to its base; that conversion needs the complete class
// from HUDRichTips.h.
void BindTipHooks()
{
    GuiServiceHooks& hooks = GetGuiServiceHooks();
    // The item slot object passes 0 for the equipped flag and its own
    // viewed-player option.
    hooks.createItemTip = [](const ItemImage* item, int32_t equipped, uint8_t viewedPlayer) -> IHUDTips* {
        return tips::CreateItemTip(item, equipped, viewedPlayer);
    };
    // Gives null when the talisman record is missing; it does not fall back to the plain item tip.
    hooks.createSlotItemTip = [](const ItemImage* item, const TrumpDetail* talisman, int32_t equipped) -> IHUDTips* {
        return tips::CreateSlotItemTip(item, talisman, equipped);
    };
    // The partner record, not the item, decides the template and the icon here, and a null partner
    // gives no tip.
    hooks.createFellowItemTip = [](const ItemImage* item, const PartnerRecord* partner,
                                   int32_t equipped) -> IHUDTips* {
        return tips::CreateFellowItemTip(item, partner, equipped);
    };
    hooks.createItemTemplateTip = [](const ItemTemplate* item, intptr_t reward) -> IHUDTips* {
        // The integer is the address of a QuestRewardInfo; 0 becomes a null pointer, which means
        // an item tip without a reward record.
        return tips::CreateItemTemplateTip(item, reinterpret_cast<const QuestRewardInfo*>(reward));
    };
    // Mall and gold-trade goods carry their item at byte 40, as mall goods.
    hooks.createGoodsTip = [](const void* goods) -> IHUDTips* {
        return tips::CreateItemRecordTipC(static_cast<const uint8_t*>(goods));
    };
    // A consigned item shows the tooltip of its item template.
    hooks.createSaleItemTip = [](const void* sale) -> IHUDTips* {
        // The null tests come first in the condition, so the view reads the template id only from
        // a sale record that exists. A missing record, data table or template ends in a null tip.
        const ItemTemplate* item =
            sale && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(SaleAgentView{sale}.TemplateId()) : nullptr;
        return item ? tips::CreateItemTemplateTip(item, nullptr) : nullptr;
    };
    hooks.createEquipCompareTip = [](CSlotObject* object, int32_t equipSlotType) -> IHUDTips* {
        return tips::CreateEquipCompareTip(object, equipSlotType);
    };
    // The partner slot objects carry talents; the value is the player's
    // level in the talent.
    hooks.createPartnerTip = [](const void* talent, uint32_t level) -> IHUDTips* {
        // The cast back from void cannot be checked, so whoever calls this hook must pass a
        // TalentTemplate.
        return tips::CreateTalentTip(static_cast<const TalentTemplate*>(talent), int32_t(level));
    };
    hooks.createBuffTip = [](const CBuffInfo* buff) -> IHUDTips* { return tips::CreateBuffTip(buff); };
    hooks.createActionTip = [](const void* action) -> IHUDTips* {
        return tips::CreateActionTip(static_cast<const ActionTemplate*>(action));
    };
    // The gang slot objects carry guild science records.
    hooks.createGangRecordTip = [](const void* science) -> IHUDTips* {
        return CreateGuildScienceTip(static_cast<const GuildScienceTemplate*>(science));
    };
    hooks.createTableTextTip = [](uint32_t infoId, uint32_t typeId, float elapsed, float total) -> IHUDTips* {
        return tips::CreateTableTextTip(infoId, typeId, elapsed, total);
    };
    // Assigned directly, as it needs no conversion of arguments or result.
    hooks.getGradeColor = tips::GetGradeColor;
    hooks.createSkillTip = [](const SpellBookRecord* entry, int32_t showNext, int32_t showUnstudied) -> IHUDTips* {
        // Any value other than 0 switches a flag on, so 2 works like 1.
        return tips::CreateSpellBookTip(entry, showNext != 0, showUnstudied != 0);
    };
    hooks.createSkillTemplateTip = [](const SpellTemplate* spell, int32_t showNext,
                                      int32_t showUnstudied) -> IHUDTips* {
        return tips::CreateSpellTip(spell, showNext != 0, showUnstudied != 0);
    };
    hooks.createRewardTip = [](const void* reward) -> IHUDTips* {
        return tips::CreateRewardTip(static_cast<const RouletteRewardTemplate*>(reward));
    };
}

// Mirrors BindTipHooks entry for entry. A hook added there needs its line here too, or it would
// keep pointing at this module's code after the module is unloaded.
void UnbindTipHooks()
{
    GuiServiceHooks& hooks = GetGuiServiceHooks();
    hooks.createItemTip = nullptr;
    hooks.createSlotItemTip = nullptr;
    hooks.createFellowItemTip = nullptr;
    hooks.createItemTemplateTip = nullptr;
    hooks.createGoodsTip = nullptr;
    hooks.createSaleItemTip = nullptr;
    hooks.createEquipCompareTip = nullptr;
    hooks.createPartnerTip = nullptr;
    hooks.createBuffTip = nullptr;
    hooks.createActionTip = nullptr;
    hooks.createGangRecordTip = nullptr;
    hooks.createTableTextTip = nullptr;
    hooks.getGradeColor = nullptr;
    hooks.createSkillTip = nullptr;
    hooks.createSkillTemplateTip = nullptr;
    hooks.createRewardTip = nullptr;
}
