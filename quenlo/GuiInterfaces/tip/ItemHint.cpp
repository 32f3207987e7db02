/*
 * Builds the tooltip markup of an item from its template record alone, with optional quest reward
 * data for upgrade, magic attribute and jewels. SetTemplate() and SetReward() store the inputs and
 * look up the partner and upgrade records; Build() then has BuildLines() run a fixed table of line
 * methods in order and joins what they return. A line method checks its own conditions and returns
 * an empty string when it has nothing to show, so the table needs no conditions. The lines share
 * m_builder, m_aBonus and the global tables, and RefreshBonuses() has to run before the attribute
 * lines because they add its values. Colours tell whether the player meets a requirement, mostly
 * white for yes and red for no.
 */
#include "ItemHint.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "BusinessSpec.h"
#include "CharData.h"
#include "DataTemplate.h"
#include "DlgBusiness.h"
#include "DlgClosePlayers.h"
#include "Formula.h"
#include "GuiServices.h"
#include "GuiTextFormats.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvNumbers.h"
#include "KyvText.h"
#include "MakeItemSpec.h"
#include "MakeMaterialSpec.h"
#include "PlayerController.h"
#include "PlayerViewSpec.h"
#include "ReputationSpec.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "StallSpec.h"
#include "TitelSpec.h"

