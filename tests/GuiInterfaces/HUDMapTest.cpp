// The map control: the self marker's heading pictures, fitting and zooming,
// the route's dots and their trimming, the edge arrows, the kind mask,
// names, item-background icons, the mouse events and the picture drawn
// through an engine render target.
#include "PlayerPanelTestSupport.h"

#include <algorithm>
#include <cmath>

#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDMap.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSprite.h"
#include "HUDWindowManager.h"
#include "ListSortOrders.h"

namespace {

using paneltest::PlayerPanelTest;

// Map styles of the fixture: the picture, an item-background picture and an
// item-background icon.
constexpr int32_t kMapTestPicture = 3001;
constexpr int32_t kMapTestItemIcon = 3003;

class HUDMapTest : public PlayerPanelTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // The bed's styles, the marker kinds' icons (8 x 8), the route's dot
    // (4 x 4) and destination (6 x 6), the edge arrow (10 x 10), a 400 x 300
    // picture and a 12 x 12 item-background icon.
    void WriteBootFiles() override
    {
        using namespace HudFixtures;
        const std::string bg = "HUD\\Textures\\bg.png";
        const std::string white = "HUD\\Textures\\white.png";
        std::string sheet = BGStyle(10000, bg, 32, 32) + BGStyle(1002, bg, 8, 32) + BGStyle(1003, bg, 32, 8) +
                            BGStyle(1, white, 8, 8);
        for (int32_t id = 2000; id <= 2085; ++id)
            if (id != CHUDMap::kRouteDotStyle && id != CHUDMap::kRouteEndStyle && id != CHUDMap::kArrowStyle)
                sheet += BGStyle(id, white, 8, 8);
        sheet += BGStyle(CHUDMap::kRouteDotStyle, white, 4, 4) + BGStyle(CHUDMap::kRouteEndStyle, white, 6, 6) +
                 BGStyle(CHUDMap::kArrowStyle, white, 10, 10) + BGStyle(1030, white, 8, 8) +
                 BGStyle(10001, white, 8, 8) + BGStyle(kMapTestPicture, bg, 400, 300) +
                 BGStyle(kMapTestItemIcon, white, 12, 12, true);
        m_pBed->WriteFile("HUD/BGStyle.xml", Sheet(sheet));
    }
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        m_pHost = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 800, 600));
        ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pHost));
        m_pHost->Show(true);
        m_pMap = new CHUDMap(m_pHost, 77, HUD_RECT(50, 40, 200, 100));
    }

    // A 400 x 300 picture at zoom 1 centred on (100, 50): map points are
    // control points.
    void ShowPictureAtZoomOne()
    {
        m_pMap->SetMap(GetHUDRes()->GetBGStyle(kMapTestPicture));
        m_pMap->SetScale(1.0f);
        m_pMap->SetCenter(HUD_POSITION(100, 50));
    }
    // The textured quads of a frame of that size drawn over the control (the
    // host's frame has small corner pieces of its own), by top-left corner.
    std::vector<HUD_POSITION> QuadsOfSize(const CHudFrame& frame, int32_t width, int32_t height) const
    {
        std::vector<HUD_POSITION> corners;
        for (const CRecordedDraw& draw : frame.m_Draws)
            for (const LT_POLYGT4& quad : draw.m_Quads) {
                const LT_VERTGT& a = quad.verts[0];
                const LT_VERTGT& c = quad.verts[2];
                const bool over = a.x >= 40.0f && a.x <= 260.0f && a.y >= 30.0f && a.y <= 150.0f;
                if (over && std::lround(c.x - a.x) == width && std::lround(c.y - a.y) == height)
                    corners.emplace_back(int32_t(std::lround(a.x)), int32_t(std::lround(a.y)));
            }
        return corners;
    }
    // The references the item-background icon has (one taken and given
    // back to read the count).
    static int32_t ItemIconReferences()
    {
        CHUDRes* res = GetHUDRes();
        HUDBGStyle* style = res->AcquireItemBG(kMapTestItemIcon);
        return style ? res->ReleaseItemBG(style) : -1;
    }

    CHUDDialog* m_pHost = nullptr;
    CHUDMap* m_pMap = nullptr;
};

