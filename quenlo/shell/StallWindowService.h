// What the client shell asks of the stall window, which is built above it:
// whether the player's own stall is open for business, while which he does
// not move, follow or walk to a clicked point. The stall window installs the
// service when the module loads; a missing one is reported at start.
#pragma once

#include <cstdint>

class IStallWindowService {
public:
    virtual ~IStallWindowService() = default;

    // The stall window's state equals the value (2: own stall open).
    virtual bool IsStallState(int32_t state) = 0;
};

// Null while no service is installed (then no stall is open).
void SetStallWindowService(IStallWindowService* service);
IStallWindowService* GetStallWindowService();
// The player's own stall is open for business.
bool IsOwnStallOpen();