namespace {

// The player status flag of a running trade run.
constexpr uint32_t kTradeRunFlag = 0x1000000;
// Duration texts show days, hours, minutes and seconds.
constexpr int32_t kDurationUnits = 10;
// Partner levels are read from the race-level table of this race.
constexpr uint32_t kPartnerRace = 9;
// Images of the jewel lines.
constexpr int32_t kFreeHoleImage = 1000419;

// StarLine() picks one entry by the star count: up to 3, up to 6, and above.
const char* const kStarSprites[3] = {
    "hud\\Sprite\\ItemLevelSpr\\ItemLevelSpr_1.spr",
    "hud\\Sprite\\ItemLevelSpr\\ItemLevelSpr_2.spr",
    "hud\\Sprite\\ItemLevelSpr\\ItemLevelSpr_3.spr",
};

// May be null while no tables are loaded, so callers test the result before each lookup chain.
const CDataTemplate* Tables()
{
    return g_pDataTemplate;
}

const CHAR_DATA* Player()
{
    // Null when there is no object manager. The requirement lines show nothing in that case, since
    // they have no player to compare with.
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

int32_t PlayerValue(const CHAR_DATA* player, uint32_t CHAR_DATA::*field)
{
    // The field is chosen by a pointer to member, and the unsigned value becomes signed so that it
    // compares directly with the signed template fields.
    return int32_t(player->*field);
}

// A record text (ANSI) as wide text, its markup characters escaped: record
// texts enter the tooltip as text only.
std::u16string RecordWide(const char* field, size_t size)
{
    std::u16string wide;
    MultiByteToWide(CHintBase::RecordText(field, size).c_str(), wide, true);
    return wide;
}
template <size_t N>
std::u16string RecordWide(const char (&field)[N])
{
    // Passes the full array size along, so that a record field filled to its last byte is still
    // read within bounds.
    return RecordWide(field, N);
}
std::u16string RecordWide(const char* text)
{
    // Table lookups may return a null name; it becomes an empty text here instead of reaching
    // strlen().
    return text ? RecordWide(text, std::strlen(text)) : std::u16string();
}

// Empty, or the word "null" in any case: a suit effect that is not there.
bool IsNullText(const char* text, size_t size)
{
    // The length is limited by the field size, because a field that is completely filled has no
    // terminating zero.
    const size_t n = strnlen(text, size);
    if (n == 0)
        return true;
    if (n != 4)
        return false;
    // Setting bit 0x20 turns an ASCII capital into its small letter: 'N' is 0x4E and becomes 0x6E,
    // 'n'. "NULL", "Null" and "null" therefore all match, while a longer text such as "nullify"
    // has already failed the length test.
    for (size_t i = 0; i < 4; ++i)
        if ((text[i] | 0x20) != "null"[i])
            return false;
    return true;
}

// Profession numbers are bits of a 32-bit mask.
bool MaskHolds(int32_t mask, int32_t number)
{
    // Masking the number with 31 keeps the shift defined for any input. For example, mask 6 has
    // bits 1 and 2 set, so numbers 1 and 2 are held and 3 is not; number 33 would be tested as bit
    // 1.
    return (uint32_t(mask) >> (uint32_t(number) & 31u)) & 1u;
}

} // namespace

// ---------------------------------------------------------------------------
// Set-up

void CItemHint::SetTemplate(const ItemTemplate* data)
{
    // Keeps the pointer without copying the record, so the record has to outlive the hint's use.
    // The partner record is cleared first; otherwise a hint that is reused for another item would
    // still print the partner lines of the one before.
    m_pTemplate = data;
    m_pPartner = nullptr;
    if (data && data->nItemType == kHintItemPartner && Tables())
        m_pPartner = Tables()->GetPartnerTemplate(data->nTemplateId);
}

void CItemHint::SetReward(const QuestRewardInfo* reward)
{
    // The reward is also kept by pointer. Its upgrade record is looked up once here and is then
    // read by RefreshBonuses() and TaoLine(); a null reward clears both, which removes the reward
    // lines from the next build.
    m_pReward = reward;
    m_pUpgrade = reward && Tables() ? Tables()->GetEquipAttrTemplate(reward->nUpgradeId) : nullptr;
}

bool CItemHint::IsEquipment() const
{
    // Partner items count as equipment here, so they pass the gate of the attribute lines. This
    // test also covers a null template, which lets its callers read m_pTemplate right after it.
    return m_pTemplate && (m_pTemplate->nItemType == kHintItemEquip || m_pTemplate->nItemType == kHintItemPartner);
}

void CItemHint::RefreshBonuses()
{
    // For other items the old bonuses stay in m_aBonus. This has no effect on the text, because
    // the callers of AttributeLine() test IsEquipment() themselves.
    if (!IsEquipment())
        return;
    // The array survives between builds, so it is emptied before the upgrade is looked at. Without
    // this, an item without an upgrade would show the bonuses of the last upgraded one.
    for (ItemHintBonus& bonus : m_aBonus)
        bonus = ItemHintBonus{};
    if (!m_pUpgrade)
        return;
    // An upgrade record carries up to three pairs of attribute number and value. The number is the
    // index in m_aBonus under which the matching attribute line looks for it. If two pairs name
    // the same number, the later one replaces the earlier one.
    SetBonus(m_pUpgrade->iAttrTypeA, m_pUpgrade->fAttrValA);
    SetBonus(m_pUpgrade->iAttrTypeB, m_pUpgrade->fAttrValB);
    SetBonus(m_pUpgrade->iAttrTypeC, m_pUpgrade->fAttrValC);
}

void CItemHint::SetBonus(int32_t index, float value)
{
    // A number outside the array is ignored, so a record with an unknown attribute number cannot
    // write past the end.
    if (index < 0 || index >= int32_t(kItemHintBonusCount))
        return;
    ItemHintBonus& bonus = m_aBonus[index];
    // The value is stored before the text is decided. A zero or negative value therefore gets no
    // bracket text but still enters the sum in AttributeLine(). Values from 1 up are whole amounts
    // and smaller ones are shares: 15 gives "+15", while 0.05 gives "+5%", each set between the
    // two bracket texts.
    bonus.value = value;
    std::u16string number;
    if (value >= 1.0f)
        FormatW(number, u"%+2.0f", double(value));
    else if (value > 0.0f)
        FormatW(number, u"%+2.0f%%", double(value) * 100.0);
    else
        return;
    bonus.text = GetHintText("IDS_HINT_BRACKET1") + number + GetHintText("IDS_HINT_BRACKET2");
}

// ---------------------------------------------------------------------------
// Build

std::vector<std::string> CItemHint::RunOrder(const LineMaker* order, size_t count)
{
    // Calls the methods on this object in table order and keeps one entry per method, empty ones
    // included. Calls through a member pointer still use virtual dispatch, so a subclass can
    // replace a line without a table of its own; CRecipeProductHint relies on this for
    // RecipeLines().
    std::vector<std::string> lines;
    lines.reserve(count);
    for (size_t i = 0; i < count; ++i)
        lines.push_back((this->*order[i])());
    return lines;
}

std::vector<std::string> CItemHint::BuildLines()
{
    if (!m_pTemplate)
        return {};
    // These items show only their name and description. They leave before RefreshBonuses(), which
    // neither of the two lines needs.
    if (m_pTemplate->nItemType == kHintItemShortForm) {
        static constexpr LineMaker kShortOrder[] = {&CItemHint::NameLine, &CItemHint::DescriptionLines};
        return RunOrder(kShortOrder, std::size(kShortOrder));
    }
    // Must come before the table runs, since the attribute lines only read m_aBonus and do not
    // fill it. Positions in the returned list are not step numbers: steps 1 to 24 have one method
    // each, but step 25 has five, so step 26 begins at index 29. Moving a table entry moves its
    // line in the tooltip.
    RefreshBonuses();
    // The template tooltip, in 47 steps; toughness lines and partner food
    // are not placed.
    static constexpr LineMaker kOrder[] = {
        &CItemHint::NameLine,                                           // 1
        &CItemHint::UpgradeStarsLine,                                   // 2
        &CItemHint::TypeNameLine,                                       // 3
        &CItemHint::PowerLine,                                          // 4
        &CItemHint::ExistTimeLine,                                      // 5
        &CItemHint::BindLine,                                           // 6
        &CItemHint::OwnLimitLine,                                       // 7
        &CItemHint::ChantTimeLine,                                      // 8
        &CItemHint::ReqProfessionLine,                                  // 9
        &CItemHint::ReqSexLine,                                         // 10
        &CItemHint::ReqLevelLine,                                       // 11
        &CItemHint::ReqRenownLine,                                      // 12
        &CItemHint::ReqTitleLine,                                       // 13
        &CItemHint::ReqSpellLine,                                       // 14
        &CItemHint::EquipPosLine,                                       // 15
        &CItemHint::FrayLine,                                           // 16
        &CItemHint::PhyAttackLine,                                      // 17
        &CItemHint::MagAttackLine,                                      // 18
        &CItemHint::PhyDefLine,                                         // 19
        &CItemHint::MagDefLine,                                         // 20
        &CItemHint::RewardMagicLine,                                    // 21
        &CItemHint::RewardJewelLines,                                   // 22
        &CItemHint::TaoLine,                                            // 23
        &CItemHint::FightLine,                                          // 24
        &CItemHint::HpLevelLine,        &CItemHint::HpRegenLine,        // 25
        &CItemHint::MpLevelLine,        &CItemHint::MpRegenLine,        //
        &CItemHint::SpRegenLine,                                        //
        &CItemHint::PhyAttackLevelLine, &CItemHint::MagAttackLevelLine, // 26
        &CItemHint::PhyHitLine,         &CItemHint::MagHitLine,         //
        &CItemHint::PhyDodgeLine,       &CItemHint::MagDodgeLine,       //
        &CItemHint::PhyBigHitLine,      &CItemHint::MagBigHitLine,      //
        &CItemHint::AttackSpeedLine,    &CItemHint::MoveSpeedLine,      //
        &CItemHint::ImmuneLine,                                         // 27
        &CItemHint::RenownGainLine,                                     // 28
        &CItemHint::SuitLines,                                          // 29
        &CItemHint::PartnerTotalLevelLine, &CItemHint::PartnerLevelLine, // 30
        &CItemHint::PartnerExpLine,     &CItemHint::PartnerUpgradeExpLine,
        &CItemHint::PartnerEnergyLine,  &CItemHint::PartnerStatusLine,
        &CItemHint::PartnerMoodLine,    &CItemHint::PartnerStovesLine,
        &CItemHint::PartnerSlotsALine,  &CItemHint::PartnerSlotsBLine,
        &CItemHint::PartnerSlotsCLine,
        &CItemHint::PartnerEquipDefendLine, &CItemHint::PartnerEquipRefineKeepLine, // 31
        &CItemHint::PartnerEquipEnergyUpLine, &CItemHint::PartnerEquipMoodLowerLine,
        &CItemHint::PartnerEquipCropLine, &CItemHint::PartnerEquipMoodUpLine,
        &CItemHint::UsageLines,                                         // 32
        &CItemHint::CooldownLine,                                       // 33
        &CItemHint::UseCountLine,                                       // 34
        &CItemHint::SpeakerTimeLine,                                    // 35
        &CItemHint::StackLine,                                          // 36
        &CItemHint::ItemLevelLine,                                      // 37
        &CItemHint::JudgeFeeLine,                                       // 38
        &CItemHint::PriceLine,                                          // 39
        &CItemHint::MixAddLine, &CItemHint::MixRangeLowLine, &CItemHint::MixRangeUpLine, // 40
        &CItemHint::DescriptionLines,                                   // 41
        &CItemHint::SpellStudyLines,                                    // 42
        &CItemHint::RecipeLines,                                        // 43
        &CItemHint::StallStyleLine,                                     // 44
        &CItemHint::HangUpTimeLine,                                     // 45
        &CItemHint::EnergyLeftLines,                                    // 46
        &CItemHint::GoodsLines,                                         // 47
    };
    return RunOrder(kOrder, std::size(kOrder));
}

std::string CItemHint::Build()
{
    // Lines that do not apply are empty strings and vanish in the joined text, so no blank rows
    // need to be filtered out.
    std::string markup;
    for (const std::string& line : BuildLines())
        markup += line;
    return markup;
}

std::string CItemHint::ShortForm()
{
    // Gives any item the two-line form that BuildLines() keeps for short-form items. Neither line
    // reads the bonuses, so nothing has to be refreshed first.
    return m_pTemplate ? NameLine() + DescriptionLines() : std::string();
}

std::u16string CItemHint::DurationText(int64_t seconds)
{
    // Takes seconds. Template times that are kept in thousandths of a second, such as the
    // cool-down, have to be divided by 1000 by the caller, whereas iLifeTime is passed as it is.
    std::u16string text;
    FormatDurationByFlags(text, seconds, kDurationUnits);
    return text;
}

// ---------------------------------------------------------------------------
// Bonus and attribute lines

std::string CItemHint::AttributeLine(float value, const char* key, const char* percentKey, int32_t bonusIndex,
                                     uint32_t colour)
{
    // Stands in for an index outside the array, so that the code below can read a bonus without
    // further tests.
    const ItemHintBonus none;
    const ItemHintBonus& bonus =
        bonusIndex >= 0 && bonusIndex < int32_t(kItemHintBonusCount) ? m_aBonus[bonusIndex] : none;
    std::u16string text;
    // Values strictly between 0 and 1 are shares and need a percent text; an attribute without one
    // shows no line for them. Zero does not belong here: it goes to the branch below, where a
    // bonus can still produce a line.
    if (value > 0.0f && value < 1.0f) {
        if (!percentKey)
            return {};
        text = FormatKey(percentKey, double(value) + 100.0 * double(bonus.value));
    } else {
        if (!key)
            return {};
        // The whole-number branch adds the upgrade to the item's own value, so an attribute the
        // item lacks appears through the bonus alone: 0 with a bonus of 12 shows 12. The sum is
        // rounded down, so 10 with a bonus of 0.05 still shows 10, and the share is seen only in
        // the bracket text behind it.
        const float shown = value + bonus.value;
        if (shown <= 0.0f)
            return {};
        text = FormatKey(key, std::floor(double(shown)));
    }
    m_builder.AppendWideString(text, colour, kHintFontDefault);
    // The bracket text joins the same paragraph. It repeats the part that is already contained in
    // the sum, so 120 with a bonus of 30 reads as 150 followed by the bracketed +30.
    if (!bonus.text.empty())
        m_builder.AppendWideString(bonus.text, colour, kHintFontDefault);
    return m_builder.TakeParagraph();
}

// ---------------------------------------------------------------------------
// Heading lines

std::string CItemHint::NameLine()
{
    if (!m_pTemplate)
        return {};
    std::u16string name = RecordWide(m_pTemplate->szName);
    // Trade goods carry the number of their goods class in iReuseB, the same field
    // TradeRunPriceLine() compares with the sale rates. The class name follows the item name in
    // round brackets. A missing or empty class name leaves the plain name.
    if (m_pTemplate->nItemType == kHintItemTradeGoods && Tables()) {
        const char* className = Tables()->GetMerchandiseClassName(uint32_t(m_pTemplate->iReuseB));
        if (className && *className) {
            // The result goes to a second string because name is itself an argument of the
            // formatting and must stay intact until it is done.
            std::u16string withClass;
            FormatW(withClass, u"%s(%s)", name, RecordWide(className));
            name = withClass;
        }
    }
    return MakeWideLine(name, tips::GetGradeColor(m_pTemplate->iQuality), kHintFontTitle);
}

std::string CItemHint::UpgradeStarsLine()
{
    if (!m_pReward || !Tables())
        return {};
    // The level of the upgrade record is the number of stars. A reward without an upgrade record,
    // or one of level 0, has no star line.
    const EquipAttrTemplate* upgrade = Tables()->GetEquipAttrTemplate(m_pReward->nUpgradeId);
    if (!upgrade || upgrade->iAttrLevel <= 0)
        return {};
    return StarLine(upgrade->iAttrLevel);
}

std::string CItemHint::StarLine(int32_t count)
{
    // The count selects the sprite and also how often it is repeated: 3 stars are three of the
    // first sprite, 5 are five of the second, and 7 are seven of the third. The caller makes sure
    // that the count is at least 1.
    const char* sprite = count <= 3 ? kStarSprites[0] : count <= 6 ? kStarSprites[1] : kStarSprites[2];
    for (int32_t i = 0; i < count; ++i)
        m_builder.AppendSprite(sprite);
    return m_builder.TakeParagraph();
}

std::string CItemHint::TypeNameLine()
{
    if (!m_pTemplate || !Tables())
        return {};
    const ItemTypeProperty* type = Tables()->GetItemTypeProperty(m_pTemplate->nItemType);
    if (!type || type->szTypeName[0] == '\0')
        return {};
    return MakeWideLine(RecordWide(type->szTypeName), kHintWhite);
}

std::string CItemHint::PowerLine()
{
    // Narrower than IsEquipment(): partner items have no power line, and neither has equipment
    // whose slot number is 19.
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemEquip || m_pTemplate->iEquipSlot == 19)
        return {};
    // The reward is passed along with the template, and it may be null when the tooltip is not for
    // a quest reward.
    const int64_t power = GetTemplateEquipPower(m_pTemplate, m_pReward);
    return MakeWideLine(FormatHUDString("IDS_HINT_EQUIP_POW", int32_t(power)),
                        GetHUDRes()->GetColor(kHintPowerColorStyle));
}

