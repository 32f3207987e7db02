// The server shell: the object through which the engine host drives the
// module as its in-process server side, published as "IServerShell.Default"
// (version 4). It owns the attribute managers read at start-up, makes the
// game state and the server object manager, pumps the received network
// messages into the game state once per frame and hands the client module's
// engine messages on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AIPathPlanner.h"
#include "AutoMovements.h"
#include "SkillButeMgr.h"
#include "CurrentWorld.h"
#include "DebugLog.h"
#include "PropTypeMgr.h"
#include "iservershell.h"
#include "ltbasedefs.h"

class CLiteObjectMgr;
class CServerSoundMgr;
class CSoundButeMgr;
class CSoundFilterMgr;
class ILTBaseClass;
class IMessageReader;

// {engine console variable, engine interface, name}, bound once.
class ConsoleVariable {
public:
    // 1 when bound. A missing variable is made from the default text, or
    // from the number printed as "%5f" when there is no text.
    int Bind(ILTServer* server, const char* name, const char* defaultText, float defaultValue);
    bool IsBound() const { return m_hVariable != nullptr && m_pServer != nullptr; }
    float GetFloat() const;

private:
    HCONSOLEVAR m_hVariable = nullptr;
    ILTServer* m_pServer = nullptr;
    std::string m_Name;
};

class CKyvServerShell final : public IServerShellStub, public ICurrentWorldKeeper {
public:
    CKyvServerShell();
    ~CKyvServerShell() override;
    CKyvServerShell(const CKyvServerShell&) = delete;
    CKyvServerShell& operator=(const CKyvServerShell&) = delete;

    // --- the engine's operations, in slot order (the stub answers slots 3,
    // 12, 13, 16 and 17) -----------------------------------------------------
    const char* GetClassName() override { return "CKyvServerShell"; }
    LTRESULT OnServerInitialized() override;
    void OnServerTerm() override;
    void OnAddClient(HCLIENT client) override;
    void OnRemoveClient(HCLIENT client) override;
    void ResetLiteObjects(void* value) override;
    void PrepareWorld() override;
    ILTBaseClass* OnClientEnterWorld(HCLIENT client) override;
    void ResetObjectManager(void* value) override;
    void Update(float frameTime) override;
    void OnMessage(HCLIENT client, IMessageReader* message) override;
    void CacheFiles() override;
    void SeedRandom(uint32_t seed) override;

    // --- what the rest of the module calls ----------------------------------
    // Null is ignored; otherwise stored and sent to every client as {17, name}.
    void SetCurrentWorld(const char* fileName) override;
    const std::string& GetCurrentWorld() const { return m_CurrentWorld; }
    // {264, u8 mode, u32 value} to every client.
    void SendViewRange(uint8_t mode, uint32_t value);
    // Mode 0 with the larger of the distance and the world box's diagonal.
    void ExtendViewRange(float distance);
    // ExtendViewRange with the world properties' "FarZ"; nothing without a
    // world-properties object.
    void ApplyWorldViewRange();
    void RestoreViewRange() { SendViewRange(1, 0); }

    // 0 when every engine interface is there; 73 (after naming the first
    // missing one) otherwise.
    LTRESULT CheckEngineInterfaces();

    CLiteObjectMgr* GetLiteObjectMgr() const { return m_pLiteObjectMgr.get(); }
    CSkillButeMgr& GetSkillButeMgr() { return m_SkillButeMgr; }
    bool IsFirstUpdate() const { return m_bFirstUpdate != 0; }

private:
    void CreateServerManagers();
    // The player objects' view of the specs.
    static void BindPlayerSpecHooks();

    // The client module's engine messages, by group.
    void HandleRequest(IMessageReader* message);
    void OnPickObject(IMessageReader* message);
    void OnObjectNotice(IMessageReader* message);
    void OnShowPlayer(IMessageReader* message);
    void SetNamedObjectsFlags(IMessageReader* message);
    void ForwardStatusChange(IMessageReader* message);
    // The player's input (ShellPlayerInput.cpp).
    void OnCastSpell(IMessageReader* message);
    void OnPickUpItem(IMessageReader* message);
    void OnMoveInput(IMessageReader* message);

    // A vector of three floats (96 bits) and a rotation of four (128 bits,
    // preset to the identity), little-endian.
    static LTVector ReadVector(IMessageReader* message);
    static LTRotation ReadRotation(IMessageReader* message);

    std::unique_ptr<CSoundFilterMgr> m_pSoundFilterMgr;
    std::unique_ptr<CSoundButeMgr> m_pSoundButeMgr;
    std::unique_ptr<CServerSoundMgr> m_pServerSoundMgr;
    CPropTypeMgr m_PropTypeMgr;
    CSkillButeMgr m_SkillButeMgr;
    CDebugLog m_DebugLog;
    int32_t m_bFirstUpdate = 1;
    float m_fLastFrameTime = 0.0f;
    std::string m_CurrentWorld;
    void* m_hProfiler = nullptr; // "ProfileTicks.dll", never freed
    std::unique_ptr<CLiteObjectMgr> m_pLiteObjectMgr;
    std::unique_ptr<CAIPathPlanner> m_pAIPathPlanner;
};

// The shell while it exists (null before its construction and after).
extern CKyvServerShell* g_pServerShell;
// What the profiler library's "GetProfileInstance" answered; nothing reads it.
extern void* g_pProfileInstance;

// Whether the attachment's model may be shown ("ShowFashion" and the file).
bool IsFashionModelShown(uint32_t id);
// 0, or 73 after printing "%s interface not properly initialized.\n".
LTRESULT CheckInterface(const void* pointer, const char* name);
