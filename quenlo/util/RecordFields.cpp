// The numbered groups of each record: per accessor, the group members in
// index order.
#include "RecordFields.h"

#include <DataRecords.h>

#include <cstddef>
#include <type_traits>

namespace {

// The member for index - first; 0 (or null for a text) outside the table.
template <typename Record, typename Member, size_t N>
auto Pick(const Record& record, Member Record::*const (&members)[N], uint32_t index, uint32_t first)
{
    using Result = std::conditional_t<std::is_array_v<Member>, const char*, Member>;
    // The result is a value-initialised Result, so a caller cannot tell a refused index from a
    // stored zero. With first 1 and four members, index 0 fails the first test, index 4 gives
    // offset 3 and reads the last member, and index 5 gives offset 4 and is refused. The first
    // test runs before the unsigned subtraction, so the offset never wraps.
    if (index < first || index - first >= N)
        return Result{};
    // A character array decays here to a pointer into the record itself, so such a text is valid
    // only as long as the record is. Numbers are returned as copies.
    return static_cast<Result>(record.*members[index - first]);
}

} // namespace

// The four privilege accessors share one numbering: the same index in each of them reads fields of
// the same group, so a caller can walk the groups with one loop.
uint32_t GetNoblePrivilegeInheritType(const NobleTemplate& record, uint32_t index)
{
    // Position in the list is the whole mapping from index to field, so the order must not change.
    // Pick deduces the bound from the list's length, so an added member extends the range by
    // itself.
    static constexpr uint32_t NobleTemplate::*const kMembers[] = {
        &NobleTemplate::nPrvlgInhrtType1,
        &NobleTemplate::nPrvlgInhrtType2,
        &NobleTemplate::nPrvlgInhrtType3,
        &NobleTemplate::nPrvlgInhrtType4,
        &NobleTemplate::nPrvlgInhrtType5};
    return Pick(record, kMembers, index, 0);
}

// Index 0 reads nPrvlgType1 and index 4 reads nPrvlgType5; index 5 already gives 0.
uint32_t GetNoblePrivilegeType(const NobleTemplate& record, uint32_t index)
{
    static constexpr uint32_t NobleTemplate::*const kMembers[] = {
        &NobleTemplate::nPrvlgType1,
        &NobleTemplate::nPrvlgType2,
        &NobleTemplate::nPrvlgType3,
        &NobleTemplate::nPrvlgType4,
        &NobleTemplate::nPrvlgType5};
    return Pick(record, kMembers, index, 0);
}

// Gives the id of the group whose type GetNoblePrivilegeType returns for the same index.
uint32_t GetNoblePrivilegeId(const NobleTemplate& record, uint32_t index)
{
    static constexpr uint32_t NobleTemplate::*const kMembers[] = {
        &NobleTemplate::nPrvlgId1,
        &NobleTemplate::nPrvlgId2,
        &NobleTemplate::nPrvlgId3,
        &NobleTemplate::nPrvlgId4,
        &NobleTemplate::nPrvlgId5};
    return Pick(record, kMembers, index, 0);
}

// The fields carry no privilege prefix, but they are numbered like the other three groups, so
// index 2 gives nParam3 beside nPrvlgId3.
uint32_t GetNoblePrivilegeParam(const NobleTemplate& record, uint32_t index)
{
    static constexpr uint32_t NobleTemplate::*const kMembers[] = {
        &NobleTemplate::nParam1,
        &NobleTemplate::nParam2,
        &NobleTemplate::nParam3,
        &NobleTemplate::nParam4,
        &NobleTemplate::nParam5};
    return Pick(record, kMembers, index, 0);
}

// The four check accessors must mask the index alike, or one index would pair the type of one
// check with the count, path or text of another.
int32_t GetQuestCheckType(const QuestData& record, uint32_t index)
{
    static constexpr int32_t QuestData::*const kMembers[] = {
        &QuestData::iCheckType1,
        &QuestData::iCheckType2,
        &QuestData::iCheckType3,
        &QuestData::iCheckType4,
        &QuestData::iCheckType5,
        &QuestData::iCheckType6};
    // The mask runs before the range test, so 256 becomes 0 and reads group 1, while 262 becomes 6
    // and gives 0. The reward and choice accessors do not mask and refuse both.
    return Pick(record, kMembers, index & 0xFF, 0);
}