std::string CItemHint::ExistTimeLine()
{
    // A life time of zero or less means that the item has no limit to show. Positive values are in
    // seconds.
    if (!m_pTemplate || m_pTemplate->iLifeTime <= 0)
        return {};
    return MakeWideLine(FormatKey("IDS_HINT_ITEM_EXIST_TIME", DurationText(m_pTemplate->iLifeTime)), kHintGold);
}

std::string CItemHint::BindLine()
{
    if (!m_pTemplate)
        return {};
    switch (m_pTemplate->iBindType) {
    case 1: return MakeLine("IDS_HINT_ITEM_BIND_USE", kHintGreen);
    case 2: return MakeLine("IDS_HINT_ITEM_BIND_PICK", kHintGreen);
    default: return {};
    }
}

std::string CItemHint::OwnLimitLine()
{
    if (!m_pTemplate)
        return {};
    // Despite its name, iOwnerCount selects a kind of limit and is not a quantity. For kind 1 the
    // quantity in the text comes from iStackCount; kind 2 has a fixed text.
    switch (m_pTemplate->iOwnerCount) {
    case 1: return MakeIntLine("IDS_HINT_ITEM_NUMLIMT", m_pTemplate->iStackCount, kHintWhite);
    case 2: return MakeLine("IDS_HINT_ITEM_EQUIP_LIMT", kHintWhite);
    default: return {};
    }
}

std::string CItemHint::ChantTimeLine()
{
    if (!m_pTemplate || m_pTemplate->iChantTime == 0)
        return {};
    // The time is in thousandths of a second. From 1000 on it is shown as a duration in whole
    // seconds, so 2500 becomes 2 seconds. Shorter times would become 0 that way and use a text
    // that takes the fraction: 500 is passed as 0.5.
    const int32_t chant = m_pTemplate->iChantTime;
    if (chant >= 1000)
        return MakeWideLine(FormatKey("IDS_HINT_ITEM_INTONATE", DurationText(int64_t(chant * 0.001))), kHintWhite);
    return MakeWideLine(FormatKey("IDS_HINT_ITEM_INTONATE_MSEL", chant * 0.001), kHintWhite);
}

// ---------------------------------------------------------------------------
// Requirement lines

std::string CItemHint::ReqProfessionLine()
{
    // The value 1 sets only bit 0, which is not a profession number in this loop, and stands for
    // an item open to everyone. Such an item has no line.
    const CHAR_DATA* player = Player();
    if (!m_pTemplate || !player || m_pTemplate->iReqRace == 1)
        return {};
    const int32_t mask = m_pTemplate->iReqRace;
    // One colour serves the whole list, as the player needs only one of the professions. With mask
    // 6 the line names professions 1 and 2; it is white for a player of profession 2 and red for
    // one of profession 3.
    const uint32_t colour = MaskHolds(mask, PlayerValue(player, &CHAR_DATA::nRace)) ? kHintWhite : kHintRed;
    bool first = true;
    for (int32_t i = 1; i <= 30; ++i) {
        if (!MaskHolds(mask, i))
            continue;
        // The heading is the prefix of the first name and a comma that of each later one, so the
        // list needs no trimming at its end.
        m_builder.AppendWideString(GetHintText(first ? "IDS_HINT_SPELL_RACE" : "IDS_HINT_COMMA") +
                                       GetProfessionName(i),
                                   colour, kHintFontDefault);
        first = false;
    }
    return m_builder.TakeParagraph();
}

std::string CItemHint::ReqSexLine()
{
    const CHAR_DATA* player = Player();
    if (!m_pTemplate || !player)
        return {};
    const int32_t sex = PlayerValue(player, &CHAR_DATA::nSex);
    // Only the lowest two bits count. When both or neither are set, the item is open to both sexes
    // and has no line. For the male text, any player value other than 2 is accepted.
    switch (m_pTemplate->iReqSex & 3) {
    case 1: return MakeLine("IDS_HINT_ITEM_MALE", sex != 2 ? kHintWhite : kHintRed);
    case 2: return MakeLine("IDS_HINT_ITEM_FEMALE", sex == 2 ? kHintWhite : kHintRed);
    default: return {};
    }
}

std::string CItemHint::ReqLevelLine()
{
    const CHAR_DATA* player = Player();
    if (!m_pTemplate || !player)
        return {};
    const int32_t level = PlayerValue(player, &CHAR_DATA::nLevel);
    const int32_t minLevel = m_pTemplate->iReqMinLevel;
    const int32_t maxLevel = m_pTemplate->iReqMaxLevel;
    // A maximum of -1 means no upper limit. Both ends belong to the range: with 20 to 40, level 40
    // is white and level 41 is red.
    const uint32_t colour = level >= minLevel && (maxLevel == -1 || maxLevel >= level) ? kHintWhite : kHintRed;
    // With a maximum the range is shown even if the minimum is 0. Without one, only a minimum
    // above 0 is worth a line, so an item with 0 and -1 shows nothing.
    if (maxLevel != -1)
        return MakeInt2Line("IDS_HINT_ITEM_REQUIRED_LEVEL", minLevel, maxLevel, colour);
    if (minLevel > 0)
        return MakeIntLine("IDS_HINT_ITEM_REQUIRED_LEVEL1", minLevel, colour);
    return {};
}

std::string CItemHint::ReqRenownLine()
{
    if (!m_pTemplate || !Player() || m_pTemplate->iReqRenownId <= 0 || !Tables())
        return {};
    const RenownTemplate* renown = Tables()->GetRenownTemplate(uint32_t(m_pTemplate->iReqRenownId));
    if (!renown)
        return {};
    // A player without an entry for this renown, or a client without the renown data, gives null
    // and is treated as not meeting the requirement.
    const RenownEntry* own =
        g_pRequtationSpec ? g_pRequtationSpec->GetRenown(uint32_t(m_pTemplate->iReqRenownId)) : nullptr;
    // The player's value has to exceed the required one; an equal value is still red. The text
    // names the level that the required value falls into instead of printing the number.
    const uint32_t colour = own && own->nValue > m_pTemplate->iReqRenownVal ? kHintWhite : kHintRed;
    return MakeWideLine(FormatKey("IDS_HINT_SPELL_REQ_REPUT", RecordWide(renown->szTitle),
                                  GetReputationLevelName(*renown, m_pTemplate->iReqRenownVal)),
                        colour);
}

std::string CItemHint::ReqTitleLine()
{
    if (!m_pTemplate || !Player() || m_pTemplate->iReqTitleType <= 0 || !Tables())
        return {};
    // Type and level together identify one title record. Its id is what the title data is asked
    // for, and the line turns white only when that title is reported as in use.
    const TitleTemplate* title =
        Tables()->GetTitleByTypeLevel(uint32_t(m_pTemplate->iReqTitleType), uint32_t(m_pTemplate->iReqTitleLevel));
    if (!title)
        return {};
    const bool inUse = g_pTitelSpec && g_pTitelSpec->IsTitleInUse(title->nTitleId);
    return MakeWideLine(FormatKey("IDS_HINT_SPELL_REQ_TITLE", RecordWide(title->szName)),
                        inUse ? kHintWhite : kHintRed);
}

std::string CItemHint::ReqSpellLine()
{
    if (!m_pTemplate || !Player() || m_pTemplate->iReqSpellNode <= 0 || !Tables())
        return {};
    // The template names a spell by node and level, while the spell data is asked by spell id.
    // This lookup turns one into the other, and without a record there is no line.
    const SpellTemplate* spell =
        Tables()->GetSpellTemplateByNode(m_pTemplate->iReqSpellNode, m_pTemplate->iReqSpellLevel);
    if (!spell)
        return {};
    const std::u16string level = NumberToWords(spell->iSpellLevel) + GetHintText("IDS_HINT_SPELL_LEVEL");
    const bool learned = g_pSpellSpec && g_pSpellSpec->IsSpellLearned(spell->nSpellId);
    return MakeWideLine(FormatKey("IDS_HINT_SPELL_REQ_SPELL", RecordWide(spell->szName), level),
                        learned ? kHintWhite : kHintRed);
}

// ---------------------------------------------------------------------------
// Equipment lines

std::string CItemHint::EquipPosLine()
{
    if (!IsEquipment() || !Tables())
        return {};
    // The slot name comes from a table by slot number. A null name means that the slot is unknown
    // there, and the line is left out.
    const char* name = Tables()->GetEquipmentPosName(uint32_t(m_pTemplate->iEquipSlot));
    if (!name)
        return {};
    return MakeWideLine(RecordWide(name), kHintWhite);
}

