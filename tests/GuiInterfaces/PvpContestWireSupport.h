// A contest information message as the server sends it, for the windows'
// tests that hand it to the contest spec: one point of a map.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "InlMsg.h"
#include "PVPContestDAO.h"
#include "PacketBuffer.h"

namespace pvpwire {

struct ContestPoint {
    uint32_t key = 0;
    const char* name = "";
    uint32_t mode = 0;
    uint32_t state = 0;
    uint32_t unread = 0; // the word no window reads
    uint32_t start = 0;  // server seconds
    uint32_t end = 0;
    uint32_t model = 0;
    uint32_t mapKey = 0;
    float x = 0, y = 0, z = 0;
    const char* occupant = "";
};

// Hands the contest information of one map with that point to the spec.
inline void SendContestInfo(CPVPContestDAO& contests, uint32_t mapId, const ContestPoint& point)
{
    auto* buffer = new CPacketBuffer();
    buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + 160), 1276, 0);
    // A text field: its size, then its bytes zero-filled.
    const auto chars = [buffer](const char* text, int32_t size) {
        std::string field(text);
        field.resize(size_t(size), '\0');
        buffer->AppendU16(uint16_t(size));
        buffer->AppendBytes(field.data(), size);
    };
    buffer->AppendU32(mapId);
    buffer->AppendU32(9);
    buffer->AppendU16(1);
    buffer->AppendU32(point.key);
    chars(point.name, 32);
    for (uint32_t word : {point.mode, point.state, point.unread, point.start, point.end, point.model, point.mapKey,
                          std::bit_cast<uint32_t>(point.x), std::bit_cast<uint32_t>(point.y),
                          std::bit_cast<uint32_t>(point.z)})
        buffer->AppendU32(word);
    chars(point.occupant, 36);
    buffer->AppendU64(0);
    const uint16_t length = uint16_t(buffer->GetLength());
    std::memcpy(buffer->GetData() + PACKET_HDR_SIZE, &length, 2);
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    buffer->SetValid(true);
    // The spec's message takes the buffer over.
    contests.OnPacket(INLMSG_GS2C_PVP_CONTEST_INFO_NOTIFY, buffer);
}

} // namespace pvpwire
