/*
 * Draws a zoomable picture with markers, a dotted route and arrows at the edge for markers out of
 * view, and reports clicks and hovers as points of the unscaled picture. Marker and route
 * positions are kept in picture points; Relayout turns zoom and centre into m_PictureRect, and
 * marker placement, edge arrows and hit tests all work from that rectangle. Route dots are stored
 * already zoomed but relative to the picture's corner, so a new zoom rebuilds them and a new
 * centre does not. Icons and names are child windows ordered by the priority of their kind.
 * Removed markers are mostly kept with their icons for reuse, so a marker pointer is no longer the
 * caller's after RemoveMarker.
 */
#include "HUDMap.h"

#include <algorithm>
#include <cmath>

#include "HUDClient.h"
#include "HUDDrawBatcher.h"
#include "HUDInput.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDSprite.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDTips.h"
#include "KyvNumbers.h"
#include "ListSortOrders.h"
#include "iltdrawprim.h"

namespace {

constexpr int32_t kMapIconClick = 107;
constexpr uint32_t kMapLabelAlign = 0x902;
constexpr uint32_t kMapThroughKind = 0x8000;

// One marker kind: a single bit, so that a type mask can switch kinds on and off, with its icon
// style and its place in the drawing order.
struct MapKindRow {
    uint32_t kind;
    int32_t style;
    int32_t priority;
};

// Searched by kind, so the order of the rows does not matter. Styles and priorities may repeat:
// 2000 serves three kinds, and four kinds share priority 1000.
constexpr MapKindRow kMapKinds[] = {
    {0x1, 2000, 100},     {0x2, 2065, 110},     {0x4, 2062, 190},     {0x8, 2063, 200},
    {0x10, 2060, 210},    {0x20, 2066, 170},    {0x40, 2061, 220},    {0x80, 2064, 230},
    {0x100, 2069, 120},   {0x200, 2068, 130},   {0x400, 2071, 113},   {0x800, 2070, 112},
    {0x1000, 2072, 111},  {0x2000, 2078, 240},  {0x4000, 2077, 180},  {0x8000, 1030, 1000},
    {0x10000, 2000, 1000}, {0x20000, 10001, 1000}, {0x40000, 2085, 250}, {0x80000, 2000, 1000},
};

// Add 0.5, truncate toward zero; a point far outside any picture stops at
// the end of the range.
int32_t MapRound(float value)
{
    // Truncation makes this round upward below zero for small fractions: 2.7 gives 3, but -2.7
    // becomes -2.2 and then -2.
    return SaturateCast<int32_t>(value + 0.5f);
}

// A point moved by the offsets, worked out wide: a marker or a route from
// the server may stand at the end of the range.
HUD_POSITION MapMoved(const HUD_POSITION& at, int64_t dx, int64_t dy)
{
    return HUD_POSITION(Clamp32(at.x + dx), Clamp32(at.y + dy));
}

HUD_SIZE MapStyleSize(const HUDBGStyle* style)
{
    // A missing style counts as 0 x 0, so callers can go on without a check of their own.
    if (!style)
        return HUD_SIZE(0, 0);
    const HUDStylePiece& piece = style->sets[0].states[kStateNormal];
    return HUD_SIZE(piece.width, piece.height);
}

// The icons and labels keep their draw priority in the window's user word.
bool MapDrawsBefore(CHUDWindow* a, CHUDWindow* b)
{
    // A lower number sorts first: kind 0x1 with 100 comes ahead of kind 0x80 with 230.
    return a->GetWindowData() < b->GetWindowData();
}

} // namespace

CHUDMap::CHUDMap(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypeMap, parent, id, rect)
{
}

// The picture references are released while the icons still exist, because ReleaseIconBackground
// also clears the icon's style. Spare markers gave theirs back in RemoveMarker and need only be
// deleted. The sprites came from the HUD system and return to it.
CHUDMap::~CHUDMap()
{
    for (MapMarker* marker : m_Markers) {
        ReleaseIconBackground(*marker);
        delete marker;
    }
    m_Markers.clear();
    // Their icons are children, which go with the container.
    for (MapMarker* marker : m_SpareMarkers)
        delete marker;
    m_SpareMarkers.clear();
    m_pSelfMarker = nullptr;
    CHUDSystem* system = GetHUDSystem();
    for (CHUDSprite* sprite : m_DotSprites)
        system->FreeSprite(sprite);
    m_DotSprites.clear();
}

