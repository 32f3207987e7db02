// The effect instances: groups of the effect database played in the world
// (or on the screen), each key by an effect object of the effect module,
// timed, hidden by distance and rendered every frame.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "ClientFXModule.h"

class ILTClient;
class IMessageReader;
struct FxGroup;
struct FxInstance;

// Holds one instance for a caller; the instance points back to it.
struct FxLink {
    FxInstance* m_pInstance = nullptr;
    // Clears both sides; the instance that was held.
    FxInstance* Release();
};

struct FxKeyNode {
    uint32_t m_nKeyId = 0;
    FxEffectObject* m_pEffect = nullptr;
    const FxKey* m_pKey = nullptr;
};

struct FxInstance {
    const FxGroup* m_pGroup = nullptr;
    std::list<FxKeyNode> m_Keys;
    float m_tmElapsed = 0.0f;
    float m_tmDuration = 0.0f;
    LTVector m_vPos;
    LTRotation m_rRot{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t m_nId = 0xFFFFFFFFu;
    HOBJECT m_hParent = nullptr;
    uint32_t m_dwFlags = 0;
    HOBJECT m_hTarget = nullptr;
    uint8_t m_bUseTargetData = 0;
    LTVector m_vTargetPos;
    uint32_t m_PassThrough[3] = {};
    uint8_t m_bLoop = 0;
    uint8_t m_bSmoothShutdown = 1;
    uint8_t m_bShutdown = 0;
    HOBJECT m_hAnchor = nullptr;
    uint8_t m_bSuspended = 0;
    uint32_t m_bStarted = 0;
    uint32_t m_bScreenSpace = 0;
    FxLink* m_pLink = nullptr;
    char m_szNodeName[32] = {};
    uint32_t m_NodeValues[2] = {};
    uint32_t m_nLastPassThrough = 0;
    uint8_t m_bRenderedByOwner = 0;
};

class CFxInstanceMgr;
// The world manager, while it exists.
extern CFxInstanceMgr* g_pFxInstanceMgr;

class CFxInstanceMgr {
public:
    static constexpr float kDefaultViewDistance = 36000000.0f;
    // Groups created inside the creation of another (fallback groups, groups
    // a started effect creates at once), counted with the outermost.
    static constexpr int32_t kMaxCreateNesting = 16;

    explicit CFxInstanceMgr(ILTClient* client);
    CFxInstanceMgr();
    ~CFxInstanceMgr();
    CFxInstanceMgr(const CFxInstanceMgr&) = delete;
    CFxInstanceMgr& operator=(const CFxInstanceMgr&) = delete;

    bool Init(ILTClient* client, bool makeCurrent);
    void SetCamera(HOBJECT camera) { m_hCamera = camera; }
    HOBJECT GetCamera() const { return m_hCamera; }
    void Reset();
    void SetDetailLevel(int32_t level);
    int32_t GetDetailLevel() const { return m_nDetailLevel; }
    void SetViewDistanceLevel(int32_t level);
    void ApplyViewDistanceLevel(int32_t level);
    void RestoreViewDistance();
    float GetViewDistance() const { return m_fViewDistance; }
    void SetGoreAllowed(bool allowed) { m_bGoreAllowed = allowed; }

    FxInstance* Create(const FxCreateRecord& record, bool started, bool pending);
    bool CreateLinked(FxLink* link, const FxCreateRecord& record, bool started, bool pending);
    void ShutdownInstance(FxInstance* instance, bool smooth);
    void StopFx(const char* name, HOBJECT parent, bool smooth);
    FxInstance* FindLoopFx(const char* name, const char* suffix, HOBJECT parent) const;
    void RegisterLoopFx(FxInstance* instance, const char* suffix);
    void RemoveLoopFx(const char* name, HOBJECT parent, const char* suffix, bool smooth);
    void StopLoopInstance(FxInstance* instance, bool smooth);
    void RemoveFxOfObject(HOBJECT object);
    void SetKeyPositions(FxInstance* instance, const LTVector& position, const LTVector& second);
    void MarkStarted(FxInstance* instance) { instance->m_bStarted = 1; }

