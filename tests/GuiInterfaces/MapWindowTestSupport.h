// The map windows on the world windows' bed: a big map on its own screen
// and a mini map on the world screen, each built from a small layout that
// holds the map control the map manager fills, and what a test reads back
// of a marker.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "CMapMgr.h"
#include "ClientHUDBinding.h"
#include "DataTemplate.h"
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

// The map tables of the data templates: maps, places and quests by id. A
// test's own tables add what else its windows read.
class CMapTestTables : public CDataTemplate {
public:
    std::map<uint32_t, MapData> m_Maps;
    std::map<uint32_t, KeyWord> m_Places;
    std::map<uint32_t, QuestData> m_Quests;

    const MapData* GetMapData(uint32_t id) const override
    {
        auto it = m_Maps.find(id);
        return it == m_Maps.end() ? nullptr : &it->second;
    }
    const KeyWord* GetKeyWord(uint32_t id) const override
    {
        auto it = m_Places.find(id);
        return it == m_Places.end() ? nullptr : &it->second;
    }
    const QuestData* GetQuestData(uint32_t id) const override
    {
        auto it = m_Quests.find(id);
        return it == m_Quests.end() ? nullptr : &it->second;
    }

    MapData& AddMap(uint32_t id, const char* name, int32_t picture, float axisX, float axisY)
    {
        MapData& map = m_Maps[id];
        std::memset(static_cast<void*>(&map), 0, sizeof(map));
        map.nMapId = id;
        std::strncpy(map.szName, name, sizeof(map.szName) - 1);
        map.image_id = picture;
        map.fRealAxisX = axisX;
        map.fRealAxisY = axisY;
        return map;
    }
    // A place with one spot on the map.
    KeyWord& AddPlace(uint32_t id, const char* name, uint32_t map, float x, float z)
    {
        KeyWord& place = m_Places[id];
        std::memset(static_cast<void*>(&place), 0, sizeof(place));
        place.nId = id;
        std::strncpy(place.szName, name, sizeof(place.szName) - 1);
        place.nCamp1MapID = map;
        place.fX0 = x;
        place.fY0 = z;
        return place;
    }
    QuestData& AddQuest(uint32_t id, int32_t type, int32_t acceptPlace, int32_t completePlace)
    {
        QuestData& quest = m_Quests[id];
        std::memset(static_cast<void*>(&quest), 0, sizeof(quest));
        quest.nQuestId = id;
        quest.iType = type;
        quest.iAcceptQuestPathId = acceptPlace;
        quest.iCompleteQuestPathId = completePlace;
        std::strncpy(quest.szAcceptNpc, "Elder", sizeof(quest.szAcceptNpc) - 1);
        return quest;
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
