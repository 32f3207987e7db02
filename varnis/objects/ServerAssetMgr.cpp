/*
 * Turns a world name into the name of its asset list, parses that list and passes the files it
 * names to the engine's cache. The static Init drives this on a local manager, so no parsed data
 * outlives the call.
 */
#include "ServerAssetMgr.h"

#include <cstdio>
#include <string>

#include "ConsoleLog.h"
#include "EngineInterfaces.h"
#include "iltserver.h"

namespace BUTEMGR {

namespace {

constexpr int kKeysPerSection = 1000;
// Longer world names are cut to this many characters first.
constexpr size_t kMaxWorldName = 260;

} // namespace

int CServerAssetMgr::PreloadAssets(const char* fileName)
{
    if (!fileName || !Parse(fileName))
        return 0;
    const struct {
        const char* tag;
        const char* key;
        uint32_t kind;
    } lists[] = {
        {"Models", "Model%03d", FT_MODEL},
        {"Textures", "Texture%03d", FT_TEXTURE},
        {"Sprites", "Sprite%03d", FT_SPRITE},
        {"Sounds", "Sound%03d", FT_SOUND},
    };
    for (const auto& list : lists) {
        if (!m_buteMgr.Exist(list.tag))
            continue;
        for (int n = 0; n < kKeysPerSection; ++n) {
            char key[32];
            std::snprintf(key, sizeof(key), list.key, n);
            // Absent numbers are skipped, so a list holding just Model000 and Model007 still
            // yields both.
            if (!m_buteMgr.Exist(list.tag, key))
                continue;
            const char* name = m_buteMgr.GetString(list.tag, key, "");
            if (name && *name && g_pLTServer)
                g_pLTServer->CacheFile(list.kind, name);
        }
    }
    Term();
    return 1;
}

std::string CServerAssetMgr::AssetFileOf(const char* worldName)
{
    std::string file = worldName ? std::string(worldName).substr(0, kMaxWorldName) : std::string();
    // find gives npos for a name without a dot, and substr then keeps it whole: "town.v2.dat" and
    // "town" both give "town.txt", a null name just ".txt".
    return file.substr(0, file.find('.')) + ".txt";
}

void CServerAssetMgr::Init(const char* worldName)
{
    const std::string file = AssetFileOf(worldName);
    CServerAssetMgr assets;
    if (!assets.PreloadAssets(file.c_str()))
        ConsolePrintf("CServerAssetMgr::Init() falied for file: %s", file.c_str());
}

} // namespace BUTEMGR
