// The login spec: from the login screen to the choice of a server line. It
// connects to the login server, agrees the protocol version, logs the account
// in, reconnects to the game server it is given, logs in there and keeps the
// server lines the player picks from.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The game server's 108-byte record as the region server list carries it.
struct GameServerRecord {
    uint16_t wValue1;
    char szText1[31];
    char szAddress[31];
    uint16_t wPort;
    char szChatAddress[32];
    uint16_t wChatPort;
    uint8_t byValue1;
    uint8_t byValue2;
    uint32_t nValue;
};
static_assert(sizeof(GameServerRecord) == 108);
static_assert(offsetof(GameServerRecord, szText1) == 2);
static_assert(offsetof(GameServerRecord, szAddress) == 33);
static_assert(offsetof(GameServerRecord, wPort) == 64);
static_assert(offsetof(GameServerRecord, szChatAddress) == 66);
static_assert(offsetof(GameServerRecord, wChatPort) == 98);
static_assert(offsetof(GameServerRecord, byValue1) == 100);
static_assert(offsetof(GameServerRecord, nValue) == 104);

struct ServerLineInfo {
    uint32_t nLineId;
    uint32_t nLineStatus;
};
static_assert(sizeof(ServerLineInfo) == 8);

class CLoginSpec : public CDataObject {
public:
    CLoginSpec();
    ~CLoginSpec() override;

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual uint32_t GetServerLineCount();
    virtual const ServerLineInfo* GetServerLine(uint32_t index);
    virtual const ServerLineInfo* FindServerLine(uint32_t lineId);
    virtual bool IsServerLineOpen(uint32_t lineId);
    virtual const char* GetAccountName();
    virtual const GameServerRecord* GetServerRecord();
    virtual uint32_t GetLoginValue();
    virtual uint32_t ChooseServerLine();

    // True while a password is kept (from the connect request until the
    // account login is sent).
    bool HoldsPassword() const { return !m_Password.empty(); }

private:
    static std::span<const SpecRoute> Routes();

    // Requests.
    int OnConnectToServer(IMessageReader* reader);
    int OnRequestProtocolVersion(IMessageReader* reader);
    int OnDisconnectFromServer(IMessageReader* reader);
    int OnRequestAuthLogin(IMessageReader* reader);
    int OnRequestServerLogin(IMessageReader* reader);
    int OnRequestServerLogout(IMessageReader* reader);
    int OnReturnToCharSel(IMessageReader* reader);
    int OnReturnToLogin(IMessageReader* reader);
    int OnServerLineConfirm(IMessageReader* reader);
    int OnServerLineUpdateRequest(IMessageReader* reader);
    int OnServerLineSwitchRequest(IMessageReader* reader);
    // Received messages.
    int OnConnectResult(CPacketBuffer* buffer);
    int OnVersionOk(CPacketBuffer* buffer);
    int OnVersionFail(CPacketBuffer* buffer);
    int OnLoginOk(CPacketBuffer* buffer);
    int OnLoginFail(CPacketBuffer* buffer);
    int OnRegionServerList(CPacketBuffer* buffer);
    int OnServerLineList(CPacketBuffer* buffer);
    int OnServerLineListUpdate(CPacketBuffer* buffer);
    int OnServerLineChooseFailed(CPacketBuffer* buffer);
    int OnServerLineSwitchResponse(CPacketBuffer* buffer);
    int OnCloseSessionConfirm(CPacketBuffer* buffer);
    int OnKickOut(CPacketBuffer* buffer);
    int OnPlayedTime(CPacketBuffer* buffer);

    void ReplaceServerLines(CPacketBuffer* buffer);

    GameServerRecord m_ServerRecord{};
    uint32_t m_LoginValue = 0;
    std::string m_Account;
    std::string m_Password;
    std::string m_AccountSuffix;
    std::vector<ServerLineInfo> m_Lines;
};
