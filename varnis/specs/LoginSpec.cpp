// The login spec.
#include "LoginSpec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "ServerClock.h"

#include "ClientNotify.h"
#include "ConsoleLog.h"
#include "GameStatusManage.h"
#include "InlMsg.h"
#include "LocalPlayer.h"
#include "SpecDispatcher.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "WorldInfoSpec.h"
#include "kyvwin.h"
#include "LoginMessages.h"
#include "NetWipe.h"
#include "WorldMessages.h"
#include "SystemMessages.h"

namespace {

// Carries the login from the connect request to the choice of a server line. The login connection
// exchanges versions and then sends account and password; the region server list leads to a second
// connection, where the login value from the first is presented instead of the password. The game
// status tells OnVersionOk which of the two logins comes next, so it must be set before each
// connect. Account, password, login value, server record and line list are kept between the steps,
// and one route table serves requests and packets alike.
constexpr uint32_t kNoWorldMap = 999;

// Without a status spec the change is silently dropped, and GetStatus answers 0.
void SetStatus(uint32_t status)
{
    if (g_pGameStatusSpec)
        g_pGameStatusSpec->SetStatus(status);
}

uint32_t GetStatus()
{
    return g_pGameStatusSpec ? g_pGameStatusSpec->GetStatus() : 0;
}

// Fixed text fields of a received record need not carry their terminator.
std::string BoundedText(const char* text, size_t size)
{
    // strnlen stops at size, so a field filled to its last byte gives exactly size characters and
    // nothing past the array is read.
    return std::string(text, strnlen(text, size));
}

} // namespace

std::span<const SpecRoute> CLoginSpec::Routes()
{
    // Static because the returned span points into it. ServerLineList appears under two packet
    // ids: the first also moves the game status on, while the update only refreshes the lines.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_CONNECT_TO_SERVER, &CLoginSpec::OnConnectToServer),
        SpecRoute::Request(INLMSG_REQUEST_PROTOCOL_VERSION, &CLoginSpec::OnRequestProtocolVersion),
        SpecRoute::Request(INLMSG_DISCONNECT_FROM_SERVER, &CLoginSpec::OnDisconnectFromServer),
        SpecRoute::Request(INLMSG_REQUEST_AUTH_LOGIN, &CLoginSpec::OnRequestAuthLogin),
        SpecRoute::Request(INLMSG_REQUEST_SERVER_LOGIN, &CLoginSpec::OnRequestServerLogin),
        SpecRoute::Request(INLMSG_REQUEST_SERVER_LOGOUT, &CLoginSpec::OnRequestServerLogout),
        SpecRoute::Request(INLMSG_RETURN_TO_CHARSEL, &CLoginSpec::OnReturnToCharSel),
        SpecRoute::Request(INLMSG_RETURN_TO_LOGIN, &CLoginSpec::OnReturnToLogin),
        SpecRoute::Request(INLMSG_SERVER_THREAD_CONFIRM, &CLoginSpec::OnServerLineConfirm),
        SpecRoute::Request(INLMSG_SERVER_LINE_UPDATE_REQUEST, &CLoginSpec::OnServerLineUpdateRequest),
        SpecRoute::Request(INLMSG_SERVER_LINE_SWITCH_REQUEST, &CLoginSpec::OnServerLineSwitchRequest),
        SpecRoute::Packet(OpenConnectResult::kId, INLMSG_CONNECT_OP_RESULT, &CLoginSpec::OnConnectResult),
        SpecRoute::Packet(LoginOk::kId, INLMSG_AUTH_LOGIN_OK, &CLoginSpec::OnLoginOk),
        SpecRoute::Packet(LoginFail::kId, INLMSG_AUTH_LOGIN_FAILED, &CLoginSpec::OnLoginFail),
        SpecRoute::Packet(RegionServerList::kId, INLMSG_AUTH_SERVER_LIST, &CLoginSpec::OnRegionServerList),
        SpecRoute::Packet(VersionOk::kId, INLMSG_PROTOCOL_VERSION_OK, &CLoginSpec::OnVersionOk),
        SpecRoute::Packet(VersionFail::kId, INLMSG_PROTOCOL_VERSION_FAILED, &CLoginSpec::OnVersionFail),
        SpecRoute::Packet(CloseSessionConfirm::kId, INLMSG_AUTH_SESSION_CLOSECONFIRM, &CLoginSpec::OnCloseSessionConfirm),
        SpecRoute::Packet(ServerKickOut::kId, INLMSG_NOTIFY_KICKOUT, &CLoginSpec::OnKickOut),
        SpecRoute::Packet(NotifyPlayedTime::kId, INLMSG_NOTIFY_PLAYEDTIME, &CLoginSpec::OnPlayedTime),
        SpecRoute::Packet(ServerLineList::kId, INLMSG_SERVER_THREAD_LIST, &CLoginSpec::OnServerLineList),
        SpecRoute::Packet(ServerLineResponse::kId, INLMSG_SERVER_THREAD_CHOOSE_FAILED,
                          &CLoginSpec::OnServerLineChooseFailed),
        SpecRoute::Packet(ServerLineList::kIdUpdate, INLMSG_SERVER_LINE_LIST_UPDATE,
                          &CLoginSpec::OnServerLineListUpdate),
        SpecRoute::Packet(ServerLineSwitchResponse::kId, INLMSG_SERVER_LINE_SWITCH_RESPONSE,
                          &CLoginSpec::OnServerLineSwitchResponse),
    };
    return kRoutes;
}

