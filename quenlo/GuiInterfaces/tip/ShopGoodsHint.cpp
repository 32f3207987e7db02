/*
 * Adds to the item tooltip what a shop's goods record says: its own bind type, the requirements
 * for buying and the costs. GoodsLines walks the fixed number of requirement and cost entries and
 * joins the line each one yields, requirements first. An entry that is unused or can't be resolved
 * yields an empty string and so leaves no gap. Requirement colours are worked out from the
 * character's state at the time of the build.
 */
#include "ShopGoodsHint.h"

#include "CharData.h"
#include "DataTemplate.h"
#include "GuiTextFormats.h"
#include "KyvText.h"
#include "ReputationSpec.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "TitelSpec.h"

namespace {

// The character data word that tussle-point requirements compare with.

std::string ShopGoodsUtf8(const std::u16string& text)
{
    std::string out;
    WideToMultiByte(text.c_str(), out, true);
    return out;
}

} // namespace

std::string CShopGoodsHint::BindLine()
{
    if (!m_pGoods)
        return {};
    // Type -1 defers to the template's bind line. Types 1 and 2 replace it, and other values
    // suppress it, even if the template has one.
    switch (ShopGoodsHintView{m_pGoods}.BindType()) {
    case -1:
        return CItemHint::BindLine();
    case 1:
        return MakeLine("IDS_HINT_ITEM_BIND_USE", kHintGreen);
    case 2:
        return MakeLine("IDS_HINT_ITEM_BIND_PICK", kHintGreen);
    default:
        return {};
    }
}

std::string CShopGoodsHint::GoodsLines()
{
    if (!m_pGoods)
        return {};
    const ShopGoodsHintView view{m_pGoods};
    std::string lines;
    for (size_t i = 0; i < ShopGoodsHintView::kRequirements; ++i)
        lines += RequirementLine(view.Requirement(i));
    for (size_t i = 0; i < ShopGoodsHintView::kCosts; ++i)
        lines += PriceLine(view.Cost(i));
    return lines;
}

std::string CShopGoodsHint::RequirementLine(const ShopGoodsRequirement& requirement)
{
    if (!g_pDataTemplate)
        return {};
    std::string text;
    // Red is the starting colour and turns white only once the character is found to meet the
    // requirement, so missing character data reads as not met.
    uint32_t colour = kHintRed;
    switch (requirement.kind) {
    case 1: {
        const RenownTemplate* renown = g_pDataTemplate->GetRenownTemplate(uint32_t(requirement.a));
        if (!renown)
            return {};
        FormatA(text, ShopGoodsUtf8(GetHintText("IDS_HINT_SPELL_BUYREQ_REPUT")).c_str(),
                RecordText(renown->szTitle).c_str(),
                ShopGoodsUtf8(GetReputationLevelName(*renown, requirement.b)).c_str());
        // Unlike an equipment's requirement, reaching the value is enough.
        const RenownEntry* entry = g_pRequtationSpec ? g_pRequtationSpec->GetRenown(uint32_t(requirement.a)) : nullptr;
        if (entry && entry->nValue >= requirement.b)
            colour = kHintWhite;
        break;
    }
    case 2: {
        const TitleTemplate* title =
            g_pDataTemplate->GetTitleByTypeLevel(uint32_t(requirement.a), uint32_t(requirement.b));
        if (!title)
            return {};
        FormatA(text, ShopGoodsUtf8(GetHintText("IDS_HINT_SPELL_BUYREQ_TITLE")).c_str(),
                RecordText(title->szName).c_str());
        if (g_pTitelSpec && g_pTitelSpec->IsTitleInUse(title->nTitleId))
            colour = kHintWhite;
        break;
    }
    case 3: {
        if (requirement.b == 0)
            return {};
        const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
        // Missing player data counts as 0 points, which leaves a positive requirement red.
        const int32_t points = player ? int32_t(player->nArenaLevel) : 0;
        return MakeIntLine("IDS_HINT_SPELL_BUYREQ_TUSSLE", requirement.b,
                           points < requirement.b ? kHintRed : kHintWhite);
    }
    default:
        return {};
    }
    return MakeRecordLine(text, colour);
}

std::string CShopGoodsHint::PriceLine(const ShopGoodsCost& cost)
{
    // The item is looked up before anything goes into m_builder, which other lines share;
    // returning after an append would leave text behind for the next paragraph. Lead text, icon
    // and name with amount then form one paragraph.
    if (cost.kind == kShopCostItem) {
        const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(cost.itemId) : nullptr;
        if (!item)
            return {};
        m_builder.AppendWideString(GetHintText("IDS_HINT_SHOP_CONSUME1"), kHintWhite, kHintFontDefault);
        if (item->iIconID != 0)
            m_builder.AppendImage(item->iIconID, kShopCostIconSize, kShopCostIconSize);
        std::string text;
        FormatA(text, ShopGoodsUtf8(GetHintText("IDS_HINT_SHOP_CONSUME")).c_str(), RecordText(item->szName).c_str(),
                cost.amount);
        m_builder.AppendString(text.c_str(), kHintWhite, kHintFontDefault);
        return m_builder.TakeParagraph();
    }
    // Applies to currency costs only: an amount of 0 or less drops the line, while an item cost
    // above is written whatever its amount.
    if (cost.amount < 1)
        return {};
    return MakeWideLine(FormatKey("IDS_HINT_SHOP_PRICE", FormatCost(cost.kind, cost.amount, 0).c_str()), kHintWhite);
}
