// Cross-map routes over the transport points.
#include "RouteFinder.h"

#include <cstring>
#include <string>

#include "CharData.h"
#include "DataTemplate.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "MapCoordinates.h"
#include "MapWindowService.h"
#include "QuestTrackService.h"
#include "ServerObjectMgr.h"
#include "SharedSpecCalls.h"
#include "GuideSystemService.h"
#include "QuestWindowService.h"

namespace {

// The one owner of the finder, shared by GetInstance, DestroyInstance and ResetIfMade.
std::unique_ptr<CRouteFinder>& Slot()
{
    static std::unique_ptr<CRouteFinder> finder;
    return finder;
}

// The id of the map service's current map, or 0 without a service or a map.
uint32_t SavedMapId()
{
    IMapWindowService* maps = GetMapWindowService();
    const MapData* map = maps ? maps->GetCurrentMap() : nullptr;
    return map ? map->nMapId : 0;
}

} // namespace

CRouteFinder* CRouteFinder::GetInstance()
{
    std::unique_ptr<CRouteFinder>& slot = Slot();
    if (!slot) {
        slot.reset(new CRouteFinder());
    }
    return slot.get();
}

// Pointers got from GetInstance dangle afterwards; the next GetInstance builds a new finder and
// reads the tables again.
void CRouteFinder::DestroyInstance()
{
    Slot().reset();
}

void CRouteFinder::ResetIfMade()
{
    if (Slot())
        Slot()->Reset();
}

// The order matters: the path search starts from a copy of the costs BuildMatrix fills in.
CRouteFinder::CRouteFinder()
{
    BuildMatrix();
    ComputeShortestPaths();
}

int32_t CRouteFinder::IndexOfMap(uint32_t mapId) const
{
    auto it = m_MapToIndex.find(mapId);
    return it == m_MapToIndex.end() ? -1 : it->second;
}

bool CRouteFinder::BuildMatrix()
{
    if (m_bBuilt)
        return false;
    // Indices count from 1, since 0 in m_Via means "no stop between".
    for (int32_t i = 1; i <= kMaxIndex; ++i)
        for (int32_t j = 1; j <= kMaxIndex; ++j)
            m_Cost[i][j] = i == j ? 0 : kNoLink;
    if (g_pDataTemplate) {
        for (const TransportTemplate* row : g_pDataTemplate->GetTransportTemplateList()) {
            // The arrays have kMaxIndex + 1 entries per side, so an index of 12 would land outside
            // them.
            if (!row || row->nIndex > uint32_t(kMaxIndex) || row->nObjectIndex > uint32_t(kMaxIndex))
                continue;
            const int32_t index = int32_t(row->nIndex);
            // emplace keeps the first entry when a map or an index comes up again, while the cost
            // below is taken from the last row of a pair.
            m_IndexToMap.emplace(index, row->nMap);
            m_MapToIndex.emplace(row->nMap, index);
            m_Cost[index][row->nObjectIndex] = int32_t(row->nWeight);
        }
    }
    m_bBuilt = true;
    return true;
}

// Floyd-Warshall: each k is tried as a stop between every pair, so k must stay the outermost loop.
// With costs 1 to 2 = 3, 2 to 5 = 4 and no link from 1 to 5, k = 2 gives 7 < 100000, so the
// distance becomes 7 and the via entry 2.
void CRouteFinder::ComputeShortestPaths()
{
    for (int32_t i = 1; i <= kMaxIndex; ++i)
        for (int32_t j = 1; j <= kMaxIndex; ++j) {
            m_Distance[i][j] = m_Cost[i][j];
            m_Via[i][j] = 0;
        }
    for (int32_t k = 1; k <= kMaxIndex; ++k)
        for (int32_t r = 1; r <= kMaxIndex; ++r)
            for (int32_t c = 1; c <= kMaxIndex; ++c) {
                // Summed wide: weights come from a data file.
                const int64_t through = int64_t(m_Distance[r][k]) + m_Distance[k][c];
                // Strictly less, so equal ways keep the earlier via entry. The lower bound keeps
                // the cast in range; the upper end is covered by being below an int32_t value.
                if (through < m_Distance[r][c] && through >= INT32_MIN) {
                    m_Distance[r][c] = int32_t(through);
                    m_Via[r][c] = k;
                }
            }
}

