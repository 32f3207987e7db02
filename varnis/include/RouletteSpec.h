// The roulette (lucky wheel): keeps the wheel's prize items and forwards the
// wheel's start, stop and take requests.
#pragma once

#include "DataObject.h"
#include "ItemRecords.h"

#include <cstdint>
#include <span>
#include <vector>

class CRouletteSpec : public CDataObject {
public:
    CRouletteSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // The prizes in the order of the last list; they survive resets.
    virtual const std::vector<ItemBlock>& GetPrizeItems();

private:
    static std::span<const SpecRoute> Routes();

    int OnDestPack(IMessageReader* reader);
    int OnStart(IMessageReader* reader);
    int OnStop(IMessageReader* reader);
    int OnTake(IMessageReader* reader);
    int OnItemList(CPacketBuffer* buffer);
    int OnPrize(CPacketBuffer* buffer);
    int OnOpenNum(CPacketBuffer* buffer);

    std::vector<ItemBlock> m_Prizes;
};
