#include "LoginProfiles.h"

#include "ShellPlaceholders.h"

UserProfile* GetMachineProfile()
{
    return CSystemSettings::GetInstance()->GetProfile();
}