// Belongs to the check that GetQuestCheckType reports for the same index.
int32_t GetQuestCheckCount(const QuestData& record, uint32_t index)
{
    static constexpr int32_t QuestData::*const kMembers[] = {
        &QuestData::iCheckCount1,
        &QuestData::iCheckCount2,
        &QuestData::iCheckCount3,
        &QuestData::iCheckCount4,
        &QuestData::iCheckCount5,
        &QuestData::iCheckCount6};
    return Pick(record, kMembers, index & 0xFF, 0);
}

// Follows the numbering of the other check accessors, low byte included: index 0x0105 reads
// iCheckPathId6.
int32_t GetQuestCheckPathId(const QuestData& record, uint32_t index)
{
    static constexpr int32_t QuestData::*const kMembers[] = {
        &QuestData::iCheckPathId1,
        &QuestData::iCheckPathId2,
        &QuestData::iCheckPathId3,
        &QuestData::iCheckPathId4,
        &QuestData::iCheckPathId5,
        &QuestData::iCheckPathId6};
    return Pick(record, kMembers, index & 0xFF, 0);
}

// For an index whose low byte is above 5 the text is null rather than empty, so a caller has to
// test it before using it as a string.
const char* GetQuestCheckDesc(const QuestData& record, uint32_t index)
{
    // The element type is taken from the first description, so all six must be declared with
    // exactly the same type, array size included; otherwise the table does not compile.
    static constexpr decltype(QuestData::szCheckDesc1) QuestData::*const kMembers[] = {
        &QuestData::szCheckDesc1,
        &QuestData::szCheckDesc2,
        &QuestData::szCheckDesc3,
        &QuestData::szCheckDesc4,
        &QuestData::szCheckDesc5,
        &QuestData::szCheckDesc6};
    return Pick(record, kMembers, index & 0xFF, 0);
}

// The index is used whole here, so anything above 5 gives 0. Ids and counts are separate lists
// joined only by the index.
uint32_t GetQuestRewardItemId(const QuestData& record, uint32_t index)
{
    static constexpr uint32_t QuestData::*const kMembers[] = {
        &QuestData::nRewardItemId1,
        &QuestData::nRewardItemId2,
        &QuestData::nRewardItemId3,
        &QuestData::nRewardItemId4,
        &QuestData::nRewardItemId5,
        &QuestData::nRewardItemId6};
    return Pick(record, kMembers, index, 0);
}

// The amount for the item at the same index of GetQuestRewardItemId.
int32_t GetQuestRewardItemCount(const QuestData& record, uint32_t index)
{
    static constexpr int32_t QuestData::*const kMembers[] = {
        &QuestData::iRewardItemCount1,
        &QuestData::iRewardItemCount2,
        &QuestData::iRewardItemCount3,
        &QuestData::iRewardItemCount4,
        &QuestData::iRewardItemCount5,
        &QuestData::iRewardItemCount6};
    return Pick(record, kMembers, index, 0);
}

// The choice items are a list of their own beside the reward items: index 0 here reads
// nRewardChoiceItemId1, not nRewardItemId1. CountQuestChoiceItems relies on 0 meaning that a slot
// is not set.
uint32_t GetQuestChoiceItemId(const QuestData& record, uint32_t index)
{
    static constexpr uint32_t QuestData::*const kMembers[] = {
        &QuestData::nRewardChoiceItemId1,
        &QuestData::nRewardChoiceItemId2,
        &QuestData::nRewardChoiceItemId3,
        &QuestData::nRewardChoiceItemId4,
        &QuestData::nRewardChoiceItemId5,
        &QuestData::nRewardChoiceItemId6};
    return Pick(record, kMembers, index, 0);
}

