#include "SystemSetting.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "DisplayModes.h"
#include "KyvSystem.h"
#include "UserProfile.h"

UserProfile* g_pSystemSetting = nullptr;

namespace {

// The item of a list at the index stored under the same name; false when
// the profile, the setting or the list is missing. 'inList' tells whether
// the index named an item.
bool ReadListChoice(const char* name, std::string& item, bool& inList)
{
    inList = false;
    if (!g_pSystemSetting)
        return false;
    int index = 0;
    if (!g_pSystemSetting->GetSetting(name, index))
        return false;
    std::vector<std::string> items;
    if (!g_pSystemSetting->GetStringList(name, items))
        return false;
    if (index >= 0 && size_t(index) < items.size()) {
        item = items[size_t(index)];
        inList = true;
    }
    return true;
}

} // namespace

CSystemSetting::CSystemSetting(const char* path) : m_pProfile(new UserProfile)
{
    g_pSystemSetting = m_pProfile;
    // A file that does not parse (cut by a crash in an earlier save) holds
    // nothing to keep: it is started afresh like a missing one, or the
    // machine would go without settings, and lose every change, for good.
    if (!FileExists(path) || !m_pProfile->Load(path)) {
        CreateDirectoryPath(SplitDriveAndDirectory(path).c_str());
        m_pProfile->Create(path);
    }
    // Fills the display lists and settings the file lacks, and saves it.
    CDisplayModeList modes;
}

CSystemSetting::~CSystemSetting()
{
    if (g_pSystemSetting == m_pProfile)
        g_pSystemSetting = nullptr;
    delete m_pProfile;
}

int CSystemSetting::GetResolution(int32_t& width, int32_t& height)
{
    std::string item;
    bool inList = false;
    if (!ReadListChoice("PPI", item, inList) || !inList)
        return 0;
    const size_t star = item.find('*');
    width = std::atoi(item.substr(0, star).c_str());
    height = star == std::string::npos ? 0 : std::atoi(item.c_str() + star + 1);
    return 1;
}

int CSystemSetting::GetScreenDepth(int32_t& depth)
{
    std::string item;
    bool inList = false;
    if (!ReadListChoice("ScreenDepth", item, inList))
        return 0;
    if (inList)
        depth = std::atoi(item.c_str());
    return 1;
}

int CSystemSetting::GetAntialiasing(int32_t& samples)
{
    std::string item;
    bool inList = false;
    if (!ReadListChoice("Antialiasing", item, inList))
        return 0;
    if (inList)
        samples = std::atoi(item.c_str());
    return 1;
}

int CSystemSetting::IsWindowed()
{
    if (!g_pSystemSetting)
        return 0;
    int windowed = 1;
    g_pSystemSetting->GetSetting("Window", windowed);
    return windowed;
}

int CSystemSetting::GetModelTextureSize(int32_t& size)
{
    int level = 0;
    if (!g_pSystemSetting || !g_pSystemSetting->GetSetting("DrawModel", level))
        return 0;
    size = level == 1 ? 1024 : level == 2 ? 2048 : 512;
    return 1;
}

int32_t CSystemSetting::GetViewRange(int32_t fallback)
{
    int range = fallback;
    if (g_pSystemSetting)
        g_pSystemSetting->GetSetting("ViewRange", range);
    return range;
}
