// PLACEHOLDER for the login screens' part of the login road: the login
// window's request (DlgLogin::SendLoginRequest), the server line list's
// choice, the character selection's pick, the level loading's requests, the
// system menu's logout and the exit bar's return to the character selection.
// Like those windows it subscribes to the road's notifications on the
// Datalayer and answers each with the request the window would send; the
// console command "LoginRoad" stands in for the player's input at the login
// window. Made after the HUD screens, removed with them.
#pragma once

#include <cstdint>
#include <memory>

class CTimer;
class IMessageReader;

class CClientLoginRoad {
public:
    static void Create();
    static void Destroy();
    static CClientLoginRoad* GetInstance();

    // Sends the login request (login type 0) and walks the road from there
    // with the given server line and character.
    void Start(const char* address, const char* port, const char* account, const char* password, uint32_t line,
               uint32_t characterId);
    // The Datalayer handler.
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

private:
    CClientLoginRoad();
    ~CClientLoginRoad();
    CClientLoginRoad(const CClientLoginRoad&) = delete;
    CClientLoginRoad& operator=(const CClientLoginRoad&) = delete;

    void RequestLogout();
    // Logs out once the heartbeat answered, the world is entered and the chat
    // connection logged in.
    void LogoutWhenDone();
    // A frame after the loading requests: the player is in the world.
    void OnInWorld(CTimer* timer);

    uint32_t m_nLine = 0;
    uint32_t m_nCharacterId = 0;
    bool m_bStarted = false;
    bool m_bHeartbeatSeen = false;
    bool m_bLogoutRequested = false;
    bool m_bInWorld = false;
    bool m_bChatLoggedIn = false;
    std::unique_ptr<CTimer> m_pInWorldTimer;
};
