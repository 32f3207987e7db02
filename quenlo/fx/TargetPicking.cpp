/*
 * Picks one object near the player by gathering candidates from the client registry and running
 * filters over them. CollectNearbyTargets fills two lists, in front of and behind the camera, each
 * sorted by distance, and the three searches at the end walk those lists. A filter returns 0 to
 * reject a candidate or a positive value that ranks it. PickNextTarget tries the filters for the
 * player's own nPkMode in order and falls back to living monsters; in an arena a single enemy
 * filter replaces all of that. Found candidates are pointers into the search's local lists, so the
 * searches hand out server ids only.
 */
#include "TargetPicking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>

#include "CameraMgr.h"
#include "CharData.h"
#include "ClanSpec.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "ClientUtilities.h"
#include "GangSpec.h"
#include "MiscSpec.h"
#include "PlayerController.h"
#include "ServerObjectMgr.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "TeamManage.h"
#include "TussleStateMgr.h"
#include "iltclient.h"

namespace {

constexpr uint32_t kPlayerFlag = CClientObjectRegistry::kOtherPlayer;
constexpr uint32_t kNpcFlag = CClientObjectRegistry::kNpc;
constexpr uint32_t kModelFlag = CClientObjectRegistry::kInteractiveModel;
constexpr float kTargetRange = 2000.0f;
constexpr float kModelRange = 500.0f;
constexpr size_t kModelNameSize = 32;

// Character data words the filters read.
constexpr uint32_t kDeadState = 2;
constexpr uint32_t kFlaggedBit = 0x2;
constexpr uint32_t kHostileSin = 500;

constexpr uint32_t kCompanionKind = 6;
constexpr uint32_t kRelationListed = 16;
constexpr uint32_t kRelationMarked = 64;

using Candidates = std::vector<TargetCandidate>;
using Filter = int32_t (*)(const TargetCandidate&);

// The NPC kind a search asks for.
uint32_t g_nAskedKind = 0;

bool InArena()
{
    return g_pTussleStateMgr && g_pTussleStateMgr->IsInArena();
}

// Null without the NPC bit and null when g_pServerObjectMgr is missing, so a caller that got an
// entry may use the manager without testing it again.
const NpcInfoEntry* NpcData(const TargetCandidate& c)
{
    return (c.nFlags & kNpcFlag) && g_pServerObjectMgr ? g_pServerObjectMgr->GetNpcData(c.nServerId) : nullptr;
}

// A companion NPC stands for its owner.
uint32_t CharIdOf(const TargetCandidate& c)
{
    // The NPC test comes first, so a companion yields its owner's id and is then judged by the
    // owner's data, gang and clan. Another NPC without the player bit ends at 0, which the player
    // filters treat as no character.
    if (const NpcInfoEntry* npc = NpcData(c); npc && GetNpcKind(npc) == kCompanionKind)
        return g_pServerObjectMgr->GetNpcOwnerId(c.nServerId);
    if (c.nFlags & kPlayerFlag)
        return uint32_t(c.nServerId);
    return 0;
}

bool IsGangMember(uint32_t charId)
{
    return g_pGangSpec && g_pGangSpec->IsPlayerMember(charId);
}

bool IsClanMember(uint32_t charId)
{
    return g_pClanSpec && g_pClanSpec->IsClanMember(charId);
}

// A player candidate that may be a target: its character data, when its id
// has some and it is not dead.
const CHAR_DATA* TargetableData(const TargetCandidate& c, uint32_t& charId)
{
    // Written even when null is returned; the filters use charId only after a non-null result.
    charId = CharIdOf(c);
    if (!charId || !g_pServerObjectMgr)
        return nullptr;
    const CHAR_DATA* data = g_pServerObjectMgr->GetOtherPlayerCharData(uint64_t(charId));
    return data && data->nLifeState != kDeadState ? data : nullptr;
}

bool Flagged(const CHAR_DATA* d)
{
    return (d->dwFlags & kFlaggedBit) != 0;
}
bool Hostile(const CHAR_DATA* d)
{
    return d->nSin >= kHostileSin;
}
bool Marked(const CHAR_DATA* d)
{
    return d->nPvpStatus == 1;
}
// The remainder of the three tests above: with no flag and nPvpStatus 0, nSin 499 is plain and 500
// is hostile. The other three can overlap, so one character may pass several filters.
bool Plain(const CHAR_DATA* d)
{
    return !Marked(d) && !Hostile(d) && !Flagged(d);
}

enum class EGroup { Outsider, NonClan, Gang, Any };
enum class ETest { Flagged, Hostile, Marked, Plain };

// Group and test are template arguments so that each pair becomes a plain function that fits the
// Filter pointer type. Any has no branch and leaves inGroup true.
template <EGroup group, ETest test>
int32_t PlayerFilter(const TargetCandidate& c)
{
    uint32_t charId = 0;
    const CHAR_DATA* data = TargetableData(c, charId);
    if (!data)
        return 0;
    bool inGroup = true;
    if constexpr (group == EGroup::Outsider)
        inGroup = !IsGangMember(charId);
    else if constexpr (group == EGroup::NonClan)
        inGroup = !IsClanMember(charId);
    else if constexpr (group == EGroup::Gang)
        inGroup = IsGangMember(charId);
    bool passes = false;
    if constexpr (test == ETest::Flagged)
        passes = Flagged(data);
    else if constexpr (test == ETest::Hostile)
        passes = Hostile(data);
    else if constexpr (test == ETest::Marked)
        passes = Marked(data);
    else
        passes = Plain(data);
    return inGroup && passes ? GetTargetPriority(c, charId) : 0;
}

// Gang, clan and character flags play no part here. The data lookup only drops the dead and those
// without data; IsEnemy decides the rest.
int32_t ArenaEnemyFilter(const TargetCandidate& c)
{
    uint32_t charId = 0;
    if (!TargetableData(c, charId))
        return 0;
    return g_pTussleStateMgr && g_pTussleStateMgr->IsEnemy(charId) ? GetTargetPriority(c, charId) : 0;
}

// With 'monster' set, kinds 3 to 5 pass, so a companion (6) does not. Otherwise the kind must
// equal g_nAskedKind, which has to be set before the filter runs.
bool LivingNpcOfKind(const TargetCandidate& c, bool monster)
{
    const NpcInfoEntry* npc = NpcData(c);
    if (!npc || g_pServerObjectMgr->IsNpcDead(c.nServerId))
        return false;
    const uint32_t kind = GetNpcKind(npc);
    return monster ? kind >= 3 && kind <= 5 : kind == g_nAskedKind;
}

int32_t LivingMonsterFilter(const TargetCandidate& c)
{
    return LivingNpcOfKind(c, true) ? 1 : 0;
}

int32_t AskedKindFilter(const TargetCandidate& c)
{
    return LivingNpcOfKind(c, false) ? 1 : 0;
}

// The highest value of the list, the earlier (nearer) on a tie; null when
// every value is 0.
const TargetCandidate* BestOf(const Candidates& list, Filter filter, int32_t& value)
{
    const TargetCandidate* best = nullptr;
    value = 0;
    for (const TargetCandidate& c : list) {
        const int32_t v = filter(c);
        // Values 2, 4, 4 pick the second candidate: the strict comparison keeps the first of
        // equals, and the start at 0 keeps a rejected candidate from becoming the best.
        if (v > value) {
            value = v;
            best = &c;
        }
    }
    return best;
}

const TargetCandidate* BestOfBoth(const Candidates& front, const Candidates& back, Filter filter)
{
    int32_t frontValue = 0, backValue = 0;
    const TargetCandidate* inFront = BestOf(front, filter, frontValue);
    const TargetCandidate* behind = BestOf(back, filter, backValue);
    // Front wins a tie whatever the distances: 2 against 2 stays in front, while 2 against 4 goes
    // behind. With no match in front the result is the one behind, which may be null.
    if (inFront && frontValue >= backValue)
        return inFront;
    return behind;
}

// Only zero or non-zero matters here; the nearest match comes from the order of the list, which
// must already be sorted.
const TargetCandidate* FirstOf(const Candidates& list, Filter filter)
{
    for (const TargetCandidate& c : list)
        if (filter(c))
            return &c;
    return nullptr;
}

// The order in these tables is precedence. PickNextTarget stops at the first filter that finds
// someone, so priorities rank candidates only within one filter: a flagged character far away
// beats a merely hostile one close by. This mode does not pick characters that are neither flagged
// nor hostile.
constexpr Filter kMode0[] = {PlayerFilter<EGroup::Outsider, ETest::Flagged>,
                             PlayerFilter<EGroup::Outsider, ETest::Hostile>};
constexpr Filter kMode1[] = {PlayerFilter<EGroup::NonClan, ETest::Flagged>,
                             PlayerFilter<EGroup::NonClan, ETest::Hostile>,
                             PlayerFilter<EGroup::NonClan, ETest::Marked>, PlayerFilter<EGroup::NonClan, ETest::Plain>};
constexpr Filter kMode2[] = {PlayerFilter<EGroup::Outsider, ETest::Flagged>,
                             PlayerFilter<EGroup::Outsider, ETest::Hostile>,
                             PlayerFilter<EGroup::Outsider, ETest::Marked>,
                             PlayerFilter<EGroup::Outsider, ETest::Plain>};
// Outsiders are tried in full before gang members. When the last entry is reached, the outsider
// Plain filter has already found nobody, so Any can only add plain gang members.
constexpr Filter kMode3[] = {
    PlayerFilter<EGroup::Outsider, ETest::Flagged>, PlayerFilter<EGroup::Outsider, ETest::Hostile>,
    PlayerFilter<EGroup::Outsider, ETest::Marked>,  PlayerFilter<EGroup::Outsider, ETest::Plain>,
    PlayerFilter<EGroup::Gang, ETest::Flagged>,     PlayerFilter<EGroup::Gang, ETest::Hostile>,
    PlayerFilter<EGroup::Gang, ETest::Marked>,      PlayerFilter<EGroup::Any, ETest::Plain>};

} // namespace

