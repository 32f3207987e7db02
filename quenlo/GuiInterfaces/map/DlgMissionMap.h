// The mission map: a small map window of the world screen with the places
// of the quests the player tracks. It shows the world map with the region
// buttons of "DlgBigMap_World.xml", or one zone map on which every goal of
// every tracked quest that lies there is a numbered check box; a click on
// the map or a box walks the player there, across maps when needed. The
// quest tracker opens it on a quest's map and keeps its points, numbers and
// selection in step. The window takes the size of the map picture.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDDialog.h"
#include "HUDGeometry.h"
#include "ltbasedefs.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDMap;
class CHUDMessage;
class CHUDPanel;
class IMessageReader;
struct HUDBGStyle;
struct MapMarker;

// A check box of the map: a goal (0-5) of a quest, or its completion (6).
struct MissionMapPoint {
    int32_t nQuestId = 0;
    int32_t nGoal = 0;
    CHUDCheckBox* pCheck = nullptr;
};

class DlgMissionMap : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgMissionMap;

    static constexpr int32_t kCompletionGoal = 6;
    static constexpr int32_t kGoalCount = 6;
    static constexpr int32_t kPointStyle = 2290;
    static constexpr int32_t kPointDoneStyle = 2291;
    static constexpr int32_t kPointCompleteStyle = 2292;
    static constexpr int32_t kPointSize = 18;
    static constexpr const char* kSelfSprite = "HUD\\Sprite\\MapSignSpr\\MapSignSprSelf.spr";

    DlgMissionMap();
    ~DlgMissionMap() override;
    // Null while the window does not exist.
    static DlgMissionMap*& Instance();

    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;

    // Shown on the map: the window, the picture, the player and the points.
    void ShowMap(uint32_t mapId);
    // The points of one quest on the shown map, captioned with the number;
    // 0 while hidden or for an unknown quest.
    int32_t AddQuestPoints(int32_t questId, int32_t number);
    void SelectQuest(int32_t questId);
    void SetQuestNumber(int32_t questId, int32_t number);
    void UpdateQuestPoints(int32_t questId);
    void RemoveQuestPoints(int32_t questId);

    // A click on the shown map (map point of its picture).
    void WalkTo(const HUD_POSITION& point);

    CHUDMap* GetMap() const { return m_pMap; }
    CHUDPanel* GetWorldPanel() const { return m_pPanelWorld; }
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }
    uint32_t GetShownMapId() const { return m_nShownMapId; }
    const std::vector<MissionMapPoint>& GetPoints() const { return m_Points; }
    MapMarker* GetSelfMarker() const { return m_pSelfMarker; }

private:
    uint32_t OnPlayerLogout(uint32_t eventId, IMessageReader* reader);
    void OnMapClick(CHUDMessage* message);
    void OnPointChecked(CHUDCheckBox* box);
    bool ShowPicture(uint32_t mapId);
    void LayoutWorldPanel();
    void PlaceSelf();
    void RebuildPoints();
    int32_t AddPointsOf(int32_t questId, int32_t number);
    void AddPoint(int32_t questId, int32_t goal, const LTVector& position, int32_t number);
    static int32_t PointStyleOf(const MissionMapPoint& point);
    void RefreshPoint(MissionMapPoint& point);
    void DeletePoint(MissionMapPoint& point);
    HUD_SIZE ControlSize();

    CHUDMap* m_pMap = nullptr;
    CHUDPanel* m_pPanelWorld = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    HUDBGStyle* m_pPicture = nullptr;
    uint32_t m_nShownMapId = 0;
    HUD_POSITION m_MapPos;
    int32_t m_nRightMargin = 0;
    int32_t m_nBottomMargin = 0;
    HUD_SIZE m_MapLayoutSize;
    int32_t m_nCloseMargin = 0;
    std::vector<MissionMapPoint> m_Points;
    MapMarker* m_pSelfMarker = nullptr;
    LTVector m_LastPosition;
    LTRotation m_LastRotation;
};