// Appends the maps after 'from' up to and including 'to'. With via[1][5] = 2 and no stop within 1
// to 2 or 2 to 5, the call (1, 5) recurses for (1, 2), which adds 2, then goes on from 2 and adds
// 5: the route is {2, 5}.
void CRouteFinder::AppendPath(int32_t from, int32_t to, int depth)
{
    // Negative weights in the table could make the via entries circle; a
    // path never needs more steps than there are maps.
    if (depth > kMaxIndex || m_Route.size() > size_t(kMaxIndex) * kMaxIndex)
        return;
    if (from > kMaxIndex)
        return;
    for (int32_t steps = 0; steps <= kMaxIndex && from > 0 && to > 0 && to <= kMaxIndex && to != from; ++steps) {
        const int32_t via = m_Via[from][to];
        if (via == 0) {
            m_Route.push_back(to);
            return;
        }
        AppendPath(from, via, depth + 1);
        from = via;
        // The recursion above may have filled the route to its limit, so it is tested again here.
        if (from > kMaxIndex || m_Route.size() > size_t(kMaxIndex) * kMaxIndex)
            return;
    }
}

bool CRouteFinder::StartRoute(uint32_t fromMap, uint32_t toMap, const LTVector& target)
{
    m_bPending = true;
    m_Target = target;
    m_nFrom = IndexOfMap(fromMap);
    m_nTo = IndexOfMap(toMap);
    // AppendPath only adds at the end, so hops of an earlier route must go first. The route stays
    // empty when a map is unknown (-1) or both are the same.
    m_Route.clear();
    AppendPath(m_nFrom, m_nTo, 0);
    return !m_Route.empty();
}

// One step per call. With route {2, 5} from map 1, the first call walks to the transport point
// towards 2 and leaves {5}; the call in map 2 walks towards 5 and leaves it empty; the call in map
// 5 walks to m_Target and clears the pending flag, so later calls do nothing.
void CRouteFinder::ContinueRoute()
{
    uint32_t npcMap = 0;
    // Looked up on each call, because the answer depends on the map the player is in by then.
    if (g_pDataTemplate)
        if (const KeyWord* record = g_pDataTemplate->GetKeyWord(m_nTrackedKeyWord))
            npcMap = GetNpcMapForPlayer(*record);
    if (m_Route.empty()) {
        if (m_bPending) {
            m_bPending = false;
            if (IMapWindowService* maps = GetMapWindowService())
                maps->AutoPathTo(int32_t(npcMap), m_Target, 1);
        }
        return;
    }
    if (!g_pDataTemplate)
        return;
    const int32_t current = IndexOfMap(SavedMapId());
    for (const TransportTemplate* row : g_pDataTemplate->GetTransportTemplateList()) {
        // Compared in 64 bits, so that an unsigned index cannot match the -1 of an unknown map.
        // When no row fits, the route is left as it is.
        if (!row || int64_t(row->nIndex) != current || int64_t(row->nObjectIndex) != m_Route.front())
            continue;
        if (IMapWindowService* maps = GetMapWindowService())
            maps->AutoPathTo(int32_t(npcMap), LTVector(row->fTransportX, row->fTransportY, row->fTransportZ), 1);
        m_Route.erase(m_Route.begin());
        return;
    }
}

void CRouteFinder::Reset()
{
    m_bPending = false;
    // Swapping with a temporary also gives up the storage, which clear() would keep.
    std::vector<int32_t>().swap(m_Route);
}

uint32_t GetNpcMapForPlayer(const KeyWord& record)
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (data) {
        const uint32_t current = data->GetMapId();
        for (uint32_t map : {record.nCamp1MapID, record.nCamp2MapID, record.nCamp3MapID})
            if (map == current)
                return map;
    }
    return record.nCamp1MapID;
}

