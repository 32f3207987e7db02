// The client shell: the client module's implementation of the engine's
// IClientShell, published as "IClientShell.Default". Its start-up runs the
// client's fixed sequence of timed steps, every frame it advances the
// client's timers, the player controller, the camera and the effects and
// draws, and every notification of the game state that reaches it goes to
// the Datalayer. All of it runs on the engine's main thread; the render lock
// keeps the loading screen's own render thread out of a frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "EffectShaderMgr.h"
#include "MusicMgr.h"
#include "SoundButeMgr.h"
#include "SoundSamples.h"
#include "SurfaceMgr.h"
#include "iclientshell.h"
#include "kyvwin.h"

struct MapData;

// The world properties of engine message 14: 76 bytes, read whole.
struct WorldPropertiesRecord {
    int32_t nWorldType = 1;
    int32_t nHeadGuiValue = 50000;
    float fBackgroundRed = 255.0f, fBackgroundGreen = 255.0f, fBackgroundBlue = 255.0f;
    int32_t bFogEnabled = 0; // on when nonzero
    float fFogRed = 255.0f, fFogGreen = 255.0f, fFogBlue = 255.0f;
    int32_t nValue1 = 0, nValue2 = 0;
    int32_t bSkyFogEnabled = 0; // on when nonzero
    int32_t nSkyFogNearZ = 0, nSkyFogFarZ = 0;
    float fSkyScale = 1.0f;
    float fValue3 = 1.0f;
    float fValue4[3] = {255.0f, 255.0f, 255.0f};
};
static_assert(sizeof(WorldPropertiesRecord) == 76);

// A timed start-up step: Finish prints "%s done in (%d) milliseconds." and a
// line of dashes to the engine console.
class CTimedStep {
public:
    explicit CTimedStep(const char* name);
    ~CTimedStep() { Finish(); }
    void Finish();

private:
    DWORD m_nStart;
    const char* m_pName;
};

class CKyvClientShell final : public IClientShell {
public:
    // Engine message ids handled by OnMessage, and the game statuses it
    // compares with.
    enum : uint32_t {
        kMsgNotify = 7,
        kMsgCameraPlacements = 12,
        kMsgSpecialObject = 13,
        kMsgWorldProperties = 14,
        kMsgComposeTexture = 15,
        kMsgWorldName = 17,
        kMsgRemoveStatus = 19,
        kMsgAddStatus = 20,
        kMsgObjectEffect = 25,
        kMsgAddDebugLine = 260,
        kMsgRemoveDebugLine = 261,
        kMsgViewRange = 264,
        kMsgStatusChange = 265,
    };
    // The full-screen effect shaders.
    enum : int32_t { kNoFullScreenEffect = -1 };

    CKyvClientShell();
    ~CKyvClientShell() override;
    CKyvClientShell(const CKyvClientShell&) = delete;
    CKyvClientShell& operator=(const CKyvClientShell&) = delete;

    // The shell while it exists.
    static CKyvClientShell* GetInstance();

