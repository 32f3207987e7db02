// Guild challenges: the challenges the server reports, one per challenge
// key, in order of first arrival. Kept until the client clears them.
#pragma once

#include "DataObject.h"
#include "GuildRecords.h"

#include <cstdint>
#include <span>
#include <vector>

class CGuildChallengeSpec : public CDataObject {
public:
    CGuildChallengeSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual const std::vector<GuildChallengeInfoEntry>& GetChallengeList() { return m_Challenges; }
    virtual void ClearChallengeList() { m_Challenges.clear(); }

    // The key that identifies a challenge.
    static uint32_t KeyOf(const GuildChallengeInfoEntry& entry) { return entry.nChallengeId; }

private:
    static std::span<const SpecRoute> Routes();

    int OnInfoRequest(IMessageReader* reader);
    int OnInfo(CPacketBuffer* buffer);

    std::vector<GuildChallengeInfoEntry> m_Challenges;
};
