// The login spec.
#include "LoginSpec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "ServerClock.h"

#include "GameStatusManage.h"
#include "MainPlayerPlaceholder.h"
#include "SpecDispatcher.h"
#include "SpecNotify.h"
#include "SpecPlaceholders.h"
#include "SpecPointers.h"
#include "WorldInfoSpec.h"
#include "kyvwin.h"
#include "LoginMessages.h"
#include "NetWipe.h"
#include "WorldMessages.h"
#include "SystemMessages.h"

namespace {

enum : uint32_t {
    INLMSG_S2C_ACCOUNT_LOGIN = 1,
    INLMSG_S2C_LOAD_ACCOUNT_PROFILE = 7,
    INLMSG_CONNECT_TO_SERVER = 8,
    INLMSG_CONNECT_TO_SERVER_FAILED = 9,
    INLMSG_REQUEST_PROTOCOL_VERSION = 10,
    INLMSG_PROTOCOL_VERSION_OK = 11,
    INLMSG_PROTOCOL_VERSION_FAILED = 12,
    INLMSG_DISCONNECT_FROM_SERVER = 15,
    INLMSG_CONNECT_OP_RESULT = 16,
    INLMSG_CONNECT_STATE = 17,
    INLMSG_REQUEST_AUTH_LOGIN = 18,
    INLMSG_AUTH_LOGIN_OK = 19,
    INLMSG_AUTH_LOGIN_FAILED = 20,
    INLMSG_NOTIFY_PLAYEDTIME = 21,
    INLMSG_NOTIFY_ILLTIME = 22,
    INLMSG_NOTIFY_KICKOUT = 23,
    INLMSG_AUTH_SERVER_LIST = 24,
    INLMSG_REQUEST_SERVER_LOGIN = 25,
    INLMSG_REQUEST_SERVER_LOGOUT = 26,
    INLMSG_RETURN_TO_CHARSEL = 27,
    INLMSG_RETURN_TO_LOGIN = 28,
    INLMSG_SERVER_THREAD_LIST = 29,
    INLMSG_SERVER_THREAD_CONFIRM = 30,
    INLMSG_SERVER_THREAD_CHOOSE_FAILED = 31,
    INLMSG_AUTH_SESSION_CLOSECONFIRM = 32,
    INLMSG_SERVER_LINE_UPDATE_REQUEST = 33,
    INLMSG_SERVER_LINE_SWITCH_REQUEST = 34,
    INLMSG_SERVER_LINE_LIST_UPDATE = 35,
    INLMSG_SERVER_LINE_SWITCH_RESPONSE = 36,
    INLMSG_CONNECT_TO_CHAT_SERVER_FAILED = 295,
};

constexpr uint32_t kNoWorldMap = 999;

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
    return std::string(text, strnlen(text, size));
}

} // namespace

CLoginSpec::CLoginSpec()
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    static const struct {
        uint32_t messageId;
        uint32_t eventId;
    } kPackets[] = {
        {OpenConnectResult::kId, INLMSG_CONNECT_OP_RESULT},
        {LoginOk::kId, INLMSG_AUTH_LOGIN_OK},
        {LoginFail::kId, INLMSG_AUTH_LOGIN_FAILED},
        {RegionServerList::kId, INLMSG_AUTH_SERVER_LIST},
        {VersionOk::kId, INLMSG_PROTOCOL_VERSION_OK},
        {VersionFail::kId, INLMSG_PROTOCOL_VERSION_FAILED},
        {CloseSessionConfirm::kId, INLMSG_AUTH_SESSION_CLOSECONFIRM},
        {ServerKickOut::kId, INLMSG_NOTIFY_KICKOUT},
        {NotifyPlayedTime::kId, INLMSG_NOTIFY_PLAYEDTIME},
        {ServerLineList::kId, INLMSG_SERVER_THREAD_LIST},
        {ServerLineResponse::kId, INLMSG_SERVER_THREAD_CHOOSE_FAILED},
        {ServerLineList::kIdUpdate, INLMSG_SERVER_LINE_LIST_UPDATE},
        {ServerLineSwitchResponse::kId, INLMSG_SERVER_LINE_SWITCH_RESPONSE},
    };
    for (const auto& entry : kPackets)
        dispatcher->RegisterPacketHandler(entry.messageId, entry.eventId, this);
    for (uint32_t eventId :
         {INLMSG_CONNECT_TO_SERVER, INLMSG_REQUEST_PROTOCOL_VERSION, INLMSG_DISCONNECT_FROM_SERVER,
          INLMSG_REQUEST_AUTH_LOGIN, INLMSG_REQUEST_SERVER_LOGIN, INLMSG_REQUEST_SERVER_LOGOUT,
          INLMSG_RETURN_TO_CHARSEL, INLMSG_RETURN_TO_LOGIN, INLMSG_SERVER_THREAD_CONFIRM,
          INLMSG_SERVER_LINE_UPDATE_REQUEST, INLMSG_SERVER_LINE_SWITCH_REQUEST})
        dispatcher->RegisterRequestHandler(eventId, this);
}

