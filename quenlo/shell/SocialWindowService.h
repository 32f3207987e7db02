// What the client shell asks of the social windows built above it: the
// sociality window the 'O' key opens and closes. The social windows install
// the service when the module loads; a missing one is reported at start.
#pragma once

class CHUDWindow;

class ISocialWindowService {
public:
    virtual ~ISocialWindowService() = default;

    // The sociality window, null while it does not exist.
    virtual CHUDWindow* GetSocialWindow() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetSocialWindowService(ISocialWindowService* service);
ISocialWindowService* GetSocialWindowService();
