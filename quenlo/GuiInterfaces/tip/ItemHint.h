// CItemHint: the tooltip of an item from its data-table description, its
// ItemTemplate and, for reward items, the QuestRewardInfo that fixes the
// upgrade attribute, the inlaid jewels and the magic attribute. One virtual
// line maker per kind of line; Build joins them in one fixed order, kept as a
// table of line makers. Nearly every line applies to a few item types only
// and is empty for the others, so one order serves every item.
//
// Derived tooltips (the item instance, talisman, partner item and goods
// tooltips) re-implement lines and keep or replace the order: lines are
// called through the virtual table, so a re-implemented line changes its
// place in every order that holds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HintBase.h"

struct ItemTemplate;
struct PartnerTemplate;
struct QuestRewardInfo;
struct EquipAttrTemplate;

// One entry of the upgrade-bonus table.
struct ItemHintBonus {
    std::u16string text; // the bracketed signed bonus shown after the value; empty when not shown
    float value = 0.0f;  // added to the attribute value
};

// Item types the lines test.
enum : uint32_t {
    kHintItemEquip = 1,
    kHintItemRecovery = 2,
    kHintItemSpellBook = 5,
    kHintItemNoLevel = 11,
    kHintItemJudged = 20,
    kHintItemPet = 29,
    kHintItemTicket = 36,
    kHintItemTradeGoods = 37,
    kHintItemRecipe = 39,
    kHintItemStallStyle = 40,
    kHintItemMemory = 42,
    kHintItemPartner = 47,
    kHintItemPartnerFood = 48,
    kHintItemPartnerEquip = 51,
    kHintItemTalismanMix = 53,
    kHintItemSpeaker = 54,
    kHintItemHangUp = 58,
    kHintItemEnergy = 60,
    kHintItemPartnerExp = 63,
    kHintItemShortForm = 64,
};

// Colours of the item lines besides the common ones.
constexpr uint32_t kHintViolet = 0xFF9966FFu; // active suit effects
constexpr uint32_t kHintBlue = 0xFF00B0F0u;   // the worn line
// The colour style of the equipment power line.
constexpr int32_t kHintPowerColorStyle = 1309;
constexpr size_t kItemHintBonusCount = 22;

class CItemHint : public CHintBase {
public:
    using LineMaker = std::string (CItemHint::*)();

    CItemHint() = default;
    ~CItemHint() override = default;

    std::string Build() override;

    // --- line makers, in slot order ---------------------------------------
    virtual std::string NameLine();
    virtual std::string TypeNameLine();
    virtual std::string ExistTimeLine();
    virtual std::string BindLine();
    virtual std::string OwnLimitLine();
    virtual std::string ChantTimeLine();
    virtual std::string ReqProfessionLine();
    virtual std::string ReqSexLine();
    virtual std::string ReqLevelLine();
    virtual std::string ReqRenownLine();
    virtual std::string ReqTitleLine();
    virtual std::string ReqSpellLine();
    virtual std::string EquipPosLine();
    virtual std::string FrayLine();
    virtual std::string PhyAttackLine();
    virtual std::string MagAttackLine();
    virtual std::string PhyDefLine();
    virtual std::string MagDefLine();
    virtual std::string FightLine();
    virtual std::string HpLevelLine();
    virtual std::string HpRegenLine();
    virtual std::string MpLevelLine();
    virtual std::string MpRegenLine();
    virtual std::string SpRegenLine();
    virtual std::string PhyAttackLevelLine();
    virtual std::string MagAttackLevelLine();
    virtual std::string PhyHitLine();
    virtual std::string MagHitLine();
    virtual std::string PhyDodgeLine();
    virtual std::string MagDodgeLine();
    virtual std::string PhyBigHitLine();
    virtual std::string MagBigHitLine();
    virtual std::string AttackSpeedLine();
    virtual std::string PhyToughLine();
    virtual std::string MagToughLine();
    virtual std::string MoveSpeedLine();
    virtual std::string ImmuneLine();
    virtual std::string RenownGainLine();
    virtual std::string SuitLines();
    virtual std::string PartnerEquipDefendLine();
    virtual std::string PartnerEquipRefineKeepLine();
    virtual std::string PartnerEquipEnergyUpLine();
    virtual std::string PartnerEquipMoodLowerLine();
    virtual std::string PartnerEquipCropLine();
    virtual std::string PartnerEquipMoodUpLine();
    virtual std::string PartnerTotalLevelLine();
    virtual std::string PartnerLevelLine();
    virtual std::string PartnerExpLine();
    virtual std::string PartnerUpgradeExpLine();
    virtual std::string PartnerEnergyLine();
    virtual std::string PartnerStatusLine();
    virtual std::string PartnerMoodLine();
    virtual std::string PartnerStovesLine();
    virtual std::string PartnerSlotsALine();
    virtual std::string PartnerSlotsBLine();
    virtual std::string PartnerSlotsCLine();
    virtual std::string UsageLines();
    virtual std::string UseCountLine();
    virtual std::string StackLine();
    virtual std::string ItemLevelLine();
    virtual std::string JudgeFeeLine();
    virtual std::string PriceLine();
    virtual std::string MixAddLine();
    virtual std::string MixRangeLowLine();
    virtual std::string MixRangeUpLine();
    virtual std::string DescriptionLines();
    virtual std::string SpellStudyLines();
    virtual std::string RecipeLines();
    virtual std::string PartnerFoodLines();
    virtual std::string StallStyleLine();
    virtual std::string SpeakerTimeLine();
    virtual std::string HangUpTimeLine();
    virtual std::string EnergyLeftLines();
    virtual std::string GoodsLines();
    virtual std::string UpgradeStarsLine();

