// PLACEHOLDER: the login screens' part of the login road.
#include "ClientLoginRoad.h"

#include <cerrno>
#include <cstdlib>

#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "InlMsg.h"
#include "KyvTime.h"
#include "ShellMessages.h"
#include "iltclient.h"

namespace {

// Walks a login from the connect request to the logout by answering Datalayer events with the next
// request. The console command parses its arguments and calls Start, which stores the line and
// character and sends the first request; from there OnEvent drives the steps. Entering the world
// passes through a timer, and the logout waits for the heartbeat, world and chat flags together. A
// single instance lives between Create and Destroy, and this pointer is how the plain console
// callback reaches it.
CClientLoginRoad* g_pLoginRoad = nullptr;

constexpr const char* kCommand = "LoginRoad";
constexpr uint32_t kLoginTypeAccount = 0;

// The constructor registers and the destructor unregisters from this one list, so the two can't
// drift apart; an event added here also needs a case in OnEvent.
constexpr uint32_t kEvents[] = {INLMSG_SERVER_THREAD_LIST, INLMSG_CHAR_PICKINFOLIST, INLMSG_WORLD_ENTER_CONFIRM,
                                INLMSG_NETLAGINFO,         INLMSG_LOGIN_TO_CHAT_SERVER_OK, INLMSG_WORLD_LOGOUT_CONFIRM};

// Writes the value only when the whole text parses: "12" gives 12, while "12a", an empty text and
// null answer false and leave it untouched.
bool ParseU32(const char* text, uint32_t& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // strtoul signals overflow through errno but never resets it, so an error left by an earlier
    // call would reject a good number.
    errno = 0;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    // Where unsigned long has 64 bits, 4294967296 parses without an error and only the last test
    // refuses it; where it has 32 bits, errno does.
    if (errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFul)
        return false;
    value = uint32_t(parsed);
    return true;
}

void LoginRoadCommand(int argc, char** argv)
{
    uint32_t line = 0, character = 0;
    // The count is tested first, so argv[4] and argv[5] are read only when they exist. The
    // parameters start at argv[0], which makes six the minimum; further ones are ignored. A
    // missing instance ends in the same usage line.
    if (argc < 6 || !ParseU32(argv[4], line) || !ParseU32(argv[5], character) || !g_pLoginRoad) {
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("[usage:] LoginRoad <address> <port> <account> <password> <line> <character>");
        return;
    }
    g_pLoginRoad->Start(argv[0], argv[1], argv[2], argv[3], line, character);
}

} // namespace

void CClientLoginRoad::Create()
{
    if (!g_pLoginRoad)
        g_pLoginRoad = new CClientLoginRoad();
}

void CClientLoginRoad::Destroy()
{
    // Deleting null does nothing, so a Destroy without a Create, or a second one, has no effect.
    delete g_pLoginRoad;
    g_pLoginRoad = nullptr;
}

CClientLoginRoad* CClientLoginRoad::GetInstance()
{
    return g_pLoginRoad;
}

CClientLoginRoad::CClientLoginRoad()
    : m_pInWorldTimer(std::make_unique<CTimer>(NewTimerCallback(this, &CClientLoginRoad::OnInWorld), 0))
{
    for (uint32_t eventId : kEvents)
        Datalayer::GetInstance()->Register(eventId, NewDatalayerCallback(this, &CClientLoginRoad::OnEvent));
    if (g_pLTClient)
        g_pLTClient->RegisterConsoleCommand(kCommand, LoginRoadCommand);
}

CClientLoginRoad::~CClientLoginRoad()
{
    // The list is given a raw pointer to a timer this object owns, so the timer must leave the
    // list before the member is destroyed.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pInWorldTimer.get());
    if (g_pLTClient)
        g_pLTClient->UnregisterConsoleCommand(kCommand);
    // The registered callbacks are bound to this object; one left behind would be called on freed
    // memory.
    for (uint32_t eventId : kEvents)
        Datalayer::GetInstance()->Unregister(eventId, this);
}

void CClientLoginRoad::Start(const char* address, const char* port, const char* account, const char* password,
                             uint32_t line, uint32_t characterId)
{
    m_nLine = line;
    m_nCharacterId = characterId;
    m_bStarted = true;
    m_bInWorld = false;
    m_bChatLoggedIn = false;
    m_bLogoutRequested = false;
    // The texts travel as engine strings, freed once the request is sent;
    // the password is kept nowhere else.
    CShellRequest(INLMSG_CONNECT_TO_SERVER)
        .U32(kLoginTypeAccount)
        .TextHandle(address)
        .TextHandle(port)
        .TextHandle(account)
        .TextHandle(password)
        .ToServer(0);
}

void CClientLoginRoad::OnInWorld(CTimer* timer)
{
    // This runs inside the timer's own callback, so the removal is queued and not done on the spot
    // as in the destructor.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->QueueRemove(timer);
    m_bInWorld = true;
    // The world window opens the chat connection.
    CShellRequest(INLMSG_CONNECT2CHAT_SVR_ON_WORLD_ENTER).ToServer(0);
}

void CClientLoginRoad::LogoutWhenDone()
{
    // The heartbeat event can arrive again after the conditions are met; the last flag keeps it
    // from sending a second logout.
    if (m_bHeartbeatSeen && m_bInWorld && m_bChatLoggedIn && !m_bLogoutRequested)
        RequestLogout();
}

void CClientLoginRoad::RequestLogout()
{
    m_bLogoutRequested = true;
    CShellRequest(INLMSG_WORLD_REQUEST_LOGOUT).ToServer(0);
}

uint32_t CClientLoginRoad::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    (void)reader;
    // Before Start, and again after the logout is confirmed, events are answered with 1 but send
    // no request.
    if (!m_bStarted)
        return 1;
    switch (eventId) {
    case INLMSG_SERVER_THREAD_LIST:
        // The line comes from Start and not from the event, whose contents stay unread.
        CShellRequest(INLMSG_SERVER_THREAD_CONFIRM).U32(m_nLine).ToServer(0);
        break;
    case INLMSG_CHAR_PICKINFOLIST:
        // Both requests carry the character id given to Start.
        CShellRequest(INLMSG_CHARSELECT_OK).U32(m_nCharacterId).Bits(1, 1).ToServer(0);
        CShellRequest(INLMSG_AUTH_REQUEST_PICK_CHAR).U32(0).U32(m_nCharacterId).ToServer(0);
        break;
    case INLMSG_WORLD_ENTER_CONFIRM:
        CShellRequest(INLMSG_WORLD_LOADING).ToServer(0);
        CShellRequest(INLMSG_WORLD_POST_LOADING).ToServer(0);
        // The player stands in the world once the server side has taken the
        // loading requests, a frame on.
        if (CTimerList* timers = CTimerList::GetInstance()) {
            m_pInWorldTimer->Start(true);
            timers->FindOrAdd(m_pInWorldTimer.get());
        }
        break;
    case INLMSG_NETLAGINFO:
        // The first heartbeat's answer usually comes with the game
        // connection, before the world.
        m_bHeartbeatSeen = true;
        LogoutWhenDone();
        break;
    case INLMSG_LOGIN_TO_CHAT_SERVER_OK:
        m_bChatLoggedIn = true;
        LogoutWhenDone();
        break;
    case INLMSG_WORLD_LOGOUT_CONFIRM:
        CShellRequest(INLMSG_RETURN_TO_CHARSEL).ToServer(0);
        // Ends the run: later events are ignored until the next Start.
        m_bStarted = false;
        break;
    default:
        return 0;
    }
    return 1;
}
