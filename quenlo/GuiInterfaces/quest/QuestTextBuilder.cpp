/*
 * Turns quest, circle-quest, guide, spell and item records into the rich-text markup shown by the
 * quest log, quest search, talk pages, award texts and the tracker. The page writers append to a
 * caller's string, building it from small element makers wrapped in numbered markup pairs, so each
 * opened pair has to be closed in order. Fixed data comes from the template records, while goal
 * counts and states come from the live QuestEntry, which reaches its record through pQuestData.
 * The text depends on shared managers for strings, colours, formulas, the player and templates,
 * and most lines are dropped when the record they need is absent. Two functions do more than build
 * text: the talk page notifies the shell, and the goal progress check posts prompt messages.
 */
#include "QuestTextBuilder.h"

#include <DataRecords.h>

#include <cmath>
#include <cstring>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "DlgMiddlePrompt.h"
#include "Formula.h"
#include "GuiTextFormats.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "MissionManage.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SkillSlotFunctions.h"
#include "SpellSpec.h"

namespace {

// Colours carry alpha in the top byte, then red, green and blue, so 0xFFFF0000 is opaque red.
constexpr uint32_t kQuestWhite = 0xFFFFFFFFu;
constexpr uint32_t kQuestRed = 0xFFFF0000u;
constexpr uint32_t kFirstQuitBriefColour = 0xFFFFE03Du;
constexpr uint32_t kFirstQuitHeadingColour = 0xFFE81320u;
constexpr uint32_t kCommonQuitHeadingColour = 0xFF38FF45u;
constexpr uint32_t kAcceptNpcLinkColour = 0xFF8080FFu;
constexpr int32_t kCircleCategory = 5;
// Has to match both the switch in QuestGoalFieldsOf and the length of stChecks. Raised on its own,
// it would make the switch return the sixth goal again for the extra indexes.
constexpr int kGoalCount = 6;

// The markup writers set their output to one element; these append it.
template <typename Write, typename... Args>
void AppendRich(std::string& out, Write write, const Args&... args)
{
    std::string element;
    write(element, args...);
    out += element;
}
void AppendRichString(std::string& out, int32_t rdat, const char* text, uint32_t colour, int32_t font)
{
    AppendRich(out, &WriteRichString, rdat, text, colour, font);
}
void AppendRichLink(std::string& out, int32_t rdat, const char* text, const char* id, uint32_t colour, int32_t font,
                    int32_t customData)
{
    AppendRich(out, &WriteRichLink, rdat, text, id, colour, font, customData);
}
void AppendRichIcon(std::string& out, int32_t rdat, int32_t id, int32_t type, int32_t item, int32_t sum)
{
    AppendRich(out, &WriteRichIcon, rdat, id, type, item, sum);
}
void AppendRichImage(std::string& out, int32_t rdat, int32_t id, int32_t width, int32_t height)
{
    AppendRich(out, &WriteRichImage, rdat, id, width, height);
}
void AppendRichRadioBtn(std::string& out, int32_t rdat, int32_t id, int32_t type, int32_t bgStyle, int32_t width,
                        int32_t height, const char* caption, const char* hint)
{
    AppendRich(out, &WriteRichRadioBtn, rdat, id, type, bgStyle, width, height, caption, hint);
}

// A record's text field up to its terminator, never past the field.
template <size_t N>
std::string QuestField(const char (&text)[N])
{
    return std::string(text, strnlen(text, N));
}

// The string table and the money formatter hand out UTF-16, while markup is assembled as UTF-8, so
// their texts pass through here before being joined.
std::string QuestUtf8(const std::u16string& text)
{
    std::string out;
    KyvWideToUtf8(text.data(), text.size(), out);
    return out;
}

std::string QuestKeyText(const char* key) { return QuestUtf8(GetHUDString(key)); }

// Maps a style number to the colour the markup writers take. Without the HUD resources the text
// falls back to white instead of failing.
uint32_t QuestStyleColour(int32_t style)
{
    const CHUDRes* res = GetHUDRes();
    return res ? res->GetColor(style) : kQuestWhite;
}

// One string element with the text as given. Placeholders such as #name# stay untouched here; the
// MakeQuest... functions add that expansion.
std::string QuestString(const std::string& text, uint32_t colour, int32_t font)
{
    std::string out;
    AppendRichString(out, 0, text.c_str(), colour, font);
    return out;
}

// A pair of kind 2 holds one paragraph. Writers that put a paragraph together piece by piece open
// and close the same kind by hand.
std::string QuestParagraph(const std::string& body) { return GetRichMarkupOpen(2) + body + GetRichMarkupClose(2); }

void QuestReplaceEvery(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text matches at each position, so the loop below would keep inserting
    // without end.
    if (from.empty())
        return;
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not expanded again. Replacing "#name#" by a name that is itself "#name#" therefore ends
    // after one pass.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The amount a reward names: the value of the formula whose id it is, where
// the line applies formulas and one exists, else the amount as stored.
int32_t QuestRewardAmount(int32_t value, bool useFormula)
{
    if (!useFormula || !CFormulaMgr::GetInstance())
        return value;
    // The stored number doubles as the formula id. An amount of 120 looks up formula 120: if that
    // evaluates to 4500 the line shows 4500, and if there is no such formula it shows 120.
    CFormula* formula = CFormulaMgr::GetInstance()->GetFormula(uint32_t(value));
    if (!formula)
        return value;
    return SaturateCast<int32_t>(formula->Evaluate());
}

// One goal's columns gathered from the numbered fields of a quest record. The text pointer refers
// into that record, so this value must not outlive it.
struct QuestGoalFields {
    int32_t type;
    int32_t count;
    const char* text;
    size_t textSize;
    int32_t pathId;
};

// Lets the goal code loop over fields that the record stores as separate numbered members. Indexes
// are 0-based, so goal 0 reads iCheckType1. The default case also catches indexes outside 0..5 and
// gives them the sixth goal, so callers check the range first.
QuestGoalFields QuestGoalFieldsOf(const QuestData& q, int goal)
{
    switch (goal) {
    case 0: return {q.iCheckType1, q.iCheckCount1, q.szCheckDesc1, sizeof(q.szCheckDesc1), q.iCheckPathId1};
    case 1: return {q.iCheckType2, q.iCheckCount2, q.szCheckDesc2, sizeof(q.szCheckDesc2), q.iCheckPathId2};
    case 2: return {q.iCheckType3, q.iCheckCount3, q.szCheckDesc3, sizeof(q.szCheckDesc3), q.iCheckPathId3};
    case 3: return {q.iCheckType4, q.iCheckCount4, q.szCheckDesc4, sizeof(q.szCheckDesc4), q.iCheckPathId4};
    case 4: return {q.iCheckType5, q.iCheckCount5, q.szCheckDesc5, sizeof(q.szCheckDesc5), q.iCheckPathId5};
    default: return {q.iCheckType6, q.iCheckCount6, q.szCheckDesc6, sizeof(q.szCheckDesc6), q.iCheckPathId6};
    }
}

// The size travels with the pointer because a text that fills its field may have no terminator,
// and strnlen then stops at the field's end.
std::string QuestGoalText(const QuestGoalFields& goal) { return std::string(goal.text, strnlen(goal.text, goal.textSize)); }

// An id of 0 marks an empty slot; the count does not decide that.
struct QuestRewardPair {
    uint32_t id;
    int32_t count;
};

// Copies the slots in record order and keeps empty ones, so that position i still stands for slot
// i + 1 when the icons are numbered.
void QuestFixedRewards(const QuestData& q, QuestRewardPair (&items)[6])
{
    items[0] = {q.nRewardItemId1, q.iRewardItemCount1};
    items[1] = {q.nRewardItemId2, q.iRewardItemCount2};
    items[2] = {q.nRewardItemId3, q.iRewardItemCount3};
    items[3] = {q.nRewardItemId4, q.iRewardItemCount4};
    items[4] = {q.nRewardItemId5, q.iRewardItemCount5};
    items[5] = {q.nRewardItemId6, q.iRewardItemCount6};
}

void QuestChoiceRewards(const QuestData& q, QuestRewardPair (&items)[6])
{
    items[0] = {q.nRewardChoiceItemId1, q.iRewardChoiceItemCount1};
    items[1] = {q.nRewardChoiceItemId2, q.iRewardChoiceItemCount2};
    items[2] = {q.nRewardChoiceItemId3, q.iRewardChoiceItemCount3};
    items[3] = {q.nRewardChoiceItemId4, q.iRewardChoiceItemCount4};
    items[4] = {q.nRewardChoiceItemId5, q.iRewardChoiceItemCount5};
    items[5] = {q.nRewardChoiceItemId6, q.iRewardChoiceItemCount6};
}

void QuestCircleRewards(const CircleQuestData& q, QuestRewardPair (&items)[6])
{
    items[0] = {q.nRewardItemId1, q.iRewardItemCount1};
    items[1] = {q.nRewardItemId2, q.iRewardItemCount2};
    items[2] = {q.nRewardItemId3, q.iRewardItemCount3};
    items[3] = {q.nRewardItemId4, q.iRewardItemCount4};
    items[4] = {q.nRewardItemId5, q.iRewardItemCount5};
    items[5] = {q.nRewardItemId6, q.iRewardItemCount6};
}

// Looks at ids alone, so a slot with an id and a count of 0 still makes the item heading appear.
bool QuestAnyItem(const QuestRewardPair (&items)[6])
{
    for (const QuestRewardPair& item : items)
        if (item.id != 0)
            return true;
    return false;
}

// The four currency amounts with their award pictures and currency names.
struct QuestCurrencyAward {
    int32_t amount;
    int32_t picture;
    const char* key;
};

// Writes one paragraph per currency, picture first and then the amount. The zero test is made on
// the stored amount, before any formula, because a stored 0 means the reward is not given.
void WriteCurrencyImageLines(std::string& out, const QuestCurrencyAward (&money)[4], bool useFormula)
{
    for (const QuestCurrencyAward& m : money) {
        if (m.amount == 0)
            continue;
        std::string body;
        AppendRichImage(body, 0, m.picture, -1, -1);
        body += MakeQuestColoredText(" : " + QuestUtf8(FormatMoney(QuestRewardAmount(m.amount, useFormula), false, 0)),
                                     kQuestColorMoney);
        out += QuestParagraph(body);
    }
}

void WriteItemsHeading(std::string& out)
{
    out += QuestParagraph(MakeQuestColoredText(" ", kQuestColorLabel) +
                     QuestString(QuestKeyText("IDS_DLG_MISSION_ITEM_AWARD"), QuestStyleColour(kQuestColorLabel),
                                   kQuestFontColored));
}

// The emptiness check comes first so that the heading does not stand over an empty icon row.
void WriteFixedItems(std::string& out, const QuestRewardPair (&items)[6])
{
    if (!QuestAnyItem(items))
        return;
    WriteItemsHeading(out);
    std::string body = MakeQuestColoredText(" ", kQuestColorLabel);
    // Icon ids are slot numbers 1 to 6 and empty slots write nothing: with items in slots 1 and 3,
    // the icons get ids 1 and 3, not 1 and 2.
    for (int i = 0; i < 6; ++i)
        WriteRewardItemIcon(body, items[i].id, items[i].count, i + 1);
    out += QuestParagraph(body);
}

void WriteAwardHeading(std::string& out)
{
    out += QuestParagraph(
        QuestString(QuestKeyText("IDS_DLG_MISSION_AWARD"), QuestStyleColour(kQuestColorHighlight), kQuestFontHighlight));
}

// The guide's currency, experience, title, renown and honour awards, inline.
void WriteGuideValueAwards(std::string& out, const GuideTemplate& guide)
{
    const struct {
        int32_t amount;
        const char* key;
    } money[] = {{guide.iRewardGolden, "IDS_CURRENCY_GOLD"},
                 {guide.iRewardGoldenTicket, "IDS_CURRENCY_GOLDTICKET"},
                 {guide.iRewardSilver, "IDS_CURRENCY_SILVER"},
                 {guide.iRewardSilverTicket, "IDS_CURRENCY_SILVERTICKET"}};
    // Guide currencies are shown as stored; in this function the formula applies to the experience
    // alone.
    for (const auto& m : money)
        if (m.amount != 0)
            out += MakeLabelValueText(GetHUDString(m.key), FormatMoney(m.amount, false, 0));
    // The conversion runs before WriteAwardValueInline tests for zero, so the test sees the
    // formula's result and not the stored number.
    WriteAwardValueInline(out, QuestRewardAmount(guide.iRewardExp, guide.iRewardFunc != 0),
                          GetHUDString("IDS_DLG_MISSION_EXP"));
    WriteTitleAwardInline(out, guide.iRewardTitle);
    WriteRenownAwardInline(out, guide.iRewardRenownId, guide.iRewardRenownValue);
    WriteAwardValueInline(out, guide.iRewardHonor, GetHUDString("IDS_DLG_MISSION_HONOR"));
}

// The picture is independent of the item: WriteCommonQuitAwards gives a slot its own line when
// either the id or the picture is set.
struct QuestGuideItem {
    uint32_t id;
    int32_t count;
    int32_t picture;
};

void QuestGuideItems(const GuideTemplate& g, QuestGuideItem (&items)[4])
{
    items[0] = {g.nRewardItemId1, g.iRewardItemCount1, g.iRewardItemPicture1};
    items[1] = {g.nRewardItemId2, g.iRewardItemCount2, g.iRewardItemPicture2};
    items[2] = {g.nRewardItemId3, g.iRewardItemCount3, g.iRewardItemPicture3};
    items[3] = {g.nRewardItemId4, g.iRewardItemCount4, g.iRewardItemPicture4};
}

// Null as long as there is no object manager, so callers have to check the result before reading
// the player's data.
const CHAR_DATA* QuestPlayerCharData() { return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr; }

// The goal's text for the log and the tracker; empty when the goal is not
// shown (no type, a sequential predecessor not done, a state without colour).
bool QuestGoalShown(int32_t type, int32_t previousState, int32_t state, int32_t checkLogic)
{
    // With checkLogic 1 the goals open one after another: while goal 2 is in state 0, goal 3 stays
    // hidden, and it appears once goal 2 reaches state 1. Other checkLogic values ignore the
    // predecessor.
    if (type == 0 || (checkLogic == 1 && previousState != 1))
        return false;
    // Zero serves as the answer for an unknown state, so a goal state cannot be given a colour
    // style numbered 0.
    return GetGoalStateColor(state) != 0;
}

// Copies the bytes instead of casting the pointer, since a position in a raw byte block need not
// be aligned for an int32_t. The caller makes sure the block reaches at least offset + 4 bytes.
int32_t QuestBlockWord(const uint8_t* block, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, block + offset, sizeof(value));
    return value;
}

} // namespace