std::string CItemHint::FrayLine()
{
    if (!m_pTemplate || m_pTemplate->iFray <= 0)
        return {};
    return MakeIntLine("IDS_HINT_ITEM_TEMPLATE_FRAY", m_pTemplate->iFray, kHintWhite);
}

std::string CItemHint::PhyAttackLine()
{
    // Both ends of the range have to reach 1, otherwise the line is left out: 0.5 to 10 shows
    // nothing. The upgrade bonuses are not added to the attack range.
    if (!IsEquipment() || m_pTemplate->fMinPhyAtk < 1.0f || m_pTemplate->fMaxPhyAtk < 1.0f)
        return {};
    return MakeFloat2Line("IDS_HINT_ITEM_PHYSICAL_ATTACK", m_pTemplate->fMinPhyAtk, m_pTemplate->fMaxPhyAtk,
                          kHintWhite);
}

std::string CItemHint::MagAttackLine()
{
    if (!IsEquipment() || m_pTemplate->fMinMagicAtk < 1.0f || m_pTemplate->fMaxMagicAtk < 1.0f)
        return {};
    return MakeFloat2Line("IDS_HINT_ITEM_MAGICAL_ATTACK", m_pTemplate->fMinMagicAtk, m_pTemplate->fMaxMagicAtk,
                          kHintWhite);
}

std::string CItemHint::FightLine()
{
    if (!IsEquipment() || m_pTemplate->iItemFight <= 0)
        return {};
    return MakeIntLine("IDS_HINT_ITEM_EQUIP_FIGHT", m_pTemplate->iItemFight, kHintGreen);
}

std::string CItemHint::SpRegenLine()
{
    // Unlike the other regeneration lines this one does not go through AttributeLine(), so an
    // upgrade bonus never changes it and values below 1 give no line.
    if (!IsEquipment() || m_pTemplate->fSpRegSpeed < 1.0f)
        return {};
    return MakeIntLine("IDS_HINT_ITEM_EQUIP_SP_REG_SPEED", HintTruncToInt32(m_pTemplate->fSpRegSpeed), kHintGreen);
}

// Defines one line method per use. The equipment test comes first, because the field is read
// through m_pTemplate and that pointer may be null. A use that passes nullptr as percentKey drops
// values between 0 and 1.
#define KYV_ITEM_ATTRIBUTE_LINE(Line, field, key, percentKey, bonus)                                          \
    std::string CItemHint::Line()                                                                              \
    {                                                                                                          \
        if (!IsEquipment())                                                                                    \
            return {};                                                                                         \
        return AttributeLine(m_pTemplate->field, key, percentKey, bonus, kHintGreen);                          \
    }
// The last argument is the index in m_aBonus and has to agree with the attribute numbers in the
// upgrade records. Example: an upgrade pair of 11 and 30 on an item with 120 physical defence
// makes this line show 150 with +30 in brackets. Changing an index would add the bonus of another
// attribute.
KYV_ITEM_ATTRIBUTE_LINE(PhyDefLine, fPhyDef, "IDS_HINT_ITEM_PHYSICAL_DEF", nullptr, 11)
KYV_ITEM_ATTRIBUTE_LINE(MagDefLine, fMagicDef, "IDS_HINT_ITEM_MAGICAL_DEF", nullptr, 12)
KYV_ITEM_ATTRIBUTE_LINE(HpLevelLine, fHpLevel, "IDS_HINT_ITEM_EQUIP_HP_LEVEL", "IDS_HINT_ITEM_EQUIP_HP_LEVEL_PST", 1)
KYV_ITEM_ATTRIBUTE_LINE(HpRegenLine, fHpRegSpeed, "IDS_HINT_ITEM_EQUIP_HP_REG_SPEED", nullptr, 2)
KYV_ITEM_ATTRIBUTE_LINE(MpLevelLine, fPowerLevel, "IDS_HINT_ITEM_EQUIP_MP_LEVEL", "IDS_HINT_ITEM_EQUIP_MP_LEVEL_PST", 3)
KYV_ITEM_ATTRIBUTE_LINE(MpRegenLine, fPowerRegSpeed, "IDS_HINT_ITEM_EQUIP_MP_REG_SPEED", nullptr, 4)
KYV_ITEM_ATTRIBUTE_LINE(PhyAttackLevelLine, fPhyAtkLevel, "IDS_HINT_ITEM_EQUIP_PHY_ATTACK_LEVEL",
                        "IDS_HINT_ITEM_EQUIP_PHY_ATTACK_LEVEL_PST", 5)
KYV_ITEM_ATTRIBUTE_LINE(MagAttackLevelLine, fMagicAtkLevel, "IDS_HINT_ITEM_EQUIP_MAG_ATTACK_LEVEL",
                        "IDS_HINT_ITEM_EQUIP_MAG_ATTACK_LEVEL_PST", 6)
KYV_ITEM_ATTRIBUTE_LINE(PhyHitLine, fPhyHitLevel, "IDS_HINT_ITEM_EQUIP_PHY_HIT_LEVEL", nullptr, 7)
KYV_ITEM_ATTRIBUTE_LINE(MagHitLine, fMagicHitLevel, "IDS_HINT_ITEM_EQUIP_MAG_HIT_LEVEL", nullptr, 8)
KYV_ITEM_ATTRIBUTE_LINE(MagDodgeLine, fMagicDodgeLevel, "IDS_HINT_ITEM_EQUIP_MAG_DODGE_LEVEL", nullptr, 14)
KYV_ITEM_ATTRIBUTE_LINE(PhyBigHitLine, fPhyBighitLevel, "IDS_HINT_ITEM_EQUIP_PHY_BIGHIT_LEVEL", nullptr, 9)
KYV_ITEM_ATTRIBUTE_LINE(MagBigHitLine, fMagicBighitLevel, "IDS_HINT_ITEM_EQUIP_MAG_BIGHIT_LEVEL", nullptr, 10)
KYV_ITEM_ATTRIBUTE_LINE(AttackSpeedLine, fAtkSpeedLevel, "IDS_HINT_ITEM_EQUIP_ATTACK_SPEED_LEVEL", nullptr, 15)
KYV_ITEM_ATTRIBUTE_LINE(PhyToughLine, fPToughLevel, "IDS_HINT_ITEM_EQUIP_PHY_TOUGH_LEVEL", nullptr, 20)
KYV_ITEM_ATTRIBUTE_LINE(MagToughLine, fMToughLevel, "IDS_HINT_ITEM_EQUIP_MAG_TOUGH_LEVEL", nullptr, 20)
KYV_ITEM_ATTRIBUTE_LINE(MoveSpeedLine, fIncMovSpeed, "IDS_HINT_ITEM_EQUIP_INC_MOVE_SPEED",
                        "IDS_HINT_ITEM_EQUIP_INC_MOVE_SPEED_PST", 16)
#undef KYV_ITEM_ATTRIBUTE_LINE

std::string CItemHint::PhyDodgeLine()
{
    if (!IsEquipment())
        return {};
    // A whole dodge value is shown as it is, without the upgrade bonus.
    if (m_pTemplate->fPhyDodgeLevel >= 1.0f)
        return MakeFloatLine("IDS_HINT_ITEM_EQUIP_PHY_DODGE_LEVEL", m_pTemplate->fPhyDodgeLevel, kHintGreen);
    // Only values below 1 arrive here. A fraction yields no line, because there is no percent
    // text, while 0 shows the upgrade bonus alone: with a bonus of 8 the line reads 8 and the
    // bracketed +8.
    return AttributeLine(m_pTemplate->fPhyDodgeLevel, "IDS_HINT_ITEM_EQUIP_PHY_DODGE_LEVEL", nullptr, 13, kHintGreen);
}

std::string CItemHint::ImmuneLine()
{
    // The test also turns away negative numbers, so bit 31 is never set below and the loop up to
    // bit 30 covers the whole mask.
    if (!IsEquipment() || m_pTemplate->iIncImmuneType < 1)
        return {};
    std::u16string names;
    bool first = true;
    for (int32_t i = 0; i <= 30; ++i) {
        const uint32_t bit = 1u << i;
        if (!(uint32_t(m_pTemplate->iIncImmuneType) & bit))
            continue;
        std::string key;
        // The text key ends in the value of the bit, not in its position. Mask 5 has bits 0 and 2
        // set and therefore asks for the keys ending in 1 and 4.
        FormatA(key, "IDS_HINT_ITEM_IMMUNE_TYPE%d", bit);
        if (!first)
            names += GetHintText("IDS_HINT_COMMA");
        names += GetHintText(key.c_str());
        first = false;
    }
    return MakeWideLine(FormatKey("IDS_HINT_ITEM_EQUIP_INC_IMMUNE", names), kHintGreen);
}

std::string CItemHint::RenownGainLine()
{
    if (!IsEquipment())
        return {};
    // Equipment keeps the renown in iReuseC and the gain in iReuseD. Renown 0 means a gain that is
    // not tied to one renown and uses the shorter text. If a renown is named but its record is
    // missing, the line still appears, with an empty title.
    const int32_t renownId = m_pTemplate->iReuseC;
    const int32_t gain = m_pTemplate->iReuseD;
    if (gain == 0)
        return {};
    if (renownId != 0) {
        const RenownTemplate* renown = Tables() ? Tables()->GetRenownTemplate(uint32_t(renownId)) : nullptr;
        const std::u16string title = renown ? RecordWide(renown->szTitle) : std::u16string();
        return MakeWideLine(FormatKey("IDS_HINT_ITEM_EQUIP_INC_REPUT_SPEC", title, gain), kHintGreen);
    }
    return MakeIntLine("IDS_HINT_ITEM_EQUIP_INC_REPUT", gain, kHintGreen);
}

