// The clan spec: the clan the local player belongs to, its members and its
// data record. A changed clan notice is posted as a chat line; the server's
// requests for a clan or gang name are relayed to the client. The clan is
// kept over world logout and disconnection until it is cleared.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "GuildRecords.h"

class CPacketBuffer;
class DataUpdateMessage;

class CClanSpec : public CDataObject {
public:
    // The record's words, as masked updates address them.
    static constexpr size_t kRecordWords = 173;

    // Builds the empty member set, publishes itself as g_pClanSpec and
    // registers its messages (Initialize).
    CClanSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Keeps everything.
    void Reset() override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // True when the main player's record exists and names it the clan leader.
    virtual bool IsPlayerClanLeader();
    virtual bool IsClanMember(uint32_t charId);
    // Never null.
    virtual const ClanDataEntry* GetClanInfo();
    virtual const std::set<uint32_t>& GetMemberSet() { return m_Members; }
    // Zeroes the clan record and empties the member set; tells nobody.
    virtual void ClearClan();

    // Zeroes the clan data record and registers the input-string request,
    // the clan data and the member notices with the dispatcher.
    void Initialize();

    // The player spec's masked update of the clan record: posts a changed
    // notice, tells the client, answers the number of words written.
    size_t ApplyClanDataUpdate(const DataUpdateMessage& update);

    // The chat line's markup around a notice (escaped here as XML text).
    static std::string BuildNoticeMarkup(std::string notice);

protected:
    std::set<uint32_t> m_Members;
    ClanDataEntry m_ClanData;

private:
    static std::span<const SpecRoute> Routes();

    int OnInputString(CPacketBuffer* buffer);
    int OnClanData(CPacketBuffer* buffer);
    int OnMembers(CPacketBuffer* buffer);

    // Posts the new notice when it differs from the old one.
    static void CheckNotice(const ClanDataEntry& before, const ClanDataEntry& after);
};