CLoginSpec::CLoginSpec()
{
    RegisterRoutes(Routes());
}

CLoginSpec::~CLoginSpec()
{
    // The password is still held here if no auth login followed the connect request, so it is
    // wiped before its memory is freed.
    WipeString(m_Password);
}

int CLoginSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CLoginSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// ---- requests ------------------------------------------------------------------------

int CLoginSpec::OnConnectToServer(IMessageReader* reader)
{
    // Each read moves the reader on, so all five fields are taken in this order before any of them
    // is acted on.
    const uint32_t loginType = ReadRequestU32(reader);
    const std::string address = ReadRequestText(reader);
    const std::string port = ReadRequestText(reader);
    std::string account = ReadRequestText(reader);
    std::string password = ReadRequestText(reader);

    if (loginType == 1) {
        // Type 1 accounts end in a two-character suffix; one too short to
        // carry it is refused rather than cut below its start.
        if (account.size() < 2) {
            // Nothing has been stored yet at this point: the account and password held from
            // before, and the game status, stay as they were.
            WipeString(password);
            CSpecDispatcher::NotifyClient(INLMSG_CONNECT_TO_SERVER_FAILED);
            return 1;
        }
        // An account of "abcde" is split into "abc" and the suffix "de". OnRequestAuthLogin joins
        // them again, while the game server login uses the short name alone.
        m_AccountSuffix = account.substr(account.size() - 2);
        account.resize(account.size() - 2);
    }
    m_Account = std::move(account);
    // Wiped before the assignment, which could otherwise free the old buffer or leave the tail of
    // a longer password in it.
    WipeString(m_Password);
    // Copied, not moved, so that the local string still holds the text and the wipe below covers
    // it.
    m_Password = password;
    WipeString(password);

    // Must come before Connect: once the version is accepted, OnVersionOk reads this status to
    // choose the auth login.
    SetStatus(CGameStatusManage::kStatusConnectingLogin);
    GetSpecDispatcher()->Connect(address.c_str(), port.c_str(), CONNECT_KIND_LOGIN);
    // The first value tells the connections apart: 0 for this one, 1 for the region server in
    // OnRegionServerList.
    CClientNotify(INLMSG_CONNECT_STATE).U32(0).U32(0).Send();
    return 1;
}

// OnConnectResult also calls this directly with a null reader, so the argument must stay unused.
int CLoginSpec::OnRequestProtocolVersion(IMessageReader*)
{
    RequestProtocolVersion message(0, 10, 20, 0, RequestProtocolVersion::kVersionText);
    return GetSpecDispatcher()->SendToGame(message);
}

int CLoginSpec::OnDisconnectFromServer(IMessageReader*)
{
    GetSpecDispatcher()->DisconnectGame();
    SetStatus(CGameStatusManage::kStatusLoginScreen);
    return 1;
}

int CLoginSpec::OnRequestAuthLogin(IMessageReader*)
{
    // Built before the lines below change its sources, so the server gets the account with any
    // trailing spaces. The password is gone afterwards: each auth login needs its own
    // OnConnectToServer first.
    RequestAuthLogin message(0, m_Account + m_AccountSuffix, m_Password);
    // The password goes no further than this message, which wipes its own
    // copies when it is destroyed.
    WipeString(m_Password);
    m_Password.clear();
    // Trims the name kept for the game server login: "abc  " becomes "abc". A name made only of
    // spaces ends empty, which the empty check allows for.
    while (!m_Account.empty() && m_Account.back() == ' ')
        m_Account.pop_back();
    return GetSpecDispatcher()->SendToGame(message);
}