    // --- IClientShell ------------------------------------------------------
    const char* GetClassName() override { return "CKyvClientShell"; }
    void OnEngineNotice0() override {}
    void RefreshNearbyObjectFx() override;
    void Update() override;
    uint32_t OnEngineQuery3A(uint32_t, uint32_t, uint32_t) override { return 0; }
    LTRESULT OnEngineInitialized(RMode* mode) override;
    void OnEngineTerm() override;
    void OnEngineNotify(uint32_t code, uint32_t* answer) override;
    uint32_t OnEngineQuery3B(uint32_t, uint32_t, uint32_t) override { return 0; }
    void OnEngineNotice1A(uint32_t) override {}
    uint32_t OnEngineQuery3C(uint32_t, uint32_t, uint32_t) override { return 0; }
    void OnEngineNotice0A() override {}
    void OnEngineNotice0B() override {}
    void OnWorldLoadProgress(float progress) override;
    void OnEngineNotice1B(uint32_t) override {}
    uint32_t OnKeyUp(uint32_t key, uint32_t flags) override;
    uint32_t OnKeyDown(uint32_t key, uint32_t flags) override;
    void OnEngineNotice1C(uint32_t) override {}
    void OnCommand(uint32_t command) override;
    void OnSpecialEffectMessage(HOBJECT object, IMessageReader* message) override;
    void OnEnterWorld() override;
    void OnExitWorld() override;
    void OnMessage(IMessageReader* message) override;
    void OnEngineNotice1D(uint32_t) override {}
    uint32_t OnObjectUpdateNotify(HOBJECT object, uint32_t first, uint32_t second) override;
    void OnSfxObjectCreated(HOBJECT object, IMessageReader* message) override;
    void OnObjectRemoved(HOBJECT object) override;
    void OnEngineNotice5A(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void OnEngineNotice5B(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void OnEffectShaderSetParams(void* effect, uint32_t shaderId, HOBJECT object, void* transforms) override;
    void ResetRandomSeed() override;
    void OnModelKey(HOBJECT object, const ModelStringKey* key, ANIMTRACKERID tracker) override;

    // --- start-up and shut-down --------------------------------------------
    // The server-selection screen's requests, carried out at shut-down or
    // when asked.
    void RequestStopMove() { m_bStopMoveOnTerm = 1; }
    void ApplyStopMoveRequest();
    void RequestLeaveWorld() { m_bLeaveWorldPending = 1; }
    void LeaveWorld();
    // The server list window's steps for a player entering and leaving the
    // world: once in, the teardown is asked for (so that a shut-down in the
    // world still runs it); a logout, back to the character selection or by a
    // lost connection, runs it at once.
    void OnPlayerLogin();
    void OnPlayerLogout();
    // Whether the local player is dead (system message 12000 when asked).
    bool IsPlayerDead(bool showMessage) const;
    // The map entry of the command line's "runworld" value; null without.
    static const MapData* FindRunWorldMap();

    // --- the frame ----------------------------------------------------------
    // 0, or the engine's nonzero answer to the page flip.
    uint32_t Render();
    void RenderHUD();
    void OnDeviceLost();
    // 'minimised' nonzero hides the window's frames.
    void SetWindowVisible(int32_t minimised) { m_bWindowVisible = minimised == 0; }
    void AddFullScreenEffect(int32_t id);
    void RemoveFullScreenEffect(int32_t id);
    void ClearFullScreenEffects();
    int32_t GetFullScreenEffect() const;

    // The client's sound-sample manager (the widget toolkit plays through it).
    KyvSoundSampleMgr& GetSoundSamples() { return m_SoundSamples; }

    // --- messages ------------------------------------------------------------
    void OnAppActivated();
    void NotifyWorldEntered();
    void ApplyCameraPlacement();

    // What tests and the host read back.
    bool IsActive() const { return m_bActive != 0; }
    bool IsDeviceLost() const { return m_bDeviceLost != 0; }
    bool IsInWorld() const { return m_bInWorld != 0; }
    bool IsWindowVisible() const { return m_bWindowVisible != 0; }
    HOBJECT GetSpecialObject() const { return m_hSpecialObject; }
    const std::string& GetWorldName() const { return m_strWorldName; }
    const WorldPropertiesRecord& GetWorldProperties() const { return m_WorldProperties; }
    float GetFarZ() const { return m_fFarZ; }
    bool IsFullScreen() const;

private:
    LTRESULT InitRender(RMode* mode);
    void LoadDataTemplate();
    void InitSoundMisc();
    void InitSingle(RMode* mode);
    void ApplyUserSettings(RMode* mode);
    void ApplyConnectionMode();
    void ApplyWorldProperties();
    void ComposeObjectTexture(IMessageReader* message);
    void Log(const char* text);
    void SendDeviceToPartnerOverlay();

    // The sound and attribute managers.
    KyvSoundSampleMgr m_SoundSamples;
    CSurfaceMgr m_Surfaces;
    CSoundButeMgr m_SoundButes;
    CClientSoundMgr m_ClientSound;

    WorldPropertiesRecord m_WorldProperties;
    uint8_t m_bActive = 1;
    uint8_t m_bDeviceLost = 0;
    HOBJECT m_hSpecialObject = nullptr;
    int32_t m_bInWorld = 0;
    int32_t m_bFirstWorldFrame = 1;
    int32_t m_bStopMoveOnTerm = 0;
    int32_t m_bLeaveWorldPending = 0;
    int32_t m_bWindowVisible = 0;
    CDebugLog m_DebugLog;
    std::string m_strWorldName;
    std::vector<int32_t> m_FullScreenEffects;
    // The nearby objects of the last frame, kept for their capacity.
    std::vector<HOBJECT> m_NearbyScratch;
    std::vector<HOBJECT> m_NearSwitchScratch;
    // What last frame's near set was worked out from: the near set is the
    // same while no object was made, removed or moved, no object's flags
    // changed and the camera stands where it stood.
    struct NearbyStamp {
        bool bKept = false;
        ILTClient* pClient = nullptr;
        HOBJECT hCamera = nullptr;
        LTVector vCentre;
        uint64_t nPlacements = 0;
        uint64_t nFlagChanges = 0;
        bool operator==(const NearbyStamp& other) const
        {
            return bKept == other.bKept && pClient == other.pClient && hCamera == other.hCamera &&
                   vCentre == other.vCentre && nPlacements == other.nPlacements &&
                   nFlagChanges == other.nFlagChanges;
        }
    };
    NearbyStamp m_NearbyStamp;
    float m_fFarZ = 11000.0f;
    // The first update shows or hides the player model once.
    bool m_bFirstUpdate = true;
    uint32_t m_ClearColour = 0;
};

// The render lock, made by the shell's constructor; null while there is no
// shell.
CRITICAL_SECTION* GetRenderLock();

// Removes the client's game systems when the engine's termination did not
// (module unload).
void DestroyClientGameSystems();
