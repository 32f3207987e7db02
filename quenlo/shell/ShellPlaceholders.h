// PLACEHOLDERS, under their real names, for what the client shell calls of
// the windows and services built above it; each does the least its callers
// rely on, and the few that keep state keep what the shell's own rules read
// back. Still standing in, with the issue that replaces each:
// - the GUI root and screens, the level-loading control and the login
//   windows (CHUDInterface, CLevelLoadingCtrl, the login tables): issue 49;
// - the world HUD and framework windows (CHUDModelPicture, HeadGUIMgr,
//   DlgIntonate, DlgSystem, DlgSystemPrompt, DlgPlayerHint, the team member
//   panel): issue 50;
// - the client effect module (CClientFXDatabase, CClientFXMgr,
//   CFxInstanceMgr): issue 51;
// - the chat manager (CChatMgr): issue 52;
// - the property window and its auto battle (DlgProperty, the hotkey
//   windows, the attack spell and the shortcut bar's cast): issues 55, 56;
// - the stall, mall and trade windows (DlgStallHost, CMallGuiProxy,
//   DlgP2PTrade): issues 58, 59;
// - the social requests and the friend presents (DlgFriendLargess): issues
//   60, 62;
// - the guide, quest and map windows (CGuideSystem, MissionGuiProxy,
//   MissionTrackGuiProxy, CMapMgr): issues 63, 64;
// - the option windows and the system settings (CSystemSettings): issue 65.
// The widget toolkit is the real one; the stand-ins for the login screens,
// the camera distance and the object banks are in ToolkitPlaceholders.h. The
// stand-in dialogs are real toolkit dialogs: a screen they are added to owns
// them, and each clears its global pointer when it is deleted.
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
#include "ToolkitPlaceholders.h"
#include "WindowHook.h"
#include "kyvwin.h"
#include "ltbasedefs.h"

class IMessageReader;
class ILTClient;
class UserProfile;
struct MapData;

// ===========================================================================
// Screens, login and GUI framework
// ===========================================================================

class CHUDInterface {
public:
    static bool InitHUDSystem(uint32_t width, uint32_t height)
    {
        (void)width;
        (void)height;
        return true;
    }
    static bool InitHUD() { return true; }
    static bool PostInitHUD()
    {
        Ready() = true;
        return true;
    }
    // Read before every 2-D phase.
    static bool IsHUDReady() { return Ready(); }
    static void Shutdown() { Ready() = false; }

private:
    static bool& Ready()
    {
        static bool ready = false;
        return ready;
    }
};

// The registered 3-D model previews.
class CHUDModelPicture {
public:
    static void RenderRegistered(float frameTime) { (void)frameTime; }
    static void DropObject(HOBJECT object) { (void)object; }
    static void ReleaseDeviceResources() {}
    static void RestoreDeviceResources() {}
    // LeaveWorld resets every registered model view.
    static void ResetAll() {}
};

// The casting bar; reachable through its global pointer while it exists.
class DlgIntonate;
inline DlgIntonate* g_pDlgIntonate = nullptr;
class DlgIntonate : public CHUDDialog {
public:
    DlgIntonate() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgIntonate = this; }
    ~DlgIntonate() override
    {
        if (g_pDlgIntonate == this)
            g_pDlgIntonate = nullptr;
    }
    void CancelCast() { ++m_nCancels; }
    int m_nCancels = 0;
};

// The in-game system menu.
class DlgSystem;
inline DlgSystem* g_pDlgSystem = nullptr;
class DlgSystem : public CHUDDialog {
public:
    DlgSystem() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgSystem = this; }
    ~DlgSystem() override
    {
        if (g_pDlgSystem == this)
            g_pDlgSystem = nullptr;
    }
    // Whether the close request is intercepted.
    uint32_t OnCloseRequest(uint32_t value)
    {
        (void)value;
        return 1;
    }
};

class HeadGUIMgr {
public:
    static HeadGUIMgr* GetInstance()
    {
        static HeadGUIMgr manager;
        return &manager;
    }
    void Update() {}
    void DrawNamePlates() {}
    // The value of the world properties.
    void SetWorldValue(float value) { m_fWorldValue = value; }
    // The entry of the object under the mouse.
    void SetHighlighted(HOBJECT object) { m_hHighlighted = object; }
    HOBJECT m_hHighlighted = nullptr;
    void Shutdown() {}
    float m_fWorldValue = 0.0f;
};

// The loading screen's render thread.
class CLevelLoadingCtrl {
public:
    static bool ShouldStartThread() { return false; }
    static void StartThread() {}
    static void SetLoadingProgress(int32_t progress) { (void)progress; }
    static void Stop() {}
};

