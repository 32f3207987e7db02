// Feeds hostile bytes to the toolkit's readers of outside files: the string
// and resource-id tables, the four style sheets, script packages and
// dialog and panel layouts. The
// first input byte picks the reader, the rest is the file. Shared by the
// libFuzzer target and the deterministic random-input test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "HUDContainer.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDPanel.h"
#include "HUDRes.h"
#include "HUDScriptPackage.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HudTestBed.h"
#include "XmlText.h"

namespace fuzz {

enum EHudReader : uint8_t {
    kStringTable,
    kResIdTable,
    kColorSheet,
    kBGSheet,
    kSplitSheet,
    kFontSheet,
    kPlainFile,
    kPackage, // the bytes follow the package signature
    kLayout,  // a dialog or panel layout (HUDDialog or HUDPanel root)
    kHudReaderCount,
};

// One toolkit on the engine for the whole run, with the bed's fixtures; it
// goes (with its temporary folder) when the process ends.
inline CHudTestBed*& HudWorldSlot()
{
    static CHudTestBed* bed = nullptr;
    return bed;
}

inline CHudTestBed& HudWorld()
{
    CHudTestBed*& bed = HudWorldSlot();
    if (!bed) {
        bed = new CHudTestBed();
        std::atexit([] {
            delete HudWorldSlot();
            HudWorldSlot() = nullptr;
        });
    }
    return *bed;
}

inline const char* SheetFile(uint8_t reader)
{
    static const char* const files[4] = {"HUD/ColorStyle.xml", "HUD/BGStyle.xml", "HUD/SplitStyle.xml",
                                         "HUD/FontStyle.xml"};
    return files[reader - kColorSheet];
}

// The deepest element level of a parsed tree, walked without recursion.
inline int ParsedXmlDepth(const TiXmlNode& root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->ToElement() && ++depth > deepest)
            deepest = depth;
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            pending.emplace_back(child, depth);
    }
    return deepest;
}

// Where the depth bound lets the parser run, its scan found at least the
// depth the parser builds, in both encodings the readers parse in: the
// parser never recurses past the bound.
inline bool XmlScanCoversParse(const std::string& text)
{
    for (const TiXmlEncoding encoding : {TIXML_ENCODING_UTF8, TIXML_ENCODING_UNKNOWN}) {
        const int32_t measured = MeasureXmlDepth(text, kMaxXmlDepth, encoding);
        if (measured > kMaxXmlDepth)
            continue;
        std::string copy = text;
        copy.append(4, '\0');
        TiXmlDocument parsed;
        parsed.Parse(copy.c_str(), nullptr, encoding);
        if (ParsedXmlDepth(parsed) > measured)
            return false;
    }
    return true;
}

// True unless a reader broke its contract.
inline bool FeedHudInput(const uint8_t* data, size_t size)
{
    CHudTestBed& bed = HudWorld();
    if (size == 0)
        return true;
    const uint8_t reader = data[0] % kHudReaderCount;
    std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    CHUDSystem* system = GetHUDSystem();
    if (reader != kPlainFile && reader != kPackage && !XmlScanCoversParse(file))
        return false;
    switch (reader) {
    case kStringTable:
    case kResIdTable: {
        bed.WriteFile("fuzz.xml", file);
        const int loaded = reader == kStringTable ? LoadStringTable("fuzz.xml") : LoadResIDTable("fuzz.xml");
        if (loaded != 0 && loaded != 1)
            return false;
        GetHUDString("IDS_A");
        GetResID("ID_A");
        ResetHUDStringTables();
        break;
    }
    case kColorSheet:
    case kBGSheet:
    case kSplitSheet:
    case kFontSheet: {
        const std::string fixture = bed.ReadFile(SheetFile(reader));
        bed.WriteFile(SheetFile(reader), file);
        {
            CHUDRes res;
            if (res.OpenResList("HUD\\HUDRes.xml")) {
                const int loaded = res.InitRes();
                if (loaded != 0 && loaded != 1)
                    return false;
                // Every lookup answers a record of the table or the default.
                for (int32_t id : {10000, 0, 1, -1, 1000})
                    if (const HUDFontStyle* style = res.GetFontStyle(id); style && !style->font)
                        return false;
                res.GetColor(1);
                res.AcquireItemBG(1);
            }
        }
        bed.WriteFile(SheetFile(reader), fixture);
        ResetHUDStringTables();
        break;
    }
    case kLayout: {
        // Built new, loaded into existing windows, and as files: a broken
        // layout fails, it never takes more with it.
        CHUDFactoryMgr* registry = GetFactoryMgr();
        CHUDContainer parent(nullptr, 1, HUD_RECT(0, 0, 800, 600));
        registry->CreateFromText(file.c_str(), "HUDDialog", &parent);
        registry->CreateFromText(file.c_str(), "HUDPanel", &parent);
        CHUDDialog dialog(nullptr, -1, HUD_RECT());
        const int loaded = registry->LoadFromText(file.c_str(), "HUDDialog", nullptr, &dialog);
        if (loaded != 0 && loaded != 1)
            return false;
        CHUDPanel panel(nullptr, -1, HUD_RECT());
        registry->LoadFromText(file.c_str(), "HUDPanel", nullptr, &panel);
        bed.WriteFile("HUD/Fuzz.xml", file);
        delete registry->LoadDialog("Fuzz.xml", nullptr);
        delete registry->LoadPanel("Fuzz.xml", nullptr);
        break;
    }
    default: {
        if (reader == kPackage)
            file = "Rar!lua!" + file;
        bed.WriteFile("fuzz.lua", file);
        uint32_t length = 0;
        uint8_t* read = system->ReadFileData("fuzz.lua", length);
        if (read && length > file.size())
            return false;
        std::free(read);
        std::string text;
        system->ReadTextFile("fuzz.lua", text);
        // The decoder alone over a buffer of exactly the file's size, so
        // that a read or write past it shows under the address sanitizer.
        auto* exact = static_cast<uint8_t*>(std::malloc(file.size() ? file.size() : 1));
        std::memcpy(exact, file.data(), file.size());
        uint32_t decoded = 0;
        if (DecodeScriptPackage(exact, uint32_t(file.size()), decoded) && decoded > file.size()) {
            std::free(exact);
            return false;
        }
        std::free(exact);
        break;
    }
    }
    return true;
}

} // namespace fuzz
