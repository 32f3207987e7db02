// The player spec: installs the local player's full character record,
// applies the server's field updates of character, clan, guild and partner
// records, removes the objects the server deletes, relays the PvP, pick,
// path and hang-up notices, and sends the local player's cast request.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CPacketBuffer;
struct CHAR_DATA;

class CPlayerSpec : public CDataObject {
public:
    CPlayerSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Clears the own-data flag.
    void Reset() override { m_bOwnData = 0; }
    void Clear() override {}
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // RequestCastSpell(u8 6, node, target, facing); the send result.
    int RequestCastSpell(uint32_t spellNodeId, uint64_t targetId, float facing);
    // Installs a full character record: the local player's moves the player
    // and makes its preview model, another's adds that player.
    void SetCharacterData(const CHAR_DATA* record);

    bool HasOwnData() const { return m_bOwnData != 0; }

private:
    static std::span<const SpecRoute> Routes();

    int OnFollowStart(IMessageReader* reader);
    int OnFollowStop(IMessageReader* reader);
    int OnPvpConfirm(IMessageReader* reader);

    int OnCharData(CPacketBuffer* buffer);
    int OnDataUpdate(CPacketBuffer* buffer);
    int OnDeleteObject(CPacketBuffer* buffer);
    int OnFindPath(CPacketBuffer* buffer);
    int OnPvpConfirmNotice(CPacketBuffer* buffer);
    int OnPvpConfirmResponse(CPacketBuffer* buffer);
    int OnPickResponse(CPacketBuffer* buffer);
    int OnHangUpResponse(CPacketBuffer* buffer);

    void CreatePlayerModel(uint64_t charId, const CHAR_DATA& record);

    uint8_t m_bOwnData = 0;
};