std::string CItemHint::TaoLine()
{
    if (!m_pTemplate || !m_pUpgrade)
        return {};
    // Shows the extra amount that the upgrade brings, not the total: an item with iItemFight 200
    // and a factor of 0.15 gives 30. The base amount has its own line in FightLine().
    const float tao = float(m_pTemplate->iItemFight) * m_pUpgrade->fAttrFight;
    if (tao <= 0.0f)
        return {};
    return MakeFloatLine("IDS_HINT_ITEM_TAO_ADD", tao, kHintYellow);
}

// ---------------------------------------------------------------------------
// Suit

std::string CItemHint::SuitLines()
{
    if (!m_pTemplate || m_pTemplate->iSuiteId == 0 || !Tables())
        return {};
    const SuiteTemplate* suit = Tables()->GetSuiteTemplate(uint32_t(m_pTemplate->iSuiteId));
    if (!suit)
        return {};
    // The record keeps its parts as separate fields; the array lets one loop handle them. A part
    // id of zero or less is an unused place and does not count towards the total.
    const int32_t parts[8] = {suit->suitePart1Id, suit->suitePart2Id, suit->suitePart3Id, suit->suitePart4Id,
                              suit->suitePart5Id, suit->suitePart6Id, suit->suitePart7Id, suit->suitePart8Id};
    int32_t total = 0;
    int32_t worn = 0;
    std::string partLines;
    for (int32_t part : parts) {
        if (part <= 0)
            continue;
        // Counted before the part's record is looked up. A part without a record thus still raises
        // the total, though it gets no line and cannot count as worn.
        ++total;
        const ItemTemplate* partData = Tables()->GetItemTemplate(uint32_t(part));
        if (!partData)
            continue;
        const ItemEntry* found = nullptr;
        // For a viewed player the parts are searched among that player's items, otherwise in the
        // equipment container of the own player. Mixing the two would colour the suit by the wrong
        // person's equipment.
        if (m_bViewedPlayer)
            found = g_pPlayerViewSpec ? g_pPlayerViewSpec->FindViewedItem(uint32_t(part)) : nullptr;
        else if (g_pItemDAO)
            found = g_pItemDAO->FindItemByTemplate(CItemDAO::kContainerEquip, uint32_t(part), 0);
        // A part counts when it is worn and not used up. Parts whose template has no durability
        // (iFray below 1) count as soon as they are found; a worn part with durability 0 is shown
        // grey and does not help to reach a suit effect.
        const bool counts =
            found && (partData->iFray < 1 || GetItemDurability(static_cast<const ItemImage&>(*found)) > 0.0f);
        if (counts)
            ++worn;
        partLines += MakeWideLine(RecordWide(partData->szName), counts ? kHintWhite : kHintGrey);
    }
    // The heading needs both counters, so it can be made only after the loop. This is why the part
    // lines were gathered in a string of their own and are added behind it.
    std::string lines =
        MakeWideLine(FormatKey("IDS_HINT_ITEM_EQUIP_SUITE_NAME_FMT", RecordWide(suit->szSuiteName), worn, total),
                     kHintGold);
    lines += partLines;
    const char* const descriptions[7] = {suit->szDesc2Parts, suit->szDesc3Parts, suit->szDesc4Parts,
                                         suit->szDesc5Parts, suit->szDesc6Parts, suit->szDesc7Parts,
                                         suit->szDesc8Parts};
    // k is the number of parts an effect needs, and its text sits at index k - 2. With 4 parts
    // worn, the effects for 2, 3 and 4 are violet and those for 5 to 8 stay white.
    for (int32_t k = 2; k <= 8; ++k) {
        const char* description = descriptions[k - 2];
        // The size of the first text is used for all seven, which requires these fields to keep
        // the same length in SuiteTemplate.
        if (IsNullText(description, sizeof(suit->szDesc2Parts)))
            continue;
        lines += MakeWideLine(FormatKey("IDS_HINT_ITEM_EQUIP_SUITE_DESC_FMT", k,
                                        RecordWide(description, sizeof(suit->szDesc2Parts))),
                              worn >= k ? kHintViolet : kHintWhite);
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Reward jewels and magic attribute

std::string CItemHint::RewardMagicLine()
{
    return m_pReward ? MagicAttrLine(m_pReward->nMagicFormula) : std::string();
}

std::string CItemHint::MagicAttrLine(uint32_t attrId)
{
    // Id 0 means that the reward has no magic attribute. The same table that holds the upgrades
    // supplies the name of the attribute.
    if (attrId == 0 || !Tables())
        return {};
    const EquipAttrTemplate* attr = Tables()->GetEquipAttrTemplate(attrId);
    if (!attr)
        return {};
    return MakeWideLine(GetHintText("IDS_HINT_ITEM_MAGICITEM") + RecordWide(attr->szAttrName), kHintGreen);
}

std::string CItemHint::RewardJewelLines()
{
    // Holes are shown only for a reward, since the template knows just the largest possible number
    // and not which jewels are set.
    if (!m_pTemplate || m_pTemplate->iMaxHole <= 0 || !m_pReward)
        return {};
    const uint32_t jewels[4] = {m_pReward->nEmbededJewel1, m_pReward->nEmbededJewel2, m_pReward->nEmbededJewel3,
                                m_pReward->nEmbededJewel4};
    // Limited to 4 because the reward has four jewel fields; a larger hole count would read past
    // the array.
    const int32_t holes = m_pReward->iHoleCount < 4 ? m_pReward->iHoleCount : 4;
    std::string lines;
    int32_t inlaid = 0;
    float taoSum = 0.0f;
    for (int32_t j = 0; j < holes; ++j) {
        if (jewels[j] != 0) {
            lines += JewelLine(jewels[j]);
            // Counted by the id alone, whereas the sum below needs the jewel's record. A jewel
            // without a record gives no line and adds nothing to the sum, but still counts as
            // inlaid.
            ++inlaid;
            const ItemTemplate* jewel = Tables() ? Tables()->GetItemTemplate(jewels[j]) : nullptr;
            if (jewel)
                taoSum += jewel->fReuseE;
        } else {
            m_builder.AppendImage(kFreeHoleImage, 12, 12);
            m_builder.AppendWideString(GetHintText("IDS_HINT_ITEM_JEWEL_CAN_EMBED"), kHintGreen, kHintFontDefault);
            lines += m_builder.TakeParagraph();
        }
    }
    lines += MakeLine("IDS_HINT_ITEM_EQUIP_EMBED_HINT", kHintGreen);
    // The total is useful only for several jewels: 12.5 and 7.5 add up to a line with 20, whereas
    // a single jewel gets no total line. The small threshold keeps a sum of practically zero from
    // being shown.
    if (taoSum > 0.001f && inlaid > 1)
        lines += MakeFloatLine("IDS_HINT_ITEM_INLAY_TAO_ADD", taoSum, kHintYellow);
    return lines;
}

std::string CItemHint::JewelLine(uint32_t jewelTemplateId)
{
    if (jewelTemplateId == 0 || !Tables())
        return {};
    const ItemTemplate* jewel = Tables()->GetItemTemplate(jewelTemplateId);
    if (!jewel)
        return {};
    // The order of this table is the order of the values in the jewel's line. An attribute is
    // added to the text by adding a row here.
    const struct {
        float value;
        const char* key;
    } values[] = {
        {jewel->fPhyDef, "IDS_HINT_ITEM_JEWEL_PHY_DEF"},
        {jewel->fMagicDef, "IDS_HINT_ITEM_JEWEL_MAG_DEF"},
        {jewel->fHpLevel, "IDS_HINT_ITEM_JEWEL_HP_LEVEL"},
        {jewel->fHpRegSpeed, "IDS_HINT_ITEM_JEWEL_HP_REGAIN"},
        {jewel->fPowerLevel, "IDS_HINT_ITEM_JEWEL_MP_LEVEL"},
        {jewel->fPowerRegSpeed, "IDS_HINT_ITEM_JEWEL_MP_REGAIN"},
        {jewel->fSpRegSpeed, "IDS_HINT_ITEM_JEWEL_SP_REGAIN"},
        {jewel->fPhyAtkLevel, "IDS_HINT_ITEM_JEWEL_PHY_ATK"},
        {jewel->fMagicAtkLevel, "IDS_HINT_ITEM_JEWEL_MAG_ATK"},
        {jewel->fPhyHitLevel, "IDS_HINT_ITEM_JEWEL_PHY_HIT"},
        {jewel->fMagicHitLevel, "IDS_HINT_ITEM_JEWEL_MAG_HIT"},
        {jewel->fPhyDodgeLevel, "IDS_HINT_ITEM_JEWEL_PHY_DODGE"},
        {jewel->fMagicDodgeLevel, "IDS_HINT_ITEM_JEWEL_MAG_DODGE"},
        {jewel->fPhyBighitLevel, "IDS_HINT_ITEM_JEWEL_PHY_STRONGHIT"},
        {jewel->fMagicBighitLevel, "IDS_HINT_ITEM_JEWEL_MAG_STRONGHIT"},
        {jewel->fPToughLevel, "IDS_HINT_ITEM_JEWEL_PHY_TOUGH"},
        {jewel->fMToughLevel, "IDS_HINT_ITEM_JEWEL_MAG_TOUGH"},
        {jewel->fAtkSpeedLevel, "IDS_HINT_ITEM_JEWEL_ATK_SPEED"},
        {jewel->fIncMovSpeed, "IDS_HINT_ITEM_JEWEL_MOVE"},
    };
    std::u16string text;
    for (const auto& entry : values) {
        // Jewel records leave unused attributes at exactly 0. Skipping them before the comma is
        // added avoids empty places between two commas.
        if (entry.value == 0.0f)
            continue;
        if (!text.empty())
            text += GetHintText("IDS_HINT_COMMA");
        text += FormatKey(entry.key, SaturateCast<int32_t>(entry.value));
    }
    // A builder of its own: the line may be asked for inside another line.
    CRichTextBuilder builder;
    // The line starts with the jewel's own icon, and all its values share the colour of the
    // jewel's quality.
    builder.AppendImage(jewel->iIconID, 16, 16);
    builder.AppendWideString(text, tips::GetGradeColor(jewel->iQuality), kHintFontDefault);
    return builder.TakeParagraph();
}

// ---------------------------------------------------------------------------
// Partner equipment and partner items

#define KYV_PARTNER_EQUIP_LINE(Line, field, key)                                                              \
    std::string CItemHint::Line()                                                                              \
    {                                                                                                          \
        if (!m_pTemplate || m_pTemplate->nItemType != kHintItemPartnerEquip)                                   \
            return {};                                                                                         \
        return MakeIntLine(key, SaturateCast<int32_t>(m_pTemplate->field), kHintWhite);                        \
    }
// Partner equipment uses the ordinary attack and defence fields for other things: the lower
// physical attack holds the defend value, the upper one the refine keep value, and so on. These
// lines are shown even when the value is 0, so a record without a value still prints its row.
KYV_PARTNER_EQUIP_LINE(PartnerEquipDefendLine, fMinPhyAtk, "IDS_HINT_FELLOW_EQUIP_DEFEND")
KYV_PARTNER_EQUIP_LINE(PartnerEquipRefineKeepLine, fMaxPhyAtk, "IDS_HINT_FELLOW_EQUIP_REFINEKEEP")
KYV_PARTNER_EQUIP_LINE(PartnerEquipEnergyUpLine, fMinMagicAtk, "IDS_HINT_FELLOW_EQUIP_ENERGYUP")
KYV_PARTNER_EQUIP_LINE(PartnerEquipMoodLowerLine, fMaxMagicAtk, "IDS_HINT_FELLOW_EQUIP_MOODLOWER")
KYV_PARTNER_EQUIP_LINE(PartnerEquipCropLine, fPhyDef, "IDS_HINT_FELLOW_EQUIP_CROP")
#undef KYV_PARTNER_EQUIP_LINE

std::string CItemHint::PartnerEquipMoodUpLine()
{
    // Tests the converted number and not the raw field, so a small fraction that converts to 0 is
    // hidden as well. The other partner equipment lines have no such test.
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemPartnerEquip || HintTruncToInt32(m_pTemplate->fMagicDef) == 0)
        return {};
    return MakeIntLine("IDS_HINT_FELLOW_EQUIP_MOODUP", HintTruncToInt32(m_pTemplate->fMagicDef), kHintWhite);
}

namespace {
int32_t PartnerNextExp(int32_t level)
{
    // The experience at which the given level ends, taken from the race-level table. Without
    // tables or without a record for the level it is 0.
    const RaceLevelTemplate* record = Tables() ? Tables()->GetRaceLevelTemplate(kPartnerRace, level) : nullptr;
    return record ? record->iNextLevelExp : 0;
}
} // namespace

std::string CItemHint::PartnerTotalLevelLine()
{
    // A template holds only the starting level, so this line and PartnerLevelLine() show the same
    // number.
    return m_pPartner ? MakeIntLine("IDS_HINT_FELLOW_TOTELEVEL", m_pPartner->initLevel, kHintWhite) : std::string();
}

std::string CItemHint::PartnerLevelLine()
{
    return m_pPartner ? MakeIntLine("IDS_HINT_FELLOW_LEVEL", m_pPartner->initLevel, kHintWhite) : std::string();
}

std::string CItemHint::PartnerExpLine()
{
    if (!m_pPartner)
        return {};
    const int32_t level = m_pPartner->initLevel;
    // A partner begins its level with the experience at which the level before ended. Level 0 has
    // no level before it and starts at 0, which also avoids a lookup for level -1.
    return MakeIntLine("IDS_HINT_FELLOW_EXP", level == 0 ? 0 : PartnerNextExp(level - 1), kHintWhite);
}

std::string CItemHint::PartnerUpgradeExpLine()
{
    if (!m_pPartner)
        return {};
    const int32_t level = m_pPartner->initLevel;
    // The table values are running totals, so the need of one level is the difference of two
    // neighbours. If level 4 ends at 1000 and level 5 at 1500, a partner of level 5 shows 1000 in
    // PartnerExpLine() and 500 here.
    const int32_t before = level == 0 ? 0 : PartnerNextExp(level - 1);
    return MakeIntLine("IDS_HINT_FELLOW_UPGRADEEXP", PartnerNextExp(level) - before, kHintWhite);
}

std::string CItemHint::PartnerEnergyLine()
{
    return m_pPartner ? MakeIntLine("IDS_HINT_FELLOW_ENERGY", m_pPartner->initEnergy, kHintWhite) : std::string();
}

std::string CItemHint::PartnerStatusLine()
{
    if (!m_pPartner || !Tables())
        return {};
    const PartnerStateTemplate* state = Tables()->GetPartnerStateTemplate(uint32_t(m_pPartner->initStatus));
    if (!state)
        return {};
    return MakeWideLine(FormatKey("IDS_HINT_FELLOW_STATUS", RecordWide(state->szStateName)), kHintWhite);
}

std::string CItemHint::PartnerMoodLine()
{
    if (!m_pPartner || !Tables())
        return {};
    // The mood record is found by the mood value and not by an id. The line shows the record's
    // name together with the number itself.
    const PartnerMoodTemplate* mood = Tables()->GetPartnerMoodByValue(m_pPartner->initMood);
    if (!mood)
        return {};
    return MakeWideLine(FormatKey("IDS_HINT_FELLOW_MOOD", RecordWide(mood->szMoodName), m_pPartner->initMood),
                        kHintWhite);
}

std::string CItemHint::PartnerStovesLine()
{
    // The pair is the starting value and the upper limit. The slot lines below follow the same
    // pattern for their three slot types.
    return m_pPartner ? MakeInt2Line("IDS_HINT_FELLOW_STOVES", m_pPartner->initStoves, m_pPartner->stoveMax,
                                     kHintWhite)
                      : std::string();
}

std::string CItemHint::PartnerSlotsALine()
{
    return m_pPartner ? MakeInt2Line("IDS_HINT_FELLOW_EQUIPASLOTS", m_pPartner->typeAEquipSlots,
                                     m_pPartner->typeAEquipSlotsMax, kHintWhite)
                      : std::string();
}

std::string CItemHint::PartnerSlotsBLine()
{
    return m_pPartner ? MakeInt2Line("IDS_HINT_FELLOW_EQUIPBSLOTS", m_pPartner->typeBEquipSlots,
                                     m_pPartner->typeBEquipSlotsMax, kHintWhite)
                      : std::string();
}

std::string CItemHint::PartnerSlotsCLine()
{
    return m_pPartner ? MakeInt2Line("IDS_HINT_FELLOW_EQUIPCSLOTS", m_pPartner->typeCEquipSlots,
                                     m_pPartner->typeCEquipSlotsMax, kHintWhite)
                      : std::string();
}

// ---------------------------------------------------------------------------
// Usage, cool-down

std::string CItemHint::UsageLines()
{
    if (!m_pTemplate)
        return {};
    // The item type decides which kind of usage text applies. RecoveryLine() and EnergyUseLines()
    // read the template without testing it, so they depend on the null test above.
    switch (m_pTemplate->nItemType) {
    case kHintItemRecovery: return RecoveryLine();
    case kHintItemSpellBook: {
        const SpellTemplate* spell =
            Tables() ? Tables()->GetSpellTemplate(uint32_t(m_pTemplate->iSpellObtain)) : nullptr;
        if (!spell)
            return {};
        return MakeWideLine(FormatKey("IDS_HINT_ITEM_OBTAIN_SPELL", RecordWide(spell->szName)), kHintGreen);
    }
    case 12:
    case 30:
    case 31:
    case 33:
    case 35: return MakeLine("IDS_HINT_ITEM_RIGHTCLICK", kHintGreen);
    case kHintItemEnergy: return EnergyUseLines();
    default: return {};
    }
}

std::string CItemHint::RecoveryLine()
{
    const auto amountText = [](int32_t v) {
        std::u16string text;
        // An amount of 1 stands for a full recovery and is written as 100%. Other amounts are
        // plain points, so 250 stays 250.
        if (v == 1)
            FormatW(text, u"%2.0f%%", 100.0);
        else
            FormatW(text, u"%d", v);
        return text;
    };
    std::u16string restore;
    std::u16string amount;
    // Only one kind of recovery is shown, and health comes first: if both fields are set, iReuseB
    // is not mentioned. If neither reaches 1 there is no line.
    if (m_pTemplate->iReuseA >= 1) {
        restore = GetHintText("IDS_HINT_ITEM_RECOVER_HP");
        amount = amountText(m_pTemplate->iReuseA);
    } else if (m_pTemplate->iReuseB >= 1) {
        restore = GetHintText("IDS_HINT_ITEM_RECOVER_MP");
        amount = amountText(m_pTemplate->iReuseB);
    } else {
        return {};
    }
    // Duration and interval are in thousandths of a second. 0 means that the whole amount arrives
    // at once. With an interval of 2000 and a duration of 10000, the text gives the amount for
    // every 2 seconds over 10 seconds.
    const int32_t persist = m_pTemplate->iPersistTime;
    std::u16string text;
    if (persist == 0) {
        text = GetHintText("IDS_HINT_ITEM_USE") + GetHintText("IDS_HINT_ITEM_USE_IMMEDIATE") + restore + amount;
    } else if (persist > 0) {
        text = GetHintText("IDS_HINT_ITEM_USE") +
               FormatKey("IDS_HINT_ITEM_USE_INTERVAL", DurationText(m_pTemplate->iIntervalTime / 1000)) + restore +
               amount + FormatKey("IDS_HINT_ITEM_USE_PERSIST", DurationText(persist / 1000));
    }
    return MakeWideLine(text, kHintGreen);
}

std::string CItemHint::EnergyUseLines()
{
    // These are the amounts themselves as long as fReuseE is not set. If it is, both fields are
    // base numbers of formulas and the amounts are worked out below.
    int32_t hp = m_pTemplate->iReuseA;
    int32_t mp = m_pTemplate->iReuseB;
    if (m_pTemplate->fReuseE > 0.001f) {
        const CHAR_DATA* player = Player();
        // There is one formula for every ten levels, and the band is added to the base number. At
        // level 47 the band is 4, so a base of 300 evaluates formula 304. Without a player, band 0
        // is used.
        const int32_t band = player ? PlayerValue(player, &CHAR_DATA::nLevel) / 10 : 0;
        CFormulaMgr* formulas = CFormulaMgr::GetInstance();
        const auto evaluate = [&](int32_t base, int32_t& value) {
            // A base of 0 means that the item does not restore this kind. Without the test, the
            // band alone would be taken for a formula number.
            if (base == 0 || !formulas)
                return;
            if (CFormula* formula = formulas->GetFormula(uint32_t(band + base)))
                value = SaturateCast<int32_t>(formula->Evaluate());
        };
        evaluate(m_pTemplate->iReuseA, hp);
        evaluate(m_pTemplate->iReuseB, mp);
    }
    std::string lines;
    if (hp != 0)
        lines += MakeIntLine("IDS_HINT_ITEM_USE_ENERGY_HP", hp, kHintGreen);
    if (mp != 0)
        lines += MakeIntLine("IDS_HINT_ITEM_USE_ENERGY_MP", mp, kHintGreen);
    return lines;
}

std::string CItemHint::CooldownLine()
{
    if (!m_pTemplate || m_pTemplate->iCoolTime <= 0)
        return {};
    // The full cool-down of the item in seconds. It serves as the whole line when the item is
    // ready and as the timer's timeout text when it is not.
    const std::u16string base = GetHintText("IDS_HINT_ITEM_COOLTIME") + DurationText(m_pTemplate->iCoolTime / 1000);
    float total = 0.0f;
    float elapsed = 0.0f;
    if (GetItemCooldown(total, elapsed, m_pTemplate->nTemplateId)) {
        std::string format;
        std::string timeout;
        WStringToMultiByte(GetHintText("IDS_HINT_ITEM_COOLTIME_FMT"), format, true);
        WStringToMultiByte(base, timeout, true);
        // A running cool-down is given to a timer element with the remaining time, so the tooltip
        // does not have to be rebuilt as it counts down: 30 in total with 12 elapsed starts at 18.
        // Both texts are converted first because the timer takes narrow strings.
        m_builder.AppendTimer(SaturateCast<int32_t>(total - elapsed), kHintGreen, format.c_str(), timeout.c_str(),
                              kHintFontDefault, -1, 2);
        return m_builder.TakeParagraph();
    }
    return MakeWideLine(base, kHintGreen);
}

// ---------------------------------------------------------------------------
// Counts, level and money

std::string CItemHint::UseCountLine()
{
    // -1 marks an item whose uses are not counted. 0 is a real count and is shown.
    if (!m_pTemplate || m_pTemplate->iUseCount == -1)
        return {};
    return MakeIntLine("IDS_HINT_ITEM_AVAILABLE_TIME", m_pTemplate->iUseCount, kHintWhite);
}

std::string CItemHint::StackLine()
{
    // A stack size below 2 means that the item does not stack. Spell books never show the line,
    // whatever their record says.
    if (!m_pTemplate || m_pTemplate->iStackCount < 2 || m_pTemplate->nItemType == kHintItemSpellBook)
        return {};
    return MakeIntLine("IDS_HINT_ITEM_GROUP_STACK", m_pTemplate->iStackCount, kHintWhite);
}

std::string CItemHint::ItemLevelLine()
{
    if (!m_pTemplate || m_pTemplate->nItemType == kHintItemNoLevel || m_pTemplate->iItemLevel <= 0)
        return {};
    return MakeIntLine("IDS_HINT_ITEM_LEVEL", m_pTemplate->iItemLevel, kHintYellow);
}

std::string CItemHint::JudgeFeeLineOf(int64_t amount, int32_t currencyType)
{
    // Takes amount and currency as arguments so that the wording is kept in one place;
    // JudgeFeeLine() passes the template's fee in silver tickets.
    return MakeWideLine(FormatKey("IDS_HINT_ITEM_JUDEG_PRICE", FormatCost(currencyType, amount, 0)), kHintWhite);
}

std::string CItemHint::JudgeFeeLine()
{
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemJudged || m_pTemplate->iJudgeFee <= 0)
        return {};
    return JudgeFeeLineOf(m_pTemplate->iJudgeFee, CURRENCY_SILVERTICKET);
}

