// CHUDMap: the map control (layout tag "HUDMap", window type 43). It draws
// one map picture at a zoom factor around a view centre, keeps map markers
// (an icon window per marker with an optional name label, tooltip, sprite
// and edge arrow), draws the auto-path route as a trail of animated dots
// and reports hovering (1020) and clicks (1021) in map points. It knows
// nothing of the game: the map manager fills it.
//
// A map point is a pixel of the unscaled picture (origin top left, y down);
// a control point is relative to the control's top-left corner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDBGImage.h"
#include "HUDContainer.h"

class CHUDLabel;
class CHUDPicture;
class CHUDSprite;
class IHUDTips;
struct HUDBGStyle;

constexpr int32_t kHUDTypeMap = 43;

// Marker kinds: one bit each.
enum EMapMarkerType : uint32_t {
    MMT_SELF = 0x1,
    MMT_TEAMMATE = 0x2,
    MMT_FUNNPC = 0x4,
    MMT_PVP = 0x10,
    MMT_TRANSMITNPC = 0x20,
    MMT_MONSTER = 0x40,
    MMT_MISSION_SILVER_ACCEPT = 0x100,
    MMT_MISSION_SILVER_COMPLETE = 0x200,
    MMT_MISSION_BLUE = 0x400,
    MMT_MISSION_GOLDEN_ACCEPT = 0x800,
    MMT_MISSION_GOLDEN_COMPLETE = 0x1000,
    MMT_TRACK_TARGET = 0x2000,
    MMT_TRANSPORT_BEE = 0x10000,
    MMT_SPOUSE = 0x40000,
    MMT_HANGUP = 0x80000,
};

// One marker; the control owns it, its icon and label are the control's
// children.
struct MapMarker {
    static constexpr uint32_t kFlagEdgeArrow = 0x1;
    static constexpr uint32_t kFlagAtEdge = 0x8;

    uint32_t nType = 0;
    int32_t nDirIndex = 0;
    uint32_t dwFlags = 0;
    CHUDPicture* pIcon = nullptr;
    CHUDLabel* pName = nullptr;
    HUD_POSITION Pos;
    const HUDBGStyle* pArrowStyle = nullptr;
    HUD_POSITION EdgePos;
    // The item background the icon holds a reference on, if any.
    const HUDBGStyle* pItemBG = nullptr;
};

class CHUDMap : public CHUDContainer {
public:
    static constexpr int32_t kEventHover = 1020;
    static constexpr int32_t kEventClick = 1021;
    static constexpr int32_t kSelfIconStyle = 2000;
    static constexpr int32_t kArrowStyle = 2067;
    static constexpr int32_t kRouteDotStyle = 2076;
    static constexpr int32_t kRouteEndStyle = 2064;
    static constexpr int32_t kRouteDotSpacing = 15;
    // A route's dots, at most: a trail of some 250,000 pixels, far more than
    // any picture holds. Points from the server may lie anywhere in the
    // 32-bit range, and a route between such points would have billions.
    static constexpr size_t kMaxRouteDots = 16384;
    static constexpr float kZoomStep = 1.3f;
    static constexpr float kZoomBack = 0.7692308f;
    // The depth of the picture quad drawn through the engine.
    static constexpr float kTargetDepth = 0.99998802f;
    static constexpr const char* kRouteSprite = "HUD\\Sprite\\MapSignSpr\\PathSprite.spr";

