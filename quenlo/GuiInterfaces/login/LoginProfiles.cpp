#include "LoginProfiles.h"

#include <cstring>

#include "ShellPlaceholders.h"
#include "UserProfile.h"

UserProfile g_ProfileAccount;
UserProfile g_ProfileDefAccount;

UserProfile* GetMachineProfile()
{
    return CSystemSettings::GetInstance()->GetProfile();
}

bool IsProfileAccountName(const char* account)
{
    return account && *account && !std::strpbrk(account, "\\/:") && !std::strstr(account, "..");
}