// The party member panel; null while it does not exist.
class TeamMemberPanel {
public:
    void RefreshEntries() {}
    void Reset() {}
};
inline TeamMemberPanel* g_pTeamMemberPanel = nullptr;

// Plays a screen-space client effect by name at a preset place.
inline void PlayInterfaceFX(const char* effectName, int32_t mode, float value)
{
    (void)effectName;
    (void)mode;
    (void)value;
}

// The partner sign-on library's interface table and its window; null while
// the library is not loaded.
struct QothLoginInterfaceTable {
    void (*OnDeviceLost)() = nullptr;
    void (*RenderOverlay)() = nullptr;
    void (*SetDevice)(const void* presentationParameters) = nullptr;
};
inline QothLoginInterfaceTable* g_pQothLoginInterfaceTable = nullptr;
inline CHUDWindow* g_pDlgPellixLogin = nullptr;

// ===========================================================================
// Client effects
// ===========================================================================

class CClientFXDatabase {
public:
    static bool Init(ILTClient* client)
    {
        (void)client;
        return true;
    }
    static void Term() {}
};

class CClientFXMgr {
public:
    static CClientFXMgr* GetInstance()
    {
        static CClientFXMgr manager;
        return &manager;
    }
    void Start() {}
    void SetViewer(HOBJECT camera) { (void)camera; }
    void Render() {}
    void RemoveAllEffects() {}
    void Shutdown() {}
    void LoadSection(const char* section) { (void)section; }
};

class CFxInstanceMgr {
public:
    static CFxInstanceMgr* GetInstance()
    {
        static CFxInstanceMgr manager;
        return &manager;
    }
    static void Create() {}
    static void Destroy() {}
    void Update(bool active) { (void)active; }
    void Draw(bool active) { (void)active; }
    void SetViewer(HOBJECT camera) { (void)camera; }
    // Stops the effects on the object.
    void DropObject(HOBJECT object) { m_Dropped.push_back(object); }
    void RemoveAll() {}
    // Starts a named client effect on a parent object (the effect request
    // with its flags, and the instance manager's two arguments).
    void StartEffect(const char* name, uint32_t flags, HOBJECT parent, int32_t first, int32_t second)
    {
        (void)flags;
        (void)first;
        (void)second;
        m_Started.push_back({name ? name : "", parent});
    }
    std::vector<std::pair<std::string, HOBJECT>> m_Started;
    std::vector<HOBJECT> m_Dropped;
    void CreateObjectEffects(HOBJECT object, IMessageReader* message)
    {
        (void)object;
        (void)message;
    }
    // Effect 100 of an object, from its message.
    void CreateEffect100(HOBJECT object, IMessageReader* message)
    {
        (void)object;
        (void)message;
    }
    void SetViewDistanceLevel(int32_t level) { m_nViewLevel = level; }
    int32_t GetDetailLevel() const { return m_nDetailLevel; }
    void SetDetailLevel(int32_t level) { m_nDetailLevel = level; }
    // The click marker at a point ("SpecialPoint").
    void CreateMarker(const char* name, const LTVector& position, const LTRotation& rotation)
    {
        (void)rotation;
        m_strLastMarker = name ? name : "";
        m_LastMarker = position;
        ++m_nMarkers;
    }
    int32_t m_nDetailLevel = 0;
    std::string m_strLastMarker;
    LTVector m_LastMarker;
    int m_nMarkers = 0;
    void RestoreViewDistance() { m_nViewLevel = -1; }
    int32_t m_nViewLevel = -1;
};

// ===========================================================================
// Chat, character, trade, social, guide and map windows
// ===========================================================================

class CChatMgr {
public:
    static CChatMgr* GetInstance()
    {
        static CChatMgr manager;
        return &manager;
    }
    void SaveViewSettings() {}
    void Shutdown() {}
    // The chat input and the private-chat reply.
    bool IsInputOpen() const { return m_bInputOpen; }
    void OpenInput() { m_bInputOpen = true; }
    void SendEscape() { m_bInputOpen = false; }
    void ReplyToPrivatePartner() {}
    // Puts the name into the chat input as the private-chat target.
    void SetWhisperTarget(const char* name, bool focus)
    {
        (void)focus;
        m_strWhisperTarget = name ? name : "";
    }
    bool m_bInputOpen = false;
    std::string m_strWhisperTarget;
};

