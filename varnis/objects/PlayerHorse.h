// The horses that carry players: the main player's horse, which reports its
// movement to the game server, and everybody else's. A rider's engine object
// is attached to its horse at the "ride" socket while it rides.
#pragma once

#include <cstdint>

#include "Horse.h"

class CServerPlayerHorse : public CHorse {
public:
    void OnMoveStateChanged(uint32_t code) override;
    int32_t StartMove(const CMoveCommand& command) override;
};

class COtherPlayerHorse : public CHorse {
public:
    int32_t StartMove(const CMoveCommand& command) override;
};
