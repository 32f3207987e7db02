/*
 * Works out the linked-equipment bonus and writes its tooltip. GetLinkEquipLevels reduces a list
 * of worn items to two minimums, which CreateLinkEquipTip hands to a CLinkEquipHint. Build then
 * turns the required level into a factor through LinkEquipFactor and multiplies it into the rows
 * of the fight table. The levels are held by pointer, so they must stay alive until Build has
 * returned.
 */
#include "LinkEquipHint.h"

#include <algorithm>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "ItemHelpers.h"

namespace {

constexpr int32_t kLinkEquipPositions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 15};
constexpr size_t kLinkEquipCount = std::size(kLinkEquipPositions);

} // namespace

int IsLinkEquipPos(int32_t position)
{
    return std::find(std::begin(kLinkEquipPositions), std::end(kLinkEquipPositions), position) !=
                   std::end(kLinkEquipPositions)
               ? 1
               : 0;
}

int32_t LinkEquipFactor(int32_t level)
{
    // Integer division puts ten levels on one step: 1 to 10 give 5, 11 to 20 give 15, 21 gives 25.
    return level >= 1 ? 10 * ((level - 1) / 10) + 5 : 5;
}

bool GetLinkEquipLevels(const std::vector<const ItemImage*>& worn, LinkEquipLevels& out)
{
    std::vector<int32_t> required;
    std::vector<int32_t> upgrades;
    for (const ItemImage* item : worn) {
        if (!item || !IsLinkEquipPos(item->bySlot) || !g_pDataTemplate)
            continue;
        const ItemTemplate* data = g_pDataTemplate->GetItemTemplate(item->nTemplateId);
        // A broken item that wears does not count as worn.
        if (!data || (data->iFray > 0 && GetItemDurability(*item) <= 0.0f))
            continue;
        const EquipAttrTemplate* upgrade = g_pDataTemplate->GetEquipAttrTemplate(ItemView{item}.EquipAttrId());
        // An item without an upgrade template counts as level 0 and so pulls the lowest upgrade
        // level down to 0.
        upgrades.push_back(upgrade ? upgrade->iAttrLevel : 0);
        required.push_back(data->iReqMinLevel);
    }
    // Written before the completeness test, so a partial set still reports its required level;
    // with no counting item the caller's value stays untouched.
    if (!required.empty())
        out.nReqMinLevel = *std::min_element(required.begin(), required.end());
    // Entries are counted, not distinct positions, so the list must hold at most one item per
    // position.
    if (upgrades.size() != kLinkEquipCount || required.size() != kLinkEquipCount)
        return false;
    out.nAttrLevel = *std::min_element(upgrades.begin(), upgrades.end());
    return true;
}

std::string CLinkEquipHint::Build()
{
    if (!m_pLevels)
        return std::string();
    std::string markup = MakeIntLine("IDS_HINT_LINKEQUIP_MIN_LEVEL", m_pLevels->nReqMinLevel, kHintWhite);
    const int32_t factor = LinkEquipFactor(m_pLevels->nReqMinLevel);
    if (g_pDataTemplate)
        for (const EquipFightTemplate* row : g_pDataTemplate->GetEquipFightTemplateList()) {
            if (!row || !(row->fFactor > 0.0f))
                continue;
            // Both bounds are inclusive. Rows outside them are still written, in grey. With
            // required level 14 the factor is 15, so a row factor of 2.0 shows 30.
            const bool applies = m_pLevels->nAttrLevel >= row->ilowerBound && m_pLevels->nAttrLevel <= row->iupperBound;
            m_builder.AppendWideString(FormatKey("IDS_HINT_LINKEQUIP_TAO_ADD_LEVEL", row->ilowerBound),
                                       applies ? kHintWhite : kHintGrey, kHintFontDefault);
            m_builder.AppendWideString(
                FormatKey("IDS_HINT_LINKEQUIP_TAO_ADD_VAL", HintTruncToInt32(float(factor) * row->fFactor)),
                applies ? kHintGreen : kHintGrey, kHintFontDefault);
            markup += m_builder.TakeParagraph();
        }
    markup += MakeLine("IDS_HINT_LINKEQUIP_DESC", kHintGold);
    return markup;
}

CHUDRichTips* tips::CreateLinkEquipTip(const LinkEquipLevels* levels)
{
    if (!levels)
        return nullptr;
    CLinkEquipHint hint;
    hint.SetLevels(levels);
    return AssembleHintTip(WrapHintDocument(hint.Build()), 0);
}