// Only an exact kind matches, so a combination of bits finds nothing. The two outputs are left
// untouched on false.
bool CHUDMap::GetKindStyle(uint32_t kind, int32_t& style, int32_t& priority)
{
    for (const MapKindRow& row : kMapKinds)
        if (row.kind == kind) {
            style = row.style;
            priority = row.priority;
            return true;
        }
    return false;
}

// --- picture and view ---------------------------------------------------------

void CHUDMap::SetMap(const HUDBGStyle* picture)
{
    // The picture is borrowed: Render keeps reading it, so the caller must hold it until another
    // one is set. Zoom and centre are kept, which is why a new picture is normally followed by
    // FitToWindow.
    m_pPicture = picture;
    if (!picture) {
        m_PictureSize = HUD_SIZE(0, 0);
        return;
    }
    m_PictureSize = MapStyleSize(picture);
    Relayout();
}

void CHUDMap::FitToWindow()
{
    if (!m_pPicture)
        return;
    const HUD_SIZE size = GetSize();
    // Fitting divides by both sizes: an empty control or picture keeps the
    // zoom it has.
    if (size.width > 0 && size.height > 0 && m_PictureSize.width > 0 && m_PictureSize.height > 0) {
        // The smaller of the two ratios wins, so the whole picture is visible. A 1000 x 800
        // picture in a 400 x 400 control compares 1 with 1.25 and takes the width: zoom 0.4, drawn
        // 400 x 320.
        if (float(size.width) / float(size.height) < float(m_PictureSize.width) / float(m_PictureSize.height))
            m_fZoom = float(size.width) / float(m_PictureSize.width);
        else
            m_fZoom = float(size.height) / float(m_PictureSize.height);
    }
    // The centre must be set before Relayout, which derives the picture's corner from it.
    m_Center = HUD_POSITION(m_PictureSize.width / 2, m_PictureSize.height / 2);
    Relayout();
    RebuildRoute();
}

// The picture point in the middle of the control stays there, since m_Center is not changed. The
// route is rebuilt because its dots are spaced in screen distance.
void CHUDMap::SetScale(float zoom)
{
    m_fZoom = zoom;
    Relayout();
    RebuildRoute();
}

void CHUDMap::ZoomIn()
{
    SetScale(m_fZoom * kZoomStep);
}

void CHUDMap::ZoomOut()
{
    SetScale(m_fZoom * kZoomBack);
}

// No route rebuild is needed: the dots are relative to the picture's corner and move with it.
void CHUDMap::SetCenter(const HUD_POSITION& point)
{
    m_Center = point;
    Relayout();
}

void CHUDMap::Relayout()
{
    const HUD_SIZE size = GetSize();
    // The rectangle is complete before the markers are touched, as both loops read it. For a 300 x
    // 200 picture at zoom 2 in a 400 x 300 control with centre 150, 100, the size is 600 x 400 and
    // the corner is 200 - 300 = -100 and 150 - 200 = -50.
    m_PictureRect.width = MapRound(float(m_PictureSize.width) * m_fZoom);
    m_PictureRect.height = MapRound(float(m_PictureSize.height) * m_fZoom);
    m_PictureRect.x = Clamp32(int64_t(size.width / 2) - MapRound(float(m_Center.x) * m_fZoom));
    m_PictureRect.y = Clamp32(int64_t(size.height / 2) - MapRound(float(m_Center.y) * m_fZoom));
    for (MapMarker* marker : m_Markers)
        PlaceMarker(*marker);
    for (MapMarker* marker : m_Markers)
        UpdateEdgeArrow(*marker);
}

// Picture point to control point. In the layout of corner -100, -50 and zoom 2, the marker at 100,
// 50 lands on 200 - 100 = 100 and 100 - 50 = 50. PointToMap goes the other way.
HUD_POSITION CHUDMap::MarkerControlPoint(const MapMarker& marker) const
{
    return HUD_POSITION(Clamp32(int64_t(MapRound(float(marker.Pos.x) * m_fZoom)) + m_PictureRect.x),
                        Clamp32(int64_t(MapRound(float(marker.Pos.y) * m_fZoom)) + m_PictureRect.y));
}

