// The partner spec: everything the client knows about partners, the
// companion creatures a character carries as items. It keeps the partner
// records of the local player and of other characters, mailed partners, the
// partner operation log, the local player's talents and friends' partner
// briefs; it turns the client's partner and talent requests into messages,
// makes the partner window's preview model and plays the partner NPC's
// feedback animations.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CGameObjectBase;
class CPacketBuffer;
class DataUpdateMessage;

// One partner, also addressed as 40 consecutive 32-bit words by data
// updates: words 0-16 the numbers, 17-24 the name, 25-34 the item key,
// 35-39 the location.
struct PartnerRecord {
    static constexpr size_t kWordCount = 40;
    static constexpr size_t kKeySize = 40;

    uint32_t nOwner = 0;        // the owner's character id
    uint32_t nItemTemplate = 0; // ItemTemplate id, also its PartnerTemplate
    uint32_t nExperience = 0;
    uint32_t nValue4 = 0;
    uint32_t nLevel = 0;
    uint32_t nStatus = 0; // bad state: 0 none, 1-4 (PartnerStateTemplate)
    uint32_t nEnergy = 0;
    uint32_t nMood = 0;
    uint32_t nHeadEquip = 0;
    uint32_t nBackEquip = 0;
    uint32_t nUpperLimbEquip = 0;
    uint32_t nLowerLimbEquip = 0;
    uint32_t nValue13 = 0;
    uint32_t nSlotsA = 0;
    uint32_t nSlotsB = 0;
    uint32_t nSlotsC = 0;
    uint32_t nStoves = 0; // refine furnaces
    char szName[32] = {};
    // The partner item's unique key text; a key of all 40 bytes has no
    // terminator.
    char szItemKey[kKeySize] = {};
    // The second value is the container, the third the slot.
    uint32_t dwLocation[5] = {};

    uint32_t GetContainer() const { return dwLocation[1]; }
    uint32_t GetSlot() const { return dwLocation[2]; }
    std::string_view GetItemKey() const;
};
static_assert(sizeof(PartnerRecord) == PartnerRecord::kWordCount * 4);

struct TalentRecord {
    uint32_t nOwner = 0;
    uint32_t nTalentId = 0;
    uint32_t nLevel = 0;
    uint32_t nSlot = 0;
    uint32_t nSlotGroup = 0;
};

struct TalentEquipEntry {
    uint32_t nSlotGroup = 0;
    uint32_t nSlot = 0;
    uint32_t nTalentId = 0;
};

struct FriendPartnerBrief {
    uint32_t nLevel = 0;
    uint32_t nStatus = 0;
    uint32_t nValue3 = 0;
};

struct PartnerOpRecord {
    uint32_t nValue1 = 0;
    char szText1[36] = {};
    uint32_t nValue3 = 0;
    char szText2[1200] = {};
};

struct PartnerOpLogEntry {
    uint32_t nOwner = 0;
    PartnerOpRecord stRecord;
};

class CDAOPartner : public CDataObject {
public:
    // Container 1, slot 14: the equipped partner; container 20: mail.
    static constexpr uint32_t kEquipContainer = 1;
    static constexpr uint32_t kPartnerSlot = 14;
    static constexpr uint32_t kMailContainer = 20;
    static constexpr int32_t kPreviewSlot = 5;
    static constexpr uint8_t kPartnerNpcKind = 14;
    // The client's new partner name goes through a buffer of this size.
    static constexpr size_t kNameBufferSize = 64;

    CDAOPartner();

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties the partner, mail, log, brief and equipped tables and the
    // talent list.
    void Reset() override;
    void Clear() override;

    // --- the client's getters and commands ------------------------------------------
    virtual const PartnerRecord* GetPartnerByItemGuid(const char* key);
    // The local player's: the record of the item in its partner slot;
    // another character's: the record of its equipped partner.
    virtual const PartnerRecord* GetPartnerDetail(uint64_t charId);
    virtual const PartnerRecord* GetPartnerDetailByGuid(const char* key);
    virtual const std::vector<PartnerOpLogEntry>* GetPartnerOpLog(uint32_t ownerId);
    virtual const std::vector<TalentRecord>& GetTalentList();
    virtual const TalentRecord* FindTalent(uint32_t talentId);
    virtual const FriendPartnerBrief* GetFriendPartnerBrief(uint32_t charId);
    // Nothing is sent for an empty list.
    virtual void RequestEquipTalents(const std::vector<TalentEquipEntry>& talents);

    // --- for the other specs --------------------------------------------------------------
    int RequestPartnerDetail(uint32_t container, uint32_t slot);
    // A data update of a character's partner record; the number of values
    // applied (0 when the character has no record).
    size_t ApplyPartnerDataUpdate(uint32_t charId, const DataUpdateMessage& update);
    void ForgetCharacterPartner(uint32_t charId);
    void UpdatePartner(const PartnerRecord& record);
    void CreateGuiPartner(uint32_t charId);

private:
    static std::span<const SpecRoute> Routes();

    int OnFriendBriefRequest(IMessageReader* reader);
    int OnCreateGuiObject(IMessageReader* reader);
    int OnClearBadStatus(IMessageReader* reader);
    int OnSetName(IMessageReader* reader);
    int OnFree(IMessageReader* reader);
    int OnTalentEquip(IMessageReader* reader);
    int OnTalentOpenSlot(IMessageReader* reader);
    int OnTalentNazarite(IMessageReader* reader);
    int OnDetail(CPacketBuffer* buffer);
    int OnOpRecords(CPacketBuffer* buffer);
    int OnTalentDetail(CPacketBuffer* buffer);
    int OnCharTalents(CPacketBuffer* buffer);
    int OnFriendBrief(CPacketBuffer* buffer);
    int OnPartnerReward(CPacketBuffer* buffer);

    void PlayPartnerEffects(uint32_t owner, const PartnerRecord& now, const PartnerRecord& before);
    PartnerRecord* FindPartner(std::string_view key);

    std::unordered_map<std::string, PartnerRecord> m_Partners;
    std::unordered_map<std::string, PartnerRecord> m_MailPartners;
    std::unordered_map<uint32_t, std::vector<PartnerOpLogEntry>> m_OpLogs;
    std::unordered_map<uint32_t, FriendPartnerBrief> m_Briefs;
    std::vector<TalentRecord> m_Talents;
    std::unordered_map<uint64_t, std::string> m_Equipped;
};
