// The invitations: relays the game server's invitations to the player (to a
// team, a trade, a duel, a tussle and the other kinds the client's invitation
// manager numbers) and the answers to the player's own invitations to the
// client. It keeps nothing and serves no request: the client answers an
// invitation through the spec of its kind.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CInviteDAO : public CDataObject {
public:
    CInviteDAO();

    // Answers 1 and does nothing.
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

private:
    static std::span<const SpecRoute> Routes();

    int OnInvite(CPacketBuffer* buffer);
    int OnResponse(CPacketBuffer* buffer);
    int OnCancel(CPacketBuffer* buffer);
};
