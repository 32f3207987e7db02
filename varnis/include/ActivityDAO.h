// The activity spec's two query requests: the rank reward choice and the
// script query, each read from the client's engine message and sent to the
// game server. PLACEHOLDER for the rest of the activity spec (its records
// and the server's activity messages).
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CActivityDAO : public CDataObject {
public:
    CActivityDAO();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;

    // u32 a, u32 b -> ScriptQueryRequest(a with high word 0, b). Answers 1.
    int SendScriptQuery(IMessageReader* reader);
    // u32 a, a text of at most 260 bytes -> QueryLinkSelect(the local
    // player's id, text, a) when the object manager exists. Answers 1.
    int SendRankRewardSelect(IMessageReader* reader);

private:
    static std::span<const SpecRoute> Routes();
};