TEST_F(HUDMapTest, TheSelfMarkerTakesThePictureOfItsHeading)
{
    ShowPictureAtZoomOne();
    MapMarker* self = m_pMap->AddMarker(HUD_POSITION(10, 10), MMT_SELF);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(m_pMap->GetSelfMarker(), self);
    EXPECT_TRUE(self->pIcon->IsThroughOver());
    const struct {
        int32_t heading;
        int32_t style;
    } cases[] = {{4, 2000},    {5, 2001},   {14, 2001}, {15, 2002}, {180, 2018}, {354, 2035},
                 {355, 2000}, {359, 2000}, {360, 2000}, {725, 2001}, {-1, 2000}};
    for (const auto& c : cases) {
        m_pMap->SetMarkerDir(self, 100);
        m_pMap->SetMarkerDir(self, c.heading);
        ASSERT_NE(self->pIcon->GetBGStyle(), nullptr);
        EXPECT_EQ(self->pIcon->GetBGStyle()->id, c.style) << c.heading;
        EXPECT_EQ(self->nDirIndex, c.style - 2000) << c.heading;
    }
    // Only the player's own marker turns.
    MapMarker* mate = m_pMap->AddMarker(HUD_POSITION(10, 10), MMT_TEAMMATE);
    m_pMap->SetMarkerDir(mate, 90);
    EXPECT_EQ(mate->pIcon->GetBGStyle()->id, 2065);
    EXPECT_EQ(mate->nDirIndex, 0);
    // A kind without picture makes no marker, and every operation takes null.
    EXPECT_EQ(m_pMap->AddMarker(HUD_POSITION(1, 1), 0x3), nullptr);
    m_pMap->MoveMarker(nullptr, HUD_POSITION(1, 1));
    m_pMap->SetMarkerDir(nullptr, 10);
    m_pMap->ShowMarkerEdgeArrow(nullptr, 1);
    m_pMap->RemoveMarker(nullptr);
    EXPECT_EQ(m_pMap->SetMarkerName(nullptr, u"x"), 0);
    EXPECT_EQ(m_pMap->SetMarkerTipText(nullptr, u"x"), 0);
    m_pMap->RemoveMarker(self);
    EXPECT_EQ(m_pMap->GetSelfMarker(), nullptr);
}

