// PLACEHOLDERS for what the client shell calls in the screens and windows,
// the client effects, the chat, guide and map windows, the option pages, the
// input, camera, window hook and console services and the sound, music,
// shader and route services, under their real names. Each
// does the least its callers rely on; the few that keep state (the window
// pointers, the camera placements, the debug lines) keep what the shell's
// own rules read back. The widget toolkit's own stand-ins are in hudlib
// (HUDPlaceholders.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDPlaceholders.h"
#include "kyvwin.h"
#include "ltbasedefs.h"

class IMessageReader;
class ILTClient;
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
class DlgIntonate : public CHUDWindow {
public:
    DlgIntonate() : CHUDWindow(-1) {}
    void CancelCast() { ++m_nCancels; }
    int m_nCancels = 0;
};
inline DlgIntonate* g_pDlgIntonate = nullptr;

// The in-game system menu.
class DlgSystem : public CHUDWindow {
public:
    // Whether the close request is intercepted.
    uint32_t OnCloseRequest(uint32_t value)
    {
        (void)value;
        return 1;
    }
};
inline DlgSystem* g_pDlgSystem = nullptr;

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

// The three camera controllers, looked up by type.
class CCameraControllerList {
public:
    static void Fill() {}
    static void Destroy() {}
};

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
    void DropObject(HOBJECT object) { (void)object; }
    void RemoveAll() {}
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
    void RestoreViewDistance() { m_nViewLevel = -1; }
    int32_t m_nViewLevel = -1;
};

// The near and far switch of an effect.
class CEffectSwitch {
public:
    void SetNear(int32_t nearState) { m_nNear = nearState; }
    int32_t m_nNear = 0;
};

class CSpecialFX {
public:
    virtual ~CSpecialFX() = default;
    HOBJECT GetObject() const { return m_hObject; }
    virtual void OnMessage(HOBJECT object, IMessageReader* message)
    {
        (void)object;
        (void)message;
    }
    CEffectSwitch* GetSwitch() { return &m_Switch; }

    HOBJECT m_hObject = nullptr;
    uint32_t m_nType = 0;
    CEffectSwitch m_Switch;
};

class CSpecialFXMgr {
public:
    static CSpecialFXMgr* GetInstance()
    {
        static CSpecialFXMgr manager;
        return &manager;
    }
    static void Create() {}
    static void Destroy() {}
    void Update() {}
    void Clear() {}
    void OnObjectRemoved(HOBJECT object) { (void)object; }
    void CreateFromMessage(HOBJECT object, IMessageReader* message)
    {
        (void)object;
        (void)message;
    }
    void RestoreDeviceResources() {}
    // The effects of a type, and the effect of the type attached to an object.
    std::vector<CSpecialFX*> GetEffectsOfType(uint32_t type) const
    {
        std::vector<CSpecialFX*> effects;
        for (CSpecialFX* effect : m_Effects)
            if (effect->m_nType == type)
                effects.push_back(effect);
        return effects;
    }
    CSpecialFX* FindEffect(HOBJECT object, uint32_t type) const
    {
        for (CSpecialFX* effect : m_Effects)
            if (effect->m_hObject == object && effect->m_nType == type)
                return effect;
        return nullptr;
    }
    // Every effect whose object is the given one.
    std::vector<CSpecialFX*> GetEffectsOfObject(HOBJECT object) const
    {
        std::vector<CSpecialFX*> effects;
        for (CSpecialFX* effect : m_Effects)
            if (effect->m_hObject == object)
                effects.push_back(effect);
        return effects;
    }
    std::vector<CSpecialFX*> m_Effects;
};

// The client's debug lines, drawn every frame: a line with the id of one in
// the list replaces it, any other is appended.
struct DebugLineRecord {
    LTVector m_End;
    LTVector m_Start;
    uint8_t m_Colour[4] = {0, 0, 0, 255};
    uint32_t m_nId = 0;
};
class CDebugLineList {
public:
    static CDebugLineList* GetInstance()
    {
        static CDebugLineList list;
        return &list;
    }
    void AddOrReplace(const DebugLineRecord& line)
    {
        for (DebugLineRecord& existing : m_Lines)
            if (existing.m_nId == line.m_nId) {
                existing = line;
                return;
            }
        m_Lines.push_back(line);
    }
    void Remove(uint32_t id)
    {
        std::vector<DebugLineRecord> kept;
        for (const DebugLineRecord& line : m_Lines)
            if (line.m_nId != id)
                kept.push_back(line);
        m_Lines.swap(kept);
    }
    void Clear() { m_Lines.clear(); }
    void Draw() {}
    const std::vector<DebugLineRecord>& GetLines() const { return m_Lines; }

private:
    std::vector<DebugLineRecord> m_Lines;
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
    bool m_bAutoFighting = false;
};
inline DlgProperty* g_pDlgProperty = nullptr;

