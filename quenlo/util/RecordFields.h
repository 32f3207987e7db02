// By-index access to the numbered field groups of data-table records
// (nRewardItemId1 ... nRewardItemId6 and the like), and two constant tables
// of the client. An index outside an accessor's range reads nothing: 0, or
// null for a text.
#pragma once

#include <cstdint>

struct NobleTemplate;
struct QuestData;
struct CircleQuestData;
struct GuideTemplate;
struct ActivityTypeTemplate;
struct EquipAttrTemplate;
struct SuiteTemplate;
struct ItemAlterationTemplate;
struct GuideLabel;

// NobleTemplate, index 0-4 for group 1-5.
uint32_t GetNoblePrivilegeInheritType(const NobleTemplate& record, uint32_t index);
uint32_t GetNoblePrivilegeType(const NobleTemplate& record, uint32_t index);
uint32_t GetNoblePrivilegeId(const NobleTemplate& record, uint32_t index);
uint32_t GetNoblePrivilegeParam(const NobleTemplate& record, uint32_t index);

// QuestData, index 0-5 for group 1-6 (the check accessors use the index's low byte).
int32_t GetQuestCheckType(const QuestData& record, uint32_t index);
int32_t GetQuestCheckCount(const QuestData& record, uint32_t index);
int32_t GetQuestCheckPathId(const QuestData& record, uint32_t index);
const char* GetQuestCheckDesc(const QuestData& record, uint32_t index);
uint32_t GetQuestRewardItemId(const QuestData& record, uint32_t index);
int32_t GetQuestRewardItemCount(const QuestData& record, uint32_t index);
uint32_t GetQuestChoiceItemId(const QuestData& record, uint32_t index);
int32_t GetQuestChoiceItemCount(const QuestData& record, uint32_t index);
// How many of the six choice items are set.
int CountQuestChoiceItems(const QuestData& record);

// CircleQuestData, index 0-5.
uint32_t GetCircleQuestRewardItemId(const CircleQuestData& record, uint32_t index);
int32_t GetCircleQuestRewardItemCount(const CircleQuestData& record, uint32_t index);

// GuideTemplate, index 1-4 for group 1-4.
uint32_t GetGuideRewardItemId(const GuideTemplate& record, uint32_t index);
int32_t GetGuideRewardItemCount(const GuideTemplate& record, uint32_t index);
int32_t GetGuideRewardItemPicture(const GuideTemplate& record, uint32_t index);

// ActivityTypeTemplate, index 0-9.
uint32_t GetActivityRewardItemId(const ActivityTypeTemplate& record, uint32_t index);

// EquipAttrTemplate, index 0-2 for A, B, C.
int32_t GetEquipAttrType(const EquipAttrTemplate& record, uint32_t index);
float GetEquipAttrValue(const EquipAttrTemplate& record, uint32_t index);

// SuiteTemplate: part ids by index 0-7; the bonus for n + 1 worn parts by
// index n of 1-7 (0 gives null / 0).
int32_t GetSuitePartId(const SuiteTemplate& record, uint32_t index);
const char* GetSuiteBonusDesc(const SuiteTemplate& record, uint32_t index);
int32_t GetExtraAttrId(const SuiteTemplate& record, uint32_t index);
int32_t GetExtraAttrValue(const SuiteTemplate& record, uint32_t index);

// ItemAlterationTemplate, index 1-4.
float GetAlterationSuccessRate(const ItemAlterationTemplate& record, uint32_t index);

// GuideLabel, index 0-2 for A, B, C.
int32_t GetGuideFinishType(const GuideLabel& record, uint32_t index);
int32_t GetGuideFinishParam(const GuideLabel& record, uint32_t index);
const char* GetGuideFinishText(const GuideLabel& record, uint32_t index);

// Talisman levels: the rate (levels above 10 count as 10) and the value
// (levels 1 to 9, else 0).
float GetTalismanLevelRate(uint32_t level);
int32_t GetTalismanLevelValue(uint32_t level);
// Grades 1 to 9: 0, 3000, 5000, 7000, 10000, 15000, 20000, 25000, 30000; else 0.
int32_t GetGradeDuration(uint32_t grade);

// The same tables under the names the windows use.
inline float GetTalismanGradeRate(uint32_t grade) { return GetTalismanLevelRate(grade); }
inline int32_t GetTalismanGradeBonus(uint32_t grade) { return GetTalismanLevelValue(grade); }
inline int32_t GetAvatarSynthCost(uint32_t grade) { return GetGradeDuration(grade); }