TEST_F(HUDMapTest, FittingAndZoomingPlaceThePictureAndTheMarkers)
{
    m_pMap->FitToWindow(); // no picture: nothing
    EXPECT_FLOAT_EQ(m_pMap->GetScale(), 1.0f);
    m_pMap->SetMap(GetHUDRes()->GetBGStyle(kMapTestPicture));
    EXPECT_EQ(m_pMap->GetPictureSize().width, 400);
    EXPECT_EQ(m_pMap->GetPictureSize().height, 300);
    m_pMap->FitToWindow();
    // 200 / 100 is wider than 400 / 300: the height fits.
    EXPECT_FLOAT_EQ(m_pMap->GetScale(), 100.0f / 300.0f);
    EXPECT_EQ(m_pMap->GetCenter().x, 200);
    EXPECT_EQ(m_pMap->GetCenter().y, 150);
    const HUD_RECT fitted = m_pMap->GetPictureRect();
    EXPECT_EQ(fitted.width, 133);
    EXPECT_EQ(fitted.height, 100);
    EXPECT_EQ(fitted.x, 100 - 67);
    EXPECT_EQ(fitted.y, 0);

    // The icon is centred on its point, the name sits centred above it.
    MapMarker* npc = m_pMap->AddMarker(HUD_POSITION(300, 90), MMT_FUNNPC);
    EXPECT_EQ(m_pMap->SetMarkerName(npc, u"Smith"), 1);
    ASSERT_NE(npc->pName, nullptr);
    const HUD_POSITION at = m_pMap->MarkerControlPoint(*npc);
    EXPECT_EQ(at.x, 33 + 100);
    EXPECT_EQ(at.y, 30);
    EXPECT_EQ(npc->pIcon->GetPos().x, at.x - 4);
    EXPECT_EQ(npc->pIcon->GetPos().y, at.y - 4);
    const HUD_RECT name = npc->pName->GetRect();
    EXPECT_GT(name.width, 0);
    EXPECT_EQ(name.x, at.x - 4 - (name.width - 8) / 2);
    EXPECT_EQ(name.y + name.height, at.y - 4);

    // In twice and out twice comes back within single precision.
    const float start = m_pMap->GetScale();
    m_pMap->ZoomIn();
    EXPECT_FLOAT_EQ(m_pMap->GetScale(), start * 1.29999995f);
    m_pMap->ZoomIn();
    m_pMap->ZoomOut();
    m_pMap->ZoomOut();
    EXPECT_NEAR(m_pMap->GetScale(), start, start * 1e-6f);
    // A zoom moves the markers with the picture.
    m_pMap->SetScale(1.0f);
    m_pMap->SetCenter(HUD_POSITION(300, 90));
    EXPECT_EQ(m_pMap->MarkerControlPoint(*npc).x, 100);
    EXPECT_EQ(npc->pIcon->GetPos().x, 96);
    EXPECT_EQ(npc->pIcon->GetPos().y, 46);
}

TEST_F(HUDMapTest, ChildrenAreDrawnByPriorityAndTheMaskHidesWithoutRemoving)
{
    ShowPictureAtZoomOne();
    MapMarker* monster = m_pMap->AddMarker(HUD_POSITION(5, 5), MMT_MONSTER);
    MapMarker* self = m_pMap->AddMarker(HUD_POSITION(5, 5), MMT_SELF);
    MapMarker* quest = m_pMap->AddMarker(HUD_POSITION(5, 5), MMT_MISSION_GOLDEN_COMPLETE);
    m_pMap->SetMarkerName(monster, u"Wolf");
    const std::vector<CHUDWindow*>& children = m_pMap->GetChildren();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0], self->pIcon);
    EXPECT_EQ(children[1], quest->pIcon);
    // The monster's icon and name share priority 220, drawn last.
    EXPECT_TRUE((children[2] == monster->pIcon && children[3] == monster->pName) ||
                (children[3] == monster->pIcon && children[2] == monster->pName));

    m_pMap->SetTypeMask(~uint32_t(MMT_MONSTER));
    EXPECT_FALSE(monster->pIcon->IsVisible());
    EXPECT_FALSE(monster->pName->IsVisible());
    EXPECT_TRUE(self->pIcon->IsVisible());
    // Hidden markers still move and go; a new one of a hidden kind is hidden.
    m_pMap->MoveMarker(monster, HUD_POSITION(50, 20));
    EXPECT_EQ(monster->pIcon->GetPos().x, 46);
    MapMarker* second = m_pMap->AddMarker(HUD_POSITION(1, 1), MMT_MONSTER);
    EXPECT_FALSE(second->pIcon->IsVisible());
    CHUDPicture* monsterIcon = monster->pIcon;
    m_pMap->RemoveMarker(monster);
    EXPECT_EQ(m_pMap->GetMarkers().size(), 3u);
    // The name goes; the icon waits hidden for the next marker, which takes
    // it with its own kind, place and priority.
    EXPECT_EQ(m_pMap->GetChildren().size(), 4u);
    EXPECT_FALSE(monsterIcon->IsVisible());
    MapMarker* next = m_pMap->AddMarker(HUD_POSITION(7, 7), MMT_MISSION_GOLDEN_COMPLETE);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->pIcon, monsterIcon);
    EXPECT_TRUE(next->pIcon->IsVisible());
    EXPECT_EQ(next->pName, nullptr);
    EXPECT_EQ(next->pIcon->GetWindowData(), quest->pIcon->GetWindowData());
    EXPECT_EQ(m_pMap->GetChildren().size(), 4u);
    EXPECT_EQ(m_pMap->GetChildren()[1], quest->pIcon);
    EXPECT_EQ(m_pMap->GetChildren()[2], next->pIcon);
    m_pMap->RemoveMarker(next);
    // An empty name deletes the label.
    m_pMap->SetMarkerName(quest, u"Elder");
    EXPECT_EQ(m_pMap->GetChildren().size(), 5u);
    EXPECT_EQ(m_pMap->SetMarkerName(quest, u""), 1);
    EXPECT_EQ(quest->pName, nullptr);
    EXPECT_EQ(m_pMap->GetChildren().size(), 4u);
}