void CHUDMap::PlaceMarker(MapMarker& marker)
{
    // The name hangs from the icon, so without an icon neither is placed.
    if (!marker.pIcon)
        return;
    const HUD_POSITION at = MarkerControlPoint(marker);
    const HUD_SIZE icon = marker.pIcon->GetSize();
    // Worked out wide: a marker may stand at the end of the range.
    const HUD_POSITION iconPos(Clamp32(int64_t(at.x) - icon.width / 2), Clamp32(int64_t(at.y) - icon.height / 2));
    marker.pIcon->SetPos(iconPos);
    // The name is centred over the icon and sits directly on its top edge. An icon 20 wide at x 90
    // with a name 60 wide puts the name at 90 - (60 - 20) / 2 = 70, so both are centred on 100.
    if (marker.pName) {
        const HUD_SIZE label = marker.pName->GetSize();
        marker.pName->SetPos(HUD_POSITION(Clamp32(iconPos.x - (int64_t(label.width) - icon.width) / 2),
                                          Clamp32(int64_t(iconPos.y) - label.height)));
    }
}

// Finds where the lines through a-b and c-d meet, using determinants, then checks that the point
// lies within both segments. The result is truncated to whole points, and out is written only on
// success.
bool CHUDMap::IntersectSegments(const HUD_POSITION& a, const HUD_POSITION& b, const HUD_POSITION& c,
                                const HUD_POSITION& d, HUD_POSITION& out)
{
    // The products are formed in 128 bits: a marker may stand anywhere in
    // the 32-bit range, where even 64-bit products overflow; a point inside
    // both segments always fits.
    using Wide = __int128;
    const Wide abx = Wide(a.x) - b.x, aby = Wide(a.y) - b.y, cdx = Wide(c.x) - d.x, cdy = Wide(c.y) - d.y;
    // Zero for parallel lines and for a segment without length, so overlapping segments on one
    // line count as not meeting.
    const Wide denominator = abx * cdy - aby * cdx;
    if (denominator == 0)
        return false;
    // From 200, 150 to 600, 150 against 380, 20 to 380, 280: first is -60000, second 98800 and the
    // denominator 104000, which gives x 380 and y 150.
    const Wide first = Wide(a.x) * b.y - Wide(a.y) * b.x;
    const Wide second = Wide(c.x) * d.y - Wide(c.y) * d.x;
    const Wide x = (first * cdx - abx * second) / denominator;
    const Wide y = (first * cdy - aby * second) / denominator;
    // Comparing against the bounding boxes is enough, because the point is already known to lie on
    // both lines. The ends count as inside.
    const auto inside = [x, y](const HUD_POSITION& p, const HUD_POSITION& q) {
        return x >= std::min(p.x, q.x) && x <= std::max(p.x, q.x) && y >= std::min(p.y, q.y) &&
               y <= std::max(p.y, q.y);
    };
    if (!inside(a, b) || !inside(c, d))
        return false;
    // The narrowing loses nothing: the point lies between coordinates that were 32-bit themselves.
    out = HUD_POSITION(int32_t(x), int32_t(y));
    return true;
}

void CHUDMap::UpdateEdgeArrow(MapMarker& marker)
{
    // A marker never stays at the edge once its arrow is off.
    marker.dwFlags &= ~MapMarker::kFlagAtEdge;
    // Three things must agree: the map's own switch, the marker's flag and a style to draw.
    if (!m_bEdgeArrows || !(marker.dwFlags & MapMarker::kFlagEdgeArrow) || !marker.pArrowStyle)
        return;
    const HUD_SIZE size = GetSize();
    const HUD_POSITION centre(size.width / 2, size.height / 2);
    const HUD_POSITION at = MarkerControlPoint(marker);
    // The borders count as visible, so a marker exactly on the edge still gets no arrow.
    if (at.x >= 0 && at.x <= size.width && at.y >= 0 && at.y <= size.height) {
        marker.EdgePos = at;
        return;
    }
    // The frame is drawn in by the arrow's full size, because Render centres the arrow on EdgePos
    // and it must stay inside the control. With a 20 x 20 arrow in a 400 x 300 control, a marker
    // at 600, 150 gets its arrow at 380, 150.
    const HUD_SIZE arrow = MapStyleSize(marker.pArrowStyle);
    const HUD_POSITION corners[4] = {HUD_POSITION(arrow.width, arrow.height),
                                     HUD_POSITION(size.width - arrow.width, arrow.height),
                                     HUD_POSITION(size.width - arrow.width, size.height - arrow.height),
                                     HUD_POSITION(arrow.width, size.height - arrow.height)};
    // Top, right, bottom and left in turn; the remainder joins the last corner to the first. The
    // first side hit decides, and without a hit the flag stays off and no arrow is drawn.
    for (int side = 0; side < 4; ++side) {
        HUD_POSITION hit;
        if (IntersectSegments(centre, at, corners[side], corners[(side + 1) % 4], hit)) {
            marker.EdgePos = hit;
            marker.dwFlags |= MapMarker::kFlagAtEdge;
            return;
        }
    }
}