std::string CItemHint::SalePriceLine(int64_t price, int32_t currencyType)
{
    // A price of zero or less marks an item that cannot be sold, and the line says so instead of
    // being left out.
    if (price <= 0)
        return MakeLine("IDS_HINT_ITEM_CANT_SALE", kHintWhite);
    std::u16string currency;
    // Only the low byte of the type selects the currency name; the higher bits are cut off, so
    // 0x0102 is read as currency 2.
    MultiByteToWide(GetCurrencyNameUtf8(currencyType & 0xFF).c_str(), currency, true);
    return MakeWideLine(FormatKey("IDS_HINT_ITEM_PRICE", FormatMoney(price, false, 0) + currency), kHintWhite);
}

std::string CItemHint::PriceLine()
{
    if (!m_pTemplate)
        return {};
    // Trade goods have no fixed sale price. Their price line appears only while the player's trade
    // run flag is set, and is worked out from the current rates.
    if (m_pTemplate->nItemType == kHintItemTradeGoods) {
        CPlayerController* controller = CPlayerController::GetInstance();
        return controller && controller->HasPlayerFlag(kTradeRunFlag) ? TradeRunPriceLine() : std::string();
    }
    return SalePriceLine(m_pTemplate->iSalePrice, m_pTemplate->iCoinType);
}

