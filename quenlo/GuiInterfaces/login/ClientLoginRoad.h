// The console's way through the login screens: "LoginRoad <address> <port>
// <account> <password> <line> <character>" sends the login window's request,
// picks the line in the line list and the character in the character
// selection and enters the world; the windows answer every other step
// themselves.
//
// PLACEHOLDER for the system menu's logout and the exit bar's return to the
// character selection, which come with the world screen's framework
// windows: once the player stands in the world with the chat connection
// logged in, the road logs out and returns to the character selection.
// Removed with them.
#pragma once

#include <cstdint>

class IMessageReader;

class CClientLoginRoad {
public:
    // Made once the login windows exist, so it answers each notification
    // after them.
    static void Create();
    static void Destroy();
    static CClientLoginRoad* GetInstance();

    void Start(const char* address, const char* port, const char* account, const char* password, uint32_t line,
               uint32_t characterId);
    // The Datalayer handler.
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

private:
    CClientLoginRoad();
    ~CClientLoginRoad();
    CClientLoginRoad(const CClientLoginRoad&) = delete;
    CClientLoginRoad& operator=(const CClientLoginRoad&) = delete;

    // Logs out once the heartbeat answered, the world is entered and the chat
    // connection logged in.
    void LogoutWhenDone();

    uint32_t m_nLine = 0;
    uint32_t m_nCharacterId = 0;
    bool m_bStarted = false;
    bool m_bHeartbeatSeen = false;
    bool m_bLogoutRequested = false;
    bool m_bInWorld = false;
    bool m_bChatLoggedIn = false;
};