// An index outside 0..5 gives 0, the same value as a goal slot without a type, so callers need no
// separate range check.
int32_t GetQuestGoalType(const QuestEntry& quest, int goal)
{
    return goal >= 0 && goal < kGoalCount ? int32_t(quest.stChecks[goal].nGoalType) : 0;
}

int32_t GetQuestGoalCount(const QuestEntry& quest, int goal)
{
    return goal >= 0 && goal < kGoalCount ? int32_t(quest.stChecks[goal].nCount) : 0;
}

// The fallback 0 is also the state of a running goal, so an index out of range cannot be told from
// a goal in progress by this value.
int32_t GetQuestGoalState(const QuestEntry& quest, int goal)
{
    return goal >= 0 && goal < kGoalCount ? int32_t(quest.stChecks[goal].nGoalState) : 0;
}

// Tells which goals show a "(count/total)" suffix. Types 1, 6 and 24 are absent here, in line with
// AnnounceGoalProgress, which follows those by their state instead of their count.
bool IsCountedGoalType(int32_t goalType)
{
    switch (goalType) {
    case 2: case 3: case 4: case 5: case 7: case 8: case 13: case 14: case 15: case 16: case 21:
        return true;
    default:
        return false;
    }
}

// Replaces the player placeholders in plain text or in finished markup. Without player data the
// result is an empty string, so the whole text passed in disappears, not just its placeholders.
std::string ExpandQuestText(const std::string& text)
{
    const CHAR_DATA* player = QuestPlayerCharData();
    if (!player)
        return std::string();
    // The name goes into text that may already be markup, so its angle brackets are escaped before
    // the insertion; otherwise a name containing "<" could be read as the start of a tag.
    std::string name = GetCharName(*player);
    QuestReplaceEvery(name, "<", "&lt;");
    QuestReplaceEvery(name, ">", "&gt;");
    std::string out = text;
    QuestReplaceEvery(out, "#name#", name);
    QuestReplaceEvery(out, "#level#", std::to_string(int32_t(GetCharLevel(*player))));
    // The value 2 selects the female text; any other value gives the male one.
    const int32_t sex = int32_t(player->nSex);
    QuestReplaceEvery(out, "#sex#", QuestKeyText(sex == 2 ? "IDS_DLG_MISSION_FEMALE" : "IDS_DLG_MISSION_MALE"));
    QuestReplaceEvery(out, "#race#", QuestUtf8(GetProfessionName(int32_t(GetCharProfession(*player)))));
    return out;
}