std::string CItemHint::TradeRunPriceLine()
{
    // The result is cut to a whole number after each factor, so the order matters. With a base of
    // 150, a rate of 1.25 gives 187, and a shop rate of 0.9 then gives 168; the percentage is 168
    // * 100 / 150 = 112. That product is formed in 64 bits because a large price times 100 would
    // not fit into 32. Without a matching rate or a shop, the price stays 0.
    int32_t price = 0;
    if (g_pBusinessSpec && Tables()) {
        for (const BusinessSaleRate& rate : g_pBusinessSpec->m_SaleRates) {
            // The first rate for the goods class of this item is used and ends the search, so a
            // second entry for the same class would have no effect.
            if (rate.nGoodsClass != uint32_t(m_pTemplate->iReuseB))
                continue;
            const int32_t basePrice = HintTruncToInt32(float(m_pTemplate->iReuseA) * rate.fRate);
            const BusinessTemplate* shop = Tables()->GetBusinessShop(g_pDlgBusiness ? g_pDlgBusiness->GetShopId() : 0, 0);
            price = shop ? HintTruncToInt32(float(basePrice) * shop->fBackPriceRate) : 0;
            break;
        }
    }
    // Goods without a base price have no percentage: it shows 0.
    const int32_t percent = m_pTemplate->iReuseA != 0 ? int32_t(int64_t(price) * 100 / m_pTemplate->iReuseA) : 0;
    return MakeWideLine(FormatKey("IDS_HINT_BUSINESSITEM_PRICE", price, percent), kHintWhite);
}

