/*
 * Runs automatic battle one frame at a time: Update first offers the frame to the pick-up step,
 * and only when no item is being fetched does the fight step choose a monster and cast the next
 * skill of the rotation. Both searches look inside a circle round the point where Start ran and
 * park whatever fails the path test for a few seconds. A successful cast sets m_bWaiting, which
 * holds back further rotation casts until SetCastState or a timeout clears it. SetSetting has to
 * come before Start, because a new object has radius 0 and every option off.
 */
#include "AssistBattle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <DataRecords.h>

#include "CharData.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "DataTemplate.h"
#include "DlgSpell.h"
#include "DlgTarget.h"
#include "DlgTrumpShortcutBar.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDSystem.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvNumbers.h"
#include "MiscSpec.h"
#include "MissionManage.h"
#include "MouseInput.h"
#include "NpcSpec.h"
#include "PlayerController.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "UserProfile.h"
#include "DlgMiddlePromptState.h"
#include "iltclient.h"

namespace {

// Engine message groups of the server-side player: walk to a dropped item
// and pick it up ({21, id}; {21, 0} stops), and its automatic-battle flag.
constexpr uint32_t kBattlePickGroup = 21;
constexpr uint32_t kBattleFlagGroup = 22;

// Matters only for a slot whose byAllAlong is 0; the defaults set byAllAlong to 1, so this
// interval is idle until that flag is cleared.
constexpr int32_t kBattleDefaultInterval = 10;
// Least time in seconds between a cast, automatic or manual, and the next fight step that may pick
// a target or cast.
constexpr float kBattleActionGap = 1.0f;
// A cast is waited for 10 s plus one second per 300 units moved since.
constexpr float kBattleBusySeconds = 10.0f;
constexpr float kBattleBusyPerUnit = 0.0033333334f;
constexpr uint32_t kBattleMaxCooldownMs = 2000;
constexpr float kBattleTimerEpsilon = 0.00001f;
constexpr uint32_t kBattleRepairToolType = 59;
constexpr float kBattleRepairBelow = 0.3f;

float BattleNow()
{
    return GetHUDSystem() ? GetHUDSystem()->GetTime() : 0.0f;
}

LTVector BattlePlayerPos()
{
    CPlayerController* player = CPlayerController::GetInstance();
    return player ? player->GetPosition() : LTVector(0, 0, 0);
}

// Fills 'out' only when it returns true; callers must not read the position otherwise.
bool BattleObjectPos(HOBJECT object, LTVector& out)
{
    return object && g_pLTClient && g_pLTClient->GetObjectPos(object, &out) == LT_OK;
}

float BattleDistance(const LTVector& a, const LTVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Without g_pMiscSpec nothing counts as reachable, so both searches come back empty and OnAttacked
// keeps the old target.
bool BattleTestPath(const LTVector& from, const LTVector& to)
{
    return g_pMiscSpec && g_pMiscSpec->TestPath(from, to);
}

void BattleEndCast()
{
    if (g_pMiscSpec)
        g_pMiscSpec->CancelPlayerCast(1);
}

// 'wide' chooses the payload size: the pick-up group carries a 64-bit item id, even for the stop
// value 0, and the flag group a 32-bit value. The width is part of the message layout and must
// stay fixed per group.
void BattleSend(uint32_t group, uint64_t value, bool wide)
{
    CShellMessage message(group, g_pLTClient);
    if (wide)
        message.U64(value);
    else
        message.U32(uint32_t(value));
    message.ToServer(0);
}

// The fallback is assigned again after a failed read, so the result does not depend on what
// GetSetting left in 'out'.
void BattleProfileInt(UserProfile& profile, const char* key, int fallback, int& out)
{
    out = fallback;
    if (!profile.GetSetting(key, out))
        out = fallback;
}

// Bounded by the array size, so a key that fills its array without a terminating zero is still
// read correctly.
std::string BattleKey(const char* key, size_t size)
{
    return std::string(key, strnlen(key, size));
}

} // namespace

// Unlisted types share the bit 32, and the six bits add up to 63, which is kAllPickupBits. A
// filter of 59 (63 - 4), for example, leaves out type 1 alone.
uint32_t GetPickupFilterBit(uint32_t itemType)
{
    switch (itemType) {
    case 16: return 1;
    case 2:
    case 60: return 2;
    case 1: return 4;
    case 11: return 8;
    case 20: return 16;
    default: return 32;
    }
}

CAssistBattle::CAssistBattle() : m_vCentre(0, 0, 0), m_vCastPos(0, 0, 0)
{
    std::memset(static_cast<void*>(&m_Setting), 0, sizeof(m_Setting));
}

void CAssistBattle::GetDefaultSettings(AssistBattleSetting& out)
{
    // Clears the stamp and the reserved byte as well, which matters because the structure is sent
    // as a raw image.
    std::memset(static_cast<void*>(&out), 0, sizeof(out));
    out.nRadius = AssistBattleSetting::kDefaultRadius;
    out.byAutoTrump = 1;
    out.byFirstXpSpell = 1;
    out.byAutoRepair = 0;
    out.byPickUp = 1;
    out.nPickupFilter = AssistBattleSetting::kAllPickupBits;
    // Without character data the second slot stays empty (-1), so the defaults should be taken
    // once the player's data is there.
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    out.nSpellNode[0] = 1;
    if (!data) {
        out.nSpellNode[1] = -1;
    } else {
        const uint32_t profession = data->nRace;
        out.nSpellNode[1] = profession >= 1 && profession <= 3 ? 5046 : 5047;
    }
    out.nSpellNode[2] = -1;
    for (size_t i = 0; i < AssistBattleSetting::kSlots; ++i) {
        out.nFrequency[i] = kBattleDefaultInterval;
        out.byAllAlong[i] = 1;
    }
}

// The defaults are worked out first, since they supply the value of each missing key. Each slot
// has its own keys, numbered 0 to 2, such as AssistBattleFrequency2. 'value' is scratch that every
// read overwrites.
void CAssistBattle::LoadSettings(UserProfile& profile, AssistBattleSetting& out)
{
    AssistBattleSetting defaults;
    GetDefaultSettings(defaults);
    std::memset(static_cast<void*>(&out), 0, sizeof(out));
    char key[64];
    int value = 0;
    for (size_t i = 0; i < AssistBattleSetting::kSlots; ++i) {
        std::snprintf(key, sizeof(key), "AssistBattleSpellPOS%d", int(i));
        BattleProfileInt(profile, key, defaults.nSpellNode[i], value);
        out.nSpellNode[i] = value;
        std::snprintf(key, sizeof(key), "AssistBattleFrequency%d", int(i));
        BattleProfileInt(profile, key, defaults.nFrequency[i], value);
        out.nFrequency[i] = value;
        std::snprintf(key, sizeof(key), "AssistBattleAlong%d", int(i));
        BattleProfileInt(profile, key, defaults.byAllAlong[i], value);
        out.byAllAlong[i] = value != 0;
    }
    BattleProfileInt(profile, "AssistBattleRadius", int(defaults.nRadius), value);
    out.nRadius = uint32_t(value);
    BattleProfileInt(profile, "AssistBattleTrump", defaults.byAutoTrump, value);
    out.byAutoTrump = value != 0;
    BattleProfileInt(profile, "AssistBattlePickUp", defaults.byPickUp, value);
    out.byPickUp = value != 0;
    BattleProfileInt(profile, "AssistBattleFirstXPSpell", defaults.byFirstXpSpell, value);
    out.byFirstXpSpell = value != 0;
    BattleProfileInt(profile, "AssistBattleRepair", defaults.byAutoRepair, value);
    out.byAutoRepair = value != 0;
    BattleProfileInt(profile, "AssistBattlePickupFilter", int(defaults.nPickupFilter), value);
    out.nPickupFilter = uint32_t(value);
}

// The key strings must stay identical to those in LoadSettings, or a saved value would silently
// come back as its default. The stamp is not stored.
void CAssistBattle::SaveSettings(UserProfile& profile) const
{
    char key[64];
    for (size_t i = 0; i < AssistBattleSetting::kSlots; ++i) {
        std::snprintf(key, sizeof(key), "AssistBattleSpellPOS%d", int(i));
        profile.SetSetting(key, m_Setting.nSpellNode[i]);
        std::snprintf(key, sizeof(key), "AssistBattleFrequency%d", int(i));
        profile.SetSetting(key, m_Setting.nFrequency[i]);
        std::snprintf(key, sizeof(key), "AssistBattleAlong%d", int(i));
        profile.SetSetting(key, m_Setting.byAllAlong[i] != 0);
    }
    profile.SetSetting("AssistBattleRadius", int(m_Setting.nRadius));
    profile.SetSetting("AssistBattleTrump", m_Setting.byAutoTrump != 0);
    profile.SetSetting("AssistBattlePickUp", m_Setting.byPickUp != 0);
    profile.SetSetting("AssistBattleFirstXPSpell", m_Setting.byFirstXpSpell != 0);
    profile.SetSetting("AssistBattleRepair", m_Setting.byAutoRepair != 0);
    profile.SetSetting("AssistBattlePickupFilter", int(m_Setting.nPickupFilter));
    profile.Save();
}

void CAssistBattle::Start()
{
    m_nPickTarget = 0;
    m_bWaiting = false;
    // The centre is taken once and does not follow the player. It must be set before the selected
    // target is tested below, because PassesMonsterTest measures the radius from it.
    m_vCentre = BattlePlayerPos();
    m_vCastPos = m_vCentre;
    const uint64_t selected = g_pMiscSpec ? g_pMiscSpec->GetSelectedTargetId() : 0;
    // A monster the player had already selected is kept as the first target if it qualifies; with
    // 0 the first fight step searches for one.
    m_nTargetMonster = selected != 0 && PassesMonsterTest(selected) ? selected : 0;
    std::fill(std::begin(m_fLastCast), std::end(m_fLastCast), 0.0f);
    if (g_pDlgMiddlePromptState)
        g_pDlgMiddlePromptState->SetAutoFight(1);
    m_FailedItems.clear();
    m_FailedMonsters.clear();
    BattleSend(kBattleFlagGroup, 1, false);
    if (CPlayerController* player = CPlayerController::GetInstance())
        player->StopMove();
    BattleEndCast();
}

void CAssistBattle::Stop()
{
    m_nTargetMonster = 0;
    m_nPickTarget = 0;
    m_fPickTimer = 0.0f;
    std::fill(std::begin(m_fLastCast), std::end(m_fLastCast), 0.0f);
    // Forgetting the blacklist here lets items refused in this run be tried again in the next one;
    // Start does not clear it.
    m_Blacklist.clear();
    m_FailedItems.clear();
    m_FailedMonsters.clear();
    BattleSend(kBattlePickGroup, 0, true);
    BattleSend(kBattleFlagGroup, 0, false);
    if (g_pDlgMiddlePromptState)
        g_pDlgMiddlePromptState->SetAutoFight(0);
    BattleEndCast();
}

// While an item is being fetched the whole fight step is skipped, including the activation of the
// XP state.
void CAssistBattle::Update()
{
    if (PickUpStep())
        return;
    FightStep(BattleNow());
}

// Books a manual cast as the last action, so the rotation waits for it too. The slots' own
// intervals and the rotation position stay as they were.
void CAssistBattle::CastManual(int32_t spellId)
{
    if (spellId > 0 && CastSpell(uint32_t(spellId))) {
        m_fLastAction = BattleNow();
        m_bWaiting = true;
    }
}

// Switches to the attacker even if the current target is still alive, and without the radius and
// kind tests. If the attacker has no living NPC data, the next fight step replaces it through
// SearchMonster.
void CAssistBattle::OnAttacked(uint64_t attackerId)
{
    HOBJECT object = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(attackerId) : nullptr;
    LTVector position;
    if (BattleObjectPos(object, position) && BattleTestPath(BattlePlayerPos(), position))
        m_nTargetMonster = attackerId;
}

void CAssistBattle::OnPickResult(uint64_t itemId, uint32_t result)
{
    const SceneItemEntry* entry = g_pServerObjectMgr ? g_pServerObjectMgr->FindSceneItemEntry(itemId) : nullptr;
    const std::string key = entry && entry->pData ? BattleKey(entry->pData->szGuid, sizeof(entry->pData->szGuid))
                                                  : std::string();
    // Handled before the target check, so it applies to any item. The target is kept, and the
    // zeroed timer makes the next PickUpStep send the request again at once instead of after the
    // retry period.
    if (result == kPickTooFar) {
        Unblacklist(key);
        m_fPickTimer = 0.0f;
        return;
    }
    // A late answer about an earlier item must not cancel the current one.
    if (itemId != m_nPickTarget)
        return;
    // Any other result ends the attempt. If the item's entry still exists, its key is blacklisted
    // so that SearchItem does not choose the same item again straight away.
    if (!key.empty() && !IsBlacklisted(key))
        m_Blacklist.push_back(key);
    m_nPickTarget = 0;
}

void CAssistBattle::Unblacklist(const std::string& key)
{
    m_Blacklist.erase(std::remove(m_Blacklist.begin(), m_Blacklist.end(), key), m_Blacklist.end());
}

bool CAssistBattle::IsBlacklisted(const std::string& key) const
{
    return std::find(m_Blacklist.begin(), m_Blacklist.end(), key) != m_Blacklist.end();
}

// Returns true while an item is targeted, which keeps Update from fighting. If the targeted item's
// object or entry has gone, the target is dropped and a new search runs in the same call.
bool CAssistBattle::PickUpStep()
{
    if (!m_Setting.byPickUp)
        return false;
    if (m_nPickTarget != 0) {
        HOBJECT object = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(m_nPickTarget) : nullptr;
        const SceneItemEntry* entry =
            g_pServerObjectMgr ? g_pServerObjectMgr->FindSceneItemEntry(m_nPickTarget) : nullptr;
        if (object && entry) {
            const std::string key =
                entry->pData ? BattleKey(entry->pData->szGuid, sizeof(entry->pData->szGuid)) : std::string();
            // The timer is near zero only for a new target, after a "too far" result or when the
            // retry period has run out, so the request goes out once per period and not every
            // frame.
            if (m_fPickTimer <= kBattleTimerEpsilon && !IsBlacklisted(key))
                BattleSend(kBattlePickGroup, m_nPickTarget, true);
            m_fPickTimer += g_pLTClient ? g_pLTClient->GetFrameTime() : 0.0f;
            if (m_fPickTimer >= kRetrySeconds)
                m_fPickTimer = 0.0f;
            return true;
        }
        m_nPickTarget = 0;
    }
    const uint64_t found = SearchItem(BattleNow());
    if (found != 0) {
        if (HOBJECT object = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(found) : nullptr)
            HandleObjectClick(object);
        // The item is looked up again after the click and becomes the target only if its data is
        // still there. The first request then goes out on the next Update.
        if (g_pServerObjectMgr && g_pServerObjectMgr->GetSceneItemData(found)) {
            m_fPickTimer = 0.0f;
            m_nPickTarget = found;
        }
    }
    return m_nPickTarget != 0;
}

// True only if at least one quest goal names the item and none of those goals is still running. An
// item no quest asks for gives false and is picked up normally; with one finished and one running
// goal it is false too.
bool CAssistBattle::IsQuestItemDone(uint32_t templateId) const
{
    std::vector<QuestEntry>* quests = g_pMissionManage ? g_pMissionManage->GetQuestList() : nullptr;
    if (!quests)
        return false;
    bool needed = false;
    bool allDone = true;
    for (const QuestEntry& quest : *quests)
        for (const QuestCheckProgress& check : quest.stChecks) {
            // Only goals of kinds 2 and 21 have their target id compared with the item template.
            const uint32_t kind = check.nGoalType;
            if ((kind != 2 && kind != 21) || check.nTargetId != templateId)
                continue;
            needed = true;
            if (quest.nState == 0 && check.nGoalState == QuestCheckProgress::kGoalRunning)
                allDone = false;
        }
    return needed && allDone;
}

uint64_t CAssistBattle::SearchItem(float now)
{
    if (!g_pClientObjectRegistry || !g_pServerObjectMgr)
        return 0;
    const float radius = float(m_Setting.nRadius);
    // Items must lie within one radius of the centre, but the nearest is judged from the player.
    // Three radii (4500 for the default 1500) cover every item in the circle as long as the player
    // is within two radii of the centre.
    float best = 3.0f * radius;
    const LTVector player = BattlePlayerPos();
    g_pClientObjectRegistry->CollectByFlags(m_Entries, CClientObjectRegistry::kDroppedItem);
    uint64_t result = 0;
    for (const CClientObjectRegistry::Entry& item : m_Entries) {
        LTVector position;
        if (!BattleObjectPos(item.hObject, position) || BattleDistance(position, m_vCentre) > radius)
            continue;
        if (!g_pServerObjectMgr->CanPickUpSceneItem(item.nServerId))
            continue;
        const SceneItemEntry* entry = g_pServerObjectMgr->FindSceneItemEntry(item.nServerId);
        if (!entry || !entry->pData)
            continue;
        const uint32_t templateId = entry->pData->nTemplateId;
        if (IsQuestItemDone(templateId))
            continue;
        const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
        // An item without a template cannot be filtered by type and passes.
        if (data && (m_Setting.nPickupFilter & GetPickupFilterBit(uint32_t(data->nItemType))) == 0)
            continue;
        const std::string key = BattleKey(entry->pData->szGuid, sizeof(entry->pData->szGuid));
        if (key.empty() || IsBlacklisted(key))
            continue;
        // An item that failed the path test at time 100 is passed over up to 103, then forgotten
        // here and tested afresh.
        auto failed = m_FailedItems.find(key);
        if (failed != m_FailedItems.end()) {
            if (now - failed->second <= kRetrySeconds)
                continue;
            m_FailedItems.erase(failed);
        }
        // Comes after all the other checks, so a path is tested only for items worth fetching, and
        // an unreachable one is not tested again in every frame.
        if (!BattleTestPath(player, position)) {
            m_FailedItems[key] = now;
            if (g_pLTClient)
                g_pLTClient->PrintToConsole("%s", "TestPathItem FALSE\n");
            continue;
        }
        const float distance = BattleDistance(player, position);
        if (distance <= best) {
            result = item.nServerId;
            best = distance;
        }
    }
    return result;
}

// The radius is measured from the starting point, not from the player. Only living NPCs of kinds
// 3, 4 and 5 qualify, and an owner state of -1 rules a monster out; without g_pNpcSpec that last
// check is passed over.
bool CAssistBattle::PassesMonsterTest(uint64_t id) const
{
    const CClientObjectRegistry::Entry* entry =
        g_pClientObjectRegistry ? g_pClientObjectRegistry->FindEntry(id) : nullptr;
    LTVector position;
    if (!entry || !(entry->nFlags & CClientObjectRegistry::kNpc) || !BattleObjectPos(entry->hObject, position))
        return false;
    if (BattleDistance(position, m_vCentre) > float(m_Setting.nRadius))
        return false;
    const NpcInfoEntry* npc = g_pServerObjectMgr ? g_pServerObjectMgr->GetNpcData(id) : nullptr;
    if (!npc)
        return false;
    const uint8_t kind = npc->byKind;
    if ((kind != 3 && kind != 4 && kind != 5) || npc->nHp == 0)
        return false;
    return !g_pNpcSpec || g_pNpcSpec->GetNpcOwnerState(id) != -1;
}

// Picks the qualifying, reachable monster nearest to the player. It refills m_Entries, the list
// SearchItem also uses, so neither search may be called from inside the other's loop.
uint64_t CAssistBattle::SearchMonster(float now)
{
    if (!g_pClientObjectRegistry)
        return 0;
    g_pClientObjectRegistry->CollectByFlags(m_Entries, CClientObjectRegistry::kNpc);
    const LTVector player = BattlePlayerPos();
    float best = 3.0f * float(m_Setting.nRadius);
    uint64_t result = 0;
    for (const CClientObjectRegistry::Entry& monster : m_Entries) {
        LTVector position;
        if (!PassesMonsterTest(monster.nServerId) || !BattleObjectPos(monster.hObject, position))
            continue;
        auto failed = m_FailedMonsters.find(monster.nServerId);
        if (failed != m_FailedMonsters.end()) {
            if (now - failed->second <= kRetrySeconds)
                continue;
            m_FailedMonsters.erase(failed);
        }
        if (!BattleTestPath(player, position)) {
            m_FailedMonsters[monster.nServerId] = now;
            continue;
        }
        const float distance = BattleDistance(player, position);
        if (distance < best) {
            result = monster.nServerId;
            best = distance;
        }
    }
    return result;
}

void CAssistBattle::FightStep(float now)
{
    // Stands before the action gap, so the XP state can be activated in the second after a cast as
    // well.
    DlgTrumpShortcutBar* bar = g_pDlgTrumpShortcutBar;
    if (m_Setting.byAutoTrump && bar && bar->IsXpReady())
        bar->ActivateXp();
    if (now - m_fLastAction < kBattleActionGap)
        return;

    const NpcInfoEntry* npc =
        m_nTargetMonster && g_pServerObjectMgr ? g_pServerObjectMgr->GetNpcData(m_nTargetMonster) : nullptr;
    // A living target is kept without testing the radius again, so a fight may leave the circle.
    // It is clicked again only when the target dialog shows something else.
    if (npc && npc->nHp > 0) {
        if (!g_pDlgTarget || g_pDlgTarget->GetTargetId() != m_nTargetMonster)
            if (HOBJECT object = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(m_nTargetMonster)
                                                         : nullptr)
                HandleObjectClick(object);
    } else {
        m_nTargetMonster = SearchMonster(now);
        if (HOBJECT object = m_nTargetMonster && g_pClientObjectRegistry
                                 ? g_pClientObjectRegistry->GetObject(m_nTargetMonster)
                                 : nullptr)
            HandleObjectClick(object);
    }
    if (m_nTargetMonster == 0)
        return;

    if (m_bWaiting) {
        // Distance is the straight line from the casting position, not the path walked. After 600
        // units the allowance is 600 / 300 = 2 s, so the cast is given up after 12 s instead of
        // 10.
        const float moved = BattleDistance(m_vCastPos, BattlePlayerPos());
        if ((now - m_fLastAction) - moved * kBattleBusyPerUnit > kBattleBusySeconds) {
            BattleEndCast();
            m_bWaiting = false;
        }
    }
    if (m_bWaiting)
        return;

    // If no XP skill can be cast, control falls through to the ordinary pass in the same frame.
    if (m_Setting.byFirstXpSpell && bar && bar->IsXpActive() && Rotation(now, true))
        return;
    Rotation(now, false);
}

// Tries each slot once, beginning at m_nNextSlot, and stops at the first cast that succeeds. With
// m_nNextSlot at 1 the order is 1, 2, 0; a cast from slot 2 makes the next call begin at (2 + 1) %
// 3 = 0.
bool CAssistBattle::Rotation(float now, bool xpOnly)
{
    DlgTrumpShortcutBar* bar = g_pDlgTrumpShortcutBar;
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    for (uint32_t k = 0; k < AssistBattleSetting::kSlots; ++k) {
        const uint32_t slot = (m_nNextSlot + k) % AssistBattleSetting::kSlots;
        CSkillSlotObject* object = g_pDlgSpell ? g_pDlgSpell->FindSpellSlot(m_Setting.nSpellNode[slot]) : nullptr;
        if (!object)
            continue;
        const uint32_t spellId = object->m_SkillId;
        const bool xp = bar && bar->IsEquippedTrumpXpSpell(spellId);
        // Each pass takes only its own kind: equipped XP skills are cast in the xpOnly pass and
        // skipped in the ordinary one.
        if (xp != xpOnly)
            continue;
        if (xp && !(bar && bar->IsXpActive()))
            continue;
        // With an interval of 10, a slot cast at time 50 is ready again only after 60. Slots set
        // to cast all along ignore the interval.
        if (!m_Setting.byAllAlong[slot] && !(now - m_fLastCast[slot] > float(m_Setting.nFrequency[slot])))
            continue;
        const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
        if (!spell || !data)
            continue;
        if (float(data->nMp) < spell->fConsumeMp)
            continue;
        // A negative item count is raised to 0 before the unsigned comparison, where it would
        // otherwise become a huge number and block the skill.
        if (spell->iConsumeItemId != 0 &&
            (!g_pItemDAO || g_pItemDAO->CountItemsByTemplate(CItemDAO::kContainerBag, spell->iConsumeItemId, 0) < uint32_t(std::max(spell->iConsumeItemCount, 0))))
            continue;
        // A skill with up to 2 s of cooldown left is still attempted; one with more gives its turn
        // to the next slot.
        if (g_pSpellSpec && g_pSpellSpec->GetCooldownRemaining(spellId) > kBattleMaxCooldownMs)
            continue;
        // A refused cast changes no rotation state, so the next slot is tried in the same call.
        if (!CastSpell(spellId))
            continue;
        m_fLastCast[slot] = now;
        m_fLastAction = now;
        m_bWaiting = true;
        m_vCastPos = BattlePlayerPos();
        m_nNextSlot = (slot + 1) % AssistBattleSetting::kSlots;
        return true;
    }
    return false;
}

// Adds up the repair cost of worn and bag items together, but acts only when a worn item is below
// 30 percent durability. It does not look at byAutoRepair; that is left to the caller.
void CAssistBattle::AutoRepair()
{
    if (!g_pItemDAO || !g_pDataTemplate)
        return;
    bool wornBroken = false;
    int64_t cost = 0;
    for (uint32_t container : {CItemDAO::kContainerEquip, CItemDAO::kContainerBag})
        for (const ITEM_INSTANCE& item : g_pItemDAO->GetContainer(container)) {
            const ItemTemplate* data = g_pDataTemplate->GetItemTemplate(item.nTemplateId);
            // Skips items without a maximum durability, which also keeps the divisions below from
            // dividing by zero.
            if (!data || data->iFray <= 0)
                continue;
            const float durability = GetItemDurability(item);
            const float ratio = durability / float(data->iFray);
            if (!(ratio < 1.0f))
                continue;
            if (container == CItemDAO::kContainerEquip && ratio < kBattleRepairBelow)
                wornBroken = true;
            // Cost is the missing share of iReuseB: with iFray 100, durability 25 and iReuseB 400
            // it is 75 * 400 / 100 = 300. Each damaged item counts at least 1, and the sum
            // saturates instead of overflowing.
            const int64_t part =
                SaturateCast<int64_t>((float(data->iFray) - durability) * float(data->iReuseB) / float(data->iFray));
            cost = SaturateAdd(cost, std::max<int64_t>(part, 1));
        }
    if (!wornBroken)
        return;
    const uint64_t need = uint64_t(cost);
    // One of the two currencies must cover the whole cost alone: for a cost of 300, 200 of each is
    // not enough.
    if (GetSilverTicketAmount() < need && GetSilverAmount() < need)
        return;
    if (const ITEM_INSTANCE* tool = g_pItemDAO->FindItemByType(CItemDAO::kContainerBag, kBattleRepairToolType))
        SendRepairItem(tool, 0);
}