CLoginSpec::~CLoginSpec()
{
    WipeString(m_Password);
}

// ---- requests ------------------------------------------------------------------------

int CLoginSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    switch (eventId) {
    case INLMSG_CONNECT_TO_SERVER:
        return OnConnectToServer(reader);
    case INLMSG_REQUEST_PROTOCOL_VERSION: {
        RequestProtocolVersion message(0, 10, 20, 0, RequestProtocolVersion::kVersionText);
        return dispatcher->SendToGame(message);
    }
    case INLMSG_DISCONNECT_FROM_SERVER:
        dispatcher->DisconnectGame();
        SetStatus(CGameStatusManage::kStatusLoginScreen);
        return 1;
    case INLMSG_REQUEST_AUTH_LOGIN:
        return OnRequestAuthLogin();
    case INLMSG_REQUEST_SERVER_LOGIN: {
        RequestServerLogin message(0, m_LoginValue, m_Account);
        return dispatcher->SendToGame(message);
    }
    case INLMSG_REQUEST_SERVER_LOGOUT: {
        RequestServerLogout message(0, m_LoginValue, m_Account);
        return dispatcher->SendToGame(message);
    }
    case INLMSG_RETURN_TO_CHARSEL:
        SetStatus(CGameStatusManage::kStatusCharSelect);
        if (g_pWorldInfoSpec)
            g_pWorldInfoSpec->SetMapId(kNoWorldMap);
        CSpecDispatcher::NotifyClient(INLMSG_RETURN_TO_CHARSEL);
        return 1;
    case INLMSG_RETURN_TO_LOGIN:
        SetStatus(CGameStatusManage::kStatusLoginScreen);
        if (g_pWorldInfoSpec && g_pWorldInfoSpec->GetMapId() != kNoWorldMap)
            g_pWorldInfoSpec->SetMapId(kNoWorldMap);
        CSpecDispatcher::NotifyClient(INLMSG_RETURN_TO_LOGIN);
        return 1;
    case INLMSG_SERVER_THREAD_CONFIRM: {
        ServerLineSelect message(0, ReadRequestU32(reader));
        return dispatcher->SendToGame(message);
    }
    case INLMSG_SERVER_LINE_UPDATE_REQUEST: {
        ServerLineUpdateRequest message(0, ReadRequestU32(reader));
        return dispatcher->SendToGame(message);
    }
    case INLMSG_SERVER_LINE_SWITCH_REQUEST: {
        const uint8_t flag = uint8_t(ReadRequestU32(reader, 8));
        const uint32_t first = ReadRequestU32(reader);
        const uint32_t second = ReadRequestU32(reader);
        ServerLineSwitchRequest message(0, second, first, flag);
        return dispatcher->SendToGame(message);
    }
    default:
        return 0;
    }
}

int CLoginSpec::OnConnectToServer(IMessageReader* reader)
{
    const uint32_t loginType = ReadRequestU32(reader);
    const std::string address = ReadRequestText(reader);
    const std::string port = ReadRequestText(reader);
    std::string account = ReadRequestText(reader);
    std::string password = ReadRequestText(reader);

    if (loginType == 1) {
        // Type 1 accounts end in a two-character suffix; one too short to
        // carry it is refused rather than cut below its start.
        if (account.size() < 2) {
            WipeString(password);
            CSpecDispatcher::NotifyClient(INLMSG_CONNECT_TO_SERVER_FAILED);
            return 1;
        }
        m_AccountSuffix = account.substr(account.size() - 2);
        account.resize(account.size() - 2);
    }
    m_Account = std::move(account);
    WipeString(m_Password);
    m_Password = password;
    WipeString(password);

    SetStatus(CGameStatusManage::kStatusConnectingLogin);
    GetSpecDispatcher()->Connect(address.c_str(), port.c_str(), CONNECT_KIND_LOGIN);
    CSpecNotify(INLMSG_CONNECT_STATE).U32(0).U32(0).Send();
    return 1;
}