namespace {

std::vector<LTVector> NpcSpots(const KeyWord& record)
{
    const float spots[10][2] = {{record.fX0, record.fY0}, {record.fX1, record.fY1}, {record.fX2, record.fY2},
                                {record.fX3, record.fY3}, {record.fX4, record.fY4}, {record.fX5, record.fY5},
                                {record.fX6, record.fY6}, {record.fX7, record.fY7}, {record.fX8, record.fY8},
                                {record.fX9, record.fY9}};
    std::vector<LTVector> found;
    // Only a pair of two zeros counts as unused: (0, 120) is kept and becomes {0, 0, 120}, the
    // record's Y going to z.
    for (const auto& spot : spots)
        if (spot[0] != 0.0f || spot[1] != 0.0f)
            found.emplace_back(spot[0], 0.0f, spot[1]);
    return found;
}

} // namespace

bool HasNpcSpot(const KeyWord& record)
{
    return !NpcSpots(record).empty();
}

LTVector GetNpcRandomPosition(const KeyWord& record)
{
    const std::vector<LTVector> found = NpcSpots(record);
    // No spot: no position.
    if (found.empty())
        return LTVector(0.0f, 0.0f, 0.0f);
    const int pick = RandomRange(0, int(found.size()) - 1, false);
    // A pick outside the list falls back to the first spot.
    return found[size_t(pick) < found.size() && pick >= 0 ? size_t(pick) : 0];
}

void TrackFunctionNpc(uint32_t keyWordId)
{
    // Told before the record is looked up, so even an id without a record is passed on.
    if (IQuestTrackService* tracker = GetQuestTrackService())
        tracker->SetLastPathKeyWord(keyWordId);
    FireGuideCheckPoints(23, 0, 0);
    FireGuideEvent(23, 0, nullptr);
    const KeyWord* record = g_pDataTemplate ? g_pDataTemplate->GetKeyWord(keyWordId) : nullptr;
    if (!record)
        return;
    IMapWindowService* maps = GetMapWindowService();
    const uint32_t npcMap = GetNpcMapForPlayer(*record);
    const uint32_t currentMap = SavedMapId();
    if (IQuestWindowService* quests = GetQuestWindowService())
        quests->SetPathTarget(keyWordId);
    // An NPC without a spot has no position to go to.
    if (!HasNpcSpot(*record))
        return;
    // Picked once and used for the path, the route and the map mark alike; a second call could
    // return another spot.
    const LTVector position = GetNpcRandomPosition(*record);
    if (npcMap == currentMap) {
        if (maps)
            maps->AutoPathTo(int32_t(npcMap), position, 1);
        return;
    }
    CRouteFinder* finder = CRouteFinder::GetInstance();
    if (finder->StartRoute(currentMap, npcMap, position)) {
        // Must be set before ContinueRoute, which finds the NPC's map through it.
        finder->m_nTrackedKeyWord = keyWordId;
        finder->ContinueRoute();
        return;
    }
    if (!maps)
        return;
    // The data tables exist here, since the record came from them. The map is opened first because
    // the display coordinates below are worked out on the map then shown.
    maps->ShowBigMap(1, g_pDataTemplate->GetMapData(npcMap));
    const MapData* shown = maps->GetShownMap();
    const HUD_POSITION display = shown ? MapPosToDisplay(position, *shown) : HUD_POSITION(0, 0);
    std::u16string name;
    // strnlen stops at the field's size, so a name that fills it without a terminator is not read
    // past its end.
    MultiByteToWide(std::string(record->szName, strnlen(record->szName, sizeof(record->szName))).c_str(), name,
                    false);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_BIGMAP_FMT_FUNCNPC2").c_str(), display.x, display.y, name.c_str());
    // The text carries display coordinates, while the mark itself gets the world position.
    maps->ShowTrackTarget(position, text);
}
