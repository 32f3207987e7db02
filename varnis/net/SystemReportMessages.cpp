/*
 * Reads the system notice, and writes the latency request and reads its answer. The answer's list
 * is bounded twice, by the entry limit and by the bytes left, so an announced count alone cannot
 * make it allocate much.
 */
#include "SystemReportMessages.h"

SystemErrorMessage::SystemErrorMessage(CPacketBuffer* pBuffer)
    : NetMessage(pBuffer)
{
    CPacketBuffer& b = *m_pBuffer;
    Codec::GetFields(b, nObjectId, nMessageId, nValue, nIntParam1, nIntParam2, nIntParam3, fParam1, fParam2, fParam3);
    Codec::GetExact(b, strParam1);
    Codec::GetExact(b, strParam2);
    Codec::GetExact(b, strParam3);
}

SystemLatencyRecord::SystemLatencyRecord(int32_t nSlot, uint32_t nRequestId, uint32_t nDestServer, uint32_t nCount)
    : NetMessage(nSlot, kPayloadCapacity), nRequestId(nRequestId), nDestServer(nDestServer), nCount(nCount)
{
    Codec::PutFields(*m_pBuffer, nRequestId, nDestServer, nCount);
}

SystemLatencyRecord::SystemLatencyRecord(CPacketBuffer* pBuffer)
    : NetMessage(pBuffer)
{
    CPacketBuffer& b = *m_pBuffer;
    Codec::GetFields(b, nRequestId, nDestServer, nCount);
    const uint32_t wanted = nCount < kMaxEntries ? nCount : kMaxEntries;
    // No more entries are made than the remaining bytes can hold.
    const int32_t remaining = b.Remaining();
    const size_t fits = remaining > 0 ? size_t(remaining) / LatencyEntry::kWireMinSize : 0;
    // The loop starts an entry whenever a byte is left, so a short last one needs room too: 25
    // bytes hold 2 entries of at least 10, and 3 are reserved.
    vEntries.reserve(fits < wanted ? fits + 1 : wanted);
    for (uint32_t i = 0; i < wanted; ++i) {
        if (b.Remaining() <= 0) {
            b.Invalidate();
            break;
        }
        vEntries.emplace_back();
        if (!Codec::detail::GetElement(b, vEntries.back()))
            break;
    }
}
