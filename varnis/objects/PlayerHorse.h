// The horses that carry players: the main player's horse, which reports its
// movement to the game server, and everybody else's. A rider's engine object
// is attached to its horse at the "ride" socket while it rides.
#pragma once

#include <cstdint>

#include "ObjectPlaceholders.h"

// Both carry a movement set of their own, the transmit running first.
class CServerPlayerHorse : public CHorse {
public:
    CServerPlayerHorse();
    void OnMoveStateChanged(uint32_t code) override;
    int32_t StartMove(const CMoveCommand& command) override;
};

class COtherPlayerHorse : public CHorse {
public:
    COtherPlayerHorse();
    int32_t StartMove(const CMoveCommand& command) override;
};
