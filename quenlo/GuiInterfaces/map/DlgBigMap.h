// The full-screen map on the big-map screen: one map picture in its map
// control, either a zone map or the world map (record 998) with its panel
// of region buttons, and the marker filter panel. The map manager fills its
// markers, route and caption; the window turns clicks into walks, shows the
// hovered coordinates and stores the filter per account. One instance,
// published through g_pDlgBigMap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "HUDMap.h"

class CHUDButton;
class CHUDMessage;
class CHUDPanel;
class CHUDTips;
class PnlBigMapFlagSetting;

class DlgBigMap;
inline DlgBigMap* g_pDlgBigMap = nullptr;

class DlgBigMap : public CHUDDialog {
public:
    static constexpr uint32_t kWorldMapId = 998;
    static constexpr const char* kFlagSetting = "LastBigMapFlag";

    DlgBigMap();
    ~DlgBigMap() override;
    void Show(bool show) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;

    // The map control shows the picture fitted; the world panel and the
    // switch button follow the shown map.
    void SetMap(const HUDBGStyle* picture);
    void SetDialogCaption(const std::u16string& caption) { SetCaption(caption); }
    // The filter stored per account: applied to both maps and the boxes.
    void LoadFlag();
    void SaveFlag();

    // Marker operations of the map control (nothing before it is bound).
    MapMarker* AddMarker(const HUD_POSITION& point, uint32_t kind)
    {
        return m_pMap ? m_pMap->AddMarker(point, kind) : nullptr;
    }
    void RemoveMarker(MapMarker* marker)
    {
        if (m_pMap)
            m_pMap->RemoveMarker(marker);
    }
    void MoveMarker(MapMarker* marker, const HUD_POSITION& point)
    {
        if (m_pMap)
            m_pMap->MoveMarker(marker, point);
    }
    void SetMarkerDir(MapMarker* marker, int32_t heading)
    {
        if (m_pMap)
            m_pMap->SetMarkerDir(marker, heading);
    }
    void SetMarkerIcon(MapMarker* marker, int32_t style)
    {
        if (m_pMap)
            m_pMap->SetMarkerIcon(marker, style);
    }
    int SetMarkerTipText(MapMarker* marker, const std::u16string& text)
    {
        return m_pMap ? m_pMap->SetMarkerTipText(marker, text) : 0;
    }
    int SetMarkerTips(MapMarker* marker, IHUDTips* tips) { return m_pMap ? m_pMap->SetMarkerTips(marker, tips) : 0; }
    int SetMarkerSprite(MapMarker* marker, const char* file, int32_t plays)
    {
        return m_pMap ? m_pMap->SetMarkerSprite(marker, file, plays) : 0;
    }
    int SetMarkerName(MapMarker* marker, const std::u16string& name)
    {
        return m_pMap ? m_pMap->SetMarkerName(marker, name) : 0;
    }
    void SetTypeMask(uint32_t mask)
    {
        if (m_pMap)
            m_pMap->SetTypeMask(mask);
    }
    void SetRoute(const std::vector<HUD_POSITION>& route)
    {
        if (m_pMap)
            m_pMap->SetRoute(route);
    }
    void TrimRoute(const std::vector<HUD_POSITION>& ahead)
    {
        if (m_pMap)
            m_pMap->TrimRoute(ahead);
    }
    void ClearRoute()
    {
        if (m_pMap)
            m_pMap->ClearRoute();
    }

    CHUDMap* GetMap() const { return m_pMap; }
    CHUDPanel* GetWorldPanel() const { return m_pPanelWorld; }
    CHUDButton* GetSwitchButton() const { return m_pBtnSwitchMap; }
    PnlBigMapFlagSetting* GetFlagSetting() const { return m_pPnlFlagSetting; }
    CHUDTips* GetMapTips() const { return m_pMapTips; }

private:
    bool ShowsWorldMap() const;
    bool ShowsCurrentMap() const;
    void ShowWorldMap();
    void OnHelp(CHUDMessage* message);
    void OnClose(CHUDMessage* message);
    void OnSwitchMap(CHUDMessage* message);
    void OnMapHover(CHUDMessage* message);
    void OnMapClick(CHUDMessage* message);
    void FitToScreen();
    void RemapWorldPanel(const HUD_SIZE& oldSize);

    CHUDWindow* m_pFrmBG = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDWindow* m_pPicBtnHelpBG = nullptr;
    CHUDWindow* m_pPicBtnCloseBG = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDMap* m_pMap = nullptr;
    CHUDButton* m_pBtnSwitchMap = nullptr;
    CHUDButton* m_pBtnShowInstruction = nullptr;
    CHUDPanel* m_pPanelWorld = nullptr;
    CHUDPanel* m_pPanelInstructer = nullptr;
    PnlBigMapFlagSetting* m_pPnlFlagSetting = nullptr;
    CHUDTips* m_pMapTips = nullptr;
};