int CLoginSpec::OnRequestServerLogin(IMessageReader*)
{
    // Relies on the login value OnLoginOk stored and on the account already cut and trimmed, so it
    // belongs after the auth login.
    RequestServerLogin message(0, m_LoginValue, m_Account);
    return GetSpecDispatcher()->SendToGame(message);
}

int CLoginSpec::OnRequestServerLogout(IMessageReader*)
{
    RequestServerLogout message(0, m_LoginValue, m_Account);
    return GetSpecDispatcher()->SendToGame(message);
}

// The connection is left open; only the status, the map id and the client's view change.
int CLoginSpec::OnReturnToCharSel(IMessageReader*)
{
    SetStatus(CGameStatusManage::kStatusCharSelect);
    if (g_pWorldInfoSpec)
        g_pWorldInfoSpec->SetMapId(kNoWorldMap);
    CSpecDispatcher::NotifyClient(INLMSG_RETURN_TO_CHARSEL);
    return 1;
}

// Like OnReturnToCharSel this closes no connection; OnDisconnectFromServer is the request that
// does.
int CLoginSpec::OnReturnToLogin(IMessageReader*)
{
    SetStatus(CGameStatusManage::kStatusLoginScreen);
    if (g_pWorldInfoSpec && g_pWorldInfoSpec->GetMapId() != kNoWorldMap)
        g_pWorldInfoSpec->SetMapId(kNoWorldMap);
    CSpecDispatcher::NotifyClient(INLMSG_RETURN_TO_LOGIN);
    return 1;
}