// The element is built first and expanded afterwards, so the escaped player name is put straight
// into the finished markup. Without player data the title is empty.
std::string MakeQuestTitle(const std::string& text)
{
    return ExpandQuestText(QuestString(text, QuestStyleColour(kQuestColorTitle), kQuestFontTitle));
}

std::string MakeQuestHighlight(const std::string& text)
{
    return ExpandQuestText(QuestString(text, QuestStyleColour(kQuestColorHighlight), kQuestFontHighlight));
}

// Takes a style number, not a colour value, and looks the colour up on each call.
std::string MakeQuestColoredText(const std::string& text, int32_t colourStyle)
{
    return ExpandQuestText(QuestString(text, QuestStyleColour(colourStyle), kQuestFontColored));
}

// A label "Gold" and a value "50" become " Gold:50". The leading blank separates neighbouring
// entries when several are written inline in one paragraph.
std::string MakeLabelValueText(const std::u16string& label, const std::u16string& value)
{
    return MakeQuestColoredText(" " + QuestUtf8(label) + ":" + QuestUtf8(value), kQuestColorLabel);
}

// The round prefix of a circle quest. An empty result for other quests lets the caller put it in
// front of the title without a test of its own.
std::string MakeCircleQuestTitle(const QuestEntry& quest)
{
    if (quest.nCircleQuestId == 0)
        return std::string();
    std::u16string title;
    FormatW(title, GetHUDString("IDS_DLG_CIRCLE_MISSION_TITLE").c_str(), int32_t(quest.nCircleRound));
    return QuestString(QuestUtf8(title), QuestStyleColour(kQuestColorCircleTitle), kQuestFontCircleTitle);
}

std::u16string GetQuestCategoryTitle(int32_t category)
{
    // Six named categories; the quest log's seventh node (the events) is
    // captioned by the log itself and has no title here.
    static const char* const keys[] = {"IDS_DLG_MISSION_TITLE_1", "IDS_DLG_MISSION_TITLE_2",
                                       "IDS_DLG_MISSION_TITLE_3", "IDS_DLG_MISSION_TITLE_4",
                                       "IDS_DLG_MISSION_TITLE_5", "IDS_DLG_MISSION_TITLE_6"};
    // Guards the array access. Categories count from 0 while the keys count from 1, so category 0
    // is captioned by ..._TITLE_1 and category 5 by ..._TITLE_6.
    if (category < 0 || category > 5)
        return std::u16string();
    return GetHUDString(keys[category]);
}

// Quest states are numbered differently from goal states: here 2 is complete and 3 is failed,
// whereas for a goal those are 1 and 2. Any other state, such as 0, has no suffix.
std::u16string GetQuestStateSuffix(int32_t questState)
{
    const char* key = questState == 1   ? "IDS_DLG_MISSION_UNVALID"
                      : questState == 2 ? "IDS_DLG_MISSION_COMPLETE"
                      : questState == 3 ? "IDS_DLG_MISSION_FAILED"
                                        : nullptr;
    if (!key)
        return std::u16string();
    return u"(" + GetHUDString(key) + u")";
}

// Appends bare bracketed text, not a string element, so it can follow an element in markup and
// also serve the plain prompt message of AnnounceGoalProgress. A running goal gets no mark.
void WriteGoalStateMark(std::string& out, int32_t goalState)
{
    if (goalState == 1)
        out += "[" + QuestKeyText("IDS_DLG_MISSION_COMPLETE") + "]";
    else if (goalState == 2)
        out += "[" + QuestKeyText("IDS_DLG_MISSION_FAILED") + "]";
}

// The result is a style number for QuestStyleColour, not a colour. QuestGoalShown relies on 0 for
// other states to hide the goal.
int32_t GetGoalStateColor(int32_t goalState)
{
    switch (goalState) {
    case 0: return kQuestColorGoalRunning;
    case 1: return kQuestColorGoalDone;
    case 2: return kQuestColorGoalFailed;
    default: return 0;
    }
}

uint32_t GetRequirementColor(bool met) { return met ? kQuestWhite : kQuestRed; }

// A goal slot counts as used when its type is not 0; its text, count and path are not looked at.
bool HasQuestGoals(const QuestData& quest)
{
    for (int goal = 0; goal < kGoalCount; ++goal)
        if (QuestGoalFieldsOf(quest, goal).type != 0)
            return true;
    return false;
}

