/*
 * Reads sparse record updates and buff lists from packets, keeping only what the payload holds. An
 * update stays as a bit mask plus packed values until Expand spreads them over the caller's slots.
 */
#include "DataUpdateMessages.h"

#include "CountedList.h"

DataUpdateMessage::DataUpdateMessage(CPacketBuffer* pBuffer) : NetMessage(pBuffer)
{
    ReadFields(nObjectId, nBitCount, nValueCount);
    // Both lists take only what the payload holds (valid flag clear when it
    // is short); values that nValueCount announces beyond it expand as 0.
    const size_t maskBytes = MaskBytes(nBitCount);
    // A bit count of 40 takes 8 mask bytes; if only 5 remain, mask gets 5.
    const int32_t remaining = m_pBuffer->Remaining();
    const size_t have = remaining > 0 ? size_t(remaining) : 0;
    mask.resize(maskBytes < have ? maskBytes : have);
    Codec::detail::GetBytes(*m_pBuffer, mask.data(), maskBytes);
    Codec::GetCountedRecords(*m_pBuffer, nValueCount, vValues);
    ReadFields(nTarget, bFullImage);
}

size_t DataUpdateMessage::Expand(uint32_t* pWords, size_t nWords, std::vector<uint16_t>* pChanged) const
{
    size_t bits = nBitCount;
    // A shortened mask limits the walk, so mask[i / 8] stays in range.
    if (bits > mask.size() * 8)
        bits = mask.size() * 8;
    size_t next = 0;
    size_t written = 0;
    for (size_t i = 0; i < bits && next < nValueCount; ++i) {
        if (!(mask[i / 8] & (1u << (i % 8))))
            continue;
        // With bits 0 and 3 set and values 7 and 9, slot 0 gets 7 and slot 3 gets 9.
        const uint32_t value = next < vValues.size() ? vValues[next] : 0;
        ++next;
        if (i >= nWords || !pWords)
            continue;
        pWords[i] = value;
        ++written;
        if (pChanged)
            pChanged->push_back(uint16_t(i));
    }
    return written;
}

CharBuffMessage::CharBuffMessage(CPacketBuffer* pBuffer) : NetMessage(pBuffer)
{
    ReadFields(nObjectId, nCount);
    Codec::GetCountedRecords(*m_pBuffer, nCount, vBuffs);
}