// --- markers --------------------------------------------------------------------

void CHUDMap::SetTypeMask(uint32_t mask)
{
    // Kept as well as applied, because markers and names made later take their visibility from it.
    m_dwTypeMask = mask;
    for (MapMarker* marker : m_Markers) {
        const bool shown = (mask & marker->nType) != 0;
        if (marker->pIcon)
            marker->pIcon->Show(shown);
        if (marker->pName)
            marker->pName->Show(shown);
    }
}

MapMarker* CHUDMap::AddMarker(const HUD_POSITION& point, uint32_t kind)
{
    int32_t styleId = 0;
    int32_t priority = 0;
    // An unknown kind is refused before anything is made, so the caller has to reckon with null.
    if (!GetKindStyle(kind, styleId, priority))
        return nullptr;
    const HUDBGStyle* style = GetHUDRes()->GetBGStyle(styleId);
    const HUD_SIZE styleSize = MapStyleSize(style);
    HUD_RECT rect(point.x, point.y, styleSize.width, styleSize.height);
    GetHUDSystem()->ScaleRect(rect);

    // A marker given back earlier (a map switch gives back hundreds and
    // takes as many) comes back with its icon: nothing is made again.
    MapMarker* marker = nullptr;
    CHUDPicture* icon = nullptr;
    if (!m_SpareMarkers.empty()) {
        marker = m_SpareMarkers.back();
        m_SpareMarkers.pop_back();
        // The icon is taken out before the marker is reset, since the reset clears pIcon as well.
        // Every spare has one: RemoveMarker keeps no marker without an icon.
        icon = marker->pIcon;
        *marker = MapMarker();
        icon->SetSize(HUD_SIZE(rect.width, rect.height));
        icon->SetPos(HUD_POSITION(rect.x, rect.y));
        // The icon's former kind may have switched this on; the kinds that want it set it again
        // below.
        icon->SetThroughOver(false);
    } else {
        marker = new MapMarker;
        icon = new CHUDPicture(this, NewChildID(), rect);
        // Attached once, when the icon is made. A reused icon keeps this handler and its id, so
        // adding it again would report a click twice.
        icon->AddEventHandler(this, kMapIconClick, &CHUDMap::OnMarkerClick);
    }
    marker->nType = kind;
    marker->Pos = point;
    marker->EdgePos = point;
    icon->SetWindowData(uint32_t(priority));
    icon->SetBGStyle(style);
    // The mask also settles the visibility of a reused icon, which RemoveMarker left hidden.
    icon->Show((m_dwTypeMask & kind) != 0);
    marker->pIcon = icon;
    m_Markers.push_back(marker);
    PlaceMarker(*marker);
    if (kind == MMT_SELF) {
        m_pSelfMarker = marker;
        icon->SetThroughOver(true);
    }
    if (kind == kMapThroughKind)
        icon->SetThroughOver(true);
    // Needs the priority set above. A reused icon still stands in the place of its former kind and
    // has to be moved too.
    PlaceChildInOrder(icon, MapDrawsBefore);
    return marker;
}

void CHUDMap::ReleaseIconBackground(MapMarker& marker)
{
    // Only pictures taken with AcquireItemBG are recorded here; styles from the sheets carry no
    // reference to give back.
    if (!marker.pItemBG)
        return;
    GetHUDRes()->ReleaseItemBG(marker.pItemBG);
    marker.pItemBG = nullptr;
    // The icon must not go on pointing at a picture that may be gone after the release.
    if (marker.pIcon)
        marker.pIcon->SetBGStyle(nullptr);
}

void CHUDMap::RemoveMarker(MapMarker* marker)
{
    if (!marker)
        return;
    // The pointer is looked up before it is used, so a marker that is not in the list, such as one
    // removed already, is ignored.
    auto found = std::find(m_Markers.begin(), m_Markers.end(), marker);
    if (found == m_Markers.end())
        return;
    m_Markers.erase(found);
    ReleaseIconBackground(*marker);
    if (m_pSelfMarker == marker)
        m_pSelfMarker = nullptr;
    // Names are not kept for reuse; a spare marker comes back without one.
    if (marker->pName) {
        DeleteChild(marker->pName);
        marker->pName = nullptr;
    }
    // An icon without a sprite waits, hidden and with its tooltip off, for
    // the next marker; the tooltip it holds takes that marker's text.
    CHUDPicture* icon = marker->pIcon;
    // An icon that was given a sprite, such as the player's, is deleted, so the sprite cannot turn
    // up on a marker of another kind.
    if (icon && !icon->GetSprite()) {
        icon->Show(false);
        if (IHUDTips* tips = icon->GetTips())
            tips->SetEnabled(false);
        m_SpareMarkers.push_back(marker);
        return;
    }
    if (icon)
        DeleteChild(icon);
    delete marker;
}

