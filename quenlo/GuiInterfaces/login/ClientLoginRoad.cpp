/*
 * Drives the login screens from one console command, without a player's clicks. The command
 * handler checks the arguments and calls Start, which stores the line and the character and sends
 * the login request. From there each step is triggered by a server notification reaching OnEvent:
 * the line list, the character list, then the three signs that the world is ready. When all three
 * are in, LogoutWhenDone asks for the logout, and its confirmation ends the run with the return to
 * the character selection.
 */
#include "ClientLoginRoad.h"

#include <cerrno>
#include <cstdlib>

#include "Datalayer.h"
#include "DlgCharSel.h"
#include "DlgLogin.h"
#include "InlMsg.h"
#include "IntroAndThreadDlg.h"
#include "ShellMessages.h"
#include "iltclient.h"

namespace {

// The console handler is a plain function without a context argument, so it finds the road through
// this pointer.
CClientLoginRoad* g_pLoginRoad = nullptr;

constexpr const char* kCommand = "LoginRoad";

// The constructor and the destructor both walk this table; an event handled in OnEvent must be
// listed here to arrive.
constexpr uint32_t kEvents[] = {INLMSG_SERVER_THREAD_LIST,      INLMSG_CHAR_PICKINFOLIST, INLMSG_C2C_WORLD_LOADED,
                                INLMSG_NETLAGINFO,              INLMSG_LOGIN_TO_CHAT_SERVER_OK,
                                INLMSG_WORLD_LOGOUT_CONFIRM};

bool ParseU32(const char* text, uint32_t& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // strtoul reports overflow only through errno, which it does not clear on success, so it is
    // reset first. With "12a" the end pointer stops at the 'a' and the text is refused.
    errno = 0;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFul)
        return false;
    value = uint32_t(parsed);
    return true;
}

void LoginRoadCommand(int argc, char** argv)
{
    uint32_t line = 0, character = 0;
    // Numbers are parsed only once argc shows that argv[4] and argv[5] exist.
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
    delete g_pLoginRoad;
    g_pLoginRoad = nullptr;
}

CClientLoginRoad* CClientLoginRoad::GetInstance()
{
    return g_pLoginRoad;
}

CClientLoginRoad::CClientLoginRoad()
{
    for (uint32_t eventId : kEvents)
        Datalayer::GetInstance()->Register(eventId, NewDatalayerCallback(this, &CClientLoginRoad::OnEvent));
    if (g_pLTClient)
        g_pLTClient->RegisterConsoleCommand(kCommand, LoginRoadCommand);
}

CClientLoginRoad::~CClientLoginRoad()
{
    if (g_pLTClient)
        g_pLTClient->UnregisterConsoleCommand(kCommand);
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kEvents)
            events->Unregister(eventId, this);
}

void CClientLoginRoad::Start(const char* address, const char* port, const char* account, const char* password,
                             uint32_t line, uint32_t characterId)
{
    m_nLine = line;
    m_nCharacterId = characterId;
    // Set before the request goes out, because OnEvent ignores every notification while it is
    // false.
    m_bStarted = true;
    m_bInWorld = false;
    m_bChatLoggedIn = false;
    m_bLogoutRequested = false;
    DlgLogin::SendLoginRequest(LOGIN_TYPE_ACCOUNT, address, port, account, password);
}

void CClientLoginRoad::LogoutWhenDone()
{
    // Called after each of the three signs, so their order does not matter: the last one to arrive
    // passes this test. m_bLogoutRequested keeps repeated notifications from sending a second
    // request.
    if (!m_bHeartbeatSeen || !m_bInWorld || !m_bChatLoggedIn || m_bLogoutRequested)
        return;
    m_bLogoutRequested = true;
    CShellRequest(INLMSG_WORLD_REQUEST_LOGOUT).ToServer(0);
}

uint32_t CClientLoginRoad::OnEvent(uint32_t eventId, IMessageReader*)
{
    if (!m_bStarted)
        return 1;
    switch (eventId) {
    case INLMSG_SERVER_THREAD_LIST:
        // The line list has filled its rows by now.
        if (IntroAndThreadDlg* lines = IntroAndThreadDlg::Instance()) {
            // The line must be selected first, since SendSelectedLine takes no argument and sends
            // the current selection.
            lines->SelectLine(m_nLine);
            lines->SendSelectedLine();
        }
        break;
    case INLMSG_CHAR_PICKINFOLIST:
        // The character selection has selected the last player (or the
        // first) by now; a different one is picked as a click would.
        if (DlgCharSel* characters = DlgCharSel::Instance()) {
            if (characters->GetSelectedChar() != m_nCharacterId)
                characters->SelectChar(m_nCharacterId, 1);
            characters->EnterWorld();
        }
        break;
    case INLMSG_C2C_WORLD_LOADED:
        m_bInWorld = true;
        LogoutWhenDone();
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
        // Later notifications are ignored until the next Start, so a manual login is not steered
        // by the road.
        m_bStarted = false;
        break;
    default:
        return 0;
    }
    return 1;
}
