// The profiles of the login road: the machine profile of the system
// settings ("..\Profiles\SystemSetting.xml"), which keeps the last account
// and the last server.
#pragma once

class UserProfile;

// Null while the machine profile is not open.
UserProfile* GetMachineProfile();