    bool UpdateClientFX(bool hasFocus);
    bool RenderClientFX(bool hasFocus);
    void OnEffectMessage(HOBJECT object, IMessageReader* message);
    // Instances that another owner (a model picture) updates and renders:
    // those whose parent is the object or one of its attachments.
    void UpdateFxOfObject(HOBJECT object, HOBJECT camera);
    // Marks them rendered by the owner; appends them (when asked) and the
    // engine objects of their keys that are not ending, then the
    // attachments; adjacent repeats are dropped from both lists.
    void CollectFxOfObject(HOBJECT object, std::vector<FxInstance*>* instances, std::vector<HOBJECT>& objects);
    void RenderInstance(FxInstance* instance, HOBJECT camera);
    void OnEffectMessageId(uint8_t id, HOBJECT object, IMessageReader* message);
    void ClearAll();
    void ReleaseAll();

    const std::list<FxInstance*>& GetActive() const { return m_Active; }
    const std::list<FxInstance*>& GetPending() const { return m_Pending; }
    size_t GetLoopNameCount() const { return m_LoopNames.size(); }

    static bool OnModuleCreate(const FxCreateRecord* record, bool started, void* manager);
    // Instances in use in the pool shared by every manager.
    static uint32_t GetInstancesInUse();
    // The key nodes' detail filter.
    static bool DetailAllows(int32_t keyLevel, int32_t managerLevel);

private:
    void SetDefaults();
    void RegisterCreateTarget();
    bool CreateKey(FxInstance* instance, const FxKey& key);
    FxEffectObject* CreateEffect(const FxKey& key, FxEffectCreateRecord& record);
    void RemoveKey(FxInstance* instance, std::list<FxKeyNode>::iterator node);
    void ApplyStartOffset(FxEffectObject* effect, const FxKey& key);
    void UpdateKeys(FxInstance* instance, float t0, float t1);
    void AdvanceInstance(FxInstance* instance, float dt);
    bool TestVisibility(FxInstance* instance, const LTVector& camera);
    void Suspend(FxInstance* instance);
    void Resume(FxInstance* instance);
    void UpdateInstance(FxInstance* instance, const LTVector& camera, float dt);
    void ReleaseInstance(FxInstance* instance);
    void DropLoopNames(const FxInstance* instance);
    bool IsActive(const FxInstance* instance) const;
    bool FartherThanView(HOBJECT object, const LTVector& position) const;
    void ShowObject(HOBJECT object, bool show);
    static std::string LoopName(const char* name, const char* suffix);

    int32_t m_nDetailLevel = 2;
    float m_fViewDistance = kDefaultViewDistance;
    ILTClient* m_pClient = nullptr;
    std::list<FxInstance*> m_Active;
    std::list<FxInstance*> m_Pending;
    uint8_t m_bPaused = 0;
    uint8_t m_bGoreAllowed = 1;
    HOBJECT m_hCamera = nullptr;
    std::multimap<std::string, FxInstance*> m_LoopNames;
    int32_t m_nViewDistanceLevel = 1;
    // A console variable read every frame: its handle once it exists; while
    // it does not, the engine's variable count at the last look-up, as the
    // name can only be found after a variable was made.
    struct FrameVariable {
        HCONSOLEVAR m_hVariable = nullptr;
        bool m_bMissed = false;
        uint32_t m_nMissedAtCount = 0;
    };
    // Dropped when a client is set (the engine's variables live as long as
    // the engine that gave them).
    FrameVariable m_UpdateClientFX;
    FrameVariable m_PauseFx;
    FrameVariable m_RenderClientFX;
    bool GetConsoleInt(FrameVariable& variable, const char* name, int32_t* value);
    void SetClient(ILTClient* client);
};

// Builds a record on a zeroed one: the name (31 characters), flags, position
// and rotation.
FxCreateRecord MakeFxCreateRecord(const char* name, uint32_t flags, const LTVector& position,
                                  const LTRotation& rotation);
