// The rich-text markup of everything the game says about a quest: titles,
// descriptions, goals with their progress, awards, the conversation page,
// the quest log's information and search pages and the tracker's entries.
// Free functions without state; the guide's quit lists, the tooltips and the
// activity windows share the award and goal writers.
//
// Stream writers append to the caller's text and open no document unless
// they say so. Data-table texts are markup already and go in as they are;
// string-table texts are looked up and converted to UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ActivityTypeTemplate;
struct CircleQuestData;
struct ConsumeTemplate;
struct GuideTemplate;
struct QuestData;
struct QuestEntry;
struct SpellTemplate;

// Colour styles of the quest texts.
enum EQuestColorStyle : int32_t {
    kQuestColorTitle = 1100,
    kQuestColorHighlight = 1101,
    kQuestColorLabel = 1104,
    kQuestColorGoalFailed = 1108,
    kQuestColorGoalRunning = 1109,
    kQuestColorGoalDone = 1110,
    kQuestColorCircleTitle = 1111,
    kQuestColorMoney = 1242,
    kQuestColorHonor = 1243,
    kQuestColorExp = 1244,
    kQuestColorRenown = 1280,
    kQuestColorFizz = 1282,
};

// Font styles of the quest texts.
enum EQuestFontStyle : int32_t {
    kQuestFontTitle = 1000,
    kQuestFontHighlight = 1001,
    kQuestFontGoal = 1003,
    kQuestFontColored = 1004,
    kQuestFontCircleTitle = 1027,
    kQuestFontCommonQuit = 1028,
    kQuestFontDefault = 10000,
};

// Picture ids of the award images.
enum EQuestAwardPicture : int32_t {
    kQuestPictureGold = 1000098,
    kQuestPictureSilver = 1000099,
    kQuestPictureGoldTicket = 1000100,
    kQuestPictureSilverTicket = 1000101,
    kQuestPictureFizz = 1000487,
    kQuestPictureExp = 1000488,
    kQuestPictureRenown = 1000489,
    kQuestPictureHonor = 1000490,
};

// Background styles of the tracker's buttons.
constexpr int32_t kQuestTrackSelectorStyle = 2290;
constexpr int32_t kQuestFlyButtonStyle = 1000412;
constexpr int32_t kQuestTeamFindButtonStyle = 1000420;

// Link customdata in quest texts: an auto path to the KeyWord of the link id,
// a quest query choice; anything else is a conversation command.
constexpr int32_t kQuestLinkAutoPath = 1;
constexpr int32_t kQuestLinkQuery = 2;

// One tracker entry: a quest id (title) or a goal's path id, and its markup.
struct TrackTextEntry {
    uint32_t nKey = 0;
    std::string strText;
};

// The goal words of a quest record: {goal type, -, count, goal state}.
int32_t GetQuestGoalType(const QuestEntry& quest, int goal);
int32_t GetQuestGoalCount(const QuestEntry& quest, int goal);
int32_t GetQuestGoalState(const QuestEntry& quest, int goal);

// --- Small texts and predicates ---------------------------------------------

bool IsCountedGoalType(int32_t goalType);
// The quest variables #name#, #level#, #sex# and #race# replaced; empty when
// the player's character data is missing.
std::string ExpandQuestText(const std::string& text);
std::string MakeQuestTitle(const std::string& text);
std::string MakeQuestHighlight(const std::string& text);
std::string MakeQuestColoredText(const std::string& text, int32_t colourStyle);
std::string MakeLabelValueText(const std::u16string& label, const std::u16string& value);
// Empty for an ordinary quest.
std::string MakeCircleQuestTitle(const QuestEntry& quest);
std::u16string GetQuestCategoryTitle(int32_t category);
std::u16string GetQuestStateSuffix(int32_t questState);
// Plain text, not an element.
void WriteGoalStateMark(std::string& out, int32_t goalState);
// 0 for a state without colour.
int32_t GetGoalStateColor(int32_t goalState);
uint32_t GetRequirementColor(bool met);
bool HasQuestGoals(const QuestData& quest);
bool HasGoalPath(const QuestEntry& quest);
bool HasChoiceReward(uint32_t questId);
// The KeyWord the quest's auto path goes to; 0 without goals.
int32_t GetQuestRoutePathId(const QuestEntry& quest);