bool CollectNearbyTargets(Candidates& front, Candidates& back, uint32_t mask, bool skipSelected, float maxDistance)
{
    // Cleared before the tests below, so a false return leaves both lists empty.
    front.clear();
    back.clear();
    CPlayerController* player = CPlayerController::GetInstance();
    HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
    if (!player->GetObject() || !camera || !g_pLTClient || !g_pClientObjectRegistry)
        return false;
    const LTVector origin = player->GetPosition();
    const LTRotation rotation = CCameraMgr::GetInstance()->GetCameraRotation();
    const float x = rotation.m_Quat[0], y = rotation.m_Quat[1], z = rotation.m_Quat[2], w = rotation.m_Quat[3];
    // The horizontal part of the camera's forward axis, the +Z axis turned by the quaternion. No
    // rotation (w = 1) gives (0, 1); a quarter turn about Y (y = w = 0.7071) gives (1, 0). Looking
    // straight up or down gives length 0, the division is skipped, and all candidates land in
    // 'back'.
    float fx = 2.0f * (w * y + z * x);
    float fz = 1.0f - 2.0f * (y * y + x * x);
    if (const float length = std::sqrt(fx * fx + fz * fz); length > 0.0f) {
        fx /= length;
        fz /= length;
    }
    std::vector<CClientObjectRegistry::Entry> entries;
    g_pClientObjectRegistry->CollectByFlags(entries, mask);
    const uint64_t selected = skipSelected && g_pMiscSpec ? g_pMiscSpec->GetSelectedTargetId() : 0;
    const bool arena = InArena();
    for (const CClientObjectRegistry::Entry& entry : entries) {
        if (skipSelected && entry.nServerId == selected)
            continue;
        TargetCandidate c{entry.nServerId, entry.hObject, entry.nFlags, 0.0f};
        // Outside an arena team members are left out, and so are their companions, because
        // CharIdOf gives the owner. In an arena they stay in the lists and ArenaEnemyFilter judges
        // them.
        if (!arena && g_pTeamManage) {
            const uint32_t charId = CharIdOf(c);
            if (charId && g_pTeamManage->IsMember(charId))
                continue;
        }
        LTVector position;
        if (g_pLTClient->GetObjectPos(entry.hObject, &position) != LT_OK)
            continue;
        const float dx = position.x - origin.x, dy = position.y - origin.y, dz = position.z - origin.z;
        c.fDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The distance includes height, while the front test uses only x and z. A candidate
        // exactly at maxDistance stays, and one exactly sideways has a product of 0 and counts as
        // behind.
        if (c.fDistance > maxDistance)
            continue;
        (dx * fx + dz * fz > 0.0f ? front : back).push_back(c);
    }
    // FirstOf and BestOf depend on this order to prefer the nearer candidate. The stable sort
    // keeps the registry's order between equal distances.
    auto nearer = [](const TargetCandidate& a, const TargetCandidate& b) { return a.fDistance < b.fDistance; };
    std::stable_sort(front.begin(), front.end(), nearer);
    std::stable_sort(back.begin(), back.end(), nearer);
    return true;
}