// Pairs with GetQuestChoiceItemId by index; CountQuestChoiceItems does not look at this amount.
int32_t GetQuestChoiceItemCount(const QuestData& record, uint32_t index)
{
    static constexpr int32_t QuestData::*const kMembers[] = {
        &QuestData::iRewardChoiceItemCount1,
        &QuestData::iRewardChoiceItemCount2,
        &QuestData::iRewardChoiceItemCount3,
        &QuestData::iRewardChoiceItemCount4,
        &QuestData::iRewardChoiceItemCount5,
        &QuestData::iRewardChoiceItemCount6};
    return Pick(record, kMembers, index, 0);
}

// Same numbering as GetQuestRewardItemId, on a different record type: index 5 reads the sixth id
// and index 6 gives 0.
uint32_t GetCircleQuestRewardItemId(const CircleQuestData& record, uint32_t index)
{
    static constexpr uint32_t CircleQuestData::*const kMembers[] = {
        &CircleQuestData::nRewardItemId1,
        &CircleQuestData::nRewardItemId2,
        &CircleQuestData::nRewardItemId3,
        &CircleQuestData::nRewardItemId4,
        &CircleQuestData::nRewardItemId5,
        &CircleQuestData::nRewardItemId6};
    return Pick(record, kMembers, index, 0);
}

// The amount for the id at the same index of GetCircleQuestRewardItemId.
int32_t GetCircleQuestRewardItemCount(const CircleQuestData& record, uint32_t index)
{
    static constexpr int32_t CircleQuestData::*const kMembers[] = {
        &CircleQuestData::iRewardItemCount1,
        &CircleQuestData::iRewardItemCount2,
        &CircleQuestData::iRewardItemCount3,
        &CircleQuestData::iRewardItemCount4,
        &CircleQuestData::iRewardItemCount5,
        &CircleQuestData::iRewardItemCount6};
    return Pick(record, kMembers, index, 0);
}

// The three guide reward accessors count from 1, unlike the quest ones, so a loop from 0 would get
// 0 first and miss the fourth item.
uint32_t GetGuideRewardItemId(const GuideTemplate& record, uint32_t index)
{
    static constexpr uint32_t GuideTemplate::*const kMembers[] = {
        &GuideTemplate::nRewardItemId1,
        &GuideTemplate::nRewardItemId2,
        &GuideTemplate::nRewardItemId3,
        &GuideTemplate::nRewardItemId4};
    // The last argument makes index 1 the first entry: index 3 becomes offset 2 and reads
    // nRewardItemId3.
    return Pick(record, kMembers, index, 1);
}

// Takes the same 1 to 4 index as GetGuideRewardItemId, so one loop variable serves both.
int32_t GetGuideRewardItemCount(const GuideTemplate& record, uint32_t index)
{
    static constexpr int32_t GuideTemplate::*const kMembers[] = {
        &GuideTemplate::iRewardItemCount1,
        &GuideTemplate::iRewardItemCount2,
        &GuideTemplate::iRewardItemCount3,
        &GuideTemplate::iRewardItemCount4};
    return Pick(record, kMembers, index, 1);
}

// The third field of a guide reward, under the index of its id and count; index 0 gives 0 here
// too.
int32_t GetGuideRewardItemPicture(const GuideTemplate& record, uint32_t index)
{
    static constexpr int32_t GuideTemplate::*const kMembers[] = {
        &GuideTemplate::iRewardItemPicture1,
        &GuideTemplate::iRewardItemPicture2,
        &GuideTemplate::iRewardItemPicture3,
        &GuideTemplate::iRewardItemPicture4};
    return Pick(record, kMembers, index, 1);
}

// Ten ids, from index 0 for nRewardItemId1 to index 9 for nRewardItemId10.
uint32_t GetActivityRewardItemId(const ActivityTypeTemplate& record, uint32_t index)
{
    static constexpr uint32_t ActivityTypeTemplate::*const kMembers[] = {
        &ActivityTypeTemplate::nRewardItemId1,
        &ActivityTypeTemplate::nRewardItemId2,
        &ActivityTypeTemplate::nRewardItemId3,
        &ActivityTypeTemplate::nRewardItemId4,
        &ActivityTypeTemplate::nRewardItemId5,
        &ActivityTypeTemplate::nRewardItemId6,
        &ActivityTypeTemplate::nRewardItemId7,
        &ActivityTypeTemplate::nRewardItemId8,
        &ActivityTypeTemplate::nRewardItemId9,
        &ActivityTypeTemplate::nRewardItemId10};
    return Pick(record, kMembers, index, 0);
}

