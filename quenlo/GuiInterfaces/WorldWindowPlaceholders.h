// PLACEHOLDERS, under their real names, for world windows built later that
// other code already reaches: the mini map (by the map manager, through
// Instance()), and what the guide book and the reward windows use of the
// guide windows and the mini map. Plain dialogs that their layouts fill;
// the operations record their calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ActivityEntry.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgProperty.h"
#include "GangSpec.h"
#include "GuildBattleSpec.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDMap.h"
#include "HUDPanel.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "RichTextMarkup.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"

class CHUDSlot;
class CSlotObject;

// PLACEHOLDER for the mini map, replaced by the mini map window ("Map
// windows"): a plain dialog that its layout fills. It publishes itself and
// hands the map manager's calls to its map control "DlgMiniMap_MiniMap"
// when the layout has one (teammates and the spouse get their edge
// arrows); the name, coordinates, lag, PvP area and zoom are not shown.
class DlgMiniMap : public CHUDDialog {
public:
    DlgMiniMap() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~DlgMiniMap() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    static DlgMiniMap*& Instance()
    {
        static DlgMiniMap* window = nullptr;
        return window;
    }
    CHUDMap* GetMap() { return dynamic_cast<CHUDMap*>(FindChildByName("DlgMiniMap_MiniMap")); }

    void SetMap(const HUDBGStyle* picture)
    {
        if (CHUDMap* map = GetMap())
            map->SetMap(picture);
    }
    void SetCenter(const HUD_POSITION& point)
    {
        if (CHUDMap* map = GetMap())
            map->SetCenter(point);
    }
    void SetPlayerPos(int32_t, int32_t) {}
    void SetMapName(const std::u16string&) {}
    void SetPvpArea(int32_t) {}
    void SetNetLag(int32_t, int32_t) {}
    void SaveZoom() {}
    void LoadZoom() {}

    MapMarker* AddMarker(const HUD_POSITION& point, uint32_t kind)
    {
        CHUDMap* map = GetMap();
        MapMarker* marker = map ? map->AddMarker(point, kind) : nullptr;
        if (marker && (kind == MMT_TEAMMATE || kind == MMT_SPOUSE))
            map->ShowMarkerEdgeArrow(marker, 1);
        return marker;
    }
    void RemoveMarker(MapMarker* marker)
    {
        if (CHUDMap* map = GetMap())
            map->RemoveMarker(marker);
    }
    void MoveMarker(MapMarker* marker, const HUD_POSITION& point)
    {
        if (CHUDMap* map = GetMap())
            map->MoveMarker(marker, point);
    }
    void SetMarkerDir(MapMarker* marker, int32_t heading)
    {
        if (CHUDMap* map = GetMap())
            map->SetMarkerDir(marker, heading);
    }
    void SetMarkerIcon(MapMarker* marker, int32_t style)
    {
        if (CHUDMap* map = GetMap())
            map->SetMarkerIcon(marker, style);
    }
    int SetMarkerSprite(MapMarker* marker, const char* sprite, int32_t playCount)
    {
        CHUDMap* map = GetMap();
        return map ? map->SetMarkerSprite(marker, sprite, playCount) : 0;
    }
    int SetMarkerTipText(MapMarker* marker, const std::u16string& text)
    {
        CHUDMap* map = GetMap();
        return map ? map->SetMarkerTipText(marker, text) : 0;
    }
    int SetMarkerTips(MapMarker* marker, IHUDTips* tips)
    {
        CHUDMap* map = GetMap();
        return map ? map->SetMarkerTips(marker, tips) : 0;
    }
    int SetMarkerName(MapMarker* marker, const std::u16string& name)
    {
        CHUDMap* map = GetMap();
        return map ? map->SetMarkerName(marker, name) : 0;
    }
    void SetTypeMask(uint32_t mask)
    {
        if (CHUDMap* map = GetMap())
            map->SetTypeMask(mask);
    }
    void SetRoute(const std::vector<HUD_POSITION>& route)
    {
        if (CHUDMap* map = GetMap())
            map->SetRoute(route);
    }
    void TrimRoute(const std::vector<HUD_POSITION>& route)
    {
        if (CHUDMap* map = GetMap())
            map->TrimRoute(route);
    }
    void ClearRoute()
    {
        if (CHUDMap* map = GetMap())
            map->ClearRoute();
    }
};

// PLACEHOLDER for the mini map's line switch with a team member, replaced
// by the mini map ("Map windows": DlgMiniMap::SetTargetMember, then
// OnLineMenuCommand with the line index, which asks the player and
// switches): the member and the line index asked for, kept.
struct MiniMapMemberLineRecord {
    uint32_t nMemberId = 0;
    int32_t nLineIndex = -1;
};
inline MiniMapMemberLineRecord& MiniMapMemberLine()
{
    static MiniMapMemberLineRecord record;
    return record;
}
inline void SwitchLineToMember(uint32_t memberId, int32_t lineIndex)
{
    MiniMapMemberLine().nMemberId = memberId;
    MiniMapMemberLine().nLineIndex = lineIndex;
}

// PLACEHOLDER for the mini map's help pictures, replaced by the mini map
// ("Map windows": DlgMiniMap::GetHelpSpriteBox, GetHelpSpriteBoxNew): the
// sprite each shows, kept.
struct MiniMapHelpPicture {
    std::string strSprite;
    bool bLoop = false;
    bool bShown = false;
};
inline MiniMapHelpPicture& MiniMapHelpSpriteBox()
{
    static MiniMapHelpPicture picture;
    return picture;
}
inline MiniMapHelpPicture& MiniMapHelpSpriteBoxNew()
{
    static MiniMapHelpPicture picture;
    return picture;
}

// PLACEHOLDER for DlgMiniMap::ShowInstanceQueueButton, replaced by the mini
// map ("Map windows"): whether the instance queue's indicator button and
// its frame are shown, kept.
inline bool& MiniMapInstanceQueueButtonShown()
{
    static bool shown = false;
    return shown;
}
inline void ShowMiniMapInstanceQueueButton(bool show)
{
    MiniMapInstanceQueueButtonShown() = show;
}