int CLoginSpec::OnRequestAuthLogin()
{
    RequestAuthLogin message(0, m_Account + m_AccountSuffix, m_Password);
    // The password goes no further than this message, which wipes its own
    // copies when it is destroyed.
    WipeString(m_Password);
    m_Password.clear();
    while (!m_Account.empty() && m_Account.back() == ' ')
        m_Account.pop_back();
    return GetSpecDispatcher()->SendToGame(message);
}

// ---- received messages -------------------------------------------------------------------

int CLoginSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    switch (eventId) {
    case INLMSG_CONNECT_OP_RESULT:
        OnConnectResult(buffer);
        return 1;
    case INLMSG_PROTOCOL_VERSION_OK: {
        VersionOk message(buffer);
        const uint32_t status = GetStatus();
        if (status == CGameStatusManage::kStatusConnectingLogin)
            dispatcher->HandleRequest(INLMSG_REQUEST_AUTH_LOGIN, nullptr);
        else if (status == CGameStatusManage::kStatusConnectingGame)
            dispatcher->HandleRequest(INLMSG_REQUEST_SERVER_LOGIN, nullptr);
        return 1;
    }
    case INLMSG_PROTOCOL_VERSION_FAILED: {
        VersionFail message(buffer);
        CSpecDispatcher::NotifyClient(INLMSG_PROTOCOL_VERSION_FAILED);
        dispatcher->DisconnectGame();
        return 1;
    }
    case INLMSG_AUTH_LOGIN_OK: {
        LoginOk message(buffer);
        if (!message.IsValid())
            return 1;
        m_LoginValue = message.nLoginId;
        if (!message.strMessage.empty())
            CSpecNotify(INLMSG_AUTH_LOGIN_OK).TextHandle(message.strMessage.c_str()).Send();
        return 1;
    }
    case INLMSG_AUTH_LOGIN_FAILED: {
        LoginFail message(buffer);
        CSpecNotify(INLMSG_AUTH_LOGIN_FAILED)
            .U32(message.nErrorCode)
            .U32(message.nErrorParam)
            .TextHandle(message.strErrorText.c_str())
            .TextHandle(message.strErrorText2.c_str())
            .Send();
        dispatcher->DisconnectGame();
        return 1;
    }
    case INLMSG_AUTH_SERVER_LIST:
        OnRegionServerList(buffer);
        return 1;
    case INLMSG_SERVER_THREAD_LIST:
        ReplaceServerLines(buffer);
        SetStatus(CGameStatusManage::kStatusServerLines);
        CSpecDispatcher::NotifyClient(INLMSG_S2C_LOAD_ACCOUNT_PROFILE);
        CSpecDispatcher::NotifyClient(INLMSG_S2C_ACCOUNT_LOGIN);
        CSpecDispatcher::NotifyClient(INLMSG_SERVER_THREAD_LIST);
        return 1;
    case INLMSG_SERVER_LINE_LIST_UPDATE:
        ReplaceServerLines(buffer);
        CSpecDispatcher::NotifyClient(INLMSG_SERVER_LINE_LIST_UPDATE);
        return 1;
    case INLMSG_SERVER_THREAD_CHOOSE_FAILED: {
        ServerLineResponse message(buffer);
        CSpecDispatcher::NotifyClient(INLMSG_SERVER_THREAD_CHOOSE_FAILED);
        return 1;
    }
    case INLMSG_SERVER_LINE_SWITCH_RESPONSE: {
        ServerLineSwitchResponse message(buffer);
        CSpecNotify(INLMSG_SERVER_LINE_SWITCH_RESPONSE).U32(message.nValue).U32(message.byFlag).Send();
        return 1;
    }
    case INLMSG_AUTH_SESSION_CLOSECONFIRM: {
        CloseSessionConfirm message(buffer);
        // The main player's return to its standing pose belongs to the
        // object manager, which is not built yet.
        CSpecNotify(INLMSG_AUTH_SESSION_CLOSECONFIRM).U32(message.nValue).Send();
        dispatcher->DisconnectGame();
        return 1;
    }
    case INLMSG_NOTIFY_KICKOUT: {
        ServerKickOut message(buffer);
        const uint64_t playerId = GetPlayerId();
        if (message.IsValid() && playerId != 0 && message.nObjectId == playerId)
            CSpecNotify(INLMSG_NOTIFY_KICKOUT)
                .U64(message.nObjectId)
                .U32(message.nReason)
                .Text(message.strReason.c_str())
                .Send();
        return 1;
    }
    case INLMSG_NOTIFY_PLAYEDTIME: {
        NotifyPlayedTime message(buffer);
        const uint64_t playerId = GetPlayerId();
        if (message.IsValid() && playerId != 0 && message.nCharId == playerId && message.nTime != 0 &&
            (message.nTimeInfo >> 24) == 1)
            CSpecNotify(INLMSG_NOTIFY_ILLTIME).U32(message.nTime).U32(message.nTimeInfo & 0xFFFFFFu).Send();
        return 1;
    }
    default:
        return 0;
    }
}