    // --- set-up -------------------------------------------------------------
    // Stores the template; a partner item (type 47) also gets its partner
    // record.
    void SetTemplate(const ItemTemplate* data);
    // Stores the reward record (null allowed) and its upgrade attribute.
    void SetReward(const QuestRewardInfo* reward);
    // The same, with the reward record as the tooltip hooks carry it.
    void SetReward(const void* reward) { SetReward(static_cast<const QuestRewardInfo*>(reward)); }
    bool IsEquipment() const;
    // The equipment described is that of another player being viewed.
    void SetViewedPlayer(bool viewed) { m_bViewedPlayer = viewed ? 1 : 0; }
    // Refills the bonus table from the upgrade attribute (equipment only).
    void RefreshBonuses();
    // An index outside 0..21 is ignored.
    void SetBonus(int32_t index, float value);
    const ItemHintBonus& GetBonus(size_t index) const { return m_aBonus[index < kItemHintBonusCount ? index : 0]; }

    // --- lines shared with the derived tooltips ------------------------------
    // One attribute value with its bonus; percentKey may be null.
    std::string AttributeLine(float value, const char* key, const char* percentKey, int32_t bonusIndex,
                              uint32_t colour);
    std::string StarLine(int32_t count);
    std::string MagicAttrLine(uint32_t attrId);
    std::string JewelLine(uint32_t jewelTemplateId);
    std::string RewardMagicLine();
    std::string RewardJewelLines();
    std::string TaoLine();
    std::string PowerLine();
    std::string CooldownLine();
    std::string ShortForm();

    // The lines of the build, one entry per line maker in its order (the
    // short form gives its two); what Build joins.
    virtual std::vector<std::string> BuildLines();

protected:
    // The sale-price line of a price in a currency type, and the judging-fee
    // line of an amount in a currency type.
    std::string SalePriceLine(int64_t price, int32_t currencyType);
    std::string JudgeFeeLineOf(int64_t amount, int32_t currencyType);
    // The duration text of whole seconds (days down to seconds).
    static std::u16string DurationText(int64_t seconds);
    // Runs every maker of the order; the lines, one per maker.
    std::vector<std::string> RunOrder(const LineMaker* order, size_t count);

    const ItemTemplate* m_pTemplate = nullptr;
    const PartnerTemplate* m_pPartner = nullptr;
    const QuestRewardInfo* m_pReward = nullptr;
    const EquipAttrTemplate* m_pUpgrade = nullptr;
    ItemHintBonus m_aBonus[kItemHintBonusCount];
    // The item is worn by the player (the instance tooltip's worn line).
    int32_t m_bEquipped = 0;
    // The equipment described is that of a player being viewed: suits count
    // the viewed player's parts. Set by the tip creators.
    uint8_t m_bViewedPlayer = 0;

private:
    std::string RecoveryLine();
    std::string EnergyUseLines();
    std::string TradeRunPriceLine();
};
