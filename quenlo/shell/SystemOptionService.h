// What the client shell asks of the system options window and its pages,
// which are built above it: applying the stored options at world entry,
// the view range while flying, the effect options again after a world's
// fog and sky, and the quick effect switch. The option windows install the
// service when the module loads; a missing one is reported at start.
#pragma once

#include <cstdint>

class ISystemOptionService {
public:
    virtual ~ISystemOptionService() = default;

    virtual void ApplyAllSettings() = 0;
    virtual void ApplyFlyViewRange(int32_t level) = 0;
    virtual void RevertFlyViewRange() = 0;
    virtual void ReapplyVideoEffects() = 0;
    virtual void QuickEffectSwitch() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetSystemOptionService(ISystemOptionService* service);
ISystemOptionService* GetSystemOptionService();
