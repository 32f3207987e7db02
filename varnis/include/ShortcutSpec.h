// The shortcut spec: the character's shortcut bar as the server keeps it
// (which spell, item or talisman spell sits in which bar slot). The server
// sends the whole bar once and confirms every change the client asks for.
// The spec also carries the request that changes one character parameter
// and hands the client the server's PK mode result.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ItemRecords.h"

class CPacketBuffer;

struct ShortcutEntry {
    uint8_t bySlot = 0; // the table key
    uint8_t byKind = 0; // ShortcutKind
    // A spell id, a talisman spell id, or an item's template id in bits 0-23
    // with its bound flag in bit 24.
    uint32_t nId = 0;
};

class CShortcutSpec : public CDataObject {
public:
    enum ShortcutKind : uint8_t { kKindSpell = 0, kKindItem = 1, kKindTalismanSpell = 2 };
    // Where a dragged thing comes from or goes to.
    enum : uint32_t {
        kPlaceRemove = 0,
        kPlaceBag = 2,
        kPlaceSpellBook = 6,
        kPlaceBar = 7,
        kPlaceTalismanSpells = 16,
    };
    static constexpr uint32_t kBagContainer = 2;
    static constexpr uint32_t kItemBoundBit = 1u << 24;
    static constexpr uint32_t kItemTemplateMask = 0xFFFFFF;
    // Keyed by the bar slot as a signed 8-bit index.
    using ShortcutMap = std::unordered_map<int32_t, ShortcutEntry>;

    CShortcutSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // The bar outlives a world logout: Reset and Clear keep it.
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual const ShortcutMap& GetShortcutMap();

private:
    static std::span<const SpecRoute> Routes();

    int OnRequestShortcuts(IMessageReader* reader);
    int OnExchangeSlots(IMessageReader* reader);
    int OnChangeCharParam(IMessageReader* reader);
    int OnShortcuts(CPacketBuffer* buffer);
    int OnSetConfirm(CPacketBuffer* buffer);
    int OnPkModeResult(CPacketBuffer* buffer);

    void ApplyChange(uint32_t sourceKind, uint32_t sourceIndex, uint32_t targetKind, uint32_t targetIndex);

    ShortcutMap m_Shortcuts;
    // The records of the last bar received; the next one reuses their room.
    std::vector<SlotValueEntry> m_Received;
};
