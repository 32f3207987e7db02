// PLACEHOLDERS, under their real names, for world windows built later that
// other code already reaches: the middle-screen state prompt, the mini map
// (by the map manager, through Instance()), the switches the
// option pages set in windows not built yet, what the guide book and the
// reward windows use of the quest and guide windows and the mini map, and
// what the daily assistant asks of the activity tracker. Plain dialogs that
// their layouts fill; the operations record their calls.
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

// PLACEHOLDER: replaced by the middle-screen state prompt ("Map windows"):
// its auto-fight label, shown or hidden on request.
class DlgMiddlePromptState;
inline DlgMiddlePromptState* g_pDlgMiddlePromptState = nullptr;
class DlgMiddlePromptState : public CHUDDialog {
public:
    DlgMiddlePromptState() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgMiddlePromptState = this; }
    ~DlgMiddlePromptState() override
    {
        if (g_pDlgMiddlePromptState == this)
            g_pDlgMiddlePromptState = nullptr;
    }
    void ShowAutoFightLabel(bool on) { m_bAutoFightLabel = on; }
    bool m_bAutoFightLabel = false;
    // PLACEHOLDER: the auto-path label's flag, kept.
    void SetAutoPath(int32_t flag) { m_nAutoPath = flag; }
    int32_t m_nAutoPath = 0;
};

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

// PLACEHOLDER for what the option pages switch in a window built later;
// it records the last value. Replaced by the middle prompt state labels
// (DlgMiddlePromptState::SetHideMode).
struct OptionSwitchRecord {
    int32_t nHideMode = -1;
};
inline OptionSwitchRecord& OptionSwitches()
{
    static OptionSwitchRecord record;
    return record;
}
inline void SetMiddlePromptHideMode(int32_t mode)
{
    OptionSwitches().nHideMode = mode;
}

// PLACEHOLDER for DlgActivityTrack::SetTrackVisible, replaced by the
// activity tracker ("Quest and guide windows"): the daily assistant's
// option that shows the tracker, kept.
inline int32_t& ActivityTrackVisibleFlag()
{
    static int32_t visible = -1;
    return visible;
}
inline void SetActivityTrackVisible(bool visible)
{
    ActivityTrackVisibleFlag() = visible ? 1 : 0;
}

// PLACEHOLDERS, replaced by the reward windows ("Quest and guide windows"):
// the consume paragraph (its id and count) and the spell requirement
// paragraph (the spell's id), each white.
inline void WriteConsumeParagraph(const ConsumeTemplate& consume, std::string& out)
{
    out += "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\">consume " +
           std::to_string(consume.nConsumeId) + " x" + std::to_string(consume.nConsumeNum) + "</String></Paragraph>";
}
inline void WriteSpellRequirementParagraph(const SpellTemplate& spell, std::string& out)
{
    out += "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\">spell " + std::to_string(spell.nSpellId) +
           "</String></Paragraph>";
}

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

// PLACEHOLDER for the guide list page, replaced by the guide list page
// ("Quest and guide windows"): the page of the teaching, level assistant
// and growth assistant guides inside the guide book ("DlgGuide_Level.xml");
// keeps the kind it lists and counts its clearings.
class GuideLevelGui : public CHUDPanel {
public:
    explicit GuideLevelGui(CHUDContainer* parent) : CHUDPanel(parent) {}
    void SetKind(int32_t kind) { m_nKind = kind; }
    int32_t GetKind() const { return m_nKind; }
    void ClearSelection() { ++m_nClearings; }
    int32_t m_nKind = -1;
    int32_t m_nClearings = 0;
};

// PLACEHOLDER for a guide hint button, replaced by the guide hint buttons
// ("Quest and guide windows"): the guide book makes six of them.
class GuideHintGui {
public:
    explicit GuideHintGui(int32_t index) : m_nIndex(index) {}
    int32_t m_nIndex;
};

// PLACEHOLDER for the hint-button row, replaced by the guide hint buttons
// ("Quest and guide windows"): the surprise button's day count, kept.
struct GuideHintRow {
    static int32_t& SurpriseDayCount()
    {
        static int32_t days = -1;
        return days;
    }
    static void UpdateSurprise(int32_t dayCount) { SurpriseDayCount() = dayCount; }
};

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

// PLACEHOLDER for DlgActivityInfo::ShowActivity, replaced by the activity
// information window ("Quest and guide windows"): the activities asked
// for, kept by their id.
inline std::vector<uint32_t>& ActivityInfoShown()
{
    static std::vector<uint32_t> shown;
    return shown;
}
inline void ShowActivityInfo(const ActivityEntry& entry, int32_t show)
{
    if (show)
        ActivityInfoShown().push_back(entry.nActId);
}

// PLACEHOLDER for DlgActivityInfo's mode, replaced by the activity
// information window ("Quest and guide windows"): 1 while it shows an
// activity opened from a gang activity row.
inline int32_t& ActivityInfoMode()
{
    static int32_t mode = 0;
    return mode;
}

// PLACEHOLDER: replaced by the quest list row panel ("Quest and guide
// windows"): a quest log row of "DlgMissionItem.xml" with its tracking box,
// label and team button; the text sets the label.
class PanelMissionItem : public CHUDPanel {
public:
    explicit PanelMissionItem(CHUDContainer* parent) : CHUDPanel(parent) {}
    int OnInitPanel() override
    {
        m_pChk = dynamic_cast<CHUDCheckBox*>(FindChildByName("Pnl_Chk"));
        m_pLbl = dynamic_cast<CHUDLabel*>(FindChildByName("Pnl_Lbl"));
        m_pBtnJoinRecruit = dynamic_cast<CHUDButton*>(FindChildByName("Pnl_BtnJoinRecruit"));
        return m_pChk && m_pLbl && m_pBtnJoinRecruit;
    }
    void SetText(const std::u16string& text)
    {
        if (m_pLbl)
            m_pLbl->SetCaption(text);
    }
    CHUDCheckBox* GetCheckBox() const { return m_pChk; }
    CHUDLabel* GetLabel() const { return m_pLbl; }
    CHUDButton* GetJoinButton() const { return m_pBtnJoinRecruit; }

private:
    CHUDCheckBox* m_pChk = nullptr;
    CHUDLabel* m_pLbl = nullptr;
    CHUDButton* m_pBtnJoinRecruit = nullptr;
};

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

