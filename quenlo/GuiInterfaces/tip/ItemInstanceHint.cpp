/*
 * Builds the tooltip of one concrete item by combining its stored entry with the template that the
 * entry names. SetEntry has to succeed first, because the order of lines runs only when both are
 * present. BuildLines then hands a fixed table of line makers to RunOrder, and Build joins the
 * results into one markup string. A maker that does not apply to the item returns an empty string,
 * so one table serves all item types. Lines made of images or timers are assembled in the shared
 * m_builder and must end with TakeParagraph before the next line starts.
 */
#include "ItemInstanceHint.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "DataTemplate.h"
#include "DlgCharHead.h"
#include "DlgClosePlayers.h"
#include "GuiTextFormats.h"
#include "HUDRes.h"
#include "ItemHelpers.h"
#include "KyvNumbers.h"
#include "KyvText.h"
#include "SpecPointers.h"
#include "DlgNpcShop.h"

namespace {

// Images of the hole lines.
constexpr int32_t kFreeHoleImage = 1000419;
constexpr int32_t kClosedHoleImage = 1000454;
// The entry's flag of a bound item.
constexpr uint32_t kEntryBound = 0x2;
// The maker's name holds at most this many characters.
constexpr size_t kMakerNameSize = 35;
// The rolled values of the entry, by key.
enum : size_t {
    // These keys select the value in GetItemRolledValue and are separate from the bonus index
    // given to RolledLine beside them: physical dodge, for example, is key 5 but bonus 13.
    kRolledHpLevel = 0,
    kRolledPhyAttackLevel = 1,
    kRolledMagAttackLevel = 2,
    kRolledPhyHit = 3,
    kRolledMagHit = 4,
    kRolledPhyDodge = 5,
    kRolledMagDodge = 6,
    kRolledPhyBigHit = 7,
    kRolledMagBigHit = 8,
    kRolledAttackSpeed = 9,
    kRolledPhyTough = 10,
    kRolledMagTough = 11,
};

// AppendTimer takes its label as a byte string while GetHintText gives UTF-16, so timer labels
// pass through here. The result is a temporary; its c_str() holds only until the end of the
// calling statement.
std::string ToUtf8(const std::u16string& text)
{
    std::string utf8;
    WStringToMultiByte(text, utf8, true);
    return utf8;
}

} // namespace

// Returns 0 on every path, so the result does not tell whether the entry was accepted. Only the
// pointer is kept, so the entry has to outlive its use by this tooltip.
int CItemInstanceHint::SetEntry(const ItemImage* entry)
{
    if (!entry || !g_pDataTemplate)
        return 0;
    const ItemTemplate* data = g_pDataTemplate->GetItemTemplate(entry->nTemplateId);
    if (!data)
        return 0;
    // Stored only after the template was found: a null entry or unknown template id leaves the
    // previous entry and template together as a pair.
    m_pEntry = entry;
    SetTemplate(data);
    // The upgrade attribute comes from the entry's own star id here, not from a reward record.
    if (IsEquipment() && entry->nStarAttrId != 0)
        m_pUpgrade = g_pDataTemplate->GetEquipAttrTemplate(entry->nStarAttrId);
    // Has to come last, since the bonus table is filled from the upgrade attribute chosen just
    // above.
    RefreshBonuses();
    return 0;
}

// True at a tenth of the maximum or less; FrayLine and RepairPriceLine then turn red. With iFray
// 50, a durability of 5 gives 0.1 and counts as low, while 6 gives 0.12 and does not.
bool CItemInstanceHint::IsLowDurability() const
{
    // Without a maximum there is nothing to wear down.
    if (!m_pEntry || !m_pTemplate || m_pTemplate->iFray <= 0)
        return false;
    return GetItemDurability(*m_pEntry) / float(m_pTemplate->iFray) <= 0.1f;
}

