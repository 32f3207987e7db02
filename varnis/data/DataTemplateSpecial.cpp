// The data template's lookups that do more than compare fields: ranges,
// walks with a caller's cursor, filtered lists, groupings built on first use,
// text conversion and a random pick.
#include "DataTemplate.h"

#include "DataTemplateDetail.h"
#include "KyvCodePage.h"
#include "kyvwin.h"

#include <algorithm>
#include <cstring>

using DataTemplateDetail::FirstWhere;
using DataTemplateDetail::IndexWhere;
using DataTemplateDetail::Same;

namespace {

// A text field is read only up to its own size.
template <size_t N>
size_t FieldLength(const char (&field)[N])
{
    // A field with no zero inside its N bytes gives N, so callers must use this length rather than
    // treat the field as a C string.
    return ::strnlen(field, N);
}

// A name that is not valid UTF-8 gives empty text, not one with
// replacement characters: the conversion is exact when the text converts
// back to the same bytes.
template <size_t N>
void FieldToWide(const char (&field)[N], std::u16string& out)
{
    out.clear();
    const size_t length = FieldLength(field);
    KyvUtf8ToWide(field, length, out);
    std::string back;
    KyvWideToUtf8(out.data(), out.size(), back);
    // The length test comes first and short-circuits, so memcmp compares only when both sides hold
    // the same number of bytes.
    if (back.size() != length || std::memcmp(back.data(), field, length) != 0)
        out.clear();
}

} // namespace

// Scans in file order for the first record of the race whose iNextLevelExp exceeds exp and returns
// the one before it. With thresholds 100 and 300 for a race, exp 150 stops at the 300 record and
// yields the 100 one. The answer therefore depends on the list order; at position 0 there is no
// earlier record, so that record itself is returned. Null means exp has reached every threshold of
// the race.
const RaceLevelTemplate* CDataTemplate::GetRaceLevelByExp(uint32_t race, int32_t exp) const
{
    const auto& list = m_RaceLevelTemplate.GetList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (Same(list[i]->nRaceId, race) && list[i]->iNextLevelExp > exp)
            return i == 0 ? list[0] : list[i - 1]; // the record before, whatever its race
    }
    return nullptr;
}

// The caller's sex and race are folded into the table's two 0/1 flags before the search: sex 2
// with race 3 looks for nSex 1 and nRaceType 0. No match gives -1.
int32_t CDataTemplate::GetFacePictureId(int32_t sex, int32_t race, uint32_t face) const
{
    const int32_t sexFlag = sex == 2 ? 1 : 0;
    const int32_t raceFlag = race >= 4 ? 1 : 0;
    const FacePicture* record = FirstWhere(m_FacePicture, [&](const FacePicture& r) {
        return Same(r.nSex, sexFlag) && Same(r.nRaceType, raceFlag) && Same(r.nFace, face);
    });
    return record ? static_cast<int32_t>(record->nPictureId) : -1;
}

int32_t CDataTemplate::GetHairPictureId(int32_t sex, int32_t race, uint32_t hair) const
{
    // The same folding as in GetFacePictureId; the two must stay in step, or a character's face
    // and hair would be looked up under different flags.
    const int32_t sexFlag = sex == 2 ? 1 : 0;
    const int32_t raceFlag = race >= 4 ? 1 : 0;
    const HairPicture* record = FirstWhere(m_HairPicture, [&](const HairPicture& r) {
        return Same(r.nSex, sexFlag) && Same(r.nRaceType, raceFlag) && Same(r.nHair, hair);
    });
    return record ? static_cast<int32_t>(record->nPictureId) : -1;
}

const SpellTemplate* CDataTemplate::GetSpellTemplateByNode(int32_t node, int32_t level) const
{
    return IndexWhere(m_SpellTemplate,
                      [&](const SpellTemplate& r) { return r.iNodeId == node && r.iSpellLevel == level; });
}

// Keeps one spell per node, the one of lowest level: levels 3, 1, 2 on a node leave level 1. The
// map is not cleared, so entries the caller left in it compete too.
void CDataTemplate::CollectRaceSpellNodes(SpellNodeMap& nodes, uint32_t race) const
{
    for (const auto& entry : m_SpellTemplate.GetIndex()) {
        const SpellTemplate* spell = entry.second;
        // Race 0 records serve every race, but only when they have a node; without one they count
        // only if race 0 itself is asked for.
        if (!(Same(spell->nRaceId, race) || (spell->nRaceId == 0 && spell->iNodeId != 0)))
            continue;
        // A reference into the map: a new node starts as null, and the assignment below writes
        // straight into its entry.
        const SpellTemplate*& stored = nodes[spell->iNodeId];
        // Strictly greater, so of two spells with equal level the one met first stays.
        if (!stored || stored->iSpellLevel > spell->iSpellLevel)
            stored = spell;
    }
}

std::u16string& CDataTemplate::GetCityName(std::u16string& out, int32_t cityId) const
{
    // Cleared before the search, so an unknown id returns empty text and not the caller's old
    // content.
    out.clear();
    if (const CityTemplate* city =
            FirstWhere(m_CityTemplate, [&](const CityTemplate& r) { return Same(r.nCityID, cityId); }))
        FieldToWide(city->szCityName, out);
    return out;
}