void CHUDMap::MoveMarker(MapMarker* marker, const HUD_POSITION& point)
{
    if (!marker)
        return;
    marker->Pos = point;
    PlaceMarker(*marker);
    // Repeated after every move, since the marker may have crossed the border of the control in
    // either direction.
    UpdateEdgeArrow(*marker);
}

void CHUDMap::SetMarkerDir(MapMarker* marker, int32_t heading)
{
    if (!marker || marker->nType != MMT_SELF)
        return;
    // Headings are 0-359; a negative one turns the same way round.
    const int32_t degrees = ((heading % 360) + 360) % 360;
    // Rounds to the nearest ten degrees. Heading 4 gives 0, 5 gives 1, and -7 becomes 353 and
    // gives 35; 355 and above give 36, which is a full turn and so goes back to 0.
    int32_t index = (degrees + 5) / 10;
    if (index == 36)
        index = 0;
    // Small turns within the same ten degrees leave the icon's style alone.
    if (index == marker->nDirIndex)
        return;
    // The self icon needs 36 styles with consecutive ids, one for every ten degrees.
    if (marker->pIcon)
        marker->pIcon->SetBGStyle(GetHUDRes()->GetBGStyle(kSelfIconStyle + index));
    marker->nDirIndex = index;
}

int CHUDMap::SetMarkerSprite(MapMarker* marker, const char* spriteFile, int32_t playCount)
{
    if (!marker || !marker->pIcon || !marker->pIcon->SetSprite(spriteFile))
        return 0;
    CHUDSprite* sprite = marker->pIcon->GetSprite();
    if (!sprite)
        return 0;
    // Reached only when the icon both accepted the file and has a sprite to show for it; otherwise
    // the caller gets 0.
    sprite->SetLoop(true);
    sprite->SetLoopLimit(playCount);
    sprite->m_bClip = false;
    return 1;
}

void CHUDMap::SetMarkerIcon(MapMarker* marker, int32_t styleId)
{
    if (!marker || !marker->pIcon)
        return;
    CHUDRes* res = GetHUDRes();
    // An item picture is counted and must be released later; a sheet style is not. An id known to
    // neither leaves the marker as it was.
    const HUDBGStyle* item = res->HasItemBG(styleId) ? res->AcquireItemBG(styleId) : nullptr;
    const HUDBGStyle* style = item ? item : res->GetBGStyle(styleId);
    if (!style)
        return;
    // The reference on a picture the icon showed before goes with it (after
    // the new one is taken, so that setting the same picture keeps it).
    if (marker->pItemBG)
        res->ReleaseItemBG(marker->pItemBG);
    marker->pItemBG = item;
    // The new picture may differ in size, so the icon is resized and then placed again to stay
    // centred on its point.
    HUD_SIZE size = MapStyleSize(style);
    GetHUDSystem()->ScalePoint(size);
    marker->pIcon->SetSize(size);
    marker->pIcon->SetBGStyle(style);
    PlaceMarker(*marker);
}

int CHUDMap::SetMarkerTipText(MapMarker* marker, const std::u16string& text)
{
    if (!marker || !marker->pIcon)
        return 0;
    // A tooltip the icon alone holds (a marker's earlier one, or the one of
    // the marker it held before) takes the text in place.
    return marker->pIcon->RenewTipsText(text, true);
}

int CHUDMap::SetMarkerTips(MapMarker* marker, IHUDTips* tips)
{
    if (!marker || !marker->pIcon)
        return 0;
    return marker->pIcon->SetTips(tips, true);
}