// Entries written as &CItemHint:: name virtual makers for the most part, so the versions
// re-implemented here run in their places. Makers declared in this class need the cast to fit the
// LineMaker type. PowerLine must stay named through Self: it is not virtual in CItemHint, so
// &CItemHint::PowerLine would run the base version instead. Moving an entry moves its line in the
// tooltip.
std::vector<std::string> CItemInstanceHint::BuildLines()
{
    if (!m_pTemplate || !m_pEntry)
        return {};
    using Self = CItemInstanceHint;
    // The instance tooltip, in 33 steps; the partner item lines, toughness
    // lines and the template's stars are not placed.
    static constexpr LineMaker kOrder[] = {
        static_cast<LineMaker>(&Self::EquippedLine),                          // 1
        &CItemHint::NameLine,                                                 // 2
        &CItemHint::UpgradeStarsLine,                                         // 3 (the entry's)
        &CItemHint::TypeNameLine,                                             // 4
        static_cast<LineMaker>(&Self::PowerLine),                             // 5
        &CItemHint::ExistTimeLine,                                            // 6
        &CItemHint::BindLine,                                                 // 7
        static_cast<LineMaker>(&Self::TicketLine),                            // 8
        &CItemHint::OwnLimitLine, &CItemHint::ChantTimeLine,                  // 9
        &CItemHint::ReqProfessionLine, &CItemHint::ReqSexLine,
        &CItemHint::ReqLevelLine, &CItemHint::ReqRenownLine,
        &CItemHint::ReqTitleLine, &CItemHint::ReqSpellLine,
        &CItemHint::EquipPosLine,
        &CItemHint::FrayLine,                                                 // 10
        static_cast<LineMaker>(&Self::RepairPriceLine),                       // 11
        &CItemHint::PhyAttackLine, &CItemHint::MagAttackLine,                 // 12
        &CItemHint::PhyDefLine, &CItemHint::MagDefLine,
        static_cast<LineMaker>(&Self::MagicLine),                             // 13
        static_cast<LineMaker>(&Self::JewelLines),                            // 14
        &CItemHint::TaoLine,                                                  // 15
        &CItemHint::FightLine,                                                // 16
        &CItemHint::HpLevelLine, &CItemHint::HpRegenLine,
        &CItemHint::MpLevelLine, &CItemHint::MpRegenLine,
        &CItemHint::SpRegenLine, &CItemHint::PhyAttackLevelLine,
        &CItemHint::MagAttackLevelLine, &CItemHint::PhyHitLine,
        &CItemHint::MagHitLine, &CItemHint::PhyDodgeLine,
        &CItemHint::MagDodgeLine, &CItemHint::PhyBigHitLine,
        &CItemHint::MagBigHitLine, &CItemHint::AttackSpeedLine,
        &CItemHint::MoveSpeedLine,
        &CItemHint::ImmuneLine, &CItemHint::RenownGainLine,                   // 17
        &CItemHint::SuitLines,
        &CItemHint::PartnerEquipDefendLine, &CItemHint::PartnerEquipRefineKeepLine, // 18
        &CItemHint::PartnerEquipEnergyUpLine, &CItemHint::PartnerEquipMoodLowerLine,
        &CItemHint::PartnerEquipCropLine, &CItemHint::PartnerEquipMoodUpLine,
        static_cast<LineMaker>(&Self::PetLines),                              // 19
        &CItemHint::UsageLines,                                               // 20
        static_cast<LineMaker>(&Self::PartnerExpItemLine),                    // 21
        &CItemHint::CooldownLine,                                             // 22
        &CItemHint::UseCountLine,                                             // 23
        &CItemHint::SpeakerTimeLine,                                          // 24
        &CItemHint::StackLine,                                                // 25
        static_cast<LineMaker>(&Self::ForgerLine),                            // 26
        &CItemHint::ItemLevelLine, &CItemHint::JudgeFeeLine,                  // 27
        &CItemHint::PriceLine,
        &CItemHint::MixAddLine, &CItemHint::MixRangeLowLine,                  // 28
        &CItemHint::MixRangeUpLine,
        &CItemHint::DescriptionLines, &CItemHint::SpellStudyLines,            // 29
        &CItemHint::RecipeLines,
        static_cast<LineMaker>(&Self::MemoryLine),                            // 30
        &CItemHint::StallStyleLine,                                           // 31
        &CItemHint::PartnerFoodLines,                                         // 32
        &CItemHint::HangUpTimeLine, &CItemHint::EnergyLeftLines,              // 33
        &CItemHint::GoodsLines,
    };
    return RunOrder(kOrder, std::size(kOrder));
}

