/*
 * Fills a slot and its level label from one spell template, each on its own, so either pointer may
 * be null. Spell id 0, an id without a template and a missing data template all lead to the same
 * emptied state.
 */
#include "TrumpSpellSlots.h"

#include <string>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "GuiTextFormats.h"
#include "HUDLabel.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"

namespace {

constexpr int32_t kSpellSlotLearnedStyle = 1282;
constexpr int32_t kSpellSlotUnknownStyle = 1283;

} // namespace

void ShowTrumpSpell(CHUDSlot* slot, CHUDLabel* label, uint32_t spellId, bool learned)
{
    const SpellTemplate* spell = spellId && g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
    if (slot) {
        CSkillSlotObject* object = spell ? CreateSkillTemplateSlotObject(spell) : nullptr;
        if (object)
            object->SetSize(slot->GetRect().GetSize());
        slot->SetObject(object);
    }
    if (!label)
        return;
    if (!spell) {
        label->SetCaption(std::u16string());
        return;
    }
    label->SetCaption(NumberToWords(spell->iSpellLevel) + GetHUDString("IDS_HINT_SPELL_LEVEL"));
    // Without 'learned' the label keeps whatever colour style it had. With it, a missing
    // g_pSpellSpec counts as a spell the player does not know.
    if (learned) {
        const bool known = g_pSpellSpec && g_pSpellSpec->IsSpellLearned(spellId);
        label->SetColorStyle(GetHUDRes()->GetColorStyle(known ? kSpellSlotLearnedStyle : kSpellSlotUnknownStyle));
    }
}
