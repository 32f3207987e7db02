// The bee spec: the transport records (named places on maps) the server
// keeps for the character, and the client's transport commands: be carried
// to a place, rename a record, carry the team, use the service for a quest.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <vector>

class CPacketBuffer;

struct BeeRecord {
    uint32_t nId = 0; // unique within the list
    uint32_t nMapId = 0; // MapData id
    float fX = 0.0f;
    float fY = 0.0f;
    // NUL-padded; a title of all 64 bytes has no terminator.
    char szTitle[64] = {};
};

class CDAOBee : public CDataObject {
public:
    // The operations the spec's own requests stand for.
    enum : uint32_t { kOperationQuest = 1, kOperationTeam = 7 };
    // The client's new title goes through a buffer of this size.
    static constexpr size_t kTitleBufferSize = 260;

    CDAOBee();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties the list.
    void Reset() override;
    void Clear() override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual const BeeRecord* GetBeeRecord(uint32_t id);

private:
    static std::span<const SpecRoute> Routes();

    int OnOperation(IMessageReader* reader);
    int OnTitleChange(IMessageReader* reader);
    int OnTransportTeam(IMessageReader* reader);
    int OnQuestTransport(IMessageReader* reader);
    int OnRecordList(CPacketBuffer* buffer);
    int OnOperationResponse(CPacketBuffer* buffer);

    int SendOperation(uint32_t operation, uint32_t value);

    std::vector<BeeRecord> m_Records;
};
