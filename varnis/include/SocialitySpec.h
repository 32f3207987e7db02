// The local player's social circle: the buddy records of the characters the
// player knows, the relations to them (flag bits and a relation value) and the
// names of the guild posts. Sends the client's society actions, invitation
// answers, trade invitations and post renames; relays duel start and end and
// marks a duel opponent and the player with effects. Nothing here is dropped
// at world logout: the client empties it with ClearAll and
// ClearGuildTitleNames.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "GuildRecords.h"
#include "SocialRecords.h"

// A relation to another character as the server reports it (20 bytes).
struct SocialRelation {
    uint32_t nFirst = 0;
    uint32_t nCharId = 0;
    uint32_t nFlags = 0;
    uint32_t nValue = 0;
    uint8_t byValue = 0;
};
static_assert(sizeof(SocialRelation) == 20);
// The buddy record keeps the server's 220-byte layout.
static_assert(sizeof(BuddyInfoEntry) == 220);

// The buddy record's fields of fixed meaning.
inline uint32_t BuddyCharId(const BuddyInfoEntry& buddy) { return buddy.nCharId; }
inline bool IsBuddyOnline(const BuddyInfoEntry& buddy) { return buddy.byOnline != 0; }
inline uint16_t BuddyLevel(const BuddyInfoEntry& buddy) { return buddy.wLevel; }
// Up to the first zero byte or the field's end.
inline std::string_view BuddyName(const BuddyInfoEntry& buddy)
{
    size_t n = 0;
    while (n < sizeof(buddy.szName) && buddy.szName[n])
        ++n;
    return std::string_view(buddy.szName, n);
}

class CSocialitySpec : public CDataObject {
public:
    using BuddyMap = std::unordered_map<uint32_t, BuddyInfoEntry>;
    using RelationMap = std::unordered_map<uint32_t, SocialRelation>;

    // The relation bits the module itself asks.
    static constexpr uint32_t kRelationFriendCheck = 0x1; // IsFriend
    static constexpr uint32_t kRelationValued = 0x2;      // SumRelationValues
    static constexpr uint32_t kRelationSwept = 0x10;      // RemoveFlag16Relations

    CSocialitySpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;
    // Everything survives world logout and disconnection.
    void Reset() override {}
    void Clear() override {}

    // --- the client's operations ------------------------------------------------------------
    virtual const BuddyInfoEntry* FindBuddy(uint32_t charId);
    virtual const BuddyMap& GetBuddyMap();
    virtual const RelationMap& GetRelationMap();
    virtual const BuddyInfoEntry* GetBuddy(uint32_t charId);
    // The first buddy, in map order, whose name is the text byte for byte.
    virtual const BuddyInfoEntry* FindBuddyByName(std::string_view name);
    // The relation values of the relations with bit 0x2, summed (mod 2^32).
    virtual uint32_t SumRelationValues();
    // Relations whose flags share a bit with the mask; with 'onlineOnly', a
    // relation counts only when the buddy of its first field is online.
    virtual uint32_t CountRelations(uint32_t mask, uint8_t onlineOnly);
    // Empties buddies and relations and drops the guild and clan data
    // (silently); the guild post names stay.
    virtual void ClearAll();
    virtual bool IsFriend(uint32_t charId);
    virtual bool HasRelationByName(std::string_view name, uint32_t mask);
    virtual bool HasRelation(uint32_t charId, uint32_t mask);
    // Ends the mark of the remembered opponent, marks the new one (and
    // remembers it) and marks the player afresh.
    virtual void ApplyDuelEffects(uint32_t opponentId);
    // Ends the marks of that opponent and of the player; the remembered
    // opponent stays.
    virtual void EndDuelEffects(uint32_t opponentId);
    virtual const std::vector<GuildTitleNameEntry>& GetGuildTitleNames();
    virtual void ClearGuildTitleNames();
    // Drops every relation with bit 0x10, then tells the client (174).
    virtual void RemoveFlag16Relations();

    uint32_t GetDuelOpponent() const { return m_DuelOpponent; }
    // Changes whenever a buddy or a relation comes, changes or goes: a
    // reader that keeps an answer of HasRelationByName renews it then.
    uint32_t GetChangeSerial() const { return m_nChangeSerial; }

private:
    static std::span<const SpecRoute> Routes();

    int OnInviteResponse(IMessageReader* reader);
    int OnSocietyAction(IMessageReader* reader);
    int OnTradeInvite(IMessageReader* reader);
    int OnRenameGuildTitle(IMessageReader* reader);
    int OnDuelStart(CPacketBuffer* buffer);
    int OnDuelFinish(CPacketBuffer* buffer);
    int OnBuddyInfo(CPacketBuffer* buffer);
    int OnCharRelation(CPacketBuffer* buffer);
    int OnRelationRemove(CPacketBuffer* buffer);
    int OnRelationValue(CPacketBuffer* buffer);
    int OnCharStatus(CPacketBuffer* buffer);
    int OnBuddyField(CPacketBuffer* buffer);
    int OnGuildTitleList(CPacketBuffer* buffer);
    int OnGuildTitleName(CPacketBuffer* buffer);

    BuddyMap m_Buddies;
    RelationMap m_Relations;
    std::vector<GuildTitleNameEntry> m_GuildTitles;
    uint32_t m_DuelOpponent = 0;
    uint32_t m_nChangeSerial = 0;
};