// --- Stream writers ------------------------------------------------------------

void WriteRewardItemIcon(std::string& out, uint32_t item, int32_t count, int32_t iconId);
void WriteChoiceItemIcon(std::string& out, uint32_t item, int32_t count, int32_t index);
void WriteDisplayItemIcon(std::string& out, uint32_t item, int32_t count, int32_t iconId);
void WriteRichImageIfSet(std::string& out, int32_t pictureId);
void WriteBlanks(std::string& out, int32_t count);
void WriteItemDescription(std::string& out, uint32_t rewardId);
void WriteAwardValueLine(std::string& out, int32_t value, const std::u16string& label);
void WriteAwardValueInline(std::string& out, int32_t value, const std::u16string& label);
void WriteFormulaValueLine(std::string& out, const char* key, int32_t value, bool useFormula);
void WriteFundsLine(std::string& out, const char* key, int32_t amount, bool useFormula);
void WriteImageValueLine(std::string& out, int32_t value, int32_t pictureId, int32_t colourStyle, bool useFormula);
void WriteRenownImageLine(std::string& out, int32_t renownId, int32_t value);
void WriteRenownAwardLine(std::string& out, int32_t renownId, int32_t value);
void WriteRenownAwardInline(std::string& out, int32_t renownId, int32_t value);
void WriteTitleAwardLine(std::string& out, int32_t titleId);
void WriteTitleAwardInline(std::string& out, int32_t titleId);
void WriteClanBoomLine(std::string& out, int32_t value);
void WriteGuildBoomLine(std::string& out, int32_t value);
void WriteGoalLine(std::string& out, int32_t goalType, const std::string& text, int32_t count, int32_t total,
                   int32_t previousState, int32_t state, int32_t checkLogic);
void WriteQuestGoalsPreview(std::string& out, const QuestData& quest);
void WriteQuestGoals(std::string& out, const QuestEntry& quest);
void WriteQuestAwards(std::string& out, const QuestData& quest);
void WriteCircleQuestAwards(std::string& out, const CircleQuestData& quest);
void WriteFirstQuitAwards(std::string& out, const GuideTemplate& guide);
void WriteCommonQuitAwards(std::string& out, const GuideTemplate& guide);
// The whole page, then {7, INLMSG_C2C_QUEST_COMPLETE or _ACCEPT, quest id}
// to the client itself; nothing for an unknown quest.
void WriteTalkQuestPage(std::string& out, uint32_t questId, bool summary);
void WriteQuestSearchText(std::string& out, const QuestData& quest);
void WriteQuestInfoText(std::string& out, const QuestEntry* quest);
void WriteRequirementLine(std::string& out, const std::u16string& requirement, bool met);
void WriteSpellTipLine(std::string& out, const SpellTemplate& spell);
// What learning a spell costs, for the tooltips: a consume record as its
// item's name and count, white when the player meets it and red otherwise
// (nothing for a record without an item), and the spell to learn first as
// its tip line.
void WriteConsumeParagraph(const ConsumeTemplate& consume, std::string& out);
void WriteSpellRequirementParagraph(const SpellTemplate& spell, std::string& out);

// --- Returned texts and lists ----------------------------------------------------

std::string MakeActivityRewardIcons(const ActivityTypeTemplate* activity);
inline std::string MakeActivityRewardIcons(const ActivityTypeTemplate& activity)
{
    return MakeActivityRewardIcons(&activity);
}
std::string MakeTrackGoalText(const QuestEntry& quest, int goal);
void AddTrackQuestEntries(const QuestEntry& quest, std::vector<TrackTextEntry>& entries);
void AddTrackGoalEntries(const QuestEntry& quest, std::vector<TrackTextEntry>& entries);
// Middle-screen messages for the goals that changed between the previous
// block and the record; true when a changed goal's new state is not -1.
// The blocks are the 128-byte quest records of a quest update.
bool AnnounceGoalProgress(const QuestEntry& quest, const uint8_t* newBlock, const uint8_t* previousBlock);