int CLoginSpec::OnServerLineConfirm(IMessageReader* reader)
{
    ServerLineSelect message(0, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

int CLoginSpec::OnServerLineUpdateRequest(IMessageReader* reader)
{
    ServerLineUpdateRequest message(0, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

int CLoginSpec::OnServerLineSwitchRequest(IMessageReader* reader)
{
    const uint8_t flag = uint8_t(ReadRequestU32(reader, 8));
    const uint32_t first = ReadRequestU32(reader);
    const uint32_t second = ReadRequestU32(reader);
    // The message takes the second value ahead of the first. The named locals fix the order of the
    // reads, which C++ would not guarantee if they were written as arguments of this call.
    ServerLineSwitchRequest message(0, second, first, flag);
    return GetSpecDispatcher()->SendToGame(message);
}

// ---- received messages -------------------------------------------------------------------

int CLoginSpec::OnConnectResult(CPacketBuffer* buffer)
{
    OpenConnectResult message(buffer);
    // A result of 0 means connected. Login and region connections both start with the version
    // request, and OnVersionOk tells them apart later; the chat connection goes straight to its
    // own login.
    switch (message.nConnectKind) {
    case CONNECT_KIND_LOGIN:
    case CONNECT_KIND_REGION:
        if (message.nResult != 0)
            CSpecDispatcher::NotifyClient(INLMSG_CONNECT_TO_SERVER_FAILED);
        else
            OnRequestProtocolVersion(nullptr);
        break;
    case CONNECT_KIND_CHAT:
        if (message.nResult != 0) {
            ConsolePrint("Connect to chat server failed.");
            CSpecDispatcher::NotifyClient(INLMSG_CONNECT_TO_CHAT_SERVER_FAILED);
        } else if (g_pChatSpec) {
            g_pChatSpec->LoginChat();
        }
        break;
    default:
        break;
    }
    return 1;
}

int CLoginSpec::OnVersionOk(CPacketBuffer* buffer)
{
    VersionOk message(buffer);
    const uint32_t status = GetStatus();
    // The login requests go through the dispatcher with a null reader, which works because both
    // handlers ignore it. In any other status an accepted version sends nothing.
    if (status == CGameStatusManage::kStatusConnectingLogin)
        GetSpecDispatcher()->HandleRequest(INLMSG_REQUEST_AUTH_LOGIN, nullptr);
    else if (status == CGameStatusManage::kStatusConnectingGame)
        GetSpecDispatcher()->HandleRequest(INLMSG_REQUEST_SERVER_LOGIN, nullptr);
    return 1;
}

int CLoginSpec::OnVersionFail(CPacketBuffer* buffer)
{
    VersionFail message(buffer);
    // The client is told before the connection is closed.
    CSpecDispatcher::NotifyClient(INLMSG_PROTOCOL_VERSION_FAILED);
    GetSpecDispatcher()->DisconnectGame();
    return 1;
}

int CLoginSpec::OnLoginOk(CPacketBuffer* buffer)
{
    // A short message is taken with what it carries: the fields it does not
    // reach stay 0 or empty.
    LoginOk message(buffer);
    // Kept even when the message has no text, since the game server login presents it. Only the
    // client's notification depends on the text.
    m_LoginValue = message.nLoginId;
    if (!message.strMessage.empty())
        CClientNotify(INLMSG_AUTH_LOGIN_OK).TextHandle(message.strMessage.c_str()).Send();
    return 1;
}

int CLoginSpec::OnLoginFail(CPacketBuffer* buffer)
{
    LoginFail message(buffer);
    CClientNotify(INLMSG_AUTH_LOGIN_FAILED)
        .U32(message.nErrorCode)
        .U32(message.nErrorParam)
        .TextHandle(message.strErrorText.c_str())
        .TextHandle(message.strErrorText2.c_str())
        .Send();
    // A refused login ends the connection, so another try has to begin with OnConnectToServer.
    GetSpecDispatcher()->DisconnectGame();
    return 1;
}

int CLoginSpec::OnRegionServerList(CPacketBuffer* buffer)
{
    RegionServerList message(buffer);
    // Either case leaves the status, the stored record and the current connection alone. The check
    // also makes front() below valid.
    if (message.bConnect == 0 || message.vServers.empty())
        return 1;
    const RegionServerEntry& first = message.vServers.front();
    // Zeroed first, so any bytes the copies below do not reach stay 0. Only the first server of
    // the list is used.
    GameServerRecord record{};
    record.wValue1 = first.wValue1;
    // This copy and the next take the record's field size, so the entry's fields must be at least
    // that long. The chat address takes the smaller of the two sizes.
    memcpy(record.szText1, first.szText1, sizeof(record.szText1));
    memcpy(record.szAddress, first.szAddress, sizeof(record.szAddress));
    record.wPort = first.wPort;
    memcpy(record.szChatAddress, first.szText2, std::min(sizeof(record.szChatAddress), sizeof(first.szText2)));
    record.wChatPort = first.wValue2;
    record.byValue1 = first.byValue1;
    record.byValue2 = first.byValue2;
    record.nValue = first.nValue;
    m_ServerRecord = record;

    // Set before Connect, so that OnVersionOk answers with the game server login and not a second
    // auth login.
    SetStatus(CGameStatusManage::kStatusConnectingGame);
    const std::string address = BoundedText(m_ServerRecord.szAddress, sizeof(m_ServerRecord.szAddress));
    const std::string port = std::to_string(m_ServerRecord.wPort);
    GetSpecDispatcher()->Connect(address.c_str(), port.c_str(), CONNECT_KIND_REGION);
    CClientNotify(INLMSG_CONNECT_STATE).U32(1).U32(0).Send();
    return 1;
}

int CLoginSpec::OnServerLineList(CPacketBuffer* buffer)
{
    // Lines and status are both in place before the three notifications, so a client that looks
    // them up while handling one finds the new values.
    ReplaceServerLines(buffer);
    SetStatus(CGameStatusManage::kStatusServerLines);
    CSpecDispatcher::NotifyClient(INLMSG_S2C_LOAD_ACCOUNT_PROFILE);
    CSpecDispatcher::NotifyClient(INLMSG_S2C_ACCOUNT_LOGIN);
    CSpecDispatcher::NotifyClient(INLMSG_SERVER_THREAD_LIST);
    return 1;
}

// Unlike OnServerLineList this leaves the status alone, so a refresh does not move the client to
// another stage.
int CLoginSpec::OnServerLineListUpdate(CPacketBuffer* buffer)
{
    ReplaceServerLines(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_SERVER_LINE_LIST_UPDATE);
    return 1;
}

int CLoginSpec::OnServerLineChooseFailed(CPacketBuffer* buffer)
{
    ServerLineResponse message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_SERVER_THREAD_CHOOSE_FAILED);
    return 1;
}

int CLoginSpec::OnServerLineSwitchResponse(CPacketBuffer* buffer)
{
    ServerLineSwitchResponse message(buffer);
    CClientNotify(INLMSG_SERVER_LINE_SWITCH_RESPONSE).U32(message.nValue).U32(message.byFlag).Send();
    return 1;
}

int CLoginSpec::OnCloseSessionConfirm(CPacketBuffer* buffer)
{
    CloseSessionConfirm message(buffer);
    // With no player object this step is passed over and the session still closes. The disconnect
    // comes last, after the client has been told.
    if (CGameObjectBase* player = GetLocalPlayerObject()) {
        player->OnRevive();
        player->StopLoopedEffects(1);
    }
    CClientNotify(INLMSG_AUTH_SESSION_CLOSECONFIRM).U32(message.nValue).Send();
    GetSpecDispatcher()->DisconnectGame();
    return 1;
}

int CLoginSpec::OnKickOut(CPacketBuffer* buffer)
{
    ServerKickOut message(buffer);
    const uint64_t playerId = GetLocalPlayerId();
    // Id 0 means there is no local player, so a message carrying id 0 must not match. Kick-outs of
    // other ids are ignored.
    if (playerId != 0 && message.nObjectId == playerId)
        CClientNotify(INLMSG_NOTIFY_KICKOUT)
            .U64(message.nObjectId)
            .U32(message.nReason)
            .Text(message.strReason.c_str())
            .Send();
    return 1;
}

int CLoginSpec::OnPlayedTime(CPacketBuffer* buffer)
{
    NotifyPlayedTime message(buffer);
    const uint64_t playerId = GetLocalPlayerId();
    // The top byte of nTimeInfo has to be 1 and the low 24 bits are the value passed on:
    // 0x0100003C sends 60. The client hears this under INLMSG_NOTIFY_ILLTIME, not under the event
    // id of the route.
    if (playerId != 0 && message.nCharId == playerId && message.nTime != 0 &&
        (message.nTimeInfo >> 24) == 1)
        CClientNotify(INLMSG_NOTIFY_ILLTIME).U32(message.nTime).U32(message.nTimeInfo & 0xFFFFFFu).Send();
    return 1;
}

void CLoginSpec::ReplaceServerLines(CPacketBuffer* buffer)
{
    // The list holds the lines the payload carries, whatever its count said.
    ServerLineList message(buffer);
    m_Lines.clear();
    m_Lines.reserve(message.vLines.size());
    for (const ServerLineEntry& line : message.vLines)
        m_Lines.push_back({line.nLineId, line.nLineStatus});
}

// ---- getters ----------------------------------------------------------------------------------

uint32_t CLoginSpec::GetServerLineCount()
{
    return uint32_t(m_Lines.size());
}

// The pointer leads into m_Lines and is good only until the next list or update replaces the
// lines. The same holds for FindServerLine.
const ServerLineInfo* CLoginSpec::GetServerLine(uint32_t index)
{
    return index < m_Lines.size() ? &m_Lines[index] : nullptr;
}

const ServerLineInfo* CLoginSpec::FindServerLine(uint32_t lineId)
{
    for (const ServerLineInfo& line : m_Lines)
        if (line.nLineId == lineId)
            return &line;
    return nullptr;
}

// An unknown id counts as closed, as do statuses 0 and 3. ChooseServerLine differs: it still
// accepts a line of status 3 when nothing better is there.
bool CLoginSpec::IsServerLineOpen(uint32_t lineId)
{
    const ServerLineInfo* line = FindServerLine(lineId);
    return line && line->nLineStatus != 0 && line->nLineStatus != 3;
}

const char* CLoginSpec::GetAccountName()
{
    // Valid only while m_Account is unchanged; a new connect request or the trimming in
    // OnRequestAuthLogin can invalidate it.
    return m_Account.c_str();
}

const GameServerRecord* CLoginSpec::GetServerRecord()
{
    return &m_ServerRecord;
}

uint32_t CLoginSpec::GetLoginValue()
{
    return m_LoginValue;
}

uint32_t CLoginSpec::ChooseServerLine()
{
    std::vector<uint32_t> groups[3];
    for (const ServerLineInfo& line : m_Lines)
        if (line.nLineStatus >= 1 && line.nLineStatus <= 3)
            groups[line.nLineStatus - 1].push_back(line.nLineId);
    for (const std::vector<uint32_t>& group : groups) {
        if (group.empty())
            continue;
        // The seed is the time in whole seconds, so calls within one second start from the same
        // seed. The group is known not to be empty here, which keeps the modulo below from
        // dividing by 0.
        win_srand(uint32_t(CServerClock::GetLocalTimeMs() / 1000));
        return group[uint32_t(win_rand()) % group.size()];
    }
    return 0;
}
