// The clan spec: the clan the local player belongs to, its members and its
// data record. Its constructor registers the clan's server messages.
// PLACEHOLDER: the handling of those messages and the member set's upkeep;
// until then the set stays empty and the three messages are freed unread.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <set>

#include "GuildRecords.h"

class CPacketBuffer;

class CClanSpec : public CDataObject {
public:
    // Builds the empty member set, publishes itself as g_pClanSpec and
    // registers its messages (Initialize).
    CClanSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Keeps everything.
    void Reset() override;
    // PLACEHOLDER: the events 144, 547 and 546 arrive here; none is read yet.
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual bool IsClanMember(uint32_t charId);
    virtual const ClanDataEntry* GetClanInfo();
    virtual const std::set<uint32_t>& GetMemberSet() { return m_Members; }
    // Zeroes the clan record and empties the member set; tells nobody.
    virtual void ClearClan();

    // Zeroes the clan data record and registers the input-string request,
    // the clan data and the member notices with the dispatcher.
    void Initialize();

protected:
    std::set<uint32_t> m_Members;
    ClanDataEntry m_ClanData;
};