// Tells whether some goal has a path to follow. A path id of 0 or below means there is none.
bool HasGoalPath(const QuestEntry& quest)
{
    if (!quest.pQuestData || !HasQuestGoals(*quest.pQuestData))
        return false;
    for (int goal = 0; goal < kGoalCount; ++goal)
        if (QuestGoalFieldsOf(*quest.pQuestData, goal).pathId > 0)
            return true;
    return false;
}

// Also false when the templates are not loaded or the quest is unknown, so a false answer does not
// prove that the quest exists.
bool HasChoiceReward(uint32_t questId)
{
    const QuestData* quest = g_pDataTemplate ? g_pDataTemplate->GetQuestData(questId) : nullptr;
    if (!quest)
        return false;
    QuestRewardPair choices[6];
    QuestChoiceRewards(*quest, choices);
    return QuestAnyItem(choices);
}

// Picks where to send the player. Unless the quest is in state 1, the first goal in record order
// that is in state 0 and has a path wins; otherwise the completion path is used. With goal 1 done,
// goal 2 running without a path and goal 3 running with path 310, the result is 310. A result of 0
// or below means no route.
int32_t GetQuestRoutePathId(const QuestEntry& quest)
{
    const QuestData* data = quest.pQuestData;
    if (!data || !HasQuestGoals(*data))
        return 0;
    if (quest.nState != 1)
        for (int goal = 0; goal < kGoalCount; ++goal) {
            const int32_t path = QuestGoalFieldsOf(*data, goal).pathId;
            if (GetQuestGoalState(quest, goal) == 0 && path > 0)
                return path;
        }
    return data->iCompleteQuestPathId;
}

// The three item icon writers differ in the icon type they pass: 0 for given rewards, 1 for
// choices and 2 for display. An item id of 0 writes nothing, so callers can pass empty slots.
void WriteRewardItemIcon(std::string& out, uint32_t item, int32_t count, int32_t iconId)
{
    if (item != 0)
        AppendRichIcon(out, 0, iconId, 0, int32_t(item), count);
}

void WriteChoiceItemIcon(std::string& out, uint32_t item, int32_t count, int32_t index)
{
    // Choice icons are numbered from 11: index 0 becomes 11 and index 5 becomes 16. This keeps
    // them apart from the fixed rewards on the same page, which use 1 to 6.
    if (item != 0)
        AppendRichIcon(out, 0, index + 11, 1, int32_t(item), count);
}

void WriteDisplayItemIcon(std::string& out, uint32_t item, int32_t count, int32_t iconId)
{
    if (item != 0)
        AppendRichIcon(out, 0, iconId, 2, int32_t(item), count);
}

void WriteRichImageIfSet(std::string& out, int32_t pictureId)
{
    if (pictureId != 0)
        AppendRichImage(out, 0, pictureId, -1, -1);
}

void WriteBlanks(std::string& out, int32_t count)
{
    // The count is checked before the cast, because a negative number turned into size_t would ask
    // for an enormous string.
    out += QuestString(std::string(size_t(count > 0 ? count : 0), ' '), kQuestWhite, kQuestFontDefault);
}

void WriteItemDescription(std::string& out, uint32_t rewardId)
{
    if (!g_pDataTemplate)
        return;
    // The id names a reward record, not an item, so two lookups are needed: the reward gives the
    // item id and the item gives the description. If either is missing nothing is written.
    const QuestRewardInfo* reward = g_pDataTemplate->GetQuestRewardInfo(rewardId);
    const ItemTemplate* item = reward ? g_pDataTemplate->GetItemTemplate(reward->nItemId) : nullptr;
    if (item)
        out += QuestString(QuestField(item->szDesc), kQuestWhite, kQuestFontDefault);
}

// A value of 0 means the award is not given. Negative values are written with their sign.
void WriteAwardValueInline(std::string& out, int32_t value, const std::u16string& label)
{
    if (value != 0)
        out += MakeQuestColoredText(" " + QuestUtf8(label) + ":" + std::to_string(value), kQuestColorLabel);
}

// Zero is tested here as well as in the inline writer, since otherwise an empty paragraph would be
// added around nothing.
void WriteAwardValueLine(std::string& out, int32_t value, const std::u16string& label)
{
    if (value == 0)
        return;
    std::string body;
    WriteAwardValueInline(body, value, label);
    out += QuestParagraph(body);
}

// Two zero tests apply. This one checks the stored amount, and WriteAwardValueLine then checks the
// converted one, so a formula that yields 0 leaves no line.
void WriteFormulaValueLine(std::string& out, const char* key, int32_t value, bool useFormula)
{
    if (value != 0)
        WriteAwardValueLine(out, QuestRewardAmount(value, useFormula), GetHUDString(key));
}

// Here only the stored amount is tested, so a formula that yields 0 still produces a line, showing
// zero funds.
void WriteFundsLine(std::string& out, const char* key, int32_t amount, bool useFormula)
{
    if (amount != 0)
        out += QuestParagraph(MakeLabelValueText(GetHUDString(key), FormatMoney(QuestRewardAmount(amount, useFormula), false, 0)));
}

// The picture takes the place of a label: an amount of 1500 is written as the picture followed by
// " : 1500". As with funds, the zero test is on the stored value.
void WriteImageValueLine(std::string& out, int32_t value, int32_t pictureId, int32_t colourStyle, bool useFormula)
{
    if (value == 0)
        return;
    std::string body;
    AppendRichImage(body, 0, pictureId, -1, -1);
    body += MakeQuestColoredText(" : " + std::to_string(QuestRewardAmount(value, useFormula)), colourStyle);
    out += QuestParagraph(body);
}

void WriteRenownImageLine(std::string& out, int32_t renownId, int32_t value)
{
    // A renown award needs both the renown id and an amount; either one at 0 means there is no
    // award.
    if (renownId == 0 || value == 0 || !g_pDataTemplate)
        return;
    const RenownTemplate* renown = g_pDataTemplate->GetRenownTemplate(uint32_t(renownId));
    if (!renown)
        return;
    std::string body;
    AppendRichImage(body, 0, kQuestPictureRenown, -1, -1);
    // For a renown titled "Harbour" and a value of 50 the text reads " : Harbour(+50)".
    body += MakeQuestColoredText(" : " + QuestField(renown->szTitle) + "(+" + std::to_string(value) + ")",
                                 kQuestColorRenown);
    out += QuestParagraph(body);
}

// The inline form is decided by the renown record alone: it writes nothing if the id has no
// record, and it does not test the value.
void WriteRenownAwardInline(std::string& out, int32_t renownId, int32_t value)
{
    const RenownTemplate* renown = g_pDataTemplate ? g_pDataTemplate->GetRenownTemplate(uint32_t(renownId)) : nullptr;
    if (!renown)
        return;
    out += MakeQuestColoredText(" " + QuestKeyText("IDS_DLG_MISSION_REWARD") + ":" + QuestField(renown->szTitle) + "(+" +
                                    std::to_string(value) + ")",
                                kQuestColorLabel);
}

