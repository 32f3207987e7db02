// PLACEHOLDERS. The game objects, the server object manager, the deferred
// object loader, the path-finding managers and the skill and prop-type
// attribute managers are built by later work. Until then each stands here
// under its real name with the operations the server shell and its console
// commands call, doing nothing (or only what the shell's behaviour needs, as
// noted), so that the shell's order of calls is fixed already. Each class
// moves to its own header when it is built, and leaves this file.
#pragma once

#include <cstdint>
#include <string>

#include "GameButeMgr.h"
#include "VarnisExport.h"
#include "ltbasedefs.h"

struct CMoveCommand;
class IMessageReader;

// Placeholder: the base of every game object.
class CGameObjectBase {
public:
    virtual ~CGameObjectBase() = default;
    virtual HOBJECT GetHandle() { return nullptr; }
    virtual void GetPosition(LTVector& position) { position = LTVector(); }
    virtual void MoveTo(const LTVector& position) { (void)position; }
    virtual void SetVisible(int32_t visible) { (void)visible; }
    virtual void StartMove(const CMoveCommand& command) { (void)command; }
    virtual void ApplyMoveCommand(const CMoveCommand& command) { (void)command; }
    virtual void StopSpellCast() {}
    // The spell caster's cast state; 5 keeps a cast through movement input.
    virtual int32_t GetCastState() { return 0; }
    virtual void GetDims(LTVector& dims) { dims = LTVector(); }
    // The spell request operation of the server-side player.
    virtual void RequestSpell(uint32_t spellId, uint64_t targetId) { (void)spellId; (void)targetId; }
    // Walking to a dropped item; 0 stops.
    virtual void WalkToItem(uint64_t itemId) { (void)itemId; }
    virtual void SetCasterFlag(bool set) { (void)set; }
};

// Placeholder: the server object manager. No objects are made yet: there is
// no main player, and look-ups find nothing.
class CServerObjectMgr {
public:
    CServerObjectMgr();
    virtual ~CServerObjectMgr();
    CServerObjectMgr(const CServerObjectMgr&) = delete;
    CServerObjectMgr& operator=(const CServerObjectMgr&) = delete;

    virtual CGameObjectBase* GetPlayer() { return nullptr; }
    virtual uint32_t GetPlayerId() { return m_PlayerId; }
    virtual void Update() {}
    virtual void Reset() {}
    // The 64-bit server id of the object with this handle; 0 when none.
    virtual uint64_t FindIdByHandle(HOBJECT object) { (void)object; return 0; }
    // Sends the message to the engine object (no sender).
    virtual void SendMessageToHandle(HOBJECT object, IMessageReader* message, uint32_t a, uint32_t b);
    virtual void SetCameraRotation(const LTRotation& rotation) { m_CameraRotation = rotation; }
    virtual void SetCameraPosition(const LTVector& position) { m_CameraPosition = position; }
    virtual CGameObjectBase* CreateMainPlayer(uint32_t charId, int32_t zero, const uint8_t* charData)
    {
        (void)charId; (void)zero; (void)charData;
        return nullptr;
    }
    virtual void SetClient(HCLIENT client) { m_hClient = client; }

    const LTRotation& GetCameraRotation() const { return m_CameraRotation; }
    const LTVector& GetCameraPosition() const { return m_CameraPosition; }

private:
    uint32_t m_PlayerId = 999;
    LTRotation m_CameraRotation;
    LTVector m_CameraPosition;
    HCLIENT m_hClient = nullptr;
};

VARNIS_EXPORT CServerObjectMgr* g_pServerObjectMgr;

// Placeholder: the deferred object loader. Its level sets the per-frame
// budgets of its three queues; nothing is queued yet.
class CObjectLoadQueue {
public:
    static CObjectLoadQueue& Instance();

    void SetLevel(uint32_t level);
    uint32_t GetLevel() const { return m_Level; }
    const int32_t* GetBudgets() const { return m_Budgets; }
    void SetCameraRotation(const LTRotation& rotation) { m_CameraRotation = rotation; }
    void SetCameraPosition(const LTVector& position) { m_CameraPosition = position; }
    void OnWorldEntered() {}
    void Reset() {}
    void Update() { ++m_FrameCount; }
    uint32_t GetFrameCount() const { return m_FrameCount; }

private:
    uint32_t m_Level = 0;
    int32_t m_Budgets[3] = {20, 20, 5};
    LTRotation m_CameraRotation;
    LTVector m_CameraPosition;
    uint32_t m_FrameCount = 0;
};

// Placeholder: the module's path manager.
class CAIPathManager {
public:
    CAIPathManager() = default;
};

// Placeholder: the AI volumes and the path finder of the current world.
class CAIManager {
public:
    void PrepareWorld() {}
};

// Placeholder: the flight path manager.
class CAutoFlyPathMgr {
public:
    static CAutoFlyPathMgr& Instance();
    void Prepare() {}
};

// Placeholder: the prop type attribute manager.
class CPropTypeMgr : public CHierarchicalButeMgr {};

// Placeholder: the skill attribute manager; reading its file is all it does
// yet.
class CSkillButeMgr : public CHierarchicalButeMgr {
public:
    bool Reload()
    {
        const std::string file = GetAttributeFile();
        return Init(file.c_str());
    }
};
