// Logging in to the servers and out again, and the four control messages that
// carry connection commands and connection events through the same queues as
// the server traffic (they never reach a socket).
#pragma once

#include "CharRecords.h"
#include "NetMessage.h"

#include <string>
#include <vector>

// ---- control messages --------------------------------------------------------------

// The header's connection slot names the connection to close.
class DisconnectCommandPacket final : public NetMessage<DisconnectCommandPacket, 13> {
public:
    // No WriteAll here: the field list is empty, so the message has no payload.
    explicit DisconnectCommandPacket(int32_t nSlot) : NetMessage(nSlot) {}
    KYV_NET_FIELDS()
};

enum : uint32_t {
    CONNECT_KIND_LOGIN = 0,  // first game connection, to the login server
    CONNECT_KIND_REGION = 1, // game connection to the chosen region server (arms the heartbeat)
    CONNECT_KIND_CHAT = 2,
};

// Has a writing and a reading constructor because both ends of the queue are in this program. The
// port travels as text: a 9-character host and a 4-character port make 2+9+2+4+4 = 21 payload
// bytes.
class OpenConnectCommand final : public NetMessage<OpenConnectCommand, 15> {
public:
    OpenConnectCommand(int32_t nSlot, const std::string& host, const std::string& port, uint32_t kind)
        : NetMessage(nSlot), strHost(host), strPort(port), nConnectKind(kind)
    {
        // Has to run in this body: while the base constructor runs, the fields it writes do not
        // exist yet.
        WriteAll();
    }
    // ReadAll cannot move into the base constructor: the member initialisers below run after the
    // base and would overwrite what was read.
    explicit OpenConnectCommand(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    std::string strHost;
    std::string strPort;
    uint32_t nConnectKind = 0;
    // The one list serves writing and reading, so its order is the wire order; a change here
    // changes both directions.
    KYV_NET_FIELDS(strHost, strPort, nConnectKind)
};

// Carries the connection kind next to the result, so the receiver can tell which kind of
// connection the result belongs to.
class OpenConnectResult final : public NetMessage<OpenConnectResult, 16> {
public:
    // A value of nResult. A payload cut short leaves nResult at 0, which is not kFailed, so check
    // the buffer's valid flag as well.
    static constexpr uint32_t kFailed = 0xFFFFFFFFu;

    OpenConnectResult(int32_t nSlot, uint32_t kind, uint32_t result)
        : NetMessage(nSlot), nConnectKind(kind), nResult(result)
    {
        WriteAll();
    }
    explicit OpenConnectResult(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nConnectKind = 0;
    uint32_t nResult = 0;
    KYV_NET_FIELDS(nConnectKind, nResult)
};

class CltDisconnectIndicatePacket final : public NetMessage<CltDisconnectIndicatePacket, 5003> {
public:
    // The lost connection is a payload field of its own, apart from nSlot, which goes to the base;
    // the two may differ.
    CltDisconnectIndicatePacket(int32_t nSlot, uint32_t connection, uint32_t state)
        : NetMessage(nSlot), nConnection(connection), nState(state)
    {
        WriteAll();
    }
    explicit CltDisconnectIndicatePacket(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nConnection = 0; // the slot whose connection was lost
    uint32_t nState = 0;      // that connection's state at the moment of loss
    KYV_NET_FIELDS(nConnection, nState)
};

// ---- sent -----------------------------------------------------------------------------

class RequestAuthLogin final : public NetMessage<RequestAuthLogin, 21> {
public:
    // The password now sits in strPassword and, after WriteAll, in the buffer too, which is why
    // the destructor wipes both. The caller's own string is not touched.
    RequestAuthLogin(int32_t nSlot, const std::string& account, const std::string& password)
        : NetMessage(nSlot), strAccount(account), strPassword(password)
    {
        WriteAll();
    }
    // The password leaves no copy behind: the member and the buffer are wiped.
    ~RequestAuthLogin() override;

    std::string strAccount;
    std::string strPassword;
    KYV_NET_FIELDS(strAccount, strPassword)
};

class RequestProtocolVersion final : public NetMessage<RequestProtocolVersion, 24> {
public:
    // Not applied by the constructor: the caller passes the text to send. With this one the
    // payload is 3*4 + 2 + 10 = 24 bytes.
    static constexpr const char* kVersionText = "1.0.1.8480";

    RequestProtocolVersion(int32_t nSlot, uint32_t v1, uint32_t v2, uint32_t v3, const std::string& version)
        : NetMessage(nSlot), nVersion1(v1), nVersion2(v2), nVersion3(v3), strVersion(version)
    {
        WriteAll();
    }