// Letters take the place of numbers in these fields: index 0 is A, 1 is B and 2 is C. The type
// says how to read the value at the same index.
int32_t GetEquipAttrType(const EquipAttrTemplate& record, uint32_t index)
{
    static constexpr int32_t EquipAttrTemplate::*const kMembers[] = {
        &EquipAttrTemplate::iAttrTypeA,
        &EquipAttrTemplate::iAttrTypeB,
        &EquipAttrTemplate::iAttrTypeC};
    return Pick(record, kMembers, index, 0);
}

// Index 1 gives fAttrValB, which goes with iAttrTypeB; outside the three entries the value is 0.0.
float GetEquipAttrValue(const EquipAttrTemplate& record, uint32_t index)
{
    static constexpr float EquipAttrTemplate::*const kMembers[] = {
        &EquipAttrTemplate::fAttrValA,
        &EquipAttrTemplate::fAttrValB,
        &EquipAttrTemplate::fAttrValC};
    return Pick(record, kMembers, index, 0);
}

// Counts from 0, while the bonus accessors of the same record count from 1, so one index must not
// be passed to both: 1 means the second part here, but the bonus for two parts there.
int32_t GetSuitePartId(const SuiteTemplate& record, uint32_t index)
{
    static constexpr int32_t SuiteTemplate::*const kMembers[] = {
        &SuiteTemplate::suitePart1Id,
        &SuiteTemplate::suitePart2Id,
        &SuiteTemplate::suitePart3Id,
        &SuiteTemplate::suitePart4Id,
        &SuiteTemplate::suitePart5Id,
        &SuiteTemplate::suitePart6Id,
        &SuiteTemplate::suitePart7Id,
        &SuiteTemplate::suitePart8Id};
    return Pick(record, kMembers, index, 0);
}

// The index is one less than the number of parts: for four worn parts a caller passes 3, which
// becomes offset 2 and reads szDesc4Parts.
const char* GetSuiteBonusDesc(const SuiteTemplate& record, uint32_t index)
{
    static constexpr decltype(SuiteTemplate::szDesc2Parts) SuiteTemplate::*const kMembers[] = {
        &SuiteTemplate::szDesc2Parts,
        &SuiteTemplate::szDesc3Parts,
        &SuiteTemplate::szDesc4Parts,
        &SuiteTemplate::szDesc5Parts,
        &SuiteTemplate::szDesc6Parts,
        &SuiteTemplate::szDesc7Parts,
        &SuiteTemplate::szDesc8Parts};
    return Pick(record, kMembers, index, 1);
}

// Reads the attribute that goes with the bonus text at the same index, so four worn parts again
// mean index 3, and eType4Parts.
int32_t GetExtraAttrId(const SuiteTemplate& record, uint32_t index)
{
    static constexpr int32_t SuiteTemplate::*const kMembers[] = {
        &SuiteTemplate::eType2Parts,
        &SuiteTemplate::eType3Parts,
        &SuiteTemplate::eType4Parts,
        &SuiteTemplate::eType5Parts,
        &SuiteTemplate::eType6Parts,
        &SuiteTemplate::eType7Parts,
        &SuiteTemplate::eType8Parts};
    return Pick(record, kMembers, index, 1);
}

// The amount for the attribute that GetExtraAttrId gives at the same index; 8 is past the last
// entry and gives 0.
int32_t GetExtraAttrValue(const SuiteTemplate& record, uint32_t index)
{
    static constexpr int32_t SuiteTemplate::*const kMembers[] = {
        &SuiteTemplate::eVal2Parts,
        &SuiteTemplate::eVal3Parts,
        &SuiteTemplate::eVal4Parts,
        &SuiteTemplate::eVal5Parts,
        &SuiteTemplate::eVal6Parts,
        &SuiteTemplate::eVal7Parts,
        &SuiteTemplate::eVal8Parts};
    return Pick(record, kMembers, index, 1);
}

