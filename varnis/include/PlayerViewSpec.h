// The player view spec: observing another player. It asks the server for a
// character by name, keeps the equipment, talismans, partners and the
// observed character record the server answers with, and builds a preview
// model of that character in GUI model slot 4.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "CharRecords.h"
#include "ItemRecords.h"
#include "WorldRecords.h"

class CPacketBuffer;

// The observed character's value words (ObserverCharInfoEntry) by name: the
// seventeen combat values, the five character values after its second text
// and the five defence values after its third.
struct ObservedCombatValues {
    int32_t nTotalAttack;
    int32_t nPhyAttack[2];    // minimum, maximum
    int32_t nMagicAttack[2];
    // Magic strong hit, physical strong hit, magic hit, physical hit, magic
    // dodge, physical dodge.
    float fBaseRates[6];
    // Physical hit, magic hit, physical dodge, magic dodge, physical strong
    // hit, magic strong hit.
    int32_t nPoints[6];

    static ObservedCombatValues From(const ObserverCharInfoEntry& record)
    {
        ObservedCombatValues values;
        static_assert(sizeof(values) == sizeof(record.dwValues1));
        std::memcpy(&values, record.dwValues1.data(), sizeof(values));
        return values;
    }
};
static_assert(offsetof(ObservedCombatValues, nPhyAttack) == 4);
static_assert(offsetof(ObservedCombatValues, nMagicAttack) == 12);
static_assert(offsetof(ObservedCombatValues, fBaseRates) == 20);
static_assert(offsetof(ObservedCombatValues, nPoints) == 44);

struct ObservedCharValues {
    int32_t nRace;                // the profession
    int32_t nLevel;
    int32_t nSex;
    uint32_t nGameVipTitleId;
    uint32_t nPlatformVipTitleId;

    static ObservedCharValues From(const ObserverCharInfoEntry& record)
    {
        ObservedCharValues values;
        static_assert(sizeof(values) == sizeof(record.dwValues2));
        std::memcpy(&values, record.dwValues2.data(), sizeof(values));
        return values;
    }
};
static_assert(offsetof(ObservedCharValues, nLevel) == 4);
static_assert(offsetof(ObservedCharValues, nSex) == 8);
static_assert(offsetof(ObservedCharValues, nGameVipTitleId) == 12);
static_assert(offsetof(ObservedCharValues, nPlatformVipTitleId) == 16);

struct ObservedDefenceValues {
    // Physical defence, magic defence, physical and magic toughness levels.
    int32_t nDefences[4];
    float fAttackSpeed;

    static ObservedDefenceValues From(const ObserverCharInfoEntry& record)
    {
        ObservedDefenceValues values;
        static_assert(sizeof(values) == sizeof(record.dwValues3));
        std::memcpy(&values, record.dwValues3.data(), sizeof(values));
        return values;
    }
};
static_assert(offsetof(ObservedDefenceValues, fAttackSpeed) == 16);

class CPlayerViewSpec : public CDataObject {
public:
    CPlayerViewSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties equipment, talismans and talisman items and forgets the id;
    // partners and the record stay until the next observation.
    void Reset() override;
    void Clear() override { Reset(); }
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // --- getters ---------------------------------------------------------------------
    virtual const std::vector<ItemEntry>& GetViewedEquipment() { return m_Equipment; }
    virtual const std::vector<TrumpInfoEntry>& GetViewedTrumps() { return m_Trumps; }
    virtual const std::vector<ItemEntry>& GetViewedTrumpItems() { return m_TrumpItems; }
    virtual const std::vector<ItemEntry>& GetViewedPartnerItems() { return m_PartnerItems; }
    virtual const std::vector<PartnerInfoEntry>& GetViewedPartners() { return m_Partners; }
    virtual uint32_t GetViewedCharId() { return m_nViewedCharId; }
    // The first equipment record whose first field is the key; null.
    virtual const ItemEntry* FindViewedItem(uint32_t key);
    // Both id words 0: no record.
    virtual const ObserverCharInfoEntry& GetViewedCharInfo() { return m_CharInfo; }

private:
    static std::span<const SpecRoute> Routes();

    int OnObserveRequest(IMessageReader* reader);
    int OnObserverResponse(CPacketBuffer* buffer);
    int OnObserverCharInfo(CPacketBuffer* buffer);
    void CreateViewModel(uint32_t charId);

    std::vector<ItemEntry> m_Equipment;
    std::vector<TrumpInfoEntry> m_Trumps;
    std::vector<ItemEntry> m_TrumpItems;
    std::vector<ItemEntry> m_PartnerItems;
    std::vector<PartnerInfoEntry> m_Partners;
    uint32_t m_nViewedCharId = 0;
    ObserverCharInfoEntry m_CharInfo;
};