// The stall window; state 2 while the player's stall is open.
class DlgStallHost {
public:
    int32_t m_nState = 0;
};
inline DlgStallHost* g_pDlgStallHost = nullptr;

// The player-to-player trade window.
class DlgP2PTrade : public CHUDWindow {
public:
    DlgP2PTrade() : CHUDWindow(-1) {}
};
inline DlgP2PTrade* g_pDlgP2PTrade = nullptr;

// Resets the player-group spec (g_pTeamManage) when the world is left; the
// spec has no header the client can see.
inline void ResetTeamManage() {}

// The active-model record's fields that the client reads (the record is the
// item and mission specs' 120-byte record).
struct ActiveModelRecord {
    uint32_t nTemplateId = 0;
    uint32_t nContestValue = 0;
};
// The mission spec's quest (CMissionManage::GetQuest): the states of its six
// steps; false when the quest is not known.
inline bool GetQuestStepStates(int32_t questId, int32_t (&states)[6])
{
    (void)questId;
    (void)states;
    return false;
}
// The PvP contest spec's current map score (CPVPContestDAO::
// GetCurrentMapScore): its state; false when there is no such score.
inline bool GetCurrentMapScoreState(uint32_t contestValue, int32_t& state)
{
    (void)contestValue;
    (void)state;
    return false;
}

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

    StartupSettings m_Startup;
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
    const MapData* GetSavedMapRecord() const { return nullptr; }

    const MapData* m_pRunWorldMap = nullptr;
    uint32_t m_nRunWorldMapId = 0;
};

// ===========================================================================
// Input, camera, main window and console services
// ===========================================================================

class CCameraMgr {
public:
    static CCameraMgr* GetInstance()
    {
        static CCameraMgr manager;
        return &manager;
    }
    void CreateMainCamera() {}
    void DestroyCameras() {}
    void RestoreLastCameraDist() {}
    void SaveLastCameraDist() {}
    // Gives the camera of the 1-based index the controller of the type.
    void SetController(int32_t camera, int32_t type)
    {
        m_nControllerCamera = camera;
        m_nControllerType = type;
    }
    HOBJECT GetCameraObject() const { return m_hCamera; }
    void UpdateCameras(HOBJECT player) { (void)player; }
    // Nonzero on failure.
    uint32_t RenderCameraWithOverlay(float frameTime, int32_t effect)
    {
        (void)frameTime;
        m_nLastOverlay = effect;
        return 0;
    }
    uint32_t RenderActiveCamera(float frameTime)
    {
        (void)frameTime;
        m_nLastOverlay = -1;
        return 0;
    }
    bool IsFreeCameraActive() const { return false; }
    // The scripted controller starts from this placement.
    void ApplyPlacement(const LTVector& position, const LTRotation& rotation)
    {
        m_PlacedPosition = position;
        m_PlacedRotation = rotation;
        ++m_nPlacements;
    }
    // The camera's forward (the unit z axis) and right (the unit x axis)
    // vectors in the world.
    LTVector GetForward() const { return m_Forward; }
    LTVector GetRight() const { return m_Right; }

    HOBJECT m_hCamera = nullptr;
    int32_t m_nControllerCamera = 0;
    int32_t m_nControllerType = 0;
    int32_t m_nLastOverlay = -1;
    int m_nPlacements = 0;
    LTVector m_PlacedPosition;
    LTRotation m_PlacedRotation;
    LTVector m_Forward{0.0f, 0.0f, 1.0f};
    LTVector m_Right{1.0f, 0.0f, 0.0f};
};