// Index 1 reads fSucceedPro1 and index 4 reads fSucceedPro4; 0 and 5 both give 0.0, the same as a
// stored rate of zero.
float GetAlterationSuccessRate(const ItemAlterationTemplate& record, uint32_t index)
{
    static constexpr float ItemAlterationTemplate::*const kMembers[] = {
        &ItemAlterationTemplate::fSucceedPro1,
        &ItemAlterationTemplate::fSucceedPro2,
        &ItemAlterationTemplate::fSucceedPro3,
        &ItemAlterationTemplate::fSucceedPro4};
    return Pick(record, kMembers, index, 1);
}

// The type, number and text of one finish condition share an index, 0 for A to 2 for C.
int32_t GetGuideFinishType(const GuideLabel& record, uint32_t index)
{
    static constexpr int32_t GuideLabel::*const kMembers[] = {
        &GuideLabel::iFinishTypeA,
        &GuideLabel::iFinishTypeB,
        &GuideLabel::iFinishTypeC};
    return Pick(record, kMembers, index, 0);
}

// The numeric parameter, from the iFinish fields; the textual one of the same condition comes from
// GetGuideFinishText.
int32_t GetGuideFinishParam(const GuideLabel& record, uint32_t index)
{
    static constexpr int32_t GuideLabel::*const kMembers[] = {
        &GuideLabel::iFinishAParam,
        &GuideLabel::iFinishBParam,
        &GuideLabel::iFinishCParam};
    return Pick(record, kMembers, index, 0);
}

// Reads the sz fields, whose names otherwise match the numeric ones. Index 3 or more gives null,
// not an empty text.
const char* GetGuideFinishText(const GuideLabel& record, uint32_t index)
{
    static constexpr decltype(GuideLabel::szFinishAParam) GuideLabel::*const kMembers[] = {
        &GuideLabel::szFinishAParam,
        &GuideLabel::szFinishBParam,
        &GuideLabel::szFinishCParam};
    return Pick(record, kMembers, index, 0);
}

// Set slots need not be adjacent: ids 5, 0, 7, 0, 0, 0 give 2 although the second item sits at
// index 2. The result is therefore no bound for a loop over the slots.
int CountQuestChoiceItems(const QuestData& record)
{
    int count = 0;
    for (uint32_t i = 0; i < 6; ++i)
        if (GetQuestChoiceItemId(record, i) != 0)
            ++count;
    return count;
}

namespace {
// All three tables are indexed by the level or grade itself, and row 0 is a filler that keeps it
// so. Removing it would shift every row.
const int32_t kTalismanLevelValue[11] = {0, 0, 1, 2, 4, 7, 12, 18, 28, 40, 55};
const float kTalismanLevelRate[11] = {0.0f, 0.0f, 0.036f, 0.073f, 0.111f, 0.15f, 0.191f, 0.234f, 0.278f, 0.323f, 0.37f};
const int32_t kGradeDuration[10] = {0, 0, 3000, 5000, 7000, 10000, 15000, 20000, 25000, 30000};
} // namespace

// Level 0 returns before the table is read, and level 1 gives 0.0 from its row. Level 15 is
// clamped to 10 and gives 0.37.
float GetTalismanLevelRate(uint32_t level)
{
    if (level == 0)
        return 0.0f;
    return kTalismanLevelRate[level > 10 ? 10 : level];
}

// Unlike the rate, the value is not clamped: level 9 gives 40, but level 10 and above give 0.
int32_t GetTalismanLevelValue(uint32_t level)
{
    // The row of level 10 is read only for its rate.
    return (level >= 1 && level <= 9) ? kTalismanLevelValue[level] : 0;
}

// Grade 3 gives 5000 and grade 9 gives 30000. Grade 1 gives 0 from its row, the same result as a
// grade out of range.
int32_t GetGradeDuration(uint32_t grade) { return (grade >= 1 && grade <= 9) ? kGradeDuration[grade] : 0; }
