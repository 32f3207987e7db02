// The title spec: the titles the local player owns and which of them are in
// use. The titles themselves are described by the TitleTemplate table.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <unordered_map>

class CPacketBuffer;

// One owned title. (The wire record of the same two fields is TitleEntry.)
struct TitleTableEntry {
    uint32_t nTitleId = 0;
    uint8_t byState = 0; // 1: in use; other values as the server sends them
};

class CTitelSpec : public CDataObject {
public:
    static constexpr uint8_t kStateInUse = 1;
    using TitleMap = std::unordered_map<uint32_t, TitleTableEntry>;

    CTitelSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // The table outlives a world logout: Reset and Clear keep it.
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual const TitleMap& GetTitleMap();
    virtual bool IsTitleInUse(uint32_t titleId);

private:
    static std::span<const SpecRoute> Routes();

    int OnUseTitle(IMessageReader* reader);
    int OnTitleInfo(CPacketBuffer* buffer);
    int OnTitleUpdate(CPacketBuffer* buffer);

    TitleMap m_Titles;
};
