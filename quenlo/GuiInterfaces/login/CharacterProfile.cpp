/*
 * Builds the path of a character's settings file from the server, account and character, creates
 * the file when needed and loads it into one shared UserProfile. LoadCharacterProfile drives the
 * steps: path, folders, copy of the defaults, load, and last the binding of the guide option to
 * the loaded profile. An unusable account name gives an empty path, which ends the load before
 * anything on disk is touched.
 */
#include "CharacterProfile.h"

#include <cstdio>

#include "GameOptionStore.h"
#include "KyvFormat.h"
#include "PanelSysOptGameOthers.h"
#include "KyvSystem.h"
#include "LoginSpec.h"
#include "SpecPointers.h"
#include "UserProfile.h"
#include "kyvwin.h"

namespace {

const char kProfilesFolder[] = "..\\Profiles\\";

// Copies a file; false when the target exists or either side fails.
bool CopyNewFile(const std::string& from, const std::string& to)
{
    if (FileExists(to.c_str()))
        return false;
    FILE* in = KyvOpenFile(from.c_str(), "rb");
    if (!in)
        return false;
    FILE* out = KyvOpenFile(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buffer[4096];
    size_t read = 0;
    bool ok = true;
    while ((read = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
        if (std::fwrite(buffer, 1, read, out) != read) {
            ok = false;
            break;
        }
    std::fclose(in);
    // Buffered data may reach the disk only at the close, so a failing fclose counts as a failed
    // copy. It stands left of the && so that the file is closed even when ok is already false.
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

} // namespace

UserProfile& GetCharacterProfile()
{
    // Made on the first call and kept until the program ends, so its address can be handed to the
    // guide store.
    static UserProfile profile;
    return profile;
}

bool IsUnsafeAccountFolder(const std::string& account)
{
    return account.empty() || account.find_first_of("\\/:") != std::string::npos ||
           account.find("..") != std::string::npos;
}

std::string GetCharacterProfilePath(uint32_t serverId, uint32_t charId)
{
    const char* account = g_pLoginSpec ? g_pLoginSpec->GetAccountName() : nullptr;
    if (!account || IsUnsafeAccountFolder(account))
        return std::string();
    std::string path;
    // Server 3 and character 1207 give "Server03\<account>\1207.xml" under the profiles folder.
    FormatA(path, "%sServer%02d\\%s\\%d.xml", kProfilesFolder, serverId, account, charId);
    return path;
}

bool LoadCharacterProfile(uint32_t serverId, uint32_t charId)
{
    const std::string file = GetCharacterProfilePath(serverId, charId);
    if (file.empty())
        return false;
    std::string serverFolder;
    FormatA(serverFolder, "%sServer%02d", kProfilesFolder, serverId);
    if (!PathExists(serverFolder.c_str()))
        CreateDirectoryPath(serverFolder.c_str());
    if (!FileExists(file.c_str())) {
        CreateDirectoryPath(SplitDriveAndDirectory(file.c_str()).c_str());
        // The result is not needed: the FileExists test below decides between loading and
        // creating.
        CopyNewFile(std::string(kProfilesFolder) + "DefUserSetting.xml", file);
    }
    UserProfile& profile = GetCharacterProfile();
    // Without a default file to start from, the character starts with an
    // empty profile of his own: his settings are kept all the same.
    const bool loaded = FileExists(file.c_str()) ? profile.Load(file.c_str()) != 0 : profile.Create(file.c_str()) != 0;
    if (!loaded)
        return false;
    // Reached only with a loaded or newly created profile; after a failure the store's binding
    // stays as it was.
    g_ShowGuideStore.Bind(&profile);
    PanelSysOptGameOthers::SyncShowGuideBox();
    return true;
}