// The system prompt window: appends a line in a colour (-1 the default).
class DlgSystemPrompt {
public:
    void AddText(const char* text, int32_t colour)
    {
        m_Lines.push_back(text ? text : "");
        m_Colours.push_back(colour);
    }
    std::vector<std::string> m_Lines;
    std::vector<int32_t> m_Colours;
};
inline DlgSystemPrompt* g_pDlgSystemPrompt = nullptr;

// The property window and its auto-fight assistant.
class DlgProperty {
public:
    bool IsAutoFighting() const { return m_bAutoFighting; }
    void SetAutoFight(bool on) { m_bAutoFighting = on; }
    // The auto-fight assistant takes the double click's spell.
    void GiveSpell(int32_t spell) { m_nGivenSpell = spell; }
    bool m_bAutoFighting = false;
    int32_t m_nGivenSpell = -1;
};
inline DlgProperty* g_pDlgProperty = nullptr;

// The stall window; state 2 while the player's stall is open.
class DlgStallHost {
public:
    int32_t m_nState = 0;
};
inline DlgStallHost* g_pDlgStallHost = nullptr;

// The player-to-player trade window.
class DlgP2PTrade;
inline DlgP2PTrade* g_pDlgP2PTrade = nullptr;
class DlgP2PTrade : public CHUDDialog {
public:
    DlgP2PTrade() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgP2PTrade = this; }
    ~DlgP2PTrade() override
    {
        if (g_pDlgP2PTrade == this)
            g_pDlgP2PTrade = nullptr;
    }
};

// The active-model record's fields that the client reads (the record is the
// item and mission specs' 120-byte record).
struct ActiveModelRecord {
    uint32_t nTemplateId = 0;
    uint32_t nContestValue = 0;
};
// The mall's GUI proxy, made with the game systems.
class CMallGuiProxy {
public:
    static void Create() {}
    static void Destroy() {}
};

// The friend-largess window and its present notice windows.
class DlgFriendLargess {
public:
    bool IsAnyPresentWindowShown() const { return m_bPresentShown; }
    bool m_bPresentShown = false;
};
inline DlgFriendLargess* g_pDlgFriendLargess = nullptr;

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
    // The guide system's event and its answer.
    uint32_t FireEvent(uint32_t event, uint32_t value, void* extra)
    {
        (void)extra;
        m_Events.push_back({event, value});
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
};

// The machine-wide system settings, and what the start-up reads of them.
class CSystemSettings {
public:
    struct StartupSettings {
        bool bExists = false;
        uint32_t nScreenDepth = 32;
        uint32_t nWidth = 1024, nHeight = 768;
        bool bHasWindow = false;
        int32_t nWindow = 0;
        int32_t nAntialiasing = -1; // -1: no level
        int32_t nDrawModel = -1;    // -1: no setting
    };
    static CSystemSettings* GetInstance()
    {
        static CSystemSettings settings;
        return &settings;
    }
    StartupSettings GetStartupSettings() const { return m_Startup; }
    void ApplyToWorld() {}
    void ApplyFlightViewRange() { ++m_nFlightRangeApplied; }
    void RevertFlightViewRange() { ++m_nFlightRangeReverted; }
    void ReapplyViewOptions() {}
    // The profile "..\\Profiles\\SystemSetting.xml"; null while it is not
    // open.
    UserProfile* GetProfile() const { return m_pProfile; }
    // The "value" of the UIState element of the display setting and window
    // name; empty when there is none.
    std::string GetUIState(int32_t ppi, const char* name) const;
    // Stores the "value" of the UIState element and saves the profile.
    void SetUIState(int32_t ppi, const char* name, const std::string& value);

    StartupSettings m_Startup;
    UserProfile* m_pProfile = nullptr;
    int m_nFlightRangeApplied = 0;
    int m_nFlightRangeReverted = 0;
};