// The inline text goes into a separate string first, so its emptiness shows whether the record was
// found and no blank paragraph is added.
void WriteRenownAwardLine(std::string& out, int32_t renownId, int32_t value)
{
    std::string body;
    WriteRenownAwardInline(body, renownId, value);
    if (!body.empty())
        out += QuestParagraph(body);
}

void WriteTitleAwardInline(std::string& out, int32_t titleId)
{
    // Negative ids mean no title. An id of 0 is looked up like the others and is dropped only if
    // it has no record.
    if (titleId < 0 || !g_pDataTemplate)
        return;
    const TitleTemplate* title = g_pDataTemplate->GetTitleTemplate(uint32_t(titleId));
    if (!title)
        return;
    out += MakeQuestColoredText(" " + QuestKeyText("IDS_DLG_MISSION_TITLE") + ":", kQuestColorLabel);
    // The title's name keeps the colour from its own record, so it is a separate element next to
    // the label.
    out += QuestString(QuestField(title->szName), title->nColor, kQuestFontColored);
}

void WriteTitleAwardLine(std::string& out, int32_t titleId)
{
    std::string body;
    WriteTitleAwardInline(body, titleId);
    if (!body.empty())
        out += QuestParagraph(body);
}

void WriteClanBoomLine(std::string& out, int32_t value)
{
    // Unlike WriteAwardValueLine, which prints negative amounts, the boom lines need a value of at
    // least 1.
    if (value >= 1)
        out += QuestParagraph(MakeQuestColoredText(" " + QuestKeyText("IDS_DLG_MISSION_CLANBOOM") + ":" + std::to_string(value),
                                              kQuestColorLabel));
}

void WriteGuildBoomLine(std::string& out, int32_t value)
{
    if (value >= 1)
        out += QuestParagraph(MakeQuestColoredText(
            " " + QuestKeyText("IDS_DLG_MISSION_GUILDBOOM") + ":" + std::to_string(value), kQuestColorLabel));
}

// Writes one goal as a paragraph, or nothing when QuestGoalShown hides it. A counted goal "Wolves"
// with 3 of 10 done reads " Wolves(3/10)", followed by the state mark once it is complete or
// failed.
void WriteGoalLine(std::string& out, int32_t goalType, const std::string& text, int32_t count, int32_t total,
                   int32_t previousState, int32_t state, int32_t checkLogic)
{
    if (!QuestGoalShown(goalType, previousState, state, checkLogic))
        return;
    std::string line = " " + text;
    if (IsCountedGoalType(goalType))
        line += "(" + std::to_string(count) + "/" + std::to_string(total) + ")";
    // Only the leading blank is left when an uncounted goal has no text, so there is nothing to
    // show. A counted goal without text passes this test, because its suffix is already in the
    // line.
    if (line == " ")
        return;
    std::string body = QuestString(line, QuestStyleColour(GetGoalStateColor(state)), kQuestFontGoal);
    WriteGoalStateMark(body, state);
    out += QuestParagraph(body);
}

// Shows goals for a quest without live progress: count 0, running state and no sequence. Goals
// that would open one after another are therefore listed together, with counts such as "(0/10)".
void WriteQuestGoalsPreview(std::string& out, const QuestData& quest)
{
    for (int goal = 0; goal < kGoalCount; ++goal) {
        const QuestGoalFields fields = QuestGoalFieldsOf(quest, goal);
        WriteGoalLine(out, fields.type, QuestGoalText(fields), 0, fields.count, 0, 0, 0);
    }
}

void WriteQuestGoals(std::string& out, const QuestEntry& quest)
{
    if (!quest.pQuestData)
        return;
    const QuestData& data = *quest.pQuestData;
    for (int goal = 0; goal < kGoalCount; ++goal) {
        const QuestGoalFields fields = QuestGoalFieldsOf(data, goal);
        // The first goal has no predecessor, so it is passed as if one were done and without
        // sequence logic. This keeps it visible whatever iCheckLogic says.
        WriteGoalLine(out, fields.type, QuestGoalText(fields), GetQuestGoalCount(quest, goal), fields.count,
                      goal == 0 ? 1 : GetQuestGoalState(quest, goal - 1), GetQuestGoalState(quest, goal),
                      goal == 0 ? 0 : data.iCheckLogic);
    }
}

// Writes the reward section in display order: items, choices, currencies, experience and then the
// remaining values. Each line writer drops its own empty award, so the calls below need no
// conditions.
void WriteQuestAwards(std::string& out, const QuestData& q)
{
    QuestRewardPair items[6];
    QuestRewardPair choices[6];
    QuestFixedRewards(q, items);
    QuestChoiceRewards(q, choices);
    // This list only decides whether the section gets its heading. A new kind of award needs an
    // entry here as well as a line below, or a quest that gives nothing else would show it without
    // the heading.
    const int32_t values[] = {q.iRewardGolden,       q.iRewardSilver,     q.iRewardExp,        int32_t(q.nFizz),
                              q.iRewardSin,          q.iRewardCampCont,   q.iRewardGuildCont,  q.iRewardCooperate,
                              q.iRewardHonor,        q.iRewardGoldenTicket, q.iRewardSilverTicket, q.iRewardTitle,
                              q.iRewardClanCont,     q.iRewardClanFunds,  q.iRewardGuildFunds, q.iRewardClanBoom,
                              q.iRewardGuildBoom};
    bool any = QuestAnyItem(items) || QuestAnyItem(choices);
    for (int32_t value : values)
        any = any || value != 0;
    if (any)
        WriteAwardHeading(out);

    WriteFixedItems(out, items);
    // Choices get their own heading and icon row, separate from the items that are given in any
    // case.
    if (QuestAnyItem(choices)) {
        out += QuestParagraph(MakeQuestHighlight(QuestKeyText("IDS_DLG_MISSION_ITEM_OPTIONAL_AWARD")));
        std::string body = MakeQuestColoredText(" ", kQuestColorLabel);
        for (int i = 0; i < 6; ++i)
            WriteChoiceItemIcon(body, choices[i].id, choices[i].count, i);
        out += QuestParagraph(body);
    }

    // A nonzero function id makes the currencies, experience, nFizz, guild contribution and honour
    // go through the formula lookup. Sin, camp and clan contribution, cooperate and the boom
    // values are printed as stored.
    const bool formula = q.iRewardFuncId != 0;
    const QuestCurrencyAward money[4] = {{q.iRewardGolden, kQuestPictureGold, "IDS_CURRENCY_GOLD"},
                                    {q.iRewardGoldenTicket, kQuestPictureGoldTicket, "IDS_CURRENCY_GOLDTICKET"},
                                    {q.iRewardSilver, kQuestPictureSilver, "IDS_CURRENCY_SILVER"},
                                    {q.iRewardSilverTicket, kQuestPictureSilverTicket, "IDS_CURRENCY_SILVERTICKET"}};
    WriteCurrencyImageLines(out, money, formula);
    WriteImageValueLine(out, q.iRewardExp, kQuestPictureExp, kQuestColorExp, formula);
    WriteImageValueLine(out, int32_t(q.nFizz), kQuestPictureFizz, kQuestColorFizz, formula);

    WriteAwardValueLine(out, q.iRewardSin, GetHUDString("IDS_DLG_MISSION_SIN"));
    WriteRenownImageLine(out, q.iRewardRenownId, q.iRewardRenownValue);
    WriteTitleAwardLine(out, q.iRewardTitle);

    WriteAwardValueLine(out, q.iRewardCampCont, GetHUDString("IDS_DLG_MISSION_CAMPCONT"));
    WriteFormulaValueLine(out, "IDS_DLG_MISSION_GUILDCONT", q.iRewardGuildCont, formula);
    WriteAwardValueLine(out, q.iRewardClanCont, GetHUDString("IDS_DLG_MISSION_CLANCONT"));

    // Funds do not follow iRewardFuncId: their amounts are treated as formula ids when the quest's
    // type is 1.
    const bool fundsFormula = q.iType == 1;
    WriteFundsLine(out, "IDS_DLG_MISSION_CLANFUNDS", q.iRewardClanFunds, fundsFormula);
    WriteFundsLine(out, "IDS_DLG_MISSION_GUILDFUNDS", q.iRewardGuildFunds, fundsFormula);

    WriteAwardValueLine(out, q.iRewardCooperate, GetHUDString("IDS_DLG_MISSION_COOPERATE"));
    WriteImageValueLine(out, q.iRewardHonor, kQuestPictureHonor, kQuestColorHonor, formula);

    WriteClanBoomLine(out, q.iRewardClanBoom);
    WriteGuildBoomLine(out, q.iRewardGuildBoom);
}