std::u16string& CDataTemplate::GetProvinceName(std::u16string& out, int32_t provinceId) const
{
    out.clear();
    if (const ProvinceTemplate* province = FirstWhere(
            m_ProvinceTemplate, [&](const ProvinceTemplate& r) { return Same(r.nProvinceID, provinceId); }))
        FieldToWide(province->szProvinceName, out);
    return out;
}

const ItemTemplate* CDataTemplate::GetItemTemplateBySpell(int32_t spellId) const
{
    return IndexWhere(m_ItemTemplate, [&](const ItemTemplate& r) { return r.iSpellObtain == spellId; });
}

const char* CDataTemplate::GetRandomLoadingTip() const
{
    const size_t n = m_LoadingTips.GetIndex().size();
    if (n == 0)
        return nullptr;
    // Seeded with the time in whole seconds at every call, as the game
    // always did: two calls within a second give the same tip.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // FILETIME counts 100-nanosecond units in two 32-bit halves; they are joined first, then
    // rebased to the Unix epoch and divided by 10,000,000 to get seconds.
    const uint64_t ticks = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    win_srand(static_cast<unsigned int>((ticks - KYV_FILETIME_UNIX_EPOCH) / 10000000ULL));
    // The number drawn is used as an index key, not a position, so the tips have to be keyed 0 to
    // n - 1. With 5 tips the draw is 0 to 4, and a key missing from that range gives null.
    const uint32_t key = static_cast<uint32_t>(win_rand()) % static_cast<uint32_t>(n);
    const LoadingTips* tip = m_LoadingTips.Find(key);
    return tip ? tip->szTip : nullptr;
}

// Start with *cursor at -1 and pass it back unchanged for each further record. Only the first call
// searches; later calls look just one position ahead, so a map's records must be adjacent. For
// maps 5, 7, 7, 5, asking for 7 gives positions 1 and 2, then null.
const MapNpcTemplate* CDataTemplate::FindNextMapNpc(uint32_t mapId, int32_t* cursor) const
{
    if (!cursor)
        return nullptr;
    const auto& list = m_MapNpcTemplate.GetList();
    // Signed 64-bit, so that the comparisons with a negative cursor below stay signed.
    const int64_t count = static_cast<int64_t>(list.size());
    if (*cursor == -1) {
        for (int64_t i = 0; i < count; ++i) {
            if (Same(list[i]->nMapID, mapId)) {
                *cursor = static_cast<int32_t>(i);
                return list[i];
            }
        }
        // The cursor is still -1 here, so the next call searches from the start again.
        return nullptr;
    }
    *cursor += 1;
    if (*cursor >= 0 && *cursor < count && Same(list[*cursor]->nMapID, mapId))
        return list[*cursor];
    return nullptr;
}

const ChatFaceTemplate* CDataTemplate::GetNextChatFace(int32_t* cursor) const
{
    if (!cursor)
        return nullptr;
    *cursor += 1;
    // The cursor moves before the read, so a walk starts from -1 to get position 0.
    return *cursor >= 0 ? m_ChatFaceTemplate.At(static_cast<size_t>(*cursor)) : nullptr;
}

int32_t CDataTemplate::CollectManufactures(RecordList<ManufactureTemplate>& out, int32_t page, int32_t nodeType,
                                           int32_t minLevel, int32_t endLevel) const
{
    // Swapping with an empty list drops the old entries and their storage too, which clear() need
    // not do.
    RecordList<ManufactureTemplate>().swap(out);
    for (const ManufactureTemplate* r : m_ManufactureTemplate.GetList()) {
        // minLevel is included and endLevel is not: 10 and 20 select levels 10 to 19.
        if (r->uManuPage == page && r->uNodeType == nodeType && r->iLevel >= minLevel && r->iLevel < endLevel)
            out.push_back(r);
    }
    // Stable, so records with the same iNodePos keep their file order.
    std::stable_sort(out.begin(), out.end(), [](const ManufactureTemplate* a, const ManufactureTemplate* b) {
        return a->iNodePos < b->iNodePos;
    });
    return static_cast<int32_t>(out.size());
}

const CDataTemplate::RecordList<OperateRule>& CDataTemplate::GetOperateRulesByState(uint32_t stateId) const
{
    // The first call groups the rules of all states in one pass. The flag then stops a second
    // pass, which would append every rule again.
    if (!m_bRulesByStateBuilt) {
        for (const OperateRule* rule : m_OperateRule.GetList())
            m_rulesByState[rule->nStateId].push_back(rule);
        m_bRulesByStateBuilt = true;
    }
    // find, not operator[], so asking for an unknown state adds no entry to the map; such states
    // share m_noRules.
    auto it = m_rulesByState.find(stateId);
    return it == m_rulesByState.end() ? m_noRules : it->second;
}

