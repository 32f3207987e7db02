// The gold trade: starting a trade, submitting an offer and taking proceeds
// back, with the server's answers passed on to the client.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <span>

class CMallSpec : public CDataObject {
public:
    // The get-back text's buffer, its terminator included.
    static constexpr size_t kGetBackTextSize = 64;

    CMallSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

private:
    static std::span<const SpecRoute> Routes();

    int OnStartTrade(IMessageReader* reader);
    int OnSubmit(IMessageReader* reader);
    int OnGetBack(IMessageReader* reader);
    int OnFeeRate(CPacketBuffer* buffer);
    int OnStartResult(CPacketBuffer* buffer);
    int OnSubmitResult(CPacketBuffer* buffer);
};