void CLoginSpec::OnConnectResult(CPacketBuffer* buffer)
{
    OpenConnectResult message(buffer);
    switch (message.nConnectKind) {
    case CONNECT_KIND_LOGIN:
    case CONNECT_KIND_REGION:
        if (message.nResult != 0)
            CSpecDispatcher::NotifyClient(INLMSG_CONNECT_TO_SERVER_FAILED);
        else
            OnRequest(INLMSG_REQUEST_PROTOCOL_VERSION, nullptr);
        break;
    case CONNECT_KIND_CHAT:
        if (message.nResult != 0) {
            SpecConsolePrint("Connect to chat server failed.");
            CSpecDispatcher::NotifyClient(INLMSG_CONNECT_TO_CHAT_SERVER_FAILED);
        } else if (g_pChatSpec) {
            g_pChatSpec->LoginChat();
        }
        break;
    default:
        break;
    }
}

void CLoginSpec::OnRegionServerList(CPacketBuffer* buffer)
{
    RegionServerList message(buffer);
    if (!message.IsValid() || message.bConnect == 0 || message.vServers.empty())
        return;
    const RegionServerEntry& first = message.vServers.front();
    GameServerRecord record{};
    record.wValue1 = first.wValue1;
    memcpy(record.szText1, first.szText1, sizeof(record.szText1));
    memcpy(record.szAddress, first.szAddress, sizeof(record.szAddress));
    record.wPort = first.wPort;
    memcpy(record.szChatAddress, first.szText2, std::min(sizeof(record.szChatAddress), sizeof(first.szText2)));
    record.wChatPort = first.wValue2;
    record.byValue1 = first.byValue1;
    record.byValue2 = first.byValue2;
    record.nValue = first.nValue;
    m_ServerRecord = record;

    SetStatus(CGameStatusManage::kStatusConnectingGame);
    const std::string address = BoundedText(m_ServerRecord.szAddress, sizeof(m_ServerRecord.szAddress));
    const std::string port = std::to_string(m_ServerRecord.wPort);
    GetSpecDispatcher()->Connect(address.c_str(), port.c_str(), CONNECT_KIND_REGION);
    CSpecNotify(INLMSG_CONNECT_STATE).U32(1).U32(0).Send();
}

void CLoginSpec::ReplaceServerLines(CPacketBuffer* buffer)
{
    ServerLineList message(buffer);
    m_Lines.clear();
    if (!message.IsValid())
        return;
    m_Lines.reserve(message.vLines.size());
    for (const ServerLineEntry& line : message.vLines)
        m_Lines.push_back({line.nLineId, line.nLineStatus});
}

// ---- getters ----------------------------------------------------------------------------------

uint32_t CLoginSpec::GetServerLineCount()
{
    return uint32_t(m_Lines.size());
}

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

bool CLoginSpec::IsServerLineOpen(uint32_t lineId)
{
    const ServerLineInfo* line = FindServerLine(lineId);
    return line && line->nLineStatus != 0 && line->nLineStatus != 3;
}

const char* CLoginSpec::GetAccountName()
{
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
        win_srand(uint32_t(CServerClock::GetLocalTimeMs() / 1000));
        return group[uint32_t(win_rand()) % group.size()];
    }
    return 0;
}
