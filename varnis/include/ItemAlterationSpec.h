// The item-alteration spec: drilling, inlaying, taking a stone off, splitting
// a stack, merging stones, star-level inheritance and the chanted upgrade,
// from the alteration windows' requests to the game server and back.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CItemAlterationSpec : public CDataObject {
public:
    // Kinds of the alteration request and its answer.
    enum : uint8_t {
        kKindDrill = 0,
        kKindInlay = 1,
        kKindSplit = 2,
        kKindTakeOff = 3,
        kKindStoneMerge = 4,
        kKindStarInherit = 5,
        kKindUpgrade = 6,
    };
    // The stone merge's second slot that names the merge container.
    static constexpr uint32_t kMergeSlot = 140;
    static constexpr uint8_t kMergeContainer = 26;

    CItemAlterationSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

private:
    static std::span<const SpecRoute> Routes();

    int OnDrill(IMessageReader* reader);
    int OnInlay(IMessageReader* reader);
    int OnTakeOff(IMessageReader* reader);
    int OnSplit(IMessageReader* reader);
    int OnStoneMerge(IMessageReader* reader);
    int OnStarInherit(IMessageReader* reader);
    int OnUpgrade(IMessageReader* reader);
    int OnUpgradeCancel(IMessageReader* reader);
    int OnAlteration(CPacketBuffer* buffer);
    int OnUpgradeCancelled(CPacketBuffer* buffer);
    int OnUpgradeOver(CPacketBuffer* buffer);
    int OnUpgradeChant(CPacketBuffer* buffer);
    int OnDecompose(CPacketBuffer* buffer);
};
