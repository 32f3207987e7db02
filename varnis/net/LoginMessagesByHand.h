// The login messages that carry more than their fields: the connection
// result with its failure value, the protocol version request with the
// version text, and the kinds of connection a command opens. The table
// LoginMessages.msg lists them with the rest of the login messages.
#pragma once

#include "NetMessage.h"

#include <string>

enum : uint32_t {
    CONNECT_KIND_LOGIN = 0,  // first game connection, to the login server
    CONNECT_KIND_REGION = 1, // game connection to the chosen region server (arms the heartbeat)
    CONNECT_KIND_CHAT = 2,
};

class OpenConnectResult final : public NetMessage<OpenConnectResult, 16> {
public:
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

class RequestProtocolVersion final : public NetMessage<RequestProtocolVersion, 24> {
public:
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
