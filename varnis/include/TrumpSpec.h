// The trump spec: the detail records of the talismans the client has seen
// (carried ones, and those attached to mail), the client's talisman commands
// (activation, nazarite, forgetting a spell, synthesis, experience
// injection), and the local player's talisman state values for the client.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CPacketBuffer;

struct TrumpDetail {
    static constexpr size_t kKeySize = 37;

    uint32_t dwValues[22] = {}; // the first is the owner's character id
    // The item key text: at most 37 bytes kept, NUL-padded to 40.
    char szKey[40] = {};
    uint32_t nLastValue = 0;

    uint32_t GetOwnerId() const { return dwValues[0]; }
    // The key text within its 37 bytes (inline: the client module reads it
    // too, and the shared module exports no member functions).
    std::string_view GetKey() const { return {szKey, strnlen(szKey, kKeySize)}; }
};

struct TrumpEntry {
    uint32_t nContainer = 0;
    uint32_t nSlot = 0;
    TrumpDetail stDetail;
};

class CTrumpSpec : public CDataObject {
public:
    static constexpr uint32_t kMailContainer = 20;
    static constexpr uint32_t kInitialMixTarget = 3;

    CTrumpSpec();

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties the carried list and the mail table; the mix target stays.
    void Reset() override;
    void Clear() override;

    // The first carried talisman with the key (in arrival order); an empty
    // or null key finds nothing.
    virtual const TrumpDetail* GetTrumpInfo(const char* key);
    virtual const TrumpDetail* FindTrumpAt(uint32_t ownerId, uint32_t container, uint32_t slot);
    // A talisman attached to mail.
    virtual const TrumpDetail* GetTrumpDetail(const char* key);

    // Asks the server for the detail of the talisman at a place; the send
    // result.
    int RequestTrumpDetail(uint32_t ownerId, uint32_t container, uint32_t slot);

    uint32_t GetMixTarget() const { return m_nMixTarget; }

private:
    static std::span<const SpecRoute> Routes();

    int OnRequestDetail(IMessageReader* reader);
    int OnActivateXp(IMessageReader* reader);
    int OnNazarite(IMessageReader* reader);
    int OnForgetSpell(IMessageReader* reader);
    int OnSynthesize(IMessageReader* reader);
    int OnInjectFromPool(IMessageReader* reader);
    int OnInjectFromItem(IMessageReader* reader);
    int OnDetail(CPacketBuffer* buffer);
    int OnSpState(CPacketBuffer* buffer);
    int OnTrumpState(CPacketBuffer* buffer);
    int OnNazariteState(CPacketBuffer* buffer);
    int OnMixResponse(CPacketBuffer* buffer);

    uint32_t m_nMixTarget = kInitialMixTarget;
    std::vector<TrumpEntry> m_Carried;
    std::unordered_map<std::string, TrumpDetail> m_Mail;
};
