// The player view spec: observing another player. It asks the server for a
// character by name, keeps the equipment, talismans, partners and the
// observed character record the server answers with, and builds a preview
// model of that character in GUI model slot 4.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>
#include <vector>

#include "CharRecords.h"
#include "ItemRecords.h"
#include "WorldRecords.h"

class CPacketBuffer;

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