// Route P0 (start) (0, 0), (10, 0), P2 (destination) (10, 20): from the
// destination, a dot every 15 pixels, the distance carried over the bend.
TEST_F(HUDMapTest, RouteDotsRunFromTheDestinationEvery15PixelsAcrossSegments)
{
    ShowPictureAtZoomOne();
    m_pMap->SetRoute({HUD_POSITION(0, 0), HUD_POSITION(10, 0), HUD_POSITION(10, 20)});
    const std::vector<HUD_POSITION> expected = {HUD_POSITION(10, 20), HUD_POSITION(10, 5), HUD_POSITION(0, 0)};
    ASSERT_EQ(m_pMap->GetRouteDots().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m_pMap->GetRouteDots()[i].x, expected[i].x) << i;
        EXPECT_EQ(m_pMap->GetRouteDots()[i].y, expected[i].y) << i;
    }
    ASSERT_EQ(m_pMap->GetDotSpriteCount(), 3u);
    EXPECT_EQ(m_pMap->GetDotSprite(0)->GetFile(), CHUDMap::kRouteSprite);
    EXPECT_FLOAT_EQ(m_pMap->GetDotSprite(2)->GetElapsedOffset(), 0.2f);
    EXPECT_TRUE(m_pMap->GetDotSprite(1)->IsVisible());

    // A zoom change rebuilds the dots from the stored route.
    m_pMap->SetScale(2.0f);
    ASSERT_EQ(m_pMap->GetRouteDots().size(), 5u);
    EXPECT_EQ(m_pMap->GetRouteDots()[1].y, 25);
    EXPECT_EQ(m_pMap->GetRouteDots()[2].y, 10);
    EXPECT_EQ(m_pMap->GetRouteDots()[3].x, 15);
    EXPECT_EQ(m_pMap->GetRouteDots()[4].x, 0);
    EXPECT_EQ(m_pMap->GetDotSpriteCount(), 5u);

    // Clearing keeps the sprites for the next route.
    m_pMap->ClearRoute();
    EXPECT_TRUE(m_pMap->GetRouteDots().empty());
    EXPECT_TRUE(m_pMap->GetRoute().empty());
    EXPECT_EQ(m_pMap->GetDotSpriteCount(), 5u);
    m_pMap->SetRoute({HUD_POSITION(0, 0), HUD_POSITION(0, 30)});
    EXPECT_EQ(m_pMap->GetDotSpriteCount(), 5u);
}

