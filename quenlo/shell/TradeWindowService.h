// What the client shell asks of the trade windows built above it: the
// person-to-person trade's end when a player status forbids trading. The
// trade windows install the service when the module loads; a missing one is
// reported at start.
#pragma once

class ITradeWindowService {
public:
    virtual ~ITradeWindowService() = default;

    // Whether the person-to-person trade window is shown.
    virtual bool IsTradeWindowShown() = 0;
    // Asks the server to end the running trade.
    virtual void FinishTrade() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetTradeWindowService(ITradeWindowService* service);
ITradeWindowService* GetTradeWindowService();