// ---------------------------------------------------------------------------
// Talisman mixing items

#define KYV_MIX_LINE(Line, field, key)                                                                        \
    std::string CItemHint::Line()                                                                              \
    {                                                                                                          \
        if (!m_pTemplate || m_pTemplate->nItemType != kHintItemTalismanMix || m_pTemplate->field < 0)          \
            return {};                                                                                         \
        return MakeIntLine(key, m_pTemplate->field, kHintWhite);                                               \
    }
// For mixing items a negative number means that the value is not set, and its line is left out. 0
// is a valid value and is shown.
KYV_MIX_LINE(MixAddLine, iReuseA, "IDS_TRUMP_MIXCOUNT_ADDNUMBER")
KYV_MIX_LINE(MixRangeLowLine, iReuseB, "IDS_TRUMP_MIXCOUNT_RANGELOW")
KYV_MIX_LINE(MixRangeUpLine, iReuseC, "IDS_TRUMP_MIXCOUNT_RANGEUP")
#undef KYV_MIX_LINE

// ---------------------------------------------------------------------------
// Description, spell books, recipes

std::string CItemHint::DescriptionLines()
{
    if (!m_pTemplate || m_pTemplate->szDesc[0] == '\0')
        return {};
    // Copies at most the size of the field, since a description that fills it completely has no
    // terminating zero.
    const std::string text(m_pTemplate->szDesc, strnlen(m_pTemplate->szDesc, sizeof(m_pTemplate->szDesc)));
    std::string lines;
    size_t start = 0;
    while (true) {
        // Two bars in the record separate paragraphs: "A||B" gives the lines A and B. Each part
        // becomes a line of its own, and a text without bars gives exactly one. The last part has
        // no separator behind it, which is what ends the loop.
        const size_t cut = text.find("||", start);
        const std::string part = text.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        lines += MakeRecordLine(RecordText(part.c_str(), part.size()), kHintGold);
        if (cut == std::string::npos)
            break;
        start = cut + 2;
    }
    return lines;
}

std::string CItemHint::SpellStudyLines()
{
    const CHAR_DATA* player = Player();
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemSpellBook || !player)
        return {};
    // A spell book for other professions says nothing about study at all. The value 1 again means
    // open to everyone and skips the mask test.
    if (m_pTemplate->iReqRace != 1 && !MaskHolds(m_pTemplate->iReqRace, PlayerValue(player, &CHAR_DATA::nRace)))
        return {};
    // A spell that is already learned makes the rest pointless, so its required spell is not
    // listed any more.
    if (g_pSpellSpec && g_pSpellSpec->IsSpellLearned(uint32_t(m_pTemplate->iSpellObtain)))
        return MakeLine("IDS_HINT_SPELL_STUDIED", kHintRed);
    // In spell books iReuseA is the id of the spell that has to be learned first, and 0 means
    // there is none. If it names a spell without a record, no study line is shown.
    if (m_pTemplate->iReuseA == 0)
        return MakeLine("IDS_HINT_SPELL_UNSTUDIED", kHintWhite);
    const SpellTemplate* required = Tables() ? Tables()->GetSpellTemplate(uint32_t(m_pTemplate->iReuseA)) : nullptr;
    if (!required)
        return {};
    std::string lines = MakeLine("IDS_HINT_SPELL_UNSTUDIED", kHintWhite);
    const bool learned = g_pSpellSpec && g_pSpellSpec->IsSpellLearned(required->nSpellId);
    const std::u16string name = RecordWide(required->szName);
    std::u16string text;
    // A required spell of level 0 uses a text without a level. Otherwise the level is written in
    // words with the level suffix behind it.
    if (required->iSpellLevel != 0)
        text = FormatKey("IDS_HINT_SPELL_PRECONDITION", name,
                         NumberToWords(required->iSpellLevel) + GetHintText("IDS_HINT_SPELL_LEVEL"));
    else
        text = FormatKey("IDS_HINT_SPELL_PRECONDITIONZERO", name);
    lines += MakeWideLine(text, learned ? kHintWhite : kHintRed);
    return lines;
}

namespace {
// A recipe's product tooltip: the product alone, without recipe lines of
// its own, so that a recipe that names itself (or another recipe) as its
// product nests only once.
class CRecipeProductHint : public CItemHint {
public:
    // Reached through the table in BuildLines(), because the member pointer there follows the
    // override. If RecipeLines() stopped being virtual, a recipe whose product is itself would
    // nest without end.
    std::string RecipeLines() override { return {}; }
};
} // namespace

std::string CItemHint::RecipeLines()
{
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemRecipe)
        return {};
    // iReuseB is the recipe number, and iReuseA tells which of two recipe tables it belongs to: 0
    // for material mixes, 1 for manufactured items. The same number means different recipes in the
    // two, so the learned state and the product are both taken from the matching side. Any other
    // value counts as not learned and has no product.
    const uint32_t recipe = uint32_t(m_pTemplate->iReuseB);
    bool learned = false;
    uint32_t product = 0;
    if (m_pTemplate->iReuseA == 0) {
        learned = g_pMakeMaterialSpec && g_pMakeMaterialSpec->HasRecipe(recipe);
        const ItemMixTemplate* mix = Tables() ? Tables()->GetItemMixTemplate(recipe) : nullptr;
        product = mix ? mix->nProductAId : 0;
    } else if (m_pTemplate->iReuseA == 1) {
        learned = g_pMakeItemSpec && g_pMakeItemSpec->HasRecipe(recipe);
        const ManufactureTemplate* manufacture = Tables() ? Tables()->GetManufactureTemplate(recipe) : nullptr;
        product = manufacture ? uint32_t(manufacture->iProductAId) : 0;
    }
    std::string lines =
        learned ? MakeLine("IDS_HINT_ITEM_LEARNED", kHintRed) : MakeLine("IDS_HINT_ITEM_UNLEARNED", kHintWhite);
    const ItemTemplate* productData = product && Tables() ? Tables()->GetItemTemplate(product) : nullptr;
    if (productData) {
        lines += MakeSeparator();
        // The product gets a hint object of its own, so building it does not disturb the state of
        // this one. It receives only a template and no reward, and therefore shows its basic
        // values without stars or jewels.
        CRecipeProductHint nested;
        nested.SetTemplate(productData);
        lines += nested.Build();
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Other item kinds

std::string CItemHint::PartnerFoodLines()
{
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemPartnerFood)
        return {};
    return MakeIntLine("IDS_DLG_FELLOWFEED_PROPERTY_ENERGY", m_pTemplate->iReuseA, kHintWhite) +
           MakeIntLine("IDS_DLG_FELLOWFEED_PROPERTY_MOOD", m_pTemplate->iReuseB, kHintWhite);
}

std::string CItemHint::StallStyleLine()
{
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemStallStyle)
        return {};
    // The style number is in iReuseA. As with learned recipes and spells, red tells the player
    // that the style is already owned.
    const bool owned = g_pStallSpec && g_pStallSpec->GetShopStyle(uint32_t(m_pTemplate->iReuseA));
    return owned ? MakeLine("IDS_HINT_ITEM_STALL_HOLD_YES", kHintRed)
                 : MakeLine("IDS_HINT_ITEM_STALL_HOLD_NO", kHintWhite);
}

std::string CItemHint::SpeakerTimeLine()
{
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemSpeaker)
        return {};
    return MakeInt2Line("IDS_CHART_SPEAKER_TIME", m_pTemplate->iReuseB, m_pTemplate->iReuseC, kHintWhite);
}

std::string CItemHint::HangUpTimeLine()
{
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemHangUp)
        return {};
    // The remaining time is in seconds. Anything below 1 is shown as no longer valid instead of as
    // a duration of 0.
    if (m_pTemplate->iReuseA < 1)
        return MakeLine("IDS_HINT_ITEM_HANGUP_INVALID", kHintWhite);
    return MakeWideLine(FormatKey("IDS_HINT_ITEM_HANGUP_REMAINTIME", DurationText(m_pTemplate->iReuseA)), kHintWhite);
}

std::string CItemHint::EnergyLeftLines()
{
    if (!m_pTemplate || m_pTemplate->nItemType != kHintItemEnergy)
        return {};
    std::string lines;
    // The text takes a remaining and a full amount. A template describes an unused item, so both
    // are the same number: 5000 is shown as 5000 of 5000. A store of 0 has no line.
    if (m_pTemplate->iReuseC != 0)
        lines += MakeInt2Line("IDS_HINT_ITEM_REMAIN_ENERGY_HP", m_pTemplate->iReuseC, m_pTemplate->iReuseC, kHintWhite);
    if (m_pTemplate->iReuseD != 0)
        lines += MakeInt2Line("IDS_HINT_ITEM_REMAIN_ENERGY_MP", m_pTemplate->iReuseD, m_pTemplate->iReuseD, kHintWhite);
    return lines;
}

std::string CItemHint::GoodsLines()
{
    return {};
}
