// The active model spec: the interactive world objects (chests, levers,
// gathering points) that the server places with ids of their own. It hands
// the server's model records to the object manager's active-model registry
// and sends the player's use of a model.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CPacketBuffer;

class CActiveModelSpec : public CDataObject {
public:
    CActiveModelSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // Drops the player's queued spell and asks the server to use the model;
    // the send result, 0 without a player object.
    int RequestModelAction(uint64_t modelId);

private:
    static std::span<const SpecRoute> Routes();

    int OnModelInfo(CPacketBuffer* buffer);
    int OnModelUpdate(CPacketBuffer* buffer);
    int OnModelStringUpdate(CPacketBuffer* buffer);
};
