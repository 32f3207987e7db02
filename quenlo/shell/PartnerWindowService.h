// What the client shell asks of the partner windows built above it: the
// partner window the 'X' key opens and closes. The partner windows install
// the service when the module loads; a missing one is reported at start.
#pragma once

class CHUDWindow;

class IPartnerWindowService {
public:
    virtual ~IPartnerWindowService() = default;

    // The partner window, null while it does not exist.
    virtual CHUDWindow* GetPartnerWindow() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetPartnerWindowService(IPartnerWindowService* service);
IPartnerWindowService* GetPartnerWindowService();