// The circle-quest counterpart of WriteQuestAwards, with no choice items and no sin, title,
// cooperate or honour lines.
void WriteCircleQuestAwards(std::string& out, const CircleQuestData& q)
{
    QuestRewardPair items[6];
    QuestCircleRewards(q, items);
    const int32_t values[] = {q.iRewardGolden,     q.iRewardSilver,       q.iRewardExp,       int32_t(q.nFizz),
                              q.iRewardCampCont,   q.iRewardGuildCont,    q.iRewardGoldenTicket,
                              q.iRewardSilverTicket, q.iRewardClanCont,   q.iRewardClanFunds, q.iRewardGuildFunds,
                              q.iRewardClanBoom,   q.iRewardGuildBoom};
    bool any = QuestAnyItem(items);
    for (int32_t value : values)
        any = any || value != 0;
    if (any)
        WriteAwardHeading(out);
    WriteFixedItems(out, items);

    const QuestCurrencyAward money[4] = {{q.iRewardGolden, kQuestPictureGold, "IDS_CURRENCY_GOLD"},
                                    {q.iRewardGoldenTicket, kQuestPictureGoldTicket, "IDS_CURRENCY_GOLDTICKET"},
                                    {q.iRewardSilver, kQuestPictureSilver, "IDS_CURRENCY_SILVER"},
                                    {q.iRewardSilverTicket, kQuestPictureSilverTicket, "IDS_CURRENCY_SILVERTICKET"}};
    // Currencies, experience and nFizz have formulas switched on here without a flag in the
    // record. An amount with no formula of that id is still shown as stored, and the contributions
    // and funds below are not converted.
    WriteCurrencyImageLines(out, money, true);
    WriteImageValueLine(out, q.iRewardExp, kQuestPictureExp, kQuestColorExp, true);
    WriteImageValueLine(out, int32_t(q.nFizz), kQuestPictureFizz, kQuestColorFizz, true);
    WriteRenownImageLine(out, q.iRewardRenownId, q.iRewardRenownValue);
    WriteAwardValueLine(out, q.iRewardCampCont, GetHUDString("IDS_DLG_MISSION_CAMPCONT"));
    WriteAwardValueLine(out, q.iRewardGuildCont, GetHUDString("IDS_DLG_MISSION_GUILDCONT"));
    WriteAwardValueLine(out, q.iRewardClanCont, GetHUDString("IDS_DLG_MISSION_CLANCONT"));
    WriteFundsLine(out, "IDS_DLG_MISSION_CLANFUNDS", q.iRewardClanFunds, false);
    WriteFundsLine(out, "IDS_DLG_MISSION_GUILDFUNDS", q.iRewardGuildFunds, false);
    WriteClanBoomLine(out, q.iRewardClanBoom);
    WriteGuildBoomLine(out, q.iRewardGuildBoom);
}

void WriteFirstQuitAwards(std::string& out, const GuideTemplate& guide)
{
    out += QuestParagraph(QuestString(QuestField(guide.szBrief), kFirstQuitBriefColour, kQuestFontDefault));
    // Opened by hand because the heading, icons and values are appended one after another to form
    // a single paragraph; the matching close is the last step of this function.
    out += GetRichMarkupOpen(2);
    out += QuestString(QuestKeyText("IDS_First_QUIT_AWARD"), kFirstQuitHeadingColour, kQuestFontDefault);
    QuestGuideItem items[4];
    QuestGuideItems(guide, items);
    for (int i = 0; i < 4; ++i)
        WriteRewardItemIcon(out, items[i].id, items[i].count, i + 1);
    WriteGuideValueAwards(out, guide);
    out += GetRichMarkupClose(2);
}

void WriteCommonQuitAwards(std::string& out, const GuideTemplate& guide)
{
    std::string heading = QuestField(guide.szTitle);
    // Pads the title to 40 bytes so that the caption after it starts at a common position: a
    // 12-byte title gets 28 blanks. Titles of 40 bytes or more are left as they are.
    if (heading.size() < 40)
        heading.append(40 - heading.size(), ' ');
    out += QuestParagraph(QuestString(heading + QuestKeyText("IDS_COMMON_QUIT_AWARD"), kCommonQuitHeadingColour,
                                   kQuestFontCommonQuit));
    // This paragraph is left open after the values, so that the first item line can join it. With
    // two items the sequence is open, values, item, close, then open, item, close.
    out += GetRichMarkupOpen(2);
    WriteGuideValueAwards(out, guide);
    QuestGuideItem items[4];
    QuestGuideItems(guide, items);
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        if (items[i].id == 0 && items[i].picture == 0)
            continue;
        // The first item line finishes the award paragraph; later ones
        // stand alone.
        if (!first)
            out += GetRichMarkupOpen(2);
        WriteBlanks(out, 4);
        WriteRewardItemIcon(out, items[i].id, items[i].count, i + 1);
        WriteBlanks(out, 4);
        WriteItemDescription(out, items[i].id);
        WriteBlanks(out, 4);
        WriteRichImageIfSet(out, items[i].picture);
        out += GetRichMarkupClose(2);
        first = false;
    }
    // If no slot produced a line, nothing has closed the award paragraph yet, so it is closed
    // here.
    if (first)
        out += GetRichMarkupClose(2);
}

// Builds the page for taking a quest or, with summary set, for handing it in; the flag selects
// both the text and the notification.
void WriteTalkQuestPage(std::string& out, uint32_t questId, bool summary)
{
    const QuestData* quest = g_pDataTemplate ? g_pDataTemplate->GetQuestData(questId) : nullptr;
    if (!quest)
        return;
    out += GetRichMarkupOpen(1);
    out += QuestParagraph(MakeQuestTitle(QuestField(quest->szTitle)));
    out += ExpandQuestText(summary ? QuestField(quest->szComplete) : QuestField(quest->szDesc));
    WriteQuestAwards(out, *quest);
    out += GetRichMarkupClose(1);
    // Building the page has a side effect: it sends a message with the quest id, so each further
    // call for the same page sends it again. An unknown quest returns earlier and sends nothing.
    CShellNotify(summary ? INLMSG_C2C_QUEST_COMPLETE : INLMSG_C2C_QUEST_ACCEPT).U32(questId).ToSelf(1);
}