// Adds no separator, so any break between lines has to be part of each line's own markup. Without
// an entry or template the result is an empty string.
std::string CItemInstanceHint::Build()
{
    std::string markup;
    for (const std::string& line : BuildLines())
        markup += line;
    return markup;
}

// ---------------------------------------------------------------------------
// Lines added here

std::string CItemInstanceHint::EquippedLine()
{
    return m_bEquipped ? MakeLine("IDS_HINT_ITEM_DRESSING", kHintBlue) : std::string();
}

// Looks the attribute up again from the entry instead of using m_pUpgrade; the number of stars is
// that attribute's level, and an unknown id or a level of 0 gives no line.
std::string CItemInstanceHint::UpgradeStarsLine()
{
    if (!m_pEntry || !g_pDataTemplate)
        return {};
    const EquipAttrTemplate* upgrade = g_pDataTemplate->GetEquipAttrTemplate(m_pEntry->nStarAttrId);
    if (!upgrade || upgrade->iAttrLevel <= 0)
        return {};
    return StarLine(upgrade->iAttrLevel);
}

// Equipment in slot 19 gets no power line. The power is computed from the entry, so two items of
// one template can show different figures, and its fraction is dropped.
std::string CItemInstanceHint::PowerLine()
{
    if (!m_pTemplate || !m_pEntry || m_pTemplate->nItemType != kHintItemEquip || m_pTemplate->iEquipSlot == 19)
        return {};
    return MakeWideLine(FormatHUDString("IDS_HINT_EQUIP_POW", int32_t(GetEquipPower(m_pEntry))),
                        GetHUDRes()->GetColor(kHintPowerColorStyle));
}

// The price shown is the one stored in the entry, not the template's sale price that PriceLine
// uses.
std::string CItemInstanceHint::TicketLine()
{
    if (!m_pTemplate || !m_pEntry || m_pTemplate->nItemType != kHintItemTicket)
        return {};
    return MakeIntLine("IDS_HINT_BUSINESSITEM_TICKET", m_pEntry->nPrice, kHintWhite);
}

// Shown only while the shop window is open in repair mode, so the same item has a different
// tooltip elsewhere.
std::string CItemInstanceHint::RepairPriceLine()
{
    if (!IsEquipment() || !m_pEntry || !g_pDlgNpcShop || !g_pDlgNpcShop->IsVisible() ||
        !g_pDlgNpcShop->IsRepairMode())
        return {};
    const int32_t most = m_pTemplate->iFray;
    // Nothing to repair without a maximum (and no division by it).
    if (most <= 0)
        return {};
    const float durability = GetItemDurability(*m_pEntry);
    // Compares the rounded-up durability, the same figure FrayLine shows: 49.3 of 50 reads as 50
    // and therefore gets no repair price.
    if (std::ceil(durability) == float(most))
        return {};
    // The full price iReuseB is scaled by the missing share. With a maximum of 50, a durability of
    // 20 and iReuseB 1000, the cost is 30 * 1000 / 50 = 600.
    int64_t cost = SaturateCast<int64_t>((float(most) - durability) * float(m_pTemplate->iReuseB) / float(most));
    // A small loss on a cheap item would otherwise show as free: 1.1 missing of 50 at iReuseB 10
    // gives 0.22, which is raised to 1.
    if (cost < 1)
        cost = 1;
    return MakeWideLine(FormatKey("IDS_HINT_ITEM_REPAIRPRICE", FormatMoney(cost, false, CURRENCY_SILVERTICKET)),
                        IsLowDurability() ? kHintRed : kHintWhite);
}

