// The PvP contest spec.
#include "PVPContestDAO.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ActiveModel.h"
#include "CharData.h"
#include "CharRecords.h"
#include "ClientNotify.h"
#include "InlMsg.h"
#include "PvpContestMessages.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "WorldInfoSpec.h"

namespace {


// Copies the whole array, including whatever follows the closing null. Arrays of different sizes
// fail to compile instead of cutting the text short.
template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M])
{
    static_assert(N == M);
    std::memcpy(to, from, N);
}

// The return type follows the map, so a const map gives a pointer to const. The pointer aims into
// the map itself, and a missing key gives null.
template <class Map>
auto FindIn(Map& map, uint32_t key) -> decltype(&map.begin()->second)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Without a world info spec the id is 0, and the lookups for the current map then search under key
// 0.
uint32_t CurrentMapId()
{
    return g_pWorldInfoSpec ? g_pWorldInfoSpec->GetMapId() : 0;
}

} // namespace

std::span<const SpecRoute> CPVPContestDAO::Routes()
{
    using S = CPVPContestDAO;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(PvpContestInfoNotify::kId, INLMSG_GS2C_PVP_CONTEST_INFO_NOTIFY, &S::OnContestInfo),
        SpecRoute::Packet(PvpContestBaseInfoNotify::kId, INLMSG_GS2C_PVP_CONTEST_BASE_INFO_NOTIFY, &S::OnBaseInfo),
        SpecRoute::Packet(PvpContestStandInfoNotify::kId, INLMSG_GS2C_PVP_CONTEST_STAND_INFO_NOTIFY,
                          &S::OnStandInfo),
        SpecRoute::Packet(PvpContestClientAction::kId, INLMSG_GS2C_PVP_CONTEST_CLIENT_ACTION, &S::OnClientAction),
        SpecRoute::Packet(PvpContestScoreInfoNotify::kId, INLMSG_GS2C_PVP_CONTEST_SCORE, &S::OnScoreInfo),
    };
    return kRoutes;
}

CPVPContestDAO::CPVPContestDAO()
{
    RegisterRoutes(Routes());
}

int CPVPContestDAO::OnRequest(uint32_t, IMessageReader*)
{
    return 0;
}

int CPVPContestDAO::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// Pointers to entries that the lookup methods handed out earlier must not be used after this.
void CPVPContestDAO::Reset()
{
    // Fresh containers give their buckets back.
    m_ContestInfo = {};
    m_BaseInfo = {};
    m_ScoreTables = {};
}

const CPVPContestDAO::BaseInfoMap& CPVPContestDAO::GetBaseInfoMap()
{
    return m_BaseInfo;
}

const PvpContestBaseEntry* CPVPContestDAO::FindBaseInfo(uint32_t key)
{
    return FindIn(m_BaseInfo, key);
}

const PvpContestBaseEntry* CPVPContestDAO::GetCurrentMapBaseInfo()
{
    // Base info is looked up with the map id as its key, the first value of a wire entry in
    // OnBaseInfo.
    return FindBaseInfo(CurrentMapId());
}

const CPVPContestDAO::ContestMap* CPVPContestDAO::GetMapContestInfo(uint32_t mapId)
{
    // The outer key is the contest id that OnContestInfo stored, so that id and the map id must be
    // the same number for a match.
    return FindIn(m_ContestInfo, mapId);
}

const CPVPContestDAO::ContestMap* CPVPContestDAO::GetCurrentMapScores()
{
    return GetMapContestInfo(CurrentMapId());
}

// Looks up in two steps, first the current map's entries and then the key among them; a miss in
// either gives null.
const PvpContestEntry* CPVPContestDAO::GetCurrentMapScore(uint32_t key)
{
    const ContestMap* points = GetCurrentMapScores();
    if (!points)
        return nullptr;
    auto it = points->find(key);
    return it == points->end() ? nullptr : &it->second;
}

// Searches the tables that OnScoreInfo fills; OnStandInfo stores nothing. The pointer aims into
// m_ScoreTables, which OnScoreInfo adds to and re-sorts and Reset empties, so do not keep it
// across either.
const PvpContestScoreGroup* CPVPContestDAO::FindStandInfo(uint32_t key)
{
    for (const PvpContestScoreGroup& group : m_ScoreTables)
        if (group.nKey == key)
            return &group;
    return nullptr;
}

// Puts the own side's records first and orders by falling score within both groups; equal records
// keep their order. With own side 7, the side and score pairs (3, 50), (7, 20), (7, 30) become (7,
// 30), (7, 20), (3, 50).
void CPVPContestDAO::SortScores(std::vector<PvpContestScore>& scores, uint32_t ownSide)
{
    // A strict order: two records of the own side compare by score like any
    // other two.
    std::stable_sort(scores.begin(), scores.end(), [ownSide](const PvpContestScore& x, const PvpContestScore& y) {
        const bool xOwn = x.nSideId == ownSide;
        const bool yOwn = y.nSideId == ownSide;
        if (xOwn != yOwn)
            return xOwn;
        return y.nScore < x.nScore;
    });
}