    CHUDMap(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDMap() override;

    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;

    // The icon style and draw priority of a kind; false for a kind without.
    static bool GetKindStyle(uint32_t kind, int32_t& style, int32_t& priority);

    // --- picture and view ---------------------------------------------------
    void SetMap(const HUDBGStyle* picture);
    const HUDBGStyle* GetMap() const { return m_pPicture; }
    void FitToWindow();
    void SetScale(float zoom);
    void ZoomIn();
    void ZoomOut();
    float GetScale() const { return m_fZoom; }
    void SetCenter(const HUD_POSITION& point);
    const HUD_POSITION& GetCenter() const { return m_Center; }
    const HUD_SIZE& GetPictureSize() const { return m_PictureSize; }
    // Offset (control points) and scaled size of the picture.
    const HUD_RECT& GetPictureRect() const { return m_PictureRect; }
    void EnableEdgeArrows(int32_t enable) { m_bEdgeArrows = enable; }
    int32_t IsEdgeArrowsEnabled() const { return m_bEdgeArrows; }
    void SetDrawMode(int32_t mode) { m_nDrawMode = mode; }
    int32_t GetDrawMode() const { return m_nDrawMode; }

    // --- markers (every marker operation ignores a null marker) -------------
    void SetTypeMask(uint32_t mask);
    uint32_t GetTypeMask() const { return m_dwTypeMask; }
    MapMarker* AddMarker(const HUD_POSITION& point, uint32_t kind);
    void RemoveMarker(MapMarker* marker);
    void MoveMarker(MapMarker* marker, const HUD_POSITION& point);
    void SetMarkerDir(MapMarker* marker, int32_t heading);
    int SetMarkerSprite(MapMarker* marker, const char* spriteFile, int32_t playCount);
    void SetMarkerIcon(MapMarker* marker, int32_t styleId);
    int SetMarkerTipText(MapMarker* marker, const std::u16string& text);
    int SetMarkerTips(MapMarker* marker, IHUDTips* tips);
    int SetMarkerName(MapMarker* marker, const std::u16string& name);
    void ShowMarkerEdgeArrow(MapMarker* marker, int32_t show);
    const std::vector<MapMarker*>& GetMarkers() const { return m_Markers; }
    MapMarker* GetSelfMarker() const { return m_pSelfMarker; }
    // Where the marker's point lies in control points.
    HUD_POSITION MarkerControlPoint(const MapMarker& marker) const;

    // --- route ----------------------------------------------------------------
    void SetRoute(const std::vector<HUD_POSITION>& route);
    void TrimRoute(const std::vector<HUD_POSITION>& ahead);
    void ClearRoute();
    const std::vector<HUD_POSITION>& GetRoute() const { return m_Route; }
    // Zoomed pixels from the picture's top-left corner, the destination
    // first.
    const std::vector<HUD_POSITION>& GetRouteDots() const { return m_RouteDots; }
    size_t GetDotSpriteCount() const { return m_DotSprites.size(); }
    CHUDSprite* GetDotSprite(size_t index) const { return index < m_DotSprites.size() ? m_DotSprites[index] : nullptr; }

    // The intersection of segments a-b and c-d in 32-bit integers (Cramer's
    // rule, divisions truncating), inside both bounding boxes; false for
    // parallel lines or a point outside.
    static bool IntersectSegments(const HUD_POSITION& a, const HUD_POSITION& b, const HUD_POSITION& c,
                                  const HUD_POSITION& d, HUD_POSITION& out);

private:
    void Relayout();
    void PlaceMarker(MapMarker& marker);
    void UpdateEdgeArrow(MapMarker& marker);
    void RebuildRoute();
    void BuildDots();
    bool PointToMap(const HUD_POSITION& point, HUD_POSITION& out) const;
    void RaiseMapEvent(int32_t eventId, const HUD_POSITION& point);
    void OnMarkerClick(CHUDMessage* message);
    void ReleaseIconBackground(MapMarker& marker);
    void DrawCentred(CHUDBGImage& image, const HUD_POSITION& at, const HUD_RECT& clip);
    void DrawPictureThroughEngine(const HUD_POSITION& at, const HUD_RECT& clip);

    float m_fZoom = 1.0f;
    const HUDBGStyle* m_pPicture = nullptr;
    HUD_SIZE m_PictureSize;
    HUD_RECT m_PictureRect;
    HUD_POSITION m_Center;
    std::vector<MapMarker*> m_Markers;
    // Markers given back, their icons hidden children, for the next ones.
    std::vector<MapMarker*> m_SpareMarkers;
    int32_t m_bEdgeArrows = 1;
    MapMarker* m_pSelfMarker = nullptr;
    uint32_t m_dwTypeMask = 0xFFFFFFFF;
    std::vector<HUD_POSITION> m_Route;
    std::vector<HUD_POSITION> m_RouteDots;
    std::vector<CHUDSprite*> m_DotSprites;
    int32_t m_nDrawMode = -1;
    // Drawing helpers kept between frames, so that a frame allocates nothing.
    CHUDBGImage m_PictureImage;
    CHUDBGImage m_DotImage;
    CHUDBGImage m_EndImage;
    CHUDBGImage m_ArrowImage;
};
