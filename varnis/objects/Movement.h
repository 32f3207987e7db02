// PLACEHOLDER. The movements a game object runs and the factory that keeps
// one movement per type, as far as the game object base reaches them: the
// movement types themselves implement these interfaces above this layer.
#pragma once

#include <cstdint>

class IMovement {
public:
    virtual ~IMovement() = default;
    virtual uint32_t GetMoveType() = 0;
};

class CMovementFactory {
public:
    virtual ~CMovementFactory() = default;
    // The factory's movement of that type; null for none.
    virtual IMovement* GetMovement(uint32_t moveType) = 0;
};
