// The common shape of the message classes: a message id, the fields listed
// once with KYV_NET_FIELDS, a sending constructor that appends them and a
// receiving constructor that reads them back (see PacketBase and the codec).
#pragma once

#include "NetRecord.h"
#include "PacketBase.h"

template <class Derived, uint16_t Id>
class NetMessage : public PacketBase {
public:
    static constexpr uint16_t kId = Id;

protected:
    explicit NetMessage(int32_t nSlot, int32_t nPayloadCapacity = PACKET_DEFAULT_PAYLOAD)
        : PacketBase(Id, nSlot, nPayloadCapacity)
    {
    }
    explicit NetMessage(CPacketBuffer* pBuffer)
        : PacketBase(pBuffer)
    {
    }

    void WriteAll()
    {
        static_cast<const Derived*>(this)->VisitFields(
            [this](const auto&... f) { Codec::PutFields(*m_pBuffer, f...); });
    }
    void ReadAll()
    {
        static_cast<Derived*>(this)->VisitFields([this](auto&... f) { Codec::GetFields(*m_pBuffer, f...); });
    }
};
