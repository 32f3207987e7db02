// Where the player stands on the road from the login screen into the world,
// the offline-mode flag and a small store of status flags per game object.
// Not a spec: it takes no requests or messages. Made at module load.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "GameStatus.h"
#include "VarnisExport.h"

class CGameStatusManage {
public:
    CGameStatusManage() = default;
    virtual ~CGameStatusManage() = default;
    CGameStatusManage(const CGameStatusManage&) = delete;
    CGameStatusManage& operator=(const CGameStatusManage&) = delete;

    virtual uint32_t GetStatus() { return m_Status; }
    // Posts {265, old, new} to the server shell, which hands it on to the
    // client module, then stores the new status; also when it is unchanged.
    virtual void SetStatus(uint32_t status);
    // Id 0 is ignored. An id without an entry starts from the flags 1.
    virtual void SetObjectStatusFlag(uint64_t objectId, uint32_t mask, bool set);
    virtual void ClearObjectStatusFlags(uint64_t objectId);
    // False for an id without an entry.
    virtual bool HasObjectStatusFlag(uint64_t objectId, uint32_t mask);
    // 1 for an id without an entry.
    virtual uint32_t GetObjectStatusFlags(uint64_t objectId);
    virtual void SetOfflineMode(uint32_t offline) { m_Offline = offline; }
    virtual uint32_t IsOfflineMode() { return m_Offline; }
    virtual bool IsPlaying() { return m_Offline != 0 || m_Status == kStatusInWorld; }
    virtual bool IsInLoginStage() { return m_Offline == 0 && m_Status < kStatusEnteringWorld; }

    enum : uint32_t {
        kStatusStart = GAME_STATUS_START,
        kStatusLoginScreen = GAME_STATUS_LOGIN_SCREEN,
        kStatusConnectingLogin = GAME_STATUS_CONNECTING_LOGIN,
        kStatusConnectingGame = GAME_STATUS_CONNECTING_GAME,
        kStatusServerLines = GAME_STATUS_SERVER_LINES,
        kStatusCharSelect = GAME_STATUS_CHAR_SELECT,
        kStatusCharCreate = GAME_STATUS_CHAR_CREATE,
        kStatusEnteringWorld = GAME_STATUS_ENTERING_WORLD,
        kStatusLoadingWorld = GAME_STATUS_LOADING_WORLD,
        kStatusInWorld = GAME_STATUS_IN_WORLD,
    };
    // The engine message group of a status change.
    static constexpr uint32_t kStatusChangeGroup = 265;

private:
    uint32_t m_Status = kStatusStart;
    std::unordered_map<uint64_t, uint32_t> m_ObjectFlags;
    uint32_t m_Offline = 0;
};

VARNIS_EXPORT CGameStatusManage* g_pGameStatusSpec;
