// A world's asset list: the attribute file beside the world that names the
// models, textures, sprites and sounds the engine should load ahead of use.
#pragma once

#include "GameButeMgr.h"

namespace BUTEMGR {

class CServerAssetMgr : public CGameButeMgr {
public:
    // Hands every listed file to ILTServer::CacheFile, section by section
    // ("Models", "Textures", "Sprites", "Sounds", each with the keys 000 to
    // 999; a gap does not end the scan), then releases the parsed file.
    // 0 for a null name or a file that cannot be parsed, else 1.
    int PreloadAssets(const char* fileName);

    // The asset list of a world: its name up to the first ".", then ".txt".
    static std::string AssetFileOf(const char* worldName);
    // Preloads the world's asset list; a list that cannot be read is logged
    // "CServerAssetMgr::Init() falied for file: %s".
    static void Init(const char* worldName);
};

} // namespace BUTEMGR