const CDataTemplate::RecordList<OperateRule>& CDataTemplate::GetOperateRulesByLimitType(uint32_t limitType) const
{
    auto it = m_rulesByLimitType.find(limitType);
    if (it != m_rulesByLimitType.end())
        return it->second;
    // Groups are built one limit type at a time, as asked for. The entry is created even if no
    // rule matches, so a repeated request for an unused type does not scan again.
    RecordList<OperateRule>& rules = m_rulesByLimitType[limitType];
    for (const OperateRule* rule : m_OperateRule.GetList())
        if (Same(rule->nLimitType, limitType))
            rules.push_back(rule);
    return rules;
}

namespace {

bool AlterationFits(const ItemAlterationTemplate& r, int32_t type, int32_t level)
{
    // Both bounds are inclusive, and a maximum of -1 means no upper limit: minimum 30 with maximum
    // -1 fits levels 30 and 200 but not 29.
    return r.uType == type && r.iMinLevel <= level && (r.iMaxLevel >= level || r.iMaxLevel == -1);
}

} // namespace

const ItemAlterationTemplate* CDataTemplate::FindItemAlteration(int32_t type, int32_t level) const
{
    return IndexWhere(m_ItemAlterationTemplate,
                      [&](const ItemAlterationTemplate& r) { return AlterationFits(r, type, level); });
}

const ItemAlterationTemplate* CDataTemplate::FindItemAlterationByProp(int32_t type, int32_t level,
                                                                      int32_t prePropId) const
{
    return IndexWhere(m_ItemAlterationTemplate, [&](const ItemAlterationTemplate& r) {
        return AlterationFits(r, type, level) && r.iPrePropId == prePropId;
    });
}

bool CDataTemplate::HasTitleOfLevel(uint32_t type, uint32_t level) const
{
    // A title at or above the level is enough: asking for 3 succeeds with a title of level 5.
    return FirstWhere(m_TitleTemplate,
                      [&](const TitleTemplate& r) { return Same(r.nType, type) && r.nLevel >= level; }) != nullptr;
}

float CDataTemplate::GetEquipFightFactor(uint32_t value) const
{
    const EquipFightTemplate* record = FirstWhere(m_EquipFightTemplate, [&](const EquipFightTemplate& r) {
        // Bounds are inclusive and compare as unsigned, so an upper bound of -1 becomes 4294967295
        // and admits every value from the lower bound up. Where ranges overlap, the earlier record
        // in the file wins.
        return static_cast<uint32_t>(r.ilowerBound) <= value && static_cast<uint32_t>(r.iupperBound) >= value;
    });
    return record ? record->fFactor : 0.0f;
}

const PartnerMoodTemplate* CDataTemplate::GetPartnerMoodByValue(int32_t moodValue) const
{
    return IndexWhere(m_PartnerMoodTemplate, [&](const PartnerMoodTemplate& r) {
        return r.iMoodRangeMin <= moodValue && r.iMoodRangeMax >= moodValue;
    });
}

const RefineTemplate* CDataTemplate::FindRefineTemplate(uint32_t itemType, uint32_t equipPlace, uint32_t quality,
                                                        uint32_t itemLevel) const
{
    return IndexWhere(m_RefineTemplate, [&](const RefineTemplate& r) {
        return Same(r.nItemType, itemType) && Same(r.nEquipLoc, equipPlace) && Same(r.nItemQuality, quality) &&
               Same(r.nItemLevel, itemLevel);
    });
}

// Appends to out without emptying it, unlike CollectManufactures; a caller that reuses a list must
// clear it first.
void CDataTemplate::CollectMallCatalogs(uint32_t mainType, RecordList<MallCatalog>& out) const
{
    for (const MallCatalog* r : m_MallCatalog.GetList())
        if (Same(r->nMainType, mainType))
            out.push_back(r);
}

const DirectMallTemplate* CDataTemplate::FindDirectMall(const char* panelName) const
{
    if (!panelName)
        return nullptr;
    const size_t length = std::strlen(panelName);
    return FirstWhere(m_DirectMallTemplate, [&](const DirectMallTemplate& r) {
        // Equal lengths are required first, which keeps memcmp inside the field and rules out
        // prefix matches: "Shop" does not find "ShopMain". Case matters.
        return FieldLength(r.szGUIName) == length && std::memcmp(r.szGUIName, panelName, length) == 0;
    });
}

const CDataTemplate::RecordList<DirectMallTemplate>& CDataTemplate::GetDirectMallList() const
{
    // Emptiness doubles as the "not copied yet" mark, so once filled the copy is not refreshed
    // from the table.
    if (m_directMallList.empty())
        m_directMallList = m_DirectMallTemplate.GetList();
    return m_directMallList;
}

const GrowAssist* CDataTemplate::FindGrowAssist(uint32_t topic, uint32_t level) const
{
    // Both level limits are inclusive; if ranges of one topic overlap, the first in file order is
    // returned.
    return FirstWhere(m_GrowAssist, [&](const GrowAssist& r) {
        return Same(r.nTopicId, topic) && r.nReqMinLv <= level && r.nReqMaxLv >= level;
    });
}
