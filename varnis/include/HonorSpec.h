// The honour spec: the local player's honour (glory) counters from player
// versus player fights, as the server last reported them. The client module
// reads the glory block straight from the exported object, so the layout of
// this class (the spec base, then the two members) is shared by both modules.
#pragma once

#include "DataObject.h"

#include <cstdint>

class CPacketBuffer;

// The glory block, in the server's order.
struct GloryBlock {
    int32_t nTodayKill = 0;
    int32_t nTodayHonor = 0;
    int32_t nYesterdayKill = 0;
    int32_t nYesterdayHonor = 0;
    int32_t nThisWeekKill = 0;
    int32_t nThisWeekHonor = 0;
    int32_t nLastWeekKill = 0;
    int32_t nLastWeekHonor = 0;
    int32_t nLastWeekRank = 0;
    int32_t nTotalKill = 0;
    // What honour prices are compared with.
    int32_t nHonorUsable = 0;
};
static_assert(sizeof(GloryBlock) == 44);

class CHonorSpec : public CDataObject {
public:
    // How far in front of the player a gain of today's honour is shown.
    static constexpr float kGainDistance = 50.0f;

    CHonorSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // The character the last honour message was about, and its counters;
    // both outlive a reset until the next message.
    uint64_t m_nCharId = 0;
    GloryBlock m_Glory;

private:
    static std::span<const SpecRoute> Routes();

    int OnGloryInfo(CPacketBuffer* buffer);
};