int CHUDMap::SetMarkerName(MapMarker* marker, const std::u16string& name)
{
    if (!marker)
        return 0;
    // An empty name removes the label, and counts as success even if there was none.
    if (name.empty()) {
        if (marker->pName) {
            DeleteChild(marker->pName);
            marker->pName = nullptr;
        }
        return 1;
    }
    if (!marker->pName) {
        int32_t style = 0;
        int32_t priority = 0;
        GetKindStyle(marker->nType, style, priority);
        auto* label = new CHUDLabel(this, NewChildID(), HUD_RECT());
        // The name shares its icon's priority, so the two sort alike among the children.
        label->SetWindowData(uint32_t(priority));
        label->SetTextAlign(kMapLabelAlign);
        label->SetThroughOver(true);
        marker->pName = label;
    }
    marker->pName->SetCaption(name);
    // Sized to the text before placing, because PlaceMarker centres the name by its width and
    // lifts it by its height.
    marker->pName->SetSize(marker->pName->GetTextExtent());
    PlaceMarker(*marker);
    PlaceChildInOrder(marker->pName, MapDrawsBefore);
    marker->pName->Show((m_dwTypeMask & marker->nType) != 0);
    return 1;
}

void CHUDMap::ShowMarkerEdgeArrow(MapMarker* marker, int32_t show)
{
    if (!marker)
        return;
    // Only 1 and 0 have a meaning; any other value changes nothing. Switching on evaluates the
    // marker at once, so the arrow does not wait for the next move or layout.
    if (show == 1) {
        marker->dwFlags |= MapMarker::kFlagEdgeArrow;
        marker->pArrowStyle = GetHUDRes()->GetBGStyle(kArrowStyle);
        UpdateEdgeArrow(*marker);
    } else if (show == 0) {
        marker->dwFlags &= ~(MapMarker::kFlagEdgeArrow | MapMarker::kFlagAtEdge);
        marker->pArrowStyle = nullptr;
    }
}

// --- route ----------------------------------------------------------------------

void CHUDMap::SetRoute(const std::vector<HUD_POSITION>& route)
{
    if (route.empty()) {
        ClearRoute();
        return;
    }
    m_Route.assign(route.begin(), route.end());
    BuildDots();
}

void CHUDMap::RebuildRoute()
{
    if (!m_Route.empty())
        BuildDots();
}

// Lays dots at equal screen distances along the zoomed route, carrying the remainder of one
// segment into the next. Dot 0 is the destination, which TrimRoute and Render both rely on.
void CHUDMap::BuildDots()
{
    m_RouteDots.clear();
    const size_t count = m_Route.size();
    if (count == 0)
        return;
    // Walked from the destination back to the start.
    const auto scaled = [this, count](size_t i, float& x, float& y) {
        const HUD_POSITION& p = m_Route[count - 1 - i];
        x = float(p.x) * m_fZoom;
        y = float(p.y) * m_fZoom;
    };
    float x0 = 0.0f;
    float y0 = 0.0f;
    scaled(0, x0, y0);
    m_RouteDots.emplace_back(SaturateCast<int32_t>(x0), SaturateCast<int32_t>(y0));
    // Holds the distance from the start of the coming segment to its next dot. If the spacing were
    // 10, a segment of 25 would get dots at 10 and 20 and leave 20 + 10 - 25 = 5; a following one
    // of 12 would get a dot at 5 and leave 3.
    float carry = float(kRouteDotSpacing);
    for (size_t i = 0; i + 1 < count; ++i) {
        float x1 = 0.0f;
        float y1 = 0.0f;
        scaled(i + 1, x1, y1);
        const float dx = x1 - x0;
        const float dy = y1 - y0;
        const float length = std::sqrt(dx * dx + dy * dy);
        // The carry is always above zero here, so a segment without length takes the other branch
        // and the divisions by length below never meet zero.
        if (carry <= length) {
            float distance = carry;
            float last = carry;
            // The cap bounds the work for a route that is very long or strongly zoomed; the outer
            // loop stops at it as well.
            while (distance <= length && m_RouteDots.size() < kMaxRouteDots) {
                m_RouteDots.emplace_back(MapRound(x0 + dx / length * distance),
                                         MapRound(y0 + dy / length * distance));
                last = distance;
                distance += float(kRouteDotSpacing);
            }
            carry = last + float(kRouteDotSpacing) - length;
        } else {
            carry -= length;
        }
        x0 = x1;
        y0 = y1;
        if (m_RouteDots.size() >= kMaxRouteDots)
            break;
    }
    CHUDSystem* system = GetHUDSystem();
    // The sprites form a pool that only grows and is used again by later routes. When no more can
    // be had, the remaining dots are drawn without one.
    while (m_DotSprites.size() < m_RouteDots.size()) {
        CHUDSprite* sprite = system->AllocSprite();
        if (!sprite)
            break;
        sprite->SetFile(kRouteSprite);
        m_DotSprites.push_back(sprite);
    }
    const size_t sprites = std::min(m_DotSprites.size(), m_RouteDots.size());
    for (size_t i = 0; i < sprites; ++i) {
        CHUDSprite* sprite = m_DotSprites[i];
        sprite->Show(true);
        sprite->SetLoop(true);
        // Each sprite starts 0.1 further on than the one before, so the animation runs along the
        // route.
        sprite->SetElapsedOffset(float(i) * 0.1f);
    }
}