std::string CItemInstanceHint::MagicLine()
{
    return IsEquipment() && m_pEntry ? MagicAttrLine(m_pEntry->nMagicAttrId) : std::string();
}

// Lists the opened holes first, then those still closed, then the general hint and last the sum
// over the jewels. The template's iMaxHole decides whether the item has this block at all.
std::string CItemInstanceHint::JewelLines()
{
    if (!m_pTemplate || !m_pEntry || m_pTemplate->iMaxHole <= 0)
        return {};
    const size_t opened = GetItemStoneCount(*m_pEntry);
    // At most four opened holes are listed, whatever count the entry gives.
    const size_t shown = opened < 4 ? opened : 4;
    std::string lines;
    int32_t inlaid = 0;
    float taoSum = 0.0f;
    for (size_t j = 0; j < shown; ++j) {
        // An id of 0 marks an opened hole without a jewel, which gets the free-hole line below.
        const uint32_t jewel = GetItemStoneId(*m_pEntry, j);
        if (jewel != 0) {
            lines += JewelLine(jewel);
            ++inlaid;
            // A jewel whose template is not found still counts as inlaid but adds nothing to the
            // sum.
            if (const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(jewel) : nullptr)
                taoSum += data->fReuseE;
        } else {
            m_builder.AppendImage(kFreeHoleImage, 16, 16);
            m_builder.AppendWideString(GetHintText("IDS_HINT_ITEM_JEWEL_CAN_EMBED"), kHintGreen, kHintFontDefault);
            lines += m_builder.TakeParagraph();
        }
    }
    // Holes not opened yet; an item has no more holes than stone places.
    int64_t closed = int64_t(m_pTemplate->iMaxHole) - int64_t(m_pEntry->nHoles);
    // The subtraction is done in 64 bits so that more holes than iMaxHole gives a negative number,
    // and the loop then adds nothing. The cap keeps a huge iMaxHole from filling the tooltip. With
    // iMaxHole 4 and nHoles 1, three closed holes are listed.
    if (closed > int64_t(kItemStoneCapacity))
        closed = int64_t(kItemStoneCapacity);
    for (int64_t i = 0; i < closed; ++i) {
        m_builder.AppendImage(kClosedHoleImage, 16, 16);
        m_builder.AppendWideString(GetHintText("IDS_HINT_ITEM_CAN_BROACH"), kHintGreen, kHintFontDefault);
        lines += m_builder.TakeParagraph();
    }
    lines += MakeLine("IDS_HINT_ITEM_EQUIP_EMBED_HINT", kHintGreen);
    // With a single jewel the sum would only be that jewel's own fReuseE, so two are needed; the
    // small threshold drops a sum of zero or mere float residue.
    if (taoSum > 0.001f && inlaid > 1)
        lines += MakeFloatLine("IDS_HINT_ITEM_INLAY_TAO_ADD", taoSum, kHintYellow);
    return lines;
}

// Needs the template only; an iReuseB of anything but 1 gives the "no" text.
std::string CItemInstanceHint::PetLines()
{
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemPet)
        return {};
    return MakeIntLine("IDS_HINT_ITEM_PET_SUM", m_pTemplate->iReuseA, kHintGreen) +
           MakeLine(m_pTemplate->iReuseB == 1 ? "IDS_HINT_ITEM_PET_ATTACK_YES" : "IDS_HINT_ITEM_PET_ATTACK_NO",
                    kHintGreen);
}

