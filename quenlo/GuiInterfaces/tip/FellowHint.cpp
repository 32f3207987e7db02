/*
 * Builds the tooltip of a partner item from three sources: the partner record set through
 * SetRecord, the partner template looked up from it, and the inherited item template. BuildLines
 * walks a table of line makers, some of them inherited, and Build joins the results. Each maker
 * checks the data it needs and returns an empty string when it is missing, so one failed lookup
 * costs single lines and not the whole tooltip. The record is only pointed to and must outlive the
 * calls that build the text.
 */
#include "FellowHint.h"

#include <iterator>

#include <DataRecords.h>

#include "DAOPartner.h"
#include "DataTemplate.h"
#include "SpecPointers.h"

namespace {

// Partner levels are read from the race-level table of this race.
constexpr uint32_t kFellowHintRace = 9;

using FellowLineMaker = std::string (CFellowHint::*)();

// The partner item tooltip's order.
constexpr FellowLineMaker kFellowHintOrder[] = {
    &CItemInstanceHint::EquippedLine,    &CFellowHint::NameLine,
    &CItemHint::TypeNameLine,            &CItemHint::PartnerTotalLevelLine,
    &CFellowHint::PartnerLevelLine,      &CFellowHint::PartnerExpLine,
    &CFellowHint::PartnerUpgradeExpLine, &CFellowHint::PartnerEnergyLine,
    &CFellowHint::PartnerStatusLine,     &CFellowHint::PartnerMoodLine,
    &CFellowHint::PartnerStovesLine,     &CFellowHint::PartnerSlotsALine,
    &CFellowHint::PartnerSlotsBLine,     &CFellowHint::PartnerSlotsCLine,
    &CFellowHint::HeadEquipLine,         &CFellowHint::BackEquipLine,
    &CFellowHint::UpperLimbsEquipLine,   &CFellowHint::LowerLimbsEquipLine,
};

// The experience a partner needs from this level to the next; 0 below
// level 0 or without a record.
int64_t FellowNextExp(int64_t level)
{
    // Callers may pass level - 1, so a negative level is answered with 0 and not looked up.
    if (level < 0 || !g_pDataTemplate)
        return 0;
    const RaceLevelTemplate* record = g_pDataTemplate->GetRaceLevelTemplate(kFellowHintRace, int32_t(level));
    return record ? record->iNextLevelExp : 0;
}

} // namespace

void CFellowHint::SetRecord(const PartnerRecord* record)
{
    m_pRecord = record;
    // A failed lookup leaves the partner template null while the record stays set. The name, stove
    // and slot lines are then empty, but level, experience and equipment still show.
    m_pPartner = record && g_pDataTemplate ? g_pDataTemplate->GetPartnerTemplate(record->nItemTemplate) : nullptr;
}

std::vector<std::string> CFellowHint::BuildLines()
{
    std::vector<std::string> lines;
    if (!m_pRecord)
        return lines;
    lines.reserve(std::size(kFellowHintOrder));
    // Empty lines are kept, so with a record the result has one entry for each maker and an
    // entry's index matches its place in the order table. Calls through these pointers still reach
    // the overrides of virtual methods.
    for (FellowLineMaker maker : kFellowHintOrder)
        lines.push_back((this->*maker)());
    return lines;
}

std::string CFellowHint::Build()
{
    // Without a record there are no lines, so the markup is empty; empty lines add nothing to it.
    std::string markup;
    for (const std::string& line : BuildLines())
        markup += line;
    return markup;
}

std::string CFellowHint::NameLine()
{
    if (!m_pPartner || !m_pRecord)
        return {};
    // The name comes from the partner record but its colour from the item's quality; without an
    // item template quality 0 is used.
    const int32_t quality = m_pTemplate ? m_pTemplate->iQuality : 0;
    return MakeWideLine(RecordTextWide(m_pRecord->szName), tips::GetGradeColor(quality), kHintFontTitle);
}

std::string CFellowHint::PartnerLevelLine()
{
    return m_pRecord ? MakeIntLine("IDS_HINT_FELLOW_LEVEL", int32_t(m_pRecord->nLevel), kHintWhite) : std::string();
}

std::string CFellowHint::PartnerExpLine()
{
    if (!m_pRecord)
        return {};
    // The experience gathered within the current level.
    const int64_t level = int32_t(m_pRecord->nLevel);
    // The subtraction treats the table's values as running totals. If level 4 holds 100 and level
    // 5 holds 250, a level 5 partner with 180 experience shows 80. Level 0 has no level before it,
    // so nothing is taken off.
    const int64_t before = level == 0 ? 0 : FellowNextExp(level - 1);
    return MakeIntLine("IDS_HINT_FELLOW_EXP", HintTruncToInt32(double(int64_t(m_pRecord->nExperience) - before)),
                       kHintWhite);
}

