// PLACEHOLDERS, under their real names, for what the client shell calls of
// the windows and services built above it; each does the least its callers
// rely on, and the few that keep state keep what the shell's own rules read
// back. Still standing in, each under the work that replaces it:
// - "Guide book and reward windows" and "Quest and guide windows":
//   CGuideSystem, InitGuideSystem and MissionTrackGuiProxy.
// The attack spell of a double click (GetPreferredAttackSpell) is the mouse
// input's choice between a preferred and a fallback spell entry that
// nothing keeps yet: the spell spec answers no such query and no window
// stores an attack spell, so it stays a stand-in.
// The widget toolkit is the real one; the GUI root is reached through
// ClientGuiHooks.h. The stand-in dialogs are real toolkit dialogs: a screen
// they are added to owns them, and each clears its global pointer when it
// is deleted.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CameraMgr.h"
#include "ConsoleCommands.h"
#include "HUDDialog.h"
#include "KeyInput.h"
#include "MouseInput.h"
#include "WindowHook.h"
#include "kyvwin.h"
#include "ltbasedefs.h"

class IMessageReader;
class ILTClient;
class UserProfile;
struct QuestEntry;

// ===========================================================================
// Chat, character, trade, social, guide and map windows
// ===========================================================================


inline bool InitGuideSystem()
{
    return true;
}
class CGuideSystem {
public:
    static CGuideSystem* GetInstance()
    {
        static CGuideSystem guides;
        return &guides;
    }
    void Update() {}
    void Draw() {}
    void Shutdown() {}
    // Guides shown or not (the game option); the last value.
    void SetEnabled(int32_t on) { m_nEnabled = on; }
    int32_t m_nEnabled = 1;
    // The guide system's event (with a window's shown state "1" or "0", or
    // null) and its answer.
    uint32_t FireEvent(uint32_t event, uint32_t value, const char* text)
    {
        m_Events.push_back({event, value});
        m_Texts.push_back(text ? text : "");
        return 0;
    }
    // Whether the guide system takes the mouse message.
    bool TakesMouse(uint32_t message, int32_t x, int32_t y) const
    {
        (void)message;
        (void)x;
        (void)y;
        return false;
    }
    std::vector<std::pair<uint32_t, uint32_t>> m_Events;
    std::vector<std::string> m_Texts;
};

// The quest tracker: the function NPC the player last asked to be taken to.
// Null while the window does not exist.
class MissionTrackGuiProxy : public CHUDDialog {
public:
    MissionTrackGuiProxy() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~MissionTrackGuiProxy() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    static MissionTrackGuiProxy*& Instance()
    {
        static MissionTrackGuiProxy* window = nullptr;
        return window;
    }
    uint32_t m_nTrackedNpc = 0;
    // What the quest log asks of the tracker: the quests it shows (tracked
    // flag set) and the current one; an entry per tracked quest.
    void UpdateQuest(const QuestEntry& quest);
    void UntrackQuest(uint32_t questId) { m_Tracked.erase(questId); }
    void SelectQuest(uint32_t questId) { m_nCurrent = questId; }
    uint32_t GetTrackedCount() const { return uint32_t(m_Tracked.size()); }
    std::set<uint32_t> m_Tracked;
    uint32_t m_nCurrent = 0;
    // PLACEHOLDERS for what the map windows read of the tracker ("Quest and
    // guide windows"): the tracked quests numbered in id order, the current
    // quest, and the last path by map and position, kept.
    struct TrackedQuest {
        int32_t questId = 0;
        int32_t order = 0;
    };
    const std::vector<TrackedQuest>& GetTrackedQuests() const
    {
        m_Numbered.clear();
        for (uint32_t id : m_Tracked)
            m_Numbered.push_back({int32_t(id), int32_t(m_Numbered.size() + 1)});
        return m_Numbered;
    }
    const TrackedQuest* FindTrackedQuest(int32_t questId) const
    {
        for (const TrackedQuest& entry : GetTrackedQuests())
            if (entry.questId == questId)
                return &entry;
        return nullptr;
    }
    int32_t GetCurrentQuest() const { return int32_t(m_nCurrent); }
    void SetLastPath(int32_t mapId, const LTVector& position)
    {
        m_nLastMap = mapId;
        m_LastPosition = position;
    }
    int32_t GetLastPathMap() const { return m_nLastMap; }
    int32_t m_nLastMap = -1;
    LTVector m_LastPosition;

private:
    mutable std::vector<TrackedQuest> m_Numbered;
};

// ===========================================================================
// Input, camera, main window and console services
// ===========================================================================

// PLACEHOLDER: the attack spell of the preferred and fallback entries,
// which nothing keeps yet: no spell (-1).
inline int32_t GetPreferredAttackSpell()
{
    return -1;
}
