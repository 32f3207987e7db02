// The base of every message class of the game and chat protocols. A message
// owns one packet buffer: a sending constructor fills it field by field in
// wire order, a receiving constructor takes a received buffer over and reads
// the fields back (see MessageCodec.h for the type words).
#pragma once

#include "MessageCodec.h"
#include "PacketBuffer.h"

#include <cstdint>

class PacketBase {
public:
    // Sending: a buffer with the 16-byte header (id, slot, size = capacity,
    // time 0) and room for nPayloadCapacity bytes of fields.
    PacketBase(uint16_t wMessageId, int32_t nSlot, int32_t nPayloadCapacity = PACKET_DEFAULT_PAYLOAD);
    // Receiving: takes the buffer over (a copy when it is marked shared); its
    // read offset stands at the payload. A null buffer gives an empty message
    // whose valid flag is clear.
    explicit PacketBase(CPacketBuffer* pBuffer);
    virtual ~PacketBase();

    PacketBase(const PacketBase&) = delete;
    PacketBase& operator=(const PacketBase&) = delete;

    CPacketBuffer* GetBuffer() const { return m_pBuffer; }
    // False when the payload was shorter than the layout.
    bool IsValid() const { return m_pBuffer->IsValid(); }
    uint16_t GetMessageId() const { return m_pBuffer->GetMessageId(); }

protected:
    template <class... F>
    void WriteFields(const F&... fields)
    {
        Codec::PutFields(*m_pBuffer, fields...);
    }
    template <class... F>
    void ReadFields(F&... fields)
    {
        Codec::GetFields(*m_pBuffer, fields...);
    }

    CPacketBuffer* m_pBuffer;
};