std::string CFellowHint::PartnerUpgradeExpLine()
{
    if (!m_pRecord)
        return {};
    const int64_t level = int32_t(m_pRecord->nLevel);
    const int64_t before = level == 0 ? 0 : FellowNextExp(level - 1);
    // The span of the current level, on the same scale as the experience line: with 100 for level
    // 4 and 250 for level 5, a level 5 partner needs 150.
    return MakeIntLine("IDS_HINT_FELLOW_UPGRADEEXP", HintTruncToInt32(double(FellowNextExp(level) - before)),
                       kHintWhite);
}

std::string CFellowHint::PartnerEnergyLine()
{
    return m_pRecord ? MakeIntLine("IDS_HINT_FELLOW_ENERGY", int32_t(m_pRecord->nEnergy), kHintWhite) : std::string();
}

std::string CFellowHint::PartnerStatusLine()
{
    if (!m_pRecord || !g_pDataTemplate)
        return {};
    // The record holds only a status id; the text is the name in the state's template, and an id
    // without a template gives no line.
    const PartnerStateTemplate* state = g_pDataTemplate->GetPartnerStateTemplate(m_pRecord->nStatus);
    if (!state)
        return {};
    return MakeWideLine(FormatKey("IDS_HINT_FELLOW_STATUS", RecordTextWide(state->szStateName)), kHintWhite);
}

std::string CFellowHint::PartnerMoodLine()
{
    if (!m_pRecord || !g_pDataTemplate)
        return {};
    const int32_t value = int32_t(m_pRecord->nMood);
    // The mood's name is found through the mood value itself, and the line shows both the name and
    // the number.
    const PartnerMoodTemplate* mood = g_pDataTemplate->GetPartnerMoodByValue(value);
    if (!mood)
        return {};
    return MakeWideLine(FormatKey("IDS_HINT_FELLOW_MOOD", RecordTextWide(mood->szMoodName), value), kHintWhite);
}

std::string CFellowHint::PartnerStovesLine()
{
    // The current count comes from the record and the maximum from the partner template, so both
    // must be present. The three slot lines below work the same way.
    return m_pPartner && m_pRecord ? MakeInt2Line("IDS_HINT_FELLOW_STOVES", int32_t(m_pRecord->nStoves),
                                                  m_pPartner->stoveMax, kHintWhite)
                                   : std::string();
}

std::string CFellowHint::PartnerSlotsALine()
{
    return m_pPartner && m_pRecord ? MakeInt2Line("IDS_HINT_FELLOW_EQUIPASLOTS", int32_t(m_pRecord->nSlotsA),
                                                  m_pPartner->typeAEquipSlotsMax, kHintWhite)
                                   : std::string();
}

std::string CFellowHint::PartnerSlotsBLine()
{
    return m_pPartner && m_pRecord ? MakeInt2Line("IDS_HINT_FELLOW_EQUIPBSLOTS", int32_t(m_pRecord->nSlotsB),
                                                  m_pPartner->typeBEquipSlotsMax, kHintWhite)
                                   : std::string();
}

std::string CFellowHint::PartnerSlotsCLine()
{
    return m_pPartner && m_pRecord ? MakeInt2Line("IDS_HINT_FELLOW_EQUIPCSLOTS", int32_t(m_pRecord->nSlotsC),
                                                  m_pPartner->typeCEquipSlotsMax, kHintWhite)
                                   : std::string();
}

std::string CFellowHint::EquipLine(const char* key, uint32_t itemId)
{
    // Item id 0 stands for an empty slot and is not looked up. An id without a template also gives
    // no line.
    const ItemTemplate* item = itemId && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(itemId) : nullptr;
    if (!item)
        return {};
    // The colour follows the quality of the worn piece, not that of the partner item.
    return MakeWideLine(FormatKey(key, RecordTextWide(item->szName)), tips::GetGradeColor(item->iQuality));
}

std::string CFellowHint::HeadEquipLine()
{
    // The four equipment lines differ only in their text key and in the record field that holds
    // the item id; EquipLine does the rest.
    return m_pRecord ? EquipLine("IDS_HINT_FELLOW_HEADEQUIP", m_pRecord->nHeadEquip) : std::string();
}

std::string CFellowHint::BackEquipLine()
{
    return m_pRecord ? EquipLine("IDS_HINT_FELLOW_BACKEQUIP", m_pRecord->nBackEquip) : std::string();
}

std::string CFellowHint::UpperLimbsEquipLine()
{
    return m_pRecord ? EquipLine("IDS_HINT_FELLOW_UPLIMBSEQUIP", m_pRecord->nUpperLimbEquip) : std::string();
}

std::string CFellowHint::LowerLimbsEquipLine()
{
    return m_pRecord ? EquipLine("IDS_HINT_FELLOW_LOWERLIMBSEQUIP", m_pRecord->nLowerLimbEquip) : std::string();
}
