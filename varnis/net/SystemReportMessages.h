// The two system messages whose layout the message tables cannot say: the
// coded system notice, whose texts are kept whole, and the latency probe,
// whose answer carries a 32-bit count and at most twenty entries.
#pragma once

#include "NetMessage.h"

#include <cstdint>
#include <string>
#include <vector>

class SystemErrorMessage final : public NetMessage<SystemErrorMessage, 1025> {
public:
    // The three texts keep every byte, zero bytes included.
    explicit SystemErrorMessage(CPacketBuffer* pBuffer);

    uint64_t nObjectId = 0;
    uint32_t nMessageId = 0; // the system message code
    uint32_t nValue = 0;
    uint32_t nIntParam1 = 0;
    uint32_t nIntParam2 = 0;
    uint32_t nIntParam3 = 0;
    float fParam1 = 0;
    float fParam2 = 0;
    float fParam3 = 0;
    std::string strParam1;
    std::string strParam2;
    std::string strParam3;
};

struct LatencyEntry {
    std::string strDesc;
    uint64_t nTime = 0;
    KYV_NET_FIELDS(strDesc, nTime)
    static constexpr size_t kWireMinSize = 2 + 8;
};

// The same id both ways: the request goes out with a count of 0 and no
// entries, the answer comes back with them.
class SystemLatencyRecord final : public NetMessage<SystemLatencyRecord, 2111> {
public:
    static constexpr uint32_t kMaxEntries = 20;
    static constexpr int32_t kPayloadCapacity = 12;

    SystemLatencyRecord(int32_t nSlot, uint32_t nRequestId, uint32_t nDestServer, uint32_t nCount);
    // Reads at most kMaxEntries entries whatever nCount says; the rest of the
    // message is left unread.
    explicit SystemLatencyRecord(CPacketBuffer* pBuffer);

    uint32_t nRequestId = 0;
    uint32_t nDestServer = 0;
    uint32_t nCount = 0; // as received; vEntries holds what was read
    std::vector<LatencyEntry> vEntries;
};
