// The scene item spec: hands the items lying in the world to the server
// object manager, which keeps them, and sends the player's pick-up request.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CSceneItemSpec : public CDataObject {
public:
    static constexpr uint8_t kActionPickUp = 1;

    CSceneItemSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // Asks to pick the world item up; the send result.
    int RequestItemAction(uint64_t worldItemId);

private:
    static std::span<const SpecRoute> Routes();

    int OnItemAction(IMessageReader* reader);
    int OnItemAppeared(CPacketBuffer* buffer);
    int OnItemDisappeared(CPacketBuffer* buffer);
};