void CHUDMap::TrimRoute(const std::vector<HUD_POSITION>& ahead)
{
    if (ahead.empty()) {
        ClearRoute();
        return;
    }
    // The dots are not laid again: those still ahead keep their places, and only the end of the
    // list, nearest the start, is cut off.
    m_Route.assign(ahead.begin(), ahead.end());
    if (m_RouteDots.size() < 2)
        return;
    float length = 0.0f;
    for (size_t i = 0; i + 1 < m_Route.size(); ++i) {
        // Subtracted in 64 bits, as two 32-bit coordinates can lie further apart than an int32_t
        // holds.
        const float dx = float(int64_t(m_Route[i + 1].x) - m_Route[i].x) * m_fZoom;
        const float dy = float(int64_t(m_Route[i + 1].y) - m_Route[i].y) * m_fZoom;
        length += std::sqrt(dx * dx + dy * dy);
    }
    float running = float(kRouteDotSpacing);
    for (size_t k = 1; k < m_RouteDots.size(); ++k) {
        // Dot k lies k spacings from the destination. If the spacing were 10 and 25 remained, dot
        // 3 at 30 would be the first beyond the route, and dots 0 to 2 would stay.
        if (running > length) {
            m_RouteDots.resize(k);
            return;
        }
        running += float(kRouteDotSpacing);
    }
}

void CHUDMap::ClearRoute()
{
    // Swapping with an empty vector gives the memory back, which clear would not do. The sprites
    // are kept for the next route.
    std::vector<HUD_POSITION>().swap(m_Route);
    std::vector<HUD_POSITION>().swap(m_RouteDots);
}

// --- input ----------------------------------------------------------------------

bool CHUDMap::PointToMap(const HUD_POSITION& point, HUD_POSITION& out) const
{
    // The borders count as part of the picture, and the right and bottom ones are added up in 64
    // bits. A zoom of zero is refused, since the conversion divides by it.
    const HUD_RECT& r = m_PictureRect;
    if (point.x < r.x || point.x > int64_t(r.x) + r.width || point.y < r.y || point.y > int64_t(r.y) + r.height ||
        m_fZoom == 0.0f)
        return false;
    out = HUD_POSITION(SaturateCast<int32_t>(float(int64_t(point.x) - r.x) / m_fZoom),
                       SaturateCast<int32_t>(float(int64_t(point.y) - r.y) / m_fZoom));
    return true;
}

void CHUDMap::RaiseMapEvent(int32_t eventId, const HUD_POSITION& point)
{
    // The message class differs with the event, and a listener may cast to it, as the mission
    // map's click handler does.
    if (eventId == kEventHover)
        RaiseEvent(eventId, [this, point] { return CHUDMapHoverMessage(this, GetID(), point.x, point.y); });
    else
        RaiseEvent(eventId, [this, point] { return CHUDMapClickMessage(this, GetID(), point.x, point.y); });
}

void CHUDMap::OnLButtonUp(CHUDMouseMessage* message)
{
    CHUDContainer::OnLButtonUp(message);
    HUD_POSITION point;
    // A release that a child handled is not a click on the picture; icons report theirs through
    // OnMarkerClick.
    if (message->GetHandlerWindow() == this && PointToMap(message->m_Pos, point))
        RaiseMapEvent(kEventClick, point);
}

void CHUDMap::OnMouseMove(CHUDMouseMessage* message)
{
    CHUDContainer::OnMouseMove(message);
    HUD_POSITION point;
    // Off the picture or over a child, the map's own tooltip is switched off so that it does not
    // stay behind.
    if (message->GetHandlerWindow() == this && PointToMap(message->m_Pos, point))
        RaiseMapEvent(kEventHover, point);
    else if (m_pTips)
        m_pTips->SetEnabled(false);
}

void CHUDMap::OnMarkerClick(CHUDMessage* message)
{
    const int32_t sender = message->GetSenderID();
    for (MapMarker* marker : m_Markers)
        if (marker->pIcon && marker->pIcon->GetID() == sender) {
            // Reports the marker's own point and not the pointer's, so a click anywhere on the
            // icon leads exactly to the marker.
            RaiseMapEvent(kEventClick, marker->Pos);
            return;
        }
}