TEST_F(HUDMapTest, TrimmingDropsTheDotsBeyondTheRouteStillAhead)
{
    ShowPictureAtZoomOne();
    const std::vector<HUD_POSITION> route = {HUD_POSITION(0, 0), HUD_POSITION(10, 0), HUD_POSITION(10, 20)};
    const struct {
        std::vector<HUD_POSITION> ahead;
        size_t dots;
    } cases[] = {
        {{HUD_POSITION(0, 0), HUD_POSITION(10, 0), HUD_POSITION(10, 20)}, 3}, // 30 ahead: 15 and 30 stay
        {{HUD_POSITION(10, 0), HUD_POSITION(10, 20)}, 2},                     // 20 ahead: 30 goes
        {{HUD_POSITION(10, 10), HUD_POSITION(10, 20)}, 1},                    // 10 ahead: only the flag
    };
    for (const auto& c : cases) {
        m_pMap->SetRoute(route);
        m_pMap->TrimRoute(c.ahead);
        EXPECT_EQ(m_pMap->GetRouteDots().size(), c.dots) << c.ahead.size();
        EXPECT_EQ(m_pMap->GetRoute().size(), c.ahead.size());
        EXPECT_EQ(m_pMap->GetRouteDots()[0].x, 10);
        EXPECT_EQ(m_pMap->GetRouteDots()[0].y, 20);
    }
    m_pMap->TrimRoute({});
    EXPECT_TRUE(m_pMap->GetRoute().empty());
    EXPECT_TRUE(m_pMap->GetRouteDots().empty());
}

TEST_F(HUDMapTest, AOnePointRouteDrawsOnlyTheDestinationFlag)
{
    ShowPictureAtZoomOne();
    m_pMap->SetRoute({HUD_POSITION(30, 20)});
    ASSERT_EQ(m_pMap->GetRouteDots().size(), 1u);
    const CHudFrame& frame = m_pBed->Frame();
    // The flag (6 x 6) centred on the control's origin + the dot; no dot
    // picture (4 x 4).
    const std::vector<HUD_POSITION> flags = QuadsOfSize(frame, 6, 6);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].x, 50 + 30 - 3);
    EXPECT_EQ(flags[0].y, 40 + 20 - 3);
    EXPECT_TRUE(QuadsOfSize(frame, 4, 4).empty());

    m_pMap->SetRoute({HUD_POSITION(0, 20), HUD_POSITION(30, 20)});
    const CHudFrame& longer = m_pBed->Frame();
    EXPECT_EQ(QuadsOfSize(longer, 6, 6).size(), 1u);
    EXPECT_EQ(QuadsOfSize(longer, 4, 4).size(), m_pMap->GetRouteDots().size() - 1);
}

TEST_F(HUDMapTest, SegmentsIntersectInIntegersInsideBothBoxes)
{
    const struct {
        HUD_POSITION a, b, c, d;
        bool hit;
        HUD_POSITION at;
    } cases[] = {
        {{100, 50}, {300, 50}, {190, 10}, {190, 90}, true, {190, 50}},
        {{100, 50}, {400, 250}, {190, 90}, {10, 90}, true, {160, 90}},
        {{0, 0}, {3, 1}, {2, -5}, {2, 5}, true, {2, 0}},   // y = 2/3 truncated
        {{100, 50}, {300, 50}, {10, 10}, {190, 10}, false, {}}, // parallel
        {{100, 50}, {400, 250}, {190, 10}, {190, 90}, false, {}}, // beyond the side
        {{0, 0}, {100000, 100000}, {0, 100000}, {100000, 0}, true, {50000, 50000}},
    };
    for (const auto& c : cases) {
        HUD_POSITION at(-1, -1);
        EXPECT_EQ(CHUDMap::IntersectSegments(c.a, c.b, c.c, c.d, at), c.hit) << c.b.x;
        if (c.hit) {
            EXPECT_EQ(at.x, c.at.x) << c.b.x;
            EXPECT_EQ(at.y, c.at.y) << c.b.x;
        }
    }
}