// A listed relation adds 2 and not being an NPC adds 1, so the relation always outweighs the type:
// the companion of a listed owner (3) beats an unlisted player (2). For a companion, charId is the
// owner's.
int32_t GetTargetPriority(const TargetCandidate& candidate, uint32_t charId)
{
    const bool npc = (candidate.nFlags & kNpcFlag) != 0;
    const bool listed = g_pSocialitySpec && (g_pSocialitySpec->HasRelation(charId, kRelationListed) ||
                                             g_pSocialitySpec->HasRelation(charId, kRelationMarked));
    if (listed)
        return npc ? 3 : 4;
    return npc ? 1 : 2;
}

uint64_t PickNextTarget()
{
    // nPkMode comes from this data, and without it nothing is picked, not even in an arena.
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!own)
        return 0;
    Candidates front, back;
    if (!CollectNearbyTargets(front, back, kPlayerFlag | kNpcFlag, true, kTargetRange))
        return 0;
    // There is no fallback to monsters here: without an enemy in range the result is 0.
    if (InArena()) {
        const TargetCandidate* enemy = BestOfBoth(front, back, ArenaEnemyFilter);
        return enemy ? enemy->nServerId : 0;
    }
    // An nPkMode outside 0 to 3 leaves the span empty, so the loop finds nothing and only monsters
    // can be picked.
    std::span<const Filter> filters;
    switch (own->nPkMode) {
    case 0:
        filters = kMode0;
        break;
    case 1:
        filters = kMode1;
        break;
    case 2:
        filters = kMode2;
        break;
    case 3:
        filters = kMode3;
        break;
    default:
        break;
    }
    for (Filter filter : filters)
        if (const TargetCandidate* found = BestOfBoth(front, back, filter))
            return found->nServerId;
    // The whole front list goes before the back one: a monster 1800 away in front is taken over
    // one 100 away behind.
    const TargetCandidate* monster = FirstOf(front, LivingMonsterFilter);
    if (!monster)
        monster = FirstOf(back, LivingMonsterFilter);
    return monster ? monster->nServerId : 0;
}