// --- drawing --------------------------------------------------------------------

void CHUDMap::DrawCentred(CHUDBGImage& image, const HUD_POSITION& at, const HUD_RECT& clip)
{
    const HUD_SIZE size = image.GetSize();
    image.Draw(MapMoved(at, -(size.width / 2), -(size.height / 2)), clip);
}

void CHUDMap::DrawPictureThroughEngine(const HUD_POSITION& at, const HUD_RECT& clip)
{
    ILTDrawPrim* drawPrim = GetHUDDrawPrim();
    HUDTexturedQuad cut;
    // Without a quad from the clip there is nothing to draw, and the render target is left alone.
    if (!drawPrim || !m_PictureImage.GetQuad(cut, at, clip))
        return;
    LT_POLYGT4 quad{};
    ILTDrawPrim::SetVertexPositionsB(&quad, float(cut.x), float(cut.y), float(cut.width), float(cut.height));
    ILTDrawPrim::SetVertexUVs(&quad, cut.u, cut.v, cut.uExtent, cut.vExtent);
    ILTDrawPrim::SetVertexColorB(&quad, cut.color);
    // The position call sets no depth, so each corner gets it here.
    for (LT_VERTGT& corner : quad.verts)
        corner.z = kTargetDepth;
    drawPrim->SetRenderTarget(m_nDrawMode);
    drawPrim->SetTexture(m_pPicture->sets[0].states[kStateNormal].texture);
    drawPrim->BindEffect(&quad, 1);
    drawPrim->DrawPrimListB(&quad, 1);
    // Put back to -1 so that later drawing does not go on into this target.
    drawPrim->SetRenderTarget(-1);
}

int CHUDMap::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    HUD_RECT clip = GetScreenRect();
    CHUDDrawBatcher::IntersectClip(clip, message->m_Clip);
    const HUD_POSITION origin(message->m_Origin.x + m_Rect.x, message->m_Origin.y + m_Rect.y);
    const HUD_POSITION picture = MapMoved(origin, m_PictureRect.x, m_PictureRect.y);
    // Drawing queued so far must come out before the picture, which may bypass the batcher and
    // would otherwise end up underneath it.
    GetDrawBatcher()->Flush();
    if (m_pPicture) {
        m_PictureImage.SetStyle(&m_pPicture->sets[0]);
        m_PictureImage.SetSize(HUD_SIZE(m_PictureRect.width, m_PictureRect.height));
        if (m_nDrawMode == -1)
            m_PictureImage.Draw(picture, clip);
        else
            DrawPictureThroughEngine(picture, clip);
    }
    // The order here is the stacking: picture, then icons and names, then the route, then the edge
    // arrows, with tooltips on top.
    CHUDContainer::Render(message);
    if (!m_RouteDots.empty()) {
        CHUDRes* res = GetHUDRes();
        if (const HUDBGStyle* dot = res->GetBGStyle(kRouteDotStyle))
            m_DotImage.SetStyle(&dot->sets[0]);
        if (const HUDBGStyle* end = res->GetBGStyle(kRouteEndStyle))
            m_EndImage.SetStyle(&end->sets[0]);
        // The last dot, the one nearest the start, is left out; a route of a single dot shows just
        // its end image.
        for (size_t i = 0; i + 1 < m_RouteDots.size(); ++i) {
            const HUD_POSITION at = MapMoved(picture, m_RouteDots[i].x, m_RouteDots[i].y);
            DrawCentred(m_DotImage, at, clip);
            if (i < m_DotSprites.size()) {
                const HUD_SIZE size = m_DotSprites[i]->GetSize();
                m_DotSprites[i]->Draw(MapMoved(at, -(size.width / 2), -(size.height / 2)), clip);
            }
        }
        // The destination is drawn after the loop, so its image lies over dot 0.
        DrawCentred(m_EndImage, MapMoved(picture, m_RouteDots[0].x, m_RouteDots[0].y), clip);
    }
    for (MapMarker* marker : m_Markers)
        if ((marker->dwFlags & MapMarker::kFlagAtEdge) && marker->pArrowStyle) {
            m_ArrowImage.SetStyle(&marker->pArrowStyle->sets[0]);
            // EdgePos is a control point, so it is offset from the control's corner and not from
            // the picture's as the dots are.
            DrawCentred(m_ArrowImage, MapMoved(origin, marker->EdgePos.x, marker->EdgePos.y), clip);
        }
    DrawTipsAtPointer();
    return 0;
}
