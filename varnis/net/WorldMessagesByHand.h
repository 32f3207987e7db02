// The world messages that carry more than their fields: the world entry
// request with its client stamp setting, the entry confirmation that tells an
// instance map's template, and the server-line list that arrives under two
// ids. The table WorldMessages.msg lists them with the rest of the world
// messages.
#pragma once

#include "CharRecords.h"
#include "NetMessage.h"

#include <string>
#include <vector>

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
