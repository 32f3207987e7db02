// PLACEHOLDERS, under their real names, for world windows built later that
// other code already reaches: the middle-screen state prompt, the currency
// exchange and the mission map (by the script functions, through
// Instance()), the gang's post names (by the chat manager), the switches
// the option pages set in windows not built yet, the mall's catalogue, and
// what the guide book and the reward windows use of the quest and guide
// windows and the mini map. Plain dialogs that their layouts fill; the
// operations record their calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ActivityEntry.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgProperty.h"
#include "GangSpec.h"
#include "GuildBattleSpec.h"
#include "HUDDialog.h"
#include "HUDPanel.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "RichTextMarkup.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "SystemMessage.h"
#include "kyvwin.h"

class CHUDSlot;
class CSlotObject;

// PLACEHOLDER: replaced by the middle-screen state prompt ("Map windows"):
// its auto-fight label, shown or hidden on request.
class DlgMiddlePromptState;
inline DlgMiddlePromptState* g_pDlgMiddlePromptState = nullptr;
class DlgMiddlePromptState : public CHUDDialog {
public:
    DlgMiddlePromptState() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgMiddlePromptState = this; }
    ~DlgMiddlePromptState() override
    {
        if (g_pDlgMiddlePromptState == this)
            g_pDlgMiddlePromptState = nullptr;
    }
    void ShowAutoFightLabel(bool on) { m_bAutoFightLabel = on; }
    bool m_bAutoFightLabel = false;
};

// The currency exchange window.
class DlgCurrencyExchange : public CHUDDialog {
public:
    DlgCurrencyExchange() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~DlgCurrencyExchange() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    static DlgCurrencyExchange*& Instance()
    {
        static DlgCurrencyExchange* window = nullptr;
        return window;
    }
    // PLACEHOLDER: asks for confirmation, then sends the gold exchange.
    void ExchangeGold() { ++m_nGoldExchanges; }
    // PLACEHOLDER: the same for the gold tickets.
    void ExchangeGoldTicket() { ++m_nTicketExchanges; }
    int32_t m_nGoldExchanges = 0;
    int32_t m_nTicketExchanges = 0;
};

// The mission map window, the big-map window of the client's window table.
class DlgMissionMap : public CHUDDialog {
public:
    DlgMissionMap() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~DlgMissionMap() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    static DlgMissionMap*& Instance()
    {
        static DlgMissionMap* window = nullptr;
        return window;
    }
    // PLACEHOLDER: shows the map with the id.
    void ShowMap(uint32_t mapId) { m_ShownMaps.push_back(mapId); }
    std::vector<uint32_t> m_ShownMaps;
    // PLACEHOLDERS for the quest tracker's marks on the map: the quests
    // marked, by id, with their numbers; the selected quest.
    void AddQuestPoints(int32_t questId, int32_t number) { m_QuestNumbers[questId] = number; }
    void UpdateQuestPoints(int32_t questId) { (void)questId; }
    void RemoveQuestPoints(int32_t questId) { m_QuestNumbers.erase(questId); }
    void SetQuestNumber(int32_t questId, int32_t number) { m_QuestNumbers[questId] = number; }
    void SelectQuest(int32_t questId) { m_nSelectedQuest = questId; }
    std::map<int32_t, int32_t> m_QuestNumbers;
    int32_t m_nSelectedQuest = 0;
};

// PLACEHOLDER: the gang's name for a post ("Gang windows"); empty until the
// gang window exists.
inline std::u16string GetGangPostName(int32_t post)
{
    (void)post;
    return std::u16string();
}

// PLACEHOLDERS for what the option pages switch in windows built later;
// each records the last value. Replaced by the middle prompt state labels
// (DlgMiddlePromptState::SetHideMode) and the team frames (TeamGuiProxy's
// team-bubble flag).
struct OptionSwitchRecord {
    int32_t nHideMode = -1;
    int32_t nTeamBubbles = -1;
};
inline OptionSwitchRecord& OptionSwitches()
{
    static OptionSwitchRecord record;
    return record;
}
inline void SetMiddlePromptHideMode(int32_t mode)
{
    OptionSwitches().nHideMode = mode;
}
inline void SetTeamBubbles(bool on)
{
    OptionSwitches().nTeamBubbles = on;
}