TEST_F(HUDMapTest, EdgeArrowsSitOnTheInnerBorderTowardsTheCentre)
{
    ShowPictureAtZoomOne();
    MapMarker* east = m_pMap->AddMarker(HUD_POSITION(300, 50), MMT_TEAMMATE);
    MapMarker* south = m_pMap->AddMarker(HUD_POSITION(400, 250), MMT_TEAMMATE);
    MapMarker* inside = m_pMap->AddMarker(HUD_POSITION(60, 30), MMT_TEAMMATE);
    for (MapMarker* marker : {east, south, inside})
        m_pMap->ShowMarkerEdgeArrow(marker, 1);
    EXPECT_TRUE(east->dwFlags & MapMarker::kFlagAtEdge);
    EXPECT_EQ(east->EdgePos.x, 190);
    EXPECT_EQ(east->EdgePos.y, 50);
    EXPECT_TRUE(south->dwFlags & MapMarker::kFlagAtEdge);
    EXPECT_EQ(south->EdgePos.x, 160);
    EXPECT_EQ(south->EdgePos.y, 90);
    EXPECT_FALSE(inside->dwFlags & MapMarker::kFlagAtEdge);
    EXPECT_EQ(inside->EdgePos.x, 60);
    // The icon stays at its real place.
    EXPECT_EQ(east->pIcon->GetPos().x, 296);
    // Arrows (10 x 10) centred on the control's origin + the edge position.
    std::vector<HUD_POSITION> arrows = QuadsOfSize(m_pBed->Frame(), 10, 10);
    ASSERT_EQ(arrows.size(), 2u);
    std::sort(arrows.begin(), arrows.end(), [](const HUD_POSITION& a, const HUD_POSITION& b) { return a.x < b.x; });
    EXPECT_EQ(arrows[0].x, 50 + 160 - 5);
    EXPECT_EQ(arrows[0].y, 40 + 90 - 5);
    EXPECT_EQ(arrows[1].x, 50 + 190 - 5);

    // Moving in brings the arrow down; switching it off clears it.
    m_pMap->MoveMarker(east, HUD_POSITION(150, 50));
    EXPECT_FALSE(east->dwFlags & MapMarker::kFlagAtEdge);
    m_pMap->ShowMarkerEdgeArrow(south, 0);
    EXPECT_EQ(south->pArrowStyle, nullptr);
    EXPECT_TRUE(QuadsOfSize(m_pBed->Frame(), 10, 10).empty());

    // With the control's arrows off no marker reaches the edge.
    m_pMap->EnableEdgeArrows(0);
    m_pMap->ShowMarkerEdgeArrow(south, 1);
    m_pMap->SetCenter(HUD_POSITION(100, 50));
    EXPECT_FALSE(south->dwFlags & MapMarker::kFlagAtEdge);
    EXPECT_TRUE(QuadsOfSize(m_pBed->Frame(), 10, 10).empty());
}

TEST_F(HUDMapTest, HoverAndClicksReportMapPoints)
{
    m_pMap->SetMap(GetHUDRes()->GetBGStyle(kMapTestPicture));
    m_pMap->SetScale(2.0f);
    m_pMap->SetCenter(HUD_POSITION(50, 25)); // picture offset (0, 0)
    std::vector<std::pair<int32_t, HUD_POSITION>> events;
    for (int32_t id : {CHUDMap::kEventHover, CHUDMap::kEventClick})
        m_pMap->AddEventHandler(this, id, [&events, id](CHUDMessage* message) {
            EXPECT_EQ(message->GetSenderID(), 77);
            if (id == CHUDMap::kEventHover) {
                auto* hover = static_cast<CHUDMapHoverMessage*>(message);
                events.push_back({id, HUD_POSITION(hover->m_X, hover->m_Y)});
            } else {
                auto* click = static_cast<CHUDMapClickMessage*>(message);
                events.push_back({id, HUD_POSITION(click->m_X, click->m_Y)});
            }
        });
    m_pBed->MouseMove(50 + 21, 40 + 9);
    m_pBed->Click(50 + 61, 40 + 33);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().first, CHUDMap::kEventHover);
    EXPECT_EQ(events.front().second.x, 10);
    EXPECT_EQ(events.front().second.y, 4);
    EXPECT_EQ(events.back().first, CHUDMap::kEventClick);
    EXPECT_EQ(events.back().second.x, 30);
    EXPECT_EQ(events.back().second.y, 16);

    // A marker's icon reports the marker's own point.
    MapMarker* npc = m_pMap->AddMarker(HUD_POSITION(70, 40), MMT_FUNNPC);
    events.clear();
    m_pBed->Click(50 + 140 + 1, 40 + 80 + 1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().first, CHUDMap::kEventClick);
    EXPECT_EQ(events.back().second.x, npc->Pos.x);
    EXPECT_EQ(events.back().second.y, npc->Pos.y);
}

