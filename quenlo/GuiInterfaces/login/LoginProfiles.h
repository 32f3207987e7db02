// The profiles of the login road: the machine profile of the system
// settings ("..\Profiles\SystemSetting.xml"), which keeps the last account
// and the last server, and the account's profiles that the server list
// loads once the account has logged in.
#pragma once

class UserProfile;

// Null while the machine profile is not open.
UserProfile* GetMachineProfile();

// The logged-in account's profile ("..\Profiles\ServerNN\<account>.xml")
// and the default one it starts from ("..\Profiles\DefAccountSetting.xml").
extern UserProfile g_ProfileAccount;
extern UserProfile g_ProfileDefAccount;

// False for an account name that would not name a file of its own folder:
// empty, or holding "\", "/", ":" or "..".
bool IsProfileAccountName(const char* account);
