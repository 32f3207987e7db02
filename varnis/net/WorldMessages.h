// From the server-line choice into the game world and out again, the server's
// disconnect and kick-out notices, the world level and the heartbeat. All of
// them travel on the game connection.
#pragma once

#include "CharRecords.h"
#include "NetMessage.h"

#include <string>
#include <vector>

// ---- sent -----------------------------------------------------------------------------

class WorldEnterMessage final : public NetMessage<WorldEnterMessage, 29> {
public:
    // The 32-bit value that names the client build to the server. Client and
    // server agree on it, so it is a setting rather than a constant here.
    static uint32_t GetClientStamp();
    static void SetClientStamp(uint32_t stamp);
    static constexpr uint32_t kDefaultClientStamp = 0;

    WorldEnterMessage(int32_t nSlot, uint32_t charId, uint32_t mapId, uint32_t clientStamp,
                      const std::string& account, uint16_t value1, uint32_t value2, uint32_t value3,
                      uint32_t value4, uint16_t value5)
        : NetMessage(nSlot), nCharId(charId), nMapId(mapId), nClientStamp(clientStamp), strAccount(account),
          wValue1(value1), nValue2(value2), nValue3(value3), nValue4(value4), wValue5(value5)
    {
        WriteAll();
    }

    uint32_t nCharId = 0;
    uint32_t nMapId = 0;
    uint32_t nClientStamp = 0;
    std::string strAccount;
    uint16_t wValue1 = 0;
    uint32_t nValue2 = 0;
    uint32_t nValue3 = 0;
    uint32_t nValue4 = 0;
    uint16_t wValue5 = 0;
    KYV_NET_FIELDS(nCharId, nMapId, nClientStamp, strAccount, wValue1, nValue2, nValue3, nValue4, wValue5)
};

class WorldLogoutMessage final : public NetMessage<WorldLogoutMessage, 30> {
public:
    WorldLogoutMessage(int32_t nSlot, uint32_t charId, uint32_t mapId)
        : NetMessage(nSlot), nCharId(charId), nMapId(mapId)
    {
        WriteAll();
    }

    uint32_t nCharId = 0;
    uint32_t nMapId = 0;
    KYV_NET_FIELDS(nCharId, nMapId)
};

// The same id and layout both ways: sent {0, local time}, answered
// {server time, the echoed local time}.
class SystemHeartBeat final : public NetMessage<SystemHeartBeat, 32> {
public:
    SystemHeartBeat(int32_t nSlot, uint64_t serverTime, uint64_t clientTime)
        : NetMessage(nSlot), nServerTime(serverTime), nClientTime(clientTime)
    {
        WriteAll();
    }
    explicit SystemHeartBeat(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint64_t nServerTime = 0;
    uint64_t nClientTime = 0;
    KYV_NET_FIELDS(nServerTime, nClientTime)
};

class ServerLineSelect final : public NetMessage<ServerLineSelect, 149> {
public:
    ServerLineSelect(int32_t nSlot, uint32_t lineId) : NetMessage(nSlot), nLineId(lineId) { WriteAll(); }

    uint32_t nLineId = 0;
    KYV_NET_FIELDS(nLineId)
};

class ServerLineUpdateRequest final : public NetMessage<ServerLineUpdateRequest, 235> {
public:
    ServerLineUpdateRequest(int32_t nSlot, uint32_t charId) : NetMessage(nSlot), nCharId(charId) { WriteAll(); }

    uint32_t nCharId = 0;
    KYV_NET_FIELDS(nCharId)
};

class ServerLineSwitchRequest final : public NetMessage<ServerLineSwitchRequest, 236> {
public:
    ServerLineSwitchRequest(int32_t nSlot, uint32_t charId, uint32_t lineId, uint8_t mode)
        : NetMessage(nSlot), nCharId(charId), nLineId(lineId), byMode(mode)
    {
        WriteAll();
    }

    uint32_t nCharId = 0;
    uint32_t nLineId = 0;
    uint8_t byMode = 0; // 0 asked by the player, 1 confirmed after the announced wait
    KYV_NET_FIELDS(nCharId, nLineId, byMode)
};

// ---- received ---------------------------------------------------------------------------

class WorldEnterConfirm final : public NetMessage<WorldEnterConfirm, 1018> {
public:
    explicit WorldEnterConfirm(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    // Instance maps carry their template id times 1000 below the million.
    static uint32_t MapTemplateId(uint32_t mapId)
    {
        const uint32_t id = mapId % 1000000;
        return id > 1000 ? id / 1000 : id;
    }

    uint32_t nValue = 0;
    uint32_t nMapId = 0;
    KYV_NET_FIELDS(nValue, nMapId)
};

class WorldEnterRejected final : public NetMessage<WorldEnterRejected, 1019> {
public:
    explicit WorldEnterRejected(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nValue = 0;
    uint32_t nReason = 0;
    KYV_NET_FIELDS(nValue, nReason)
};

class WorldLogoutConfirm final : public NetMessage<WorldLogoutConfirm, 1020> {
public:
    explicit WorldLogoutConfirm(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nValue1 = 0;
    uint32_t nValue2 = 0;
    std::string strText;
    KYV_NET_FIELDS(nValue1, nValue2, strText)
};

class WorldDisconnetedMessage final : public NetMessage<WorldDisconnetedMessage, 1026> {
public:
    explicit WorldDisconnetedMessage(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nValue = 0;
    KYV_NET_FIELDS(nValue)
};

class ServerKickOut final : public NetMessage<ServerKickOut, 1138> {
public:
    explicit ServerKickOut(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint64_t nObjectId = 0;
    uint32_t nReason = 0;
    std::string strReason;
    KYV_NET_FIELDS(nObjectId, nReason, strReason)
};

// Arrives as the first list after the server login (1240) and as an update
// (1416); the id alone tells them apart.
class ServerLineList final : public NetMessage<ServerLineList, 1240> {
public:
    static constexpr uint16_t kIdUpdate = 1416;

    explicit ServerLineList(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nValue = 0;
    std::vector<ServerLineEntry> vLines;
    KYV_NET_FIELDS(nValue, vLines)
};

class ServerLineResponse final : public NetMessage<ServerLineResponse, 1241> {
public:
    explicit ServerLineResponse(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint8_t byResult = 0;
    KYV_NET_FIELDS(byResult)
};

class ServerLineSwitchResponse final : public NetMessage<ServerLineSwitchResponse, 1417> {
public:
    explicit ServerLineSwitchResponse(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nValue = 0;
    uint8_t byFlag = 0;
    KYV_NET_FIELDS(nValue, byFlag)
};

class NotifyWorldLevel final : public NetMessage<NotifyWorldLevel, 1421> {
public:
    explicit NotifyWorldLevel(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }

    uint32_t nWorldLevel = 0;
    uint8_t byFlag = 0;
    KYV_NET_FIELDS(nWorldLevel, byFlag)
};