// nEnergyA holds the experience for this item type, while EnergyLeftLines reads the same field as
// remaining HP energy. The item type decides its meaning.
std::string CItemInstanceHint::PartnerExpItemLine()
{
    if (!m_pTemplate || !m_pEntry || m_pTemplate->nItemType != kHintItemPartnerExp)
        return {};
    return MakeIntLine("IDS_HINT_ITEM_PARTNEREXP", int32_t(m_pEntry->nEnergyA), kHintGreen);
}

// An empty name means no maker and no line. The length limit is passed along because the name may
// fill its whole field.
std::string CItemInstanceHint::ForgerLine()
{
    if (!m_pEntry || m_pEntry->szMaker[0] == '\0')
        return {};
    std::u16string maker;
    MultiByteToWide(RecordText(m_pEntry->szMaker, kMakerNameSize).c_str(), maker, true);
    return MakeWideLine(FormatKey("IDS_HINT_ITEM_FORGE_WHO", maker), kHintGreen);
}

std::string CItemInstanceHint::MemoryLine()
{
    if (!m_pTemplate || !m_pEntry || m_pTemplate->nItemType != kHintItemMemory)
        return {};
    // Only the last six digits count. A value up to 1000 is the map id itself; a larger one
    // carries it above its last three digits. So 12 gives map 12, 12003 gives 12, and 5012003 is
    // first cut to 12003 and also gives 12.
    const uint32_t value = m_pEntry->nStoredMap % 1000000u;
    const uint32_t mapId = value <= 1000 ? value : value / 1000;
    const MapData* map = g_pDataTemplate ? g_pDataTemplate->GetMapData(mapId) : nullptr;
    std::u16string name;
    // An unknown map leaves the name empty, but the line with the stored position is still shown.
    if (map)
        MultiByteToWide(RecordText(map->szName).c_str(), name, true);
    return MakeWideLine(FormatKey("IDS_HINT_MEMORY_ITEM", name, HintTruncToInt32(m_pEntry->fStoredPos[0]),
                                  HintTruncToInt32(m_pEntry->fStoredPos[2])),
                        kHintWhite);
}

// ---------------------------------------------------------------------------
// Lines re-implemented with the entry's values

std::string CItemInstanceHint::ExistTimeLine()
{
    // The line is dropped only when both fields are 0: an item flagged as time-limited keeps its
    // timer even with a lifetime of 0.
    if (!m_pEntry || (m_pEntry->byTimeLimit == 0 && m_pEntry->nLifetime == 0))
        return {};
    m_builder.AppendTimer(m_pEntry->nLifetime, kHintGold, ToUtf8(GetHintText("IDS_HINT_ITEM_REMAIN_TIME")).c_str(), "",
                          kHintFontDefault, -1, 2);
    return m_builder.TakeParagraph();
}

// A bound entry overrides whatever the template says about binding; otherwise the template's line
// is used.
std::string CItemInstanceHint::BindLine()
{
    if (m_pEntry && (m_pEntry->dwFlags & kEntryBound))
        return MakeLine("IDS_HINT_ITEM_BIND", kHintGreen);
    return CItemHint::BindLine();
}

std::string CItemInstanceHint::FrayLine()
{
    if (!m_pTemplate || !m_pEntry || m_pTemplate->iFray <= 0)
        return {};
    // Rounded up so that an item with a little durability left, say 0.3, shows 1 and not 0.
    const float durability = GetItemDurability(*m_pEntry);
    return MakeInt2Line("IDS_HINT_ITEM_FRAY", HintTruncToInt32(std::ceil(durability)), m_pTemplate->iFray,
                        IsLowDurability() ? kHintRed : kHintWhite);
}

// Common path of the rolled attributes: the value comes from the entry, while the bonus comes from
// the table that RefreshBonuses filled. A null percentKey means the attribute has no percent text.
std::string CItemInstanceHint::RolledLine(size_t key, const char* lineKey, const char* percentKey,
                                          int32_t bonusIndex)
{
    if (!IsEquipment() || !m_pEntry)
        return {};
    return AttributeLine(GetItemRolledValue(*m_pEntry, key), lineKey, percentKey, bonusIndex, kHintGreen);
}