// PLACEHOLDER for the daily assistant's transport switch ("Quest and guide
// windows"), which the invitation pop-ups read: off until the daily
// assistant loads it from the profile.
inline bool& InstanceTransportEnable()
{
    static bool enabled = false;
    return enabled;
}
// PLACEHOLDERS for the daily assistant ("Quest and guide windows"), which
// the activity tracker asks while it exists: its global pointer (null until
// the window is built) and its two time operations,
// DlgDaylyAssistant::SecondsOfDay and DlgDaylyAssistant::GetActivityTimeState.
class DlgDaylyAssistant;
inline DlgDaylyAssistant* g_pDlgDaylyAssistant = nullptr;
// Hour x 3600 + minute x 60 + second of the local time; -1 when the time
// cannot be converted.
inline int32_t SecondsOfDay(int64_t stamp)
{
    std::tm local{};
    if (!win_localtime64(stamp, &local))
        return -1;
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}
// -1 when a time cannot be converted; 2 before the start, 1 while it runs,
// 0 afterwards (today, on the server's clock).
inline int32_t GetActivityTimeState(const ActivityEntry& entry)
{
    const int64_t now = g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
    const int32_t today = SecondsOfDay(now);
    const int32_t start = SecondsOfDay(int64_t(entry.nStartTime));
    if (today < 0 || start < 0)
        return -1;
    if (start > today)
        return 2;
    const int64_t duration = int32_t(entry.nValue2) < 1 ? 0 : int64_t(entry.nValue2);
    return today < start + duration ? 1 : 0;
}
// PLACEHOLDERS for the instance queue window ("Guild battles, arena, duel and
// PvP gauge windows, instance queue and friend presents"): its global
// pointer (null until it is built), DlgInstanceQueue::SendUIClickStat and
// DlgInstanceQueue::RequestSignUp, which the quest tracker's team-finder
// button calls; the calls are recorded.
class DlgInstanceQueue;
inline DlgInstanceQueue* g_pDlgInstanceQueue = nullptr;
inline std::vector<std::string>& InstanceQueueCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
inline void DlgInstanceQueueSendUIClickStat(const char* category, const char* name)
{
    InstanceQueueCalls().push_back(std::string(category ? category : "") + "_" + (name ? name : ""));
}
inline void DlgInstanceQueueRequestSignUp(uint32_t helpId)
{
    InstanceQueueCalls().push_back("signup " + std::to_string(helpId));
}

// PLACEHOLDERS, replaced by the reward windows ("Quest and guide windows"):
// the consume paragraph (its id and count) and the spell requirement
// paragraph (the spell's id), each white.
inline void WriteConsumeParagraph(const ConsumeTemplate& consume, std::string& out)
{
    out += "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\">consume " +
           std::to_string(consume.nConsumeId) + " x" + std::to_string(consume.nConsumeNum) + "</String></Paragraph>";
}
inline void WriteSpellRequirementParagraph(const SpellTemplate& spell, std::string& out)
{
    out += "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\">spell " + std::to_string(spell.nSpellId) +
           "</String></Paragraph>";
}

// PLACEHOLDER for DlgTreasurePrize::GetRemainingOpens, replaced by the
// treasure prize window ("Quest and guide windows"): the boxes still to
// open for a reward of boxes opened today; the window counts none yet.
inline int32_t GetTreasurePrizeRemainingOpens(const RouletteRewardTemplate& reward)
{
    return reward.nAwardType == 1 ? int32_t(reward.nConditionParam1) : 0;
}

// PLACEHOLDER for the team frames' IsNear ("Invitations, team frames,
// revenge list and the sociality window"): whether the member stands near
// the player; every member counts as near until the team frames exist.
inline bool IsTeamMemberNear(uint32_t memberId, float x, float y, float z)
{
    (void)memberId;
    (void)x;
    (void)y;
    (void)z;
    return true;
}

// PLACEHOLDER for the guide list page, replaced by the guide list page
// ("Quest and guide windows"): the page of the teaching, level assistant
// and growth assistant guides inside the guide book ("DlgGuide_Level.xml");
// keeps the kind it lists and counts its clearings.
class GuideLevelGui : public CHUDPanel {
public:
    explicit GuideLevelGui(CHUDContainer* parent) : CHUDPanel(parent) {}
    void SetKind(int32_t kind) { m_nKind = kind; }
    int32_t GetKind() const { return m_nKind; }
    void ClearSelection() { ++m_nClearings; }
    int32_t m_nKind = -1;
    int32_t m_nClearings = 0;
};

// PLACEHOLDER for a guide hint button, replaced by the guide hint buttons
// ("Quest and guide windows"): the guide book makes six of them.
class GuideHintGui {
public:
    explicit GuideHintGui(int32_t index) : m_nIndex(index) {}
    int32_t m_nIndex;
};

// PLACEHOLDER for the hint-button row, replaced by the guide hint buttons
// ("Quest and guide windows"): the surprise button's day count, kept.
struct GuideHintRow {
    static int32_t& SurpriseDayCount()
    {
        static int32_t days = -1;
        return days;
    }
    static void UpdateSurprise(int32_t dayCount) { SurpriseDayCount() = dayCount; }
};

// PLACEHOLDER for the mini map's help pictures, replaced by the mini map
// ("Map windows": DlgMiniMap::GetHelpSpriteBox, GetHelpSpriteBoxNew): the
// sprite each shows, kept.
struct MiniMapHelpPicture {
    std::string strSprite;
    bool bLoop = false;
    bool bShown = false;
};
inline MiniMapHelpPicture& MiniMapHelpSpriteBox()
{
    static MiniMapHelpPicture picture;
    return picture;
}
inline MiniMapHelpPicture& MiniMapHelpSpriteBoxNew()
{
    static MiniMapHelpPicture picture;
    return picture;
}

// PLACEHOLDER for MallGuiProxy::OpenCatalog, replaced by the mall window
// ("Stall, mall and mail windows"): the catalogue page the mall was last
// asked to open at (-1: none).
struct MallCatalogRecord {
    int32_t nMain = -1;
    int32_t nSub = -1;
};
inline MallCatalogRecord& MallCatalogOpened()
{
    static MallCatalogRecord record;
    return record;
}

