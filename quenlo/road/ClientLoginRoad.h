// The scripted player of the login road: "LoginRoad <server> <account>
// <password> <line> <character> [world|storm|stay]" on the console starts it, and from then on
// it plays the login screens as a person would, through the toolkit's mouse
// and keyboard input on the windows' controls: it picks the server in the
// server list and confirms it, types the account and the password into the
// login window and presses Login, picks the line in the line list and
// confirms it, checks the character in the character selection and presses
// Enter World. The windows send every request. On the way it prints each
// change of the active screen ("login road: screen N") and the text of each
// message box that appears ("login road: box ..."). In the world it answers
// a box that holds the screen modally (a server's message opened it) with
// its OK, Yes or only button ("login road: the player answers the box with
// ...").
//
// Once the player stands in the world (the world screen shows, the portrait
// names the character) with the chat connection logged in, the player goes
// on along the world road ("world": every window of the world, see
// ClientWorldRoad.h), or only along its way out: the system menu's quit
// question, the server's quit windows and the logout's countdown back to the
// character selection.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class CClientWorldRoad;
class CHUDContainer;
class CHUDScreen;
class CHUDWindow;
class CTimer;
class IMessageReader;

class CClientLoginRoad {
public:
    // Made once the login windows exist, so it answers each notification
    // after them.
    static void Create();
    static void Destroy();
    static CClientLoginRoad* GetInstance();

    // The player's steps, in road order.
    enum EStep : uint8_t {
        STEP_IDLE,
        STEP_PICK_SERVER,
        STEP_CONFIRM_SERVER,
        STEP_WAIT_LOGIN_WINDOW,
        STEP_TYPE_LOGIN,
        STEP_PRESS_LOGIN,
        STEP_PICK_LINE,
        STEP_PICK_CHARACTER,
        STEP_ENTER_WORLD,
        STEP_IN_WORLD,
        STEP_STOPPED,
    };

    void Start(int32_t serverId, const char* account, const char* password, uint32_t line, uint32_t characterId,
               bool worldRoad = false, bool boxStorm = false);
    // Once in the world the player stays there instead of logging out
    // (after Start).
    void StayInWorld() { m_bStay = true; }
    // The login steps again, from the login screen, while the world road
    // under way waits for the player to come back into the world.
    void WalkBackIn(int32_t serverId, const char* account, const char* password, uint32_t line,
                    uint32_t characterId);
    // In the world again, with the chat connection logged in (the game
    // connection's heartbeat keeps the pace of the session before, and may
    // come seconds later: it is not awaited).
    bool IsBackInWorld() const;
    EStep GetStep() const { return m_eStep; }
    // One step of the player (its timer calls it once a frame).
    void Tick();
    // The Datalayer handler.
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

private:
    CClientLoginRoad();
    ~CClientLoginRoad();
    CClientLoginRoad(const CClientLoginRoad&) = delete;
    CClientLoginRoad& operator=(const CClientLoginRoad&) = delete;

    void OnTimer(CTimer* timer);
    void OnReliefTimer(CTimer* timer);
    void ReportScreen();
    void ReportBoxes();
    // Presses the answer of a box that holds the active screen modally and
    // was among those shown before this tick.
    void AnswerModalBox(const std::set<CHUDWindow*>& shownBefore);
    // Each visible window of the world screen, back to front, with its
    // place and size, as the player finds the screen on entering the world.
    void ReportWorldWindows(CHUDScreen* screen);
    void Stop(const char* reason);
    void WipePassword();
    // The visible login-screen window of that name, or null.
    static CHUDContainer* FindLoginWindow(const char* name);
    // A left click at the middle of the control, as the mouse gives it.
    static void ClickControl(CHUDWindow* control);
    static void TypeText(const std::string& text);
    // Logs out once the heartbeat answered, the world is loaded and shown
    // (the world screen) and the chat connection logged in.
    void LogoutWhenDone();

    std::unique_ptr<CTimer> m_pTimer;
    // They tick the player while its timer's callback holds a modal loop
    // that the player's own input opened (a menu, a box, a drag), one for
    // each loop within the one before.
    std::unique_ptr<CTimer> m_pRelief[3];
    EStep m_eStep = STEP_IDLE;
    int32_t m_nServerId = 0;
    std::string m_Account;
    std::string m_Password;
    uint32_t m_nLine = 0;
    uint32_t m_nCharacterId = 0;
    uint32_t m_nWaited = 0; // ticks spent in the current step
    int32_t m_nScreen = -1; // the active screen last reported
    std::set<CHUDWindow*> m_ShownBoxes;
    bool m_bHeartbeatSeen = false;
    bool m_bLogoutRequested = false;
    bool m_bInWorld = false;
    bool m_bChatLoggedIn = false;
    bool m_bWorldRoad = false;
    bool m_bBoxStorm = false; // the world road storms its boxes
    std::unique_ptr<CClientWorldRoad> m_pWorldRoad; // from the world on
    bool m_bStay = false;
};