std::string CItemInstanceHint::HpLevelLine()
{
    return RolledLine(kRolledHpLevel, "IDS_HINT_ITEM_EQUIP_HP_LEVEL", "IDS_HINT_ITEM_EQUIP_HP_LEVEL_PST", 1);
}

// There is no rolled key for this attribute, so the base line stays in use.
std::string CItemInstanceHint::SpRegenLine()
{
    return CItemHint::SpRegenLine();
}

std::string CItemInstanceHint::PhyAttackLevelLine()
{
    return RolledLine(kRolledPhyAttackLevel, "IDS_HINT_ITEM_EQUIP_PHY_ATTACK_LEVEL",
                      "IDS_HINT_ITEM_EQUIP_PHY_ATTACK_LEVEL_PST", 5);
}

std::string CItemInstanceHint::MagAttackLevelLine()
{
    return RolledLine(kRolledMagAttackLevel, "IDS_HINT_ITEM_EQUIP_MAG_ATTACK_LEVEL",
                      "IDS_HINT_ITEM_EQUIP_MAG_ATTACK_LEVEL_PST", 6);
}

std::string CItemInstanceHint::PhyHitLine()
{
    return RolledLine(kRolledPhyHit, "IDS_HINT_ITEM_EQUIP_PHY_HIT_LEVEL", nullptr, 7);
}

std::string CItemInstanceHint::MagHitLine()
{
    return RolledLine(kRolledMagHit, "IDS_HINT_ITEM_EQUIP_MAG_HIT_LEVEL", nullptr, 8);
}

// The bonus indexes do not follow the order of the rolled keys: hits use 7 and 8, big hits 9 and
// 10, dodges 13 and 14. Take the number from the bonus table, not from the neighbouring line.
std::string CItemInstanceHint::PhyDodgeLine()
{
    return RolledLine(kRolledPhyDodge, "IDS_HINT_ITEM_EQUIP_PHY_DODGE_LEVEL", nullptr, 13);
}

std::string CItemInstanceHint::MagDodgeLine()
{
    return RolledLine(kRolledMagDodge, "IDS_HINT_ITEM_EQUIP_MAG_DODGE_LEVEL", nullptr, 14);
}

std::string CItemInstanceHint::PhyBigHitLine()
{
    return RolledLine(kRolledPhyBigHit, "IDS_HINT_ITEM_EQUIP_PHY_BIGHIT_LEVEL", nullptr, 9);
}

std::string CItemInstanceHint::MagBigHitLine()
{
    return RolledLine(kRolledMagBigHit, "IDS_HINT_ITEM_EQUIP_MAG_BIGHIT_LEVEL", nullptr, 10);
}

std::string CItemInstanceHint::AttackSpeedLine()
{
    return RolledLine(kRolledAttackSpeed, "IDS_HINT_ITEM_EQUIP_ATTACK_SPEED_LEVEL", nullptr, 15);
}

std::string CItemInstanceHint::PhyToughLine()
{
    return RolledLine(kRolledPhyTough, "IDS_HINT_ITEM_EQUIP_PHY_TOUGH_LEVEL", nullptr, 20);
}

std::string CItemInstanceHint::MagToughLine()
{
    return RolledLine(kRolledMagTough, "IDS_HINT_ITEM_EQUIP_MAG_TOUGH_LEVEL", nullptr, 20);
}

// The template's iUseCount of -1 suppresses the line; otherwise the count left comes from the
// entry, and 0 is still shown, in red.
std::string CItemInstanceHint::UseCountLine()
{
    if (!m_pTemplate || !m_pEntry || m_pTemplate->iUseCount == -1)
        return {};
    // Read as signed, a stored 0xFFFFFFFF becomes -1 and hides the line.
    const int32_t uses = int32_t(m_pEntry->nUseCount);
    if (uses < 0)
        return {};
    return MakeIntLine("IDS_HINT_ITEM_AVAILABLE_TIME", uses, uses > 0 ? kHintWhite : kHintRed);
}