TEST_F(HUDMapTest, ItemBackgroundIconsHoldOneReferenceUntilTheMarkerGoes)
{
    ShowPictureAtZoomOne();
    const int32_t before = ItemIconReferences();
    MapMarker* marker = m_pMap->AddMarker(HUD_POSITION(40, 40), MMT_HANGUP);
    m_pMap->SetMarkerIcon(marker, kMapTestItemIcon);
    EXPECT_EQ(marker->pIcon->GetSize().width, 12);
    EXPECT_EQ(marker->pIcon->GetPos().x, 34);
    EXPECT_EQ(ItemIconReferences(), before + 1);
    // The same picture again keeps one reference; a sheet style drops it.
    m_pMap->SetMarkerIcon(marker, kMapTestItemIcon);
    EXPECT_EQ(ItemIconReferences(), before + 1);
    m_pMap->SetMarkerIcon(marker, 2062);
    EXPECT_EQ(ItemIconReferences(), before);
    m_pMap->SetMarkerIcon(marker, kMapTestItemIcon);
    m_pMap->RemoveMarker(marker);
    EXPECT_EQ(ItemIconReferences(), before);
    // The control's end releases what its markers hold.
    m_pMap->SetMarkerIcon(m_pMap->AddMarker(HUD_POSITION(1, 1), MMT_HANGUP), kMapTestItemIcon);
    EXPECT_EQ(ItemIconReferences(), before + 1);
    m_pHost->DeleteChild(m_pMap);
    m_pMap = nullptr;
    EXPECT_EQ(ItemIconReferences(), before);
}

TEST_F(HUDMapTest, ADrawModeSendsThePictureThroughTheEngineRenderTarget)
{
    ShowPictureAtZoomOne();
    m_pMap->SetDrawMode(70);
    m_pBed->Engine().ClearClientCalls();
    const CHudFrame& frame = m_pBed->Frame();
    std::vector<CRecordedDraw> intoTarget;
    for (const CRecordedDraw& draw : frame.m_Draws)
        if (draw.m_RenderTarget == 70)
            intoTarget.push_back(draw);
    ASSERT_EQ(intoTarget.size(), 1u);
    EXPECT_EQ(intoTarget[0].m_Effect, 1u);
    ASSERT_EQ(intoTarget[0].m_Quads.size(), 1u);
    for (const LT_VERTGT& corner : intoTarget[0].m_Quads[0].verts)
        EXPECT_FLOAT_EQ(corner.z, 0.99998802f);
    // The picture's visible part: the control's rectangle.
    EXPECT_FLOAT_EQ(intoTarget[0].m_Quads[0].verts[0].x, 50.0f);
    EXPECT_FLOAT_EQ(intoTarget[0].m_Quads[0].verts[2].x, 250.0f);
    const std::vector<std::string> calls = m_pBed->Engine().GetClientCalls();
    const auto set = std::find(calls.begin(), calls.end(), "SetRenderTarget 70");
    ASSERT_NE(set, calls.end());
    const auto effect = std::find(set, calls.end(), "BindEffect 1");
    ASSERT_NE(effect, calls.end());
    EXPECT_NE(std::find(effect, calls.end(), "SetRenderTarget -1"), calls.end());

    // Back to -1: drawn on the screen.
    m_pMap->SetDrawMode(-1);
    for (const CRecordedDraw& draw : m_pBed->Frame().m_Draws)
        EXPECT_EQ(draw.m_RenderTarget, -1);
}

} // namespace
