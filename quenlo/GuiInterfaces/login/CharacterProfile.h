// The per-character profile: "..\Profiles\ServerNN\<account>\<id>.xml",
// made from "..\Profiles\DefUserSetting.xml" when it is missing and loaded
// when the character enters the world.
#pragma once

#include <cstdint>
#include <string>

class UserProfile;

// The profile loaded by the last world entry.
UserProfile& GetCharacterProfile();

// An account name that cannot stand as one folder of a path: empty, or
// holding "\", "/", ":" or "..".
bool IsUnsafeAccountFolder(const std::string& account);

// The file of the server and character for the logged-in account; empty
// when the account name is unsafe or unknown.
std::string GetCharacterProfilePath(uint32_t serverId, uint32_t charId);

// Makes the folders and the file (never overwriting) and loads it; reads
// its "ShowGuide" setting for the guide options. False when nothing could
// be loaded.
bool LoadCharacterProfile(uint32_t serverId, uint32_t charId);