// The entry's own level wins and the template's is the fallback, except for type 11, which shows a
// level only if the entry has one. An entry level of 0 with a template level of 3 shows 3.
std::string CItemInstanceHint::ItemLevelLine()
{
    if (!m_pTemplate || !m_pEntry)
        return {};
    int32_t level = int32_t(m_pEntry->nItemLevel);
    if (level < 1 && m_pTemplate->nItemType != kHintItemNoLevel)
        level = m_pTemplate->iItemLevel;
    // A template with a judging fee shows no level; for type 20, JudgeFeeLine shows the fee
    // instead.
    if (level < 1 || m_pTemplate->iJudgeFee > 0)
        return {};
    return MakeIntLine("IDS_HINT_ITEM_LEVEL", level, kHintYellow);
}

std::string CItemInstanceHint::JudgeFeeLine()
{
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemJudged || m_pTemplate->iJudgeFee <= 0)
        return {};
    return JudgeFeeLineOf(m_pTemplate->iJudgeFee, m_pTemplate->iCoinType);
}

std::string CItemInstanceHint::PriceLine()
{
    if (!m_pTemplate)
        return {};
    return SalePriceLine(m_pTemplate->iSalePrice, m_pTemplate->iCoinType);
}

std::string CItemInstanceHint::SpeakerTimeLine()
{
    return CItemHint::SpeakerTimeLine();
}

// The time has two sources: for the item now in use the character window's remaining time drives a
// running timer, for others the entry's stored seconds are printed as fixed text.
std::string CItemInstanceHint::HangUpTimeLine()
{
    if (!m_pTemplate || !m_pEntry || m_pTemplate->nItemType != kHintItemHangUp)
        return {};
    // The key text is copied into a string so that it can be passed on as a terminated C string.
    const std::string key(CItemDAO::ItemKeyText(*m_pEntry));
    if (g_pDlgCharHead && g_pDlgCharHead->IsHangupItem(key.c_str())) {
        m_builder.AppendTimer(int32_t(uint32_t(uint64_t(g_pDlgCharHead->GetHangupRemaining()))), kHintGold,
                              ToUtf8(GetHintText("IDS_HINT_ITEM_HANGUP_REMAINTIME")).c_str(), "", kHintFontDefault,
                              -1, 6);
        return m_builder.TakeParagraph();
    }
    const int32_t seconds = int32_t(m_pEntry->nHangUpTime);
    if (seconds < 1)
        return MakeLine("IDS_HINT_ITEM_HANGUP_INVALID", kHintWhite);
    return MakeWideLine(FormatKey("IDS_HINT_ITEM_HANGUP_REMAINTIME", DurationText(seconds)), kHintWhite);
}

// The entry holds what is left and the template the maximum. A maximum of 0 drops that half: with
// iReuseC 0 and iReuseD 500, only the MP line appears.
std::string CItemInstanceHint::EnergyLeftLines()
{
    if (!m_pTemplate || !m_pEntry || m_pTemplate->nItemType != kHintItemEnergy)
        return {};
    std::string lines;
    if (m_pTemplate->iReuseC != 0)
        lines += MakeInt2Line("IDS_HINT_ITEM_REMAIN_ENERGY_HP", int32_t(m_pEntry->nEnergyA), m_pTemplate->iReuseC,
                              kHintWhite);
    if (m_pTemplate->iReuseD != 0)
        lines += MakeInt2Line("IDS_HINT_ITEM_REMAIN_ENERGY_MP", int32_t(m_pEntry->nEnergyB), m_pTemplate->iReuseD,
                              kHintWhite);
    return lines;
}