    uint32_t nVersion1 = 0;
    uint32_t nVersion2 = 0;
    uint32_t nVersion3 = 0;
    std::string strVersion;
    KYV_NET_FIELDS(nVersion1, nVersion2, nVersion3, strVersion)
};

// Same payload layout as RequestServerLogout; only the message number, 26 against 27, tells the
// two apart.
class RequestServerLogin final : public NetMessage<RequestServerLogin, 26> {
public:
    RequestServerLogin(int32_t nSlot, uint32_t loginId, const std::string& account)
        : NetMessage(nSlot), nLoginId(loginId), strAccount(account)
    {
        WriteAll();
    }

    uint32_t nLoginId = 0;
    std::string strAccount;
    KYV_NET_FIELDS(nLoginId, strAccount)
};

class RequestServerLogout final : public NetMessage<RequestServerLogout, 27> {
public:
    RequestServerLogout(int32_t nSlot, uint32_t loginId, const std::string& account)
        : NetMessage(nSlot), nLoginId(loginId), strAccount(account)
    {
        WriteAll();
    }

    uint32_t nLoginId = 0;
    std::string strAccount;
    KYV_NET_FIELDS(nLoginId, strAccount)
};

// The login id is the whole payload, 4 bytes; no account text follows it as in the login and
// logout requests.
class AuthRequestCancleLogout final : public NetMessage<AuthRequestCancleLogout, 31> {
public:
    AuthRequestCancleLogout(int32_t nSlot, uint32_t loginId) : NetMessage(nSlot), nLoginId(loginId) { WriteAll(); }

    uint32_t nLoginId = 0;
    KYV_NET_FIELDS(nLoginId)
};

// ---- received ---------------------------------------------------------------------------

class LoginOk final : public NetMessage<LoginOk, 1002> {
public:
    // Like the other received messages below, it has only a reading constructor. Fields the
    // payload does not reach keep their initial zero or empty text.
    explicit LoginOk(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nLoginId = 0;
    uint32_t nValue = 0;
    std::string strMessage;
    KYV_NET_FIELDS(nLoginId, nValue, strMessage)
};

// A failed field does not move the read offset. With a 6-byte payload nErrorCode takes 4,
// nErrorParam finds only 2 and stays 0, and strErrorText then starts reading at those same 2
// bytes. Check the buffer's valid flag before relying on the fields.
class LoginFail final : public NetMessage<LoginFail, 1003> {
public:
    explicit LoginFail(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nErrorCode = 0;
    uint32_t nErrorParam = 0;
    std::string strErrorText;
    std::string strErrorText2;
    KYV_NET_FIELDS(nErrorCode, nErrorParam, strErrorText, strErrorText2)
};

// The smallest complete payload is 3 bytes: bConnect and a u16 count of 0, which gives an empty
// list.
class RegionServerList final : public NetMessage<RegionServerList, 1006> {
public:
    explicit RegionServerList(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint8_t bConnect = 0;
    // If the payload ends inside an entry, that entry stays as the last one, partly filled, and
    // the buffer is marked invalid.
    std::vector<RegionServerEntry> vServers;
    KYV_NET_FIELDS(bConnect, vServers)
};

class VersionOk final : public NetMessage<VersionOk, 1007> {
public:
    explicit VersionOk(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nValue1 = 0;
    uint32_t nValue2 = 0;
    KYV_NET_FIELDS(nValue1, nValue2)
};

class VersionFail final : public NetMessage<VersionFail, 1008> {
public:
    explicit VersionFail(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nValue = 0;
    KYV_NET_FIELDS(nValue)
};

class CloseSessionConfirm final : public NetMessage<CloseSessionConfirm, 1011> {
public:
    explicit CloseSessionConfirm(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nValue = 0;
    KYV_NET_FIELDS(nValue)
};

class AuthWorldLogoutNotify final : public NetMessage<AuthWorldLogoutNotify, 1015> {
public:
    explicit AuthWorldLogoutNotify(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    // Stays 0 when the payload is too short, so a delay of 0 alone does not prove that the server
    // sent one.
    uint32_t nDelayMs = 0;
    KYV_NET_FIELDS(nDelayMs)
};

class AuthLogoutCancelConfirm final : public NetMessage<AuthLogoutCancelConfirm, 1016> {
public:
    explicit AuthLogoutCancelConfirm(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nValue = 0;
    KYV_NET_FIELDS(nValue)
};