int CPVPContestDAO::OnContestInfo(CPacketBuffer* buffer)
{
    PvpContestInfoNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // New entries are merged in: one with a known key is overwritten, and those the message does
    // not name stay. An unknown contest id gets its own map here.
    ContestMap& points = m_ContestInfo[message.nContestId];
    for (const PvpContestInfoEntry& wire : message.vEntries) {
        PvpContestEntry entry{};
        entry.nKey = wire.nValue;
        CopyText(entry.szText, wire.szText);
        entry.nMode = wire.dwValues[0];
        entry.nState = wire.dwValues[1];
        entry.dwUnplaced2 = wire.dwValues[2];
        entry.nStartTime = wire.dwValues[3];
        entry.nEndTime = wire.dwValues[4];
        entry.nModelTemplateId = wire.dwValues[5];
        entry.nMapKey = wire.dwValues[6];
        // Values 7 to 9 are the three position floats sent as raw bits, so they are reinterpreted,
        // not converted.
        for (size_t i = 0; i < 3; ++i)
            entry.fPosition[i] = std::bit_cast<float>(wire.dwValues[7 + i]);
        CopyText(entry.szName, wire.szName);
        points[entry.nKey] = entry;
    }
    CClientNotify(INLMSG_MAP_PVP_POINT_UPDATE).U32(message.nContestId).Send();
    // Runs after the entries are stored, because the refresh looks them up again.
    RefreshContestModels();
    return 1;
}

// Refreshes the active models whose nValue4 is the key of a contest entry on the current map,
// whichever map the message was about. A value of 0 is skipped without a lookup.
void CPVPContestDAO::RefreshContestModels()
{
    if (!g_pServerObjectMgr)
        return;
    for (const ActiveModelEntry& entry : g_pServerObjectMgr->GetActiveModelTable()) {
        if (!entry.pData || entry.pData->nValue4 == 0 || !GetCurrentMapScore(entry.pData->nValue4))
            continue;
        // Skips table entries whose object is missing or of another class.
        if (auto* model = dynamic_cast<CActiveModelObject*>(entry.pObject))
            model->RefreshContestEffect();
    }
}

int CPVPContestDAO::OnBaseInfo(CPacketBuffer* buffer)
{
    PvpContestBaseInfoNotify message(buffer);
    if (!message.IsValid())
        return 1;
    for (const PvpContestBaseInfoEntry& wire : message.vEntries) {
        PvpContestBaseEntry entry{};
        entry.nKey = wire.dwValues[0];
        entry.nStartTime = wire.dwValues[1];
        entry.nState = wire.dwValues[2];
        entry.nCampId = wire.dwValues[3];
        entry.dwUnplaced4 = wire.dwValues[4];
        CopyText(entry.szText, wire.szText);
        CopyText(entry.szName, wire.szName);
        // Overwrites an entry with the same key and leaves the others, so a message may bring just
        // a part of the table.
        m_BaseInfo[entry.nKey] = entry;
    }
    CClientNotify(INLMSG_GS2C_PVP_CONTEST_BASE_INFO_NOTIFY).Send();
    return 1;
}

int CPVPContestDAO::OnStandInfo(CPacketBuffer* buffer)
{
    PvpContestStandInfoNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // The client takes the record as it lies in memory.
    static_assert(sizeof(PvpContestStandEntry) == 100);
    // The length is in bits, so the 100 bytes are passed as 800. The assert above catches a
    // changed size but not fields that swapped places.
    CClientNotify(INLMSG_GS2C_PVP_CONTEST_STAND_INFO_NOTIFY)
        .Data(&message.stStand, uint32_t(sizeof(PvpContestStandEntry) * 8))
        .Send();
    return 1;
}

int CPVPContestDAO::OnClientAction(CPacketBuffer* buffer)
{
    PvpContestClientAction message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_GS2C_PVP_CONTEST_CLIENT_ACTION).Bits(message.byAction, 8).Send();
    return 1;
}

int CPVPContestDAO::OnScoreInfo(CPacketBuffer* buffer)
{
    PvpContestScoreInfoNotify message(buffer);
    if (!message.IsValid())
        return 1;
    for (const PvpContestScoreList& wire : message.vLists) {
        std::vector<PvpContestScore> scores;
        scores.reserve(wire.vScores.size());
        for (const PvpContestScoreEntry& record : wire.vScores) {
            PvpContestScore score{};
            score.nSideId = record.nValue1;
            score.nScore = record.nValue2;
            CopyText(score.szName, record.szName);
            scores.push_back(score);
        }
        // A table already known by this key keeps its place and has its value and scores replaced;
        // a new key is added at the end.
        auto it = std::find_if(m_ScoreTables.begin(), m_ScoreTables.end(),
                               [&](const PvpContestScoreGroup& group) { return group.nKey == wire.nValue1; });
        // Takes the iterator that insert returns, as the one from the search does not point at the
        // new table.
        if (it == m_ScoreTables.end())
            it = m_ScoreTables.insert(m_ScoreTables.end(), PvpContestScoreGroup{wire.nValue1, 0, {}});
        it->nValue = wire.nValue2;
        it->vScores = std::move(scores);
    }
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    // Sorts all tables, also those this message did not touch, so they follow the player's present
    // gang id. Without the player's data there is no own side to put first, and score alone
    // decides.
    for (PvpContestScoreGroup& group : m_ScoreTables) {
        if (own)
            SortScores(group.vScores, own->nGangId);
        else
            std::stable_sort(group.vScores.begin(), group.vScores.end(),
                             [](const PvpContestScore& x, const PvpContestScore& y) { return y.nScore < x.nScore; });
    }
    // The event carries no scores and goes out after sorting, so a listener that looks them up
    // finds the final order.
    CClientNotify(INLMSG_GS2C_PVP_CONTEST_SCORE).Send();
    return 1;
}
