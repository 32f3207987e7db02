// The game windows' benchmarks run on the product's look: its four style
// sheets and its string table, in place of the window test bed's fixtures.
// The sheets name textures ("HUD\Textures\...", the item icons in folders
// below it, "HUD\Textures\Items\...") that the build writes into the sample
// game folder; the whole tree comes along, since a sheet whose texture is
// missing does not load, and with it neither does any layout.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "HudTestBed.h"

namespace guibench {

// A file of the product's HUD folder; empty when it cannot be read.
inline std::string ReadProductHudFile(const std::string& name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The style sheets, the string table and the sample game folder's HUD
// textures, with their subfolders, into the bed's game folder (before its
// boot); false when one of them cannot be read.
inline bool WriteProductStyles(CHudTestBed& bed)
{
    for (const char* sheet : {"ColorStyle.xml", "BGStyle.xml", "SplitStyle.xml", "FontStyle.xml", "StringTable.xml"}) {
        const std::string text = ReadProductHudFile(sheet);
        if (text.empty())
            return false;
        bed.WriteFile(std::string("HUD/") + sheet, text);
    }
    const std::filesystem::path textures = std::filesystem::path(KYV_SAMPLE_GAME_FOLDER) / "HUD" / "Textures";
    std::error_code error;
    bool any = false;
    for (std::filesystem::recursive_directory_iterator it(textures, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        if (!file)
            return false;
        const std::filesystem::path relative = it->path().lexically_relative(textures);
        bed.WriteFile("HUD/Textures/" + relative.generic_string(), bytes.str());
        any = true;
    }
    return !error && any;
}

// The product's styles written and the bed booted on them (a bed made
// without boot); false when either fails.
inline bool BootOnProductStyles(CHudTestBed& bed)
{
    return WriteProductStyles(bed) && bed.Boot() == 1;
}

} // namespace guibench
