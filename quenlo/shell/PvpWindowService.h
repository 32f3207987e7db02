// What the client shell asks of the PvP and friend-present windows built
// above it: whether a present dialog of the friend presents is up, which
// alone decides the leadership hand-over. The PvP windows install the
// service when the module loads; a missing one is reported at start.
#pragma once

class IPvpWindowService {
public:
    virtual ~IPvpWindowService() = default;

    // Whether the friend presents' notice window exists.
    virtual bool HasFriendLargess() = 0;
    // Whether any present dialog it opened is shown; false without it.
    virtual bool IsAnyPresentWindowShown() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetPvpWindowService(IPvpWindowService* service);
IPvpWindowService* GetPvpWindowService();
