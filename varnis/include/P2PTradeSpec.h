// The person-to-person trade spec: the trade window's money offer, confirm,
// submit and finish requests, and the server's trade messages, which it
// turns into notifications while keeping the item spec's two trade
// containers (5 the own offer, 9 the other party's) up to date.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CP2PTradeSpec : public CDataObject {
public:
    // The money offer's side that is the local player's own.
    static constexpr uint8_t kOwnSide = 5;
    // The side that names the local player's bag.
    static constexpr uint8_t kBagSide = 2;

    CP2PTradeSpec();

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;

private:
    static std::span<const SpecRoute> Routes();

    int OnOfferGold(IMessageReader* reader);
    int OnFinish(IMessageReader* reader);
    int OnConfirm(IMessageReader* reader);
    int OnSubmit(IMessageReader* reader);
    int OnStarted(CPacketBuffer* buffer);
    int OnStatus(CPacketBuffer* buffer);
    int OnItemAdded(CPacketBuffer* buffer);
    int OnItemRemoved(CPacketBuffer* buffer);
    int OnGoldConfirm(CPacketBuffer* buffer);
    int OnServerConfirm(CPacketBuffer* buffer);
    int OnServerSubmit(CPacketBuffer* buffer);
    int OnServerFinish(CPacketBuffer* buffer);
    int OnReleaseConfirm(CPacketBuffer* buffer);
};