void WriteQuestSearchText(std::string& out, const QuestData& quest)
{
    out += GetRichMarkupOpen(1);
    out += QuestParagraph(MakeQuestTitle(QuestField(quest.szTitle)));
    out += QuestParagraph(MakeQuestHighlight(QuestKeyText("IDS_DLG_MISSION_TYPE")) +
                     MakeQuestHighlight(QuestUtf8(GetQuestCategoryTitle(quest.iCategory))));
    std::string link;
    // The link shows the NPC's name, while its id carries the path to that NPC as decimal text.
    // The custom value marks it as an auto-path link.
    AppendRichLink(link, 0, QuestField(quest.szAcceptNpc).c_str(), std::to_string(quest.iAcceptQuestPathId).c_str(),
                  kAcceptNpcLinkColour, kQuestFontHighlight, kQuestLinkAutoPath);
    out += QuestParagraph(MakeQuestHighlight(QuestKeyText("IDS_DLG_MISSION_DRAW")) + link);
    out += QuestParagraph(MakeQuestHighlight(QuestKeyText("IDS_DLG_MISSION_LEVEL")) +
                     MakeQuestHighlight(std::to_string(quest.iLevel)));
    WriteQuestAwards(out, quest);
    out += QuestParagraph(MakeQuestHighlight(QuestKeyText("IDS_DLG_MISSION_CONDITION")));
    // This page works from the record alone, without a QuestEntry, so the goals are written as a
    // preview.
    WriteQuestGoalsPreview(out, quest);
    out += GetRichMarkupClose(1);
}

// Writes a held quest in reading order: title with its circle round, brief, goals with live
// progress, awards and description. A null entry or one without its record leaves the output
// unchanged.
void WriteQuestInfoText(std::string& out, const QuestEntry* quest)
{
    if (!quest || !quest->pQuestData)
        return;
    const QuestData& data = *quest->pQuestData;
    out += GetRichMarkupOpen(1);
    out += QuestParagraph(MakeCircleQuestTitle(*quest) + MakeQuestTitle(QuestField(data.szTitle)));
    out += QuestParagraph(MakeQuestHighlight(QuestKeyText("IDS_DLG_MISSION_BRIEF")));
    out += ExpandQuestText(QuestField(data.szBrief));
    WriteQuestGoals(out, *quest);
    // A circle quest shows the awards of its circle record in place of the quest's own. If that
    // record is missing, the page has no award section and does not fall back to the quest's
    // awards.
    if (quest->nCircleQuestId != 0) {
        const CircleQuestData* circle =
            g_pDataTemplate ? g_pDataTemplate->GetCircleQuestData(quest->nCircleQuestId) : nullptr;
        if (circle)
            WriteCircleQuestAwards(out, *circle);
    } else {
        WriteQuestAwards(out, data);
    }
    out += QuestParagraph(MakeQuestHighlight(QuestKeyText("IDS_DLG_MISSION_DESC")));
    out += ExpandQuestText(QuestField(data.szDesc));
    out += GetRichMarkupClose(1);
}

void WriteRequirementLine(std::string& out, const std::u16string& requirement, bool met)
{
    // An empty requirement stands for no requirement and adds no line, whether or not it is met.
    if (!requirement.empty())
        out += QuestParagraph(QuestString(QuestUtf8(requirement), GetRequirementColor(met), kQuestFontDefault));
}

void WriteSpellTipLine(std::string& out, const SpellTemplate& spell)
{
    std::string text = QuestField(spell.szName);
    // A level of 0 or below leaves the name alone; otherwise the level is added in words, followed
    // by the level caption.
    if (spell.iSpellLevel > 0)
        text += QuestUtf8(NumberToWords(spell.iSpellLevel)) + QuestKeyText("IDS_HINT_SPELL_LEVEL");
    // Without the spell manager the spell counts as not learned and is shown in red.
    const bool learned = g_pSpellSpec && g_pSpellSpec->IsSpellLearned(spell.nSpellId) != 0;
    out += QuestParagraph(QuestString(text, learned ? kQuestWhite : kQuestRed, kQuestFontDefault));
}

void WriteConsumeParagraph(const ConsumeTemplate& consume, std::string& out)
{
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(consume.nConsumeItemId) : nullptr;
    if (!item)
        return;
    const std::string name = QuestField(item->szName);
    // A nameless item would leave just a count, so it is skipped like a missing one. With a name
    // the line reads, for example, "Herb x3", white if the cost is met and red if not.
    if (name.empty())
        return;
    const std::string text = name + " x" + std::to_string(consume.nConsumeNum);
    out += QuestParagraph(QuestString(text, IsConsumeMet(&consume) ? kQuestWhite : kQuestRed, kQuestFontDefault));
}

// Gives the spell line the same argument order as WriteConsumeParagraph, with the record first and
// the output second.
void WriteSpellRequirementParagraph(const SpellTemplate& spell, std::string& out)
{
    WriteSpellTipLine(out, spell);
}

std::string MakeActivityRewardIcons(const ActivityTypeTemplate* activity)
{
    if (!activity || !g_pDataTemplate)
        return std::string();
    const uint32_t ids[] = {activity->nRewardItemId1, activity->nRewardItemId2, activity->nRewardItemId3,
                            activity->nRewardItemId4, activity->nRewardItemId5, activity->nRewardItemId6,
                            activity->nRewardItemId7, activity->nRewardItemId8, activity->nRewardItemId9,
                            activity->nRewardItemId10};
    // The kind 3 pair is written even if no id has an item record, so a known activity returns
    // non-empty markup without icons. A null activity returns an empty string.
    std::string out = GetRichMarkupOpen(3);
    for (uint32_t id : ids)
        if (const ItemTemplate* item = g_pDataTemplate->GetItemTemplate(id))
            AppendRichIcon(out, 0, item->iIconID, 2, int32_t(item->nTemplateId), 1);
    out += GetRichMarkupClose(3);
    return out;
}