uint64_t FindNearbyNpcByKind(uint32_t kind)
{
    Candidates front, back;
    if (!CollectNearbyTargets(front, back, kNpcFlag, false, kTargetRange))
        return 0;
    // A Filter is a bare function pointer and cannot carry the kind, so it travels through this
    // global. It must be set before both FirstOf calls, and only one such search may run at a
    // time.
    g_nAskedKind = kind;
    const TargetCandidate* inFront = FirstOf(front, AskedKindFilter);
    const TargetCandidate* behind = FirstOf(back, AskedKindFilter);
    g_nAskedKind = 0;
    const TargetCandidate* found = inFront ? inFront : behind;
    // Only for kind 1 does distance beat direction: with one at 800 in front and one at 300
    // behind, kind 1 yields the one behind and other kinds the one in front.
    if (kind == 1 && inFront && behind && behind->fDistance < inFront->fDistance)
        found = behind;
    return found ? found->nServerId : 0;
}

uint64_t FindNearbyActiveModelByName(const char* name)
{
    Candidates front, back;
    if (!name || !g_pServerObjectMgr || !CollectNearbyTargets(front, back, kModelFlag, false, kModelRange))
        return 0;
    // The front list is searched first, each from the nearest. A model with the right name that is
    // not available is passed over, and the search goes on to the next one of that name.
    for (const Candidates* list : {&front, &back})
        for (const TargetCandidate& c : *list) {
            const ActiveModelEntry* entry = g_pServerObjectMgr->FindActiveModelEntry(c.nServerId);
            if (!entry || !entry->pData)
                continue;
            // The name may fill its 32 bytes without a terminator.
            const char* modelName = GetActiveModelName(entry->pData);
            if (std::string_view(modelName, strnlen(modelName, kModelNameSize)) == name &&
                IsActiveModelAvailable(c.nServerId))
                return c.nServerId;
        }
    return 0;
}