// The two camera placements of engine message 12.
class CameraPlacements {
public:
    static void Set(int32_t index, const LTVector& position, const LTRotation& rotation)
    {
        if (index < 0 || index > 1)
            return;
        Slots()[index] = {true, position, rotation};
    }
    static bool Get(int32_t index, LTVector& position, LTRotation& rotation)
    {
        if (index < 0 || index > 1 || !Slots()[index].bSet)
            return false;
        position = Slots()[index].position;
        rotation = Slots()[index].rotation;
        return true;
    }
    static void Clear() { Slots()[0] = Slots()[1] = Slot(); }

private:
    struct Slot {
        bool bSet = false;
        LTVector position;
        LTRotation rotation;
    };
    static Slot* Slots()
    {
        static Slot slots[2];
        return slots;
    }
};

// The main window: its handle, the hook of its procedure, its style for a
// display mode, and the procedure the hook replaced.
inline HWND MainWindowHandle()
{
    return nullptr;
}
inline void InstallMainWindowHook() {}
inline void RestoreMainWindowProc() {}
// Gives the window its style and size for the mode; the size message that
// follows tells the client shell that the window is shown.
void ApplyMainWindowStyle(uint32_t width, uint32_t height, bool fullScreen);
inline void CallOriginalWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    (void)message;
    (void)wParam;
    (void)lParam;
}

// The client's console variables and commands.
inline void RegisterClientConsoleVariables() {}

// Keyboard and mouse input: the key-state table, the per-frame flags, the
// command bindings, the key handlers and the mouse look.
inline void ClearKeyStateTable() {}
inline void ClearFrameInputFlags() {}
inline void BuildKeyBindings() {}
inline void DispatchCommandKey(uint32_t command, bool modifier)
{
    (void)command;
    (void)modifier;
}
inline uint32_t HandleShellKeyDown(uint32_t key, uint32_t flags)
{
    (void)key;
    (void)flags;
    return 0;
}
inline uint32_t HandleShellKeyUp(uint32_t key, uint32_t flags)
{
    (void)key;
    (void)flags;
    return 0;
}
inline bool IsGameInputOn()
{
    return true;
}
inline void UpdateMouseLook() {}

// ===========================================================================
// Sound, music, video, shaders, routes and alerts
// ===========================================================================

class CAudioManager {
public:
    static int32_t Init(int32_t rate, int32_t channels)
    {
        (void)rate;
        (void)channels;
        return 1;
    }
    static void Term() {}
    static void Update() {}
    static void OnAppActivated() {}
    static void OnAppDeactivated() {}
    static void PlayMusic(const MapData* map) { (void)map; }
    static void MuteChannel() {}
};

class CVideoPlayer {
public:
    static CVideoPlayer* GetInstance()
    {
        static CVideoPlayer player;
        return &player;
    }
    bool IsPlaying() const { return false; }
    void Stop() {}
    void ClearList() {}
};

class KyvSoundSampleMgr {
public:
    bool InitSound() { return true; }
    void SetGlobalVolume(int32_t volume) { (void)volume; }
    void Shutdown() {}
};

class CClientSoundMgr {
public:
    bool Init(const char* fileName)
    {
        (void)fileName;
        return true;
    }
    void Term() {}
};

// The surface and sound attribute files of the client, which the shared
// module's attribute managers (CSurfaceMgr, CSoundButeMgr) read there; the
// client module carries no copy of those managers.
class CClientAttributeFiles {
public:
    bool LoadSurfaces(const char* fileName)
    {
        (void)fileName;
        return true;
    }
    bool LoadSoundButes(const char* fileName)
    {
        (void)fileName;
        return true;
    }
    void Release() {}
};

class CEffectShaderMgr {
public:
    static CEffectShaderMgr* GetInstance()
    {
        static CEffectShaderMgr manager;
        return &manager;
    }
    static void Create() {}
    static void Destroy() {}
    void SetViewer(HOBJECT camera) { (void)camera; }
    void SizeReflection(uint32_t width, uint32_t height)
    {
        (void)width;
        (void)height;
    }
    HTEXTURE GetReflectionTexture() const { return nullptr; }
    void ResetFrameFlag() {}
    void ReleaseReflection() {}
    void SetShaderParams(void* effect, uint32_t shaderId, HOBJECT object, void* transforms)
    {
        (void)effect;
        (void)shaderId;
        (void)object;
        (void)transforms;
    }
};

class CRouteFinder {
public:
    static void Reset() {}
};

// The walk map's debug drawing ("RenderAStar").
inline void DrawWalkMapDebug() {}

// The pack-file and alert manager; null while it does not exist.
class CMapCheckTimerMgr {
public:
    void StopAlertSound() {}
};
inline CMapCheckTimerMgr* g_pMapCheckTimerMgr = nullptr;