class CMapMgr {
public:
    static CMapMgr* GetInstance()
    {
        static CMapMgr manager;
        return &manager;
    }
    void Reset() {}
    void Update() {}
    // The offline start's map: its entry and id.
    void SetRunWorldMap(const MapData* entry, uint32_t mapId)
    {
        m_pRunWorldMap = entry;
        m_nRunWorldMapId = mapId;
    }
    const MapData* GetSavedMapRecord() const { return m_pSavedMap; }
    // Walks the player by auto-path to a point of a map; recorded.
    struct AutoPathRecord {
        uint32_t nMapId = 0;
        LTVector Target;
        int32_t nMode = 0;
    };
    void AutoPathTo(uint32_t mapId, const LTVector& target, int32_t mode)
    {
        m_AutoPaths.push_back({mapId, target, mode});
    }
    // Switches to the big-map screen showing the map; recorded.
    void ShowBigMap(int32_t show, const MapData* map)
    {
        if (show)
            m_pShownMap = map;
    }
    const MapData* GetShownMapRecord() const { return m_pShownMap; }
    // PLACEHOLDER: shows the map on the big map; recorded.
    void ShowMap(const MapData* record)
    {
        m_pShownMap = record;
        m_MapsShown.push_back(record);
    }
    std::vector<const MapData*> m_MapsShown;
    // The big map's own-position sign at the position with the text as its
    // tooltip; recorded.
    void MarkPosition(const LTVector& position, const std::u16string& text)
    {
        m_Marks.push_back({position, text});
    }
    const MapData* m_pSavedMap = nullptr;
    std::vector<AutoPathRecord> m_AutoPaths;
    const MapData* m_pShownMap = nullptr;
    std::vector<std::pair<LTVector, std::u16string>> m_Marks;

    const MapData* m_pRunWorldMap = nullptr;
    uint32_t m_nRunWorldMapId = 0;
};

// A world position on the big map of a map record: trunc(v x 1000 /
// max(fRealAxisX, fRealAxisY) + 0.5) for the position's x and z.
void WorldToBigMapPoint(const LTVector& position, const MapData* map, int32_t* x, int32_t* y);

// The quest tracker and quest log windows: the function NPC the player last
// asked to be taken to. Null while the window does not exist.
struct MissionTrackGuiProxy {
    static MissionTrackGuiProxy*& Instance()
    {
        static MissionTrackGuiProxy* window = nullptr;
        return window;
    }
    uint32_t m_nTrackedNpc = 0;
};
struct MissionGuiProxy {
    static MissionGuiProxy*& Instance()
    {
        static MissionGuiProxy* window = nullptr;
        return window;
    }
    uint32_t m_nTrackedNpc = 0;
};

// ===========================================================================
// Input, camera, main window and console services
// ===========================================================================

// PLACEHOLDER: the windows the hotkeys toggle (inventory bag, property,
// skill book, quest log, map, social, partner, action, mall); null while
// they do not exist.
enum class EHotkeyWindow { Bag, Property, SkillBook, QuestLog, Map, Social, Partner, Action, Mall, Count };
inline CHUDWindow*& HotkeyWindowSlot(EHotkeyWindow which)
{
    static CHUDWindow* windows[size_t(EHotkeyWindow::Count)] = {};
    return windows[size_t(which)];
}
inline CHUDWindow* GetHotkeyWindow(EHotkeyWindow which)
{
    return HotkeyWindowSlot(which);
}
// PLACEHOLDER: the other hotkey actions of the character, chat, map and
// option windows.
inline void ConfirmLeaveCharacterSelection() {}
inline void UseMainShortcutSlot(uint32_t key)
{
    (void)key;
}
inline void TogglePlayerKillMode() {}
inline void UsePetCommand(int32_t command)
{
    (void)command;
}
inline void ActivateTalismanBar() {}
inline void ToggleRide() {}
inline void QuickEffectSwitch() {}
// The target window's current target (DlgTarget).
inline bool HasCurrentTarget()
{
    return false;
}

// PLACEHOLDER: the social windows' requests (a society action on a named
// player, and the view of a player's equipment); recorded.
struct SocietyRequestRecord {
    int32_t nAction = 0;
    std::string strName;
};
inline std::vector<SocietyRequestRecord>& SocietyRequests()
{
    static std::vector<SocietyRequestRecord> requests;
    return requests;
}
inline void SendSocietyAction(int32_t action, const char* name, int32_t value, const char* text)
{
    (void)value;
    (void)text;
    SocietyRequests().push_back({action, name ? name : ""});
}
inline void RequestViewPlayer(const char* name)
{
    SocietyRequests().push_back({-1, name ? name : ""});
}

// PLACEHOLDER: the attack spell of the spell spec and the shortcut bar's
// cast.
inline int32_t GetPreferredAttackSpell()
{
    return -1;
}
inline bool CastAttackSpell(int32_t spell)
{
    (void)spell;
    return false;
}

// The player hint window; shows the id of what the mouse is over.
class DlgPlayerHint {
public:
    void ShowHoverId(uint64_t id) { m_nHoverId = id; }
    uint64_t m_nHoverId = 0;
};
inline DlgPlayerHint* g_pDlgPlayerHint = nullptr;

// PLACEHOLDER: the partner sign-on library's message filter.
inline void FilterPartnerLoginMessage(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    (void)window;
    (void)message;
    (void)wParam;
    (void)lParam;
}