// The tracker's form of a goal line: the text is a link instead of a plain string, and it sits in
// a kind 3 pair. An empty result means that the goal is hidden or the index is invalid.
std::string MakeTrackGoalText(const QuestEntry& quest, int goal)
{
    if (!quest.pQuestData || goal < 0 || goal >= kGoalCount)
        return std::string();
    const QuestData& data = *quest.pQuestData;
    const QuestGoalFields fields = QuestGoalFieldsOf(data, goal);
    const int32_t state = GetQuestGoalState(quest, goal);
    const int32_t previous = goal == 0 ? 1 : GetQuestGoalState(quest, goal - 1);
    if (!QuestGoalShown(fields.type, previous, state, goal == 0 ? 0 : data.iCheckLogic))
        return std::string();
    const uint32_t colour = QuestStyleColour(GetGoalStateColor(state));
    std::string text = QuestGoalText(fields);
    // A total of 0 drops the suffix here, whereas WriteGoalLine would print "(0/0)" for such a
    // goal.
    if (IsCountedGoalType(fields.type) && fields.count != 0)
        text += "(" + std::to_string(GetQuestGoalCount(quest, goal)) + "/" + std::to_string(fields.count) + ")";
    // The link id joins quest and path with a hyphen: quest 1203 with path 45 gives "1203-45".
    // Code that handles the click has to split it the same way.
    const std::string id = std::to_string(data.nQuestId) + "-" + std::to_string(fields.pathId);

    std::string out = GetRichMarkupOpen(3);
    AppendRichString(out, 0, " ", colour, kQuestFontGoal);
    AppendRichLink(out, 0, text.c_str(), id.c_str(), colour, kQuestFontGoal, 0);
    // The button needs a path to go to, a quest still in state 0 and a record that permits it.
    // Quests whose goals open in sequence do not get it on their goal lines.
    if (fields.pathId > 0 && quest.nState == 0 && data.iCheckLogic != 1 && data.isUseBee > 0)
        AppendRichRadioBtn(out, 0, fields.pathId, 1, kQuestFlyButtonStyle, 17, 17, "", "");
    WriteGoalStateMark(out, state);
    out += GetRichMarkupClose(3);
    return out;
}

void AddTrackGoalEntries(const QuestEntry& quest, std::vector<TrackTextEntry>& entries)
{
    if (!quest.pQuestData)
        return;
    for (int goal = 0; goal < kGoalCount; ++goal) {
        std::string text = MakeTrackGoalText(quest, goal);
        // Goal rows carry the goal's path id as their number, while the quest's own row carries
        // the quest id. Hidden goals add no row.
        if (!text.empty())
            entries.push_back({uint32_t(QuestGoalFieldsOf(*quest.pQuestData, goal).pathId), std::move(text)});
    }
}

// Adds the quest's title row and then its goal rows. The title row is a selector, the title link
// and optional team and travel buttons, all inside one paragraph.
void AddTrackQuestEntries(const QuestEntry& quest, std::vector<TrackTextEntry>& entries)
{
    if (!quest.pQuestData)
        return;
    const QuestData& data = *quest.pQuestData;
    std::string out = GetRichMarkupOpen(1) + GetRichMarkupOpen(2);
    AppendRichRadioBtn(out, 0, int32_t(quest.nQuestId), 0, kQuestTrackSelectorStyle, 0, 0, "", "");
    std::string title = QuestField(data.szTitle);
    // Circle quests show their round out of ten, so round 3 adds "[3/10]" to the title.
    if (data.iCategory == kCircleCategory)
        title += "[" + std::to_string(int32_t(quest.nCircleRound)) + "/10]";
    title += QuestUtf8(GetQuestStateSuffix(int32_t(quest.nState)));
    std::string link;
    // The link id is the completion path and the custom value is the quest id, so a click can be
    // tied to both. State 1 switches the title to the colour of a finished goal.
    AppendRichLink(link, 0, title.c_str(), std::to_string(data.iCompleteQuestPathId).c_str(),
                  QuestStyleColour(quest.nState == 1 ? kQuestColorGoalDone : kQuestColorTitle), kQuestFontTitle,
                  int32_t(data.nQuestId));
    // Expansion covers the link alone. Without player data the title is missing, but the selector
    // and the buttons remain in the row.
    out += ExpandQuestText(link);
    // An intent of 1 writes a type 3 button that carries the quest id; any other nonzero intent
    // writes a type 2 button that carries the intent id itself. The last two arguments are string
    // keys, not finished texts.
    if (data.nTeamIntentId == 1)
        AppendRichRadioBtn(out, 0, int32_t(data.nQuestId), 3, kQuestTeamFindButtonStyle, 17, 17,
                          "IDS_CLOSE_PLAYER_LIST_QUEST", "IDS_TEAMFIND_QUEST_HINT");
    else if (data.nTeamIntentId != 0)
        AppendRichRadioBtn(out, 0, int32_t(data.nTeamIntentId), 2, kQuestTeamFindButtonStyle, 17, 17,
                          "IDS_DAILY_ASSIST_TEAM", "IDS_TEAMFIND_INST_HINT");
    // The title row's travel button leads to the completion path and waits for state 1, while the
    // buttons on the goal rows belong to state 0.
    if (data.iCompleteQuestPathId > 0 && quest.nState == 1 && data.isUseBee > 0)
        AppendRichRadioBtn(out, 0, data.iCompleteQuestPathId, 1, kQuestFlyButtonStyle, 17, 17, "", "");
    out += GetRichMarkupClose(2) + GetRichMarkupClose(1);
    // The title row is added before the goals, so that in the list the goals follow their quest.
    entries.push_back({data.nQuestId, std::move(out)});
    AddTrackGoalEntries(quest, entries);
}

// Posts a prompt for each goal that changed and returns whether one of them has a new state other
// than -1. Both blocks are raw bytes laid out like QuestEntry and must reach past the last goal.
// The change test compares quest with previousBlock, while the text uses newBlock, so the two
// agree only when quest already holds the new values.
bool AnnounceGoalProgress(const QuestEntry& quest, const uint8_t* newBlock, const uint8_t* previousBlock)
{
    if (!quest.pQuestData || !newBlock || !previousBlock)
        return false;
    const QuestData& data = *quest.pQuestData;
    constexpr size_t kGoalsAt = offsetof(QuestEntry, stChecks);
    bool changed = false;
    for (int goal = 0; goal < kGoalCount; ++goal) {
        // Steps through the progress records inside the raw block: goal 2 lies two records after
        // the start of stChecks. The count and state are read as 4-byte values, so a change to
        // their width must be carried over here.
        const size_t at = kGoalsAt + size_t(goal) * sizeof(QuestCheckProgress);
        const QuestGoalFields fields = QuestGoalFieldsOf(data, goal);
        // These three types are followed by state. The others are followed by count, so a change
        // of state alone does not announce them.
        const bool byState = fields.type == 1 || fields.type == 6 || fields.type == 24;
        const bool differs = byState ? GetQuestGoalState(quest, goal) != QuestBlockWord(previousBlock, at + offsetof(QuestCheckProgress, nGoalState))
                                     : GetQuestGoalCount(quest, goal) != QuestBlockWord(previousBlock, at + offsetof(QuestCheckProgress, nCount));
        if (!differs)
            continue;
        const int32_t newCount = QuestBlockWord(newBlock, at + offsetof(QuestCheckProgress, nCount));
        const int32_t newState = QuestBlockWord(newBlock, at + offsetof(QuestCheckProgress, nGoalState));
        std::string text = QuestGoalText(fields);
        if (IsCountedGoalType(fields.type))
            text += "(" + std::to_string(newCount) + "/" + std::to_string(fields.count) + ")";
        WriteGoalStateMark(text, newState);
        // Without the prompt window no message is posted, but the return value is still worked
        // out.
        if (g_pDlgMiddlePrompt) {
            std::u16string wide;
            KyvUtf8ToWide(text.data(), text.size(), wide);
            g_pDlgMiddlePrompt->AddMessage(wide, kQuestWhite);
        }
        // A new state of -1 does not count towards the result, although its message has already
        // been posted.
        if (newState != -1)
            changed = true;
    }
    return changed;
}
