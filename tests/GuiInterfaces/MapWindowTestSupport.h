// The map windows on the world windows' bed: a big map on its own screen
// and a mini map on the world screen, each built from a small layout that
// holds the map control the map manager fills, and what a test reads back
// of a marker.
#pragma once

#include <string>
#include <vector>

#include "CMapMgr.h"
#include "ClientHUDBinding.h"
#include "DialogFactory.h"
#include "DlgBigMap.h"
#include "HUDMap.h"
#include "HUDPicture.h"
#include "HUDScreen.h"
#include "HUDTips.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "LoginWindowTestSupport.h"
#include "MissionManage.h"
#include "DlgMiniMap.h"
#include "MiniMapTestSupport.h"

namespace maptest {

// The player's quests, as the mission manager lists them.
class CMapTestQuests final : public CMissionManage {
public:
    std::vector<QuestEntry> m_List;
    std::vector<QuestEntry>* GetQuestList() override { return &m_List; }
    QuestEntry* GetQuest(uint32_t id) override
    {
        for (QuestEntry& quest : m_List)
            if (quest.nQuestId == id)
                return &quest;
        return nullptr;
    }
};

// A dialog of the given name holding one map control of the given name;
// like every layout, each window carries its styles.
inline std::string MapLayout(const char* dialog, const char* map, int32_t width, int32_t height)
{
    const std::string style =
        "  <Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>\n";
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HUDDialog id=\"-1\" name=\"") + dialog +
           "\">\n  <Rect x=\"0\" y=\"0\" width=\"" + std::to_string(width + 20) + "\" height=\"" +
           std::to_string(height + 40) + "\"/>\n" + style + "  <Children>\n    <HUDMap id=\"900\" name=\"" + map +
           "\">\n      <Rect x=\"10\" y=\"30\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"/>\n    " + style + "    </HUDMap>\n  </Children>\n</HUDDialog>\n";
}

// The big map from its own layouts on the big-map screen (made when
// missing); its map control.
inline CHUDMap* AddTestBigMap(CHudTestBed& bed)
{
    for (const char* layout : {"DlgBigMap.xml", "DlgBigMap_Set.xml", "DlgBigMap_PVPInfo.xml", "DlgBigMap.lua"})
        bed.WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenBigMap);
    if (!screen) {
        screen = new CHUDScreen(kScreenBigMap, "BigMap");
        GetWindowManager()->AddScreen(screen);
    }
    DlgBigMap* window = LoadUi<DlgBigMap>("DlgBigMap.xml", screen);
    return window ? window->GetMap() : nullptr;
}

// The mini map on the world screen; its map control.
inline CHUDMap* AddTestMiniMap(CHudTestBed& bed, int32_t width = 160, int32_t height = 160)
{
    minimaptest::WriteMiniMapLayouts(bed);
    DlgMiniMap* window = LoadUi<DlgMiniMap>("DlgMiniMap.xml", GetWindowManager()->FindScreen(kScreenWorld));
    CHUDMap* map = window ? window->GetMap() : nullptr;
    if (map)
        map->SetSize(HUD_SIZE(width, height));
    return map;
}

// The tooltip text of a marker's icon; empty without one.
inline std::u16string MapMarkerTipText(const MapMarker& marker)
{
    const auto* tips = marker.pIcon ? dynamic_cast<const CHUDTips*>(marker.pIcon->GetTips()) : nullptr;
    return tips ? tips->GetText() : std::u16string();
}

// The markers of a kind on a map control.
inline std::vector<const MapMarker*> MarkersOf(const CHUDMap* map, uint32_t kind)
{
    std::vector<const MapMarker*> found;
    if (map)
        for (const MapMarker* marker : map->GetMarkers())
            if (marker->nType == kind)
                found.push_back(marker);
    return found;
}

} // namespace maptest
