/*
 * Defines the account profiles, hands out the system settings as the machine profile and checks
 * account names.
 */
#include "LoginProfiles.h"

#include <cstring>

#include "SystemSetting.h"
#include "UserProfile.h"

UserProfile g_ProfileAccount;
UserProfile g_ProfileDefAccount;

UserProfile* GetMachineProfile()
{
    return g_pSystemSetting;
}

bool IsProfileAccountName(const char* account)
{
    // A single dot passes, as in "a.b"; "a..b" does not.
    return account && *account && !std::strpbrk(account, "\\/:") && !std::strstr(account, "..");
}
