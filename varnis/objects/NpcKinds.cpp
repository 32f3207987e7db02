// The NPC kinds: quest markers and talk, monster death, fighters that face
// the player, the owner rule of owned fighters, guild buildings and the
// partners' mood effect.
#include "NpcKinds.h"

#include <cmath>

#include "ClientNotify.h"
#include "EngineInterfaces.h"
#include "InlMsg.h"
#include "FakeShadow.h"
#include "GameBase.h"
#include "MoveCommand.h"
#include "NpcComponents.h"
#include "ServerObjectMgr.h"
#include "ServerObjectMgrTables.h"
#include "ServerPlayer.h"
#include "ServerUtilities.h"
#include "WorldRecords.h"
#include "iltserver.h"

namespace {

// The main player talks from closer than this; from farther it walks up.
constexpr float kTalkDistance = 400.0f;

// Height counts too, so an NPC straight above the player is as far away as its height difference.
float Distance(const LTVector& a, const LTVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void RequestTalk(uint64_t npcId)
{
    // Without a bound hook the request is dropped silently, so callers need no test of their own.
    if (const auto talk = GetNpcSpecHooks().pRequestTalk)
        talk(npcId);
}

CGameObjectBase* MainPlayerObject()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
}

} // namespace

const char* GetQuestMarkerEffect(int32_t marker)
{
    static const char* const kEffects[6] = {nullptr,          "SilverExclamation", "SilverQuestion",
                                            "SilverExclamation_blue", "GoldExclamation", "GoldQuestion"};
    // Null stands both for marker 0 and for values outside the table, so a caller needs one test
    // to know there is no effect to play or stop.
    return marker >= 0 && marker < 6 ? kEffects[marker] : nullptr;
}

// --- talking NPCs ---------------------------------------------------------------------

int32_t CNpcNormal::OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
{
    // Message 102 is fully handled here and does not reach CNpc; the other messages pass through
    // unchanged.
    if (messageId == 102)
        return OnTalk();
    return CNpc::OnObjectMessageId(messageId, sender, message);
}

int32_t CNpcNormal::OnTalk()
{
    CGameObjectBase* player = MainPlayerObject();
    // With no player object there is no distance to measure, so the request goes out directly.
    if (!player) {
        RequestTalk(m_nObjectId);
        return 1;
    }
    LTVector own, at;
    GetPosition(own);
    player->GetPosition(at);
    // At 300 along x and 200 along z the distance is about 361 and the talk is requested; at 300
    // and 300 it is about 424 and the player is sent walking. Exactly 400 also walks.
    if (Distance(own, at) < kTalkDistance)
        RequestTalk(m_nObjectId);
    else if (auto* server = dynamic_cast<CServerPlayer*>(player))
        server->WalkToObject(m_nObjectId, own, uint32_t(kTalkDistance));
    const NpcInfoEntry* data = GetNpcData();
    // The turn depends only on the record's flag, not on the distance, so the NPC may face a
    // player who is still on the way.
    if (data && data->byFlag2 != 0)
        FaceObject(player);
    return 1;
}

int32_t CNpcNormal::RefreshFromData()
{
    RefreshComponent();
    // The component is refreshed first, so a marker effect starts on the refreshed look. The byte
    // is read as signed: 255 becomes -1, which has no effect name.
    if (const NpcInfoEntry* data = GetNpcData())
        SetQuestMarker(int8_t(data->byFlag1));
    return 1;
}

int32_t CNpcNormal::SetQuestMarker(int32_t marker)
{
    // An unchanged marker ends here, so repeated refreshes neither restart the effect nor send the
    // arrow message again.
    if (marker == m_nQuestMarker)
        return 0;
    const int32_t old = m_nQuestMarker;
    m_nQuestMarker = marker;
    // The old effect is looked up from the saved value and stopped before the new one starts.
    // Going from 4 to 5 stops GoldExclamation, plays GoldQuestion and then sends the arrow with
    // the NPC's position.
    if (const char* effect = GetQuestMarkerEffect(old))
        SendObjectFxMessage(effect, m_hObject, nullptr, 1);
    if (const char* effect = GetQuestMarkerEffect(marker))
        PlayClientFXSimple(effect, m_hObject, nullptr, 3);
    if (marker >= 0 && marker <= 4) {
        // Markers 0 to 4 take the arrow away; 5 is the one value that sets it.
        CClientNotify(INLMSG_DELARROW).U64(m_nObjectId).Send(MESSAGE_GUARANTEED);
    } else if (marker == 5) {
        LTVector position;
        GetPosition(position);
        CClientNotify(INLMSG_S2C_ADDARROW).U64(m_nObjectId).Vector(position).Send(MESSAGE_GUARANTEED);
    }
    return 1;
}

// --- monsters --------------------------------------------------------------------------------

uint32_t CNpcMonster::OnObjectUpdate()
{
    FetchUpdateParts();
    UpdateComponent();
    UpdateMotion();
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, 0.06f);
    return 1;
}

int32_t CNpcMonster::PlayStateAnimation(int32_t state)
{
    // Death goes through OnDeathSequence in place of the plain state animation, so both this path
    // and a refresh without hit points share the same steps.
    if (state == kNpcStateDead) {
        OnDeathSequence();
        return 1;
    }
    return CNpc::PlayStateAnimation(state);
}

int32_t CNpcMonster::RefreshFromData()
{
    RefreshComponent();
    bool first = false;
    // Standing serves as the mark of a monster not refreshed before. Moving it to idle makes later
    // calls count as updates, and the local flag remembers which case this call is.
    if (m_nState == kNpcStateStand) {
        m_nState = kNpcStateIdle;
        first = true;
    }
    const NpcInfoEntry* data = GetNpcData();
    if (!data)
        return 0;
    // The state test keeps a dead monster from dying again on each refresh. The hit points are
    // compared as signed, so a stored 4294967295 reads as -1 and counts as dead.
    if (m_nState == kNpcStateDead || int32_t(data->nHp) >= 1)
        return 1;
    if (IsSelectedTarget())
        if (CGameObjectBase* player = MainPlayerObject()) {
            // The main player stops attacking what just died.
            CMoveCommand command;
            command.Clear();
            command.m_Flags = 4;
            command.SetMoveType(kMoveAutoPath);
            // The command starts from where the player stands now, so it does not pull the player
            // elsewhere.
            player->GetPosition(command.m_StartPosition);
            player->ApplyMoveCommand(command);
        }
    if (first) {
        // Arrived without hit points: it lies dead at once.
        AnimationKeyRecord key;
        if (MakeAnimationKey(key, "dead", true, m_hObject))
            PlayKey(&key, 0);
    } else {
        // A monster already shown as living plays its death in full instead of appearing as a
        // body.
        OnDeathSequence();
    }
    // Set after either branch, so the next refresh returns at the state test above.
    m_nState = kNpcStateDead;
    return 1;
}

int32_t CNpcFight::OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
{
    if (messageId != 102)
        return CNpcMonster::OnObjectMessageId(messageId, sender, message);
    // Fighters send the request at any distance, without the walk that CNpcNormal orders.
    RequestTalk(m_nObjectId);
    FaceObject(MainPlayerObject());
    return 1;
}

// --- owned fighters ----------------------------------------------------------------------------

bool CNpcGF::IsOwnerInvolved(uint32_t attackerIdLow, uint32_t attackerIdHigh)
{
    if (!g_pServerObjectMgr)
        return false;
    // An attacking NPC is replaced by its owner, so a summoned creature's hits count as its
    // master's. If NPC 900 belongs to player 12 and 12 is the main player, the answer is true; it
    // is also true when this NPC itself belongs to 12.
    uint64_t attacker = uint64_t(attackerIdLow) | (uint64_t(attackerIdHigh) << 32);
    if (NpcEntry* entry = g_pServerObjectMgr->FindNpcEntry(attacker); entry && entry->pObject)
        attacker = entry->pObject->GetOwnerId();
    const uint32_t own = g_pServerObjectMgr->GetPlayerId();
    // The player id is held in 32 bits here, so both sides are compared by their low words.
    return uint32_t(attacker) == own || uint32_t(GetOwnerId()) == own;
}

int32_t CNpcGF::ShowOwnedDamage(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount, uint32_t style)
{
    // Zero and negative amounts stop before the cast to unsigned, which would turn -1 into a huge
    // number. From here on the answer is 1 even if the number is not shown to this player.
    if (amount <= 0)
        return 0;
    if (IsOwnerInvolved(attackerIdLow, attackerIdHigh))
        ShowCombatNumber(uint32_t(amount), style);
    return 1;
}

int32_t CNpcGF::OnDamageFlag1(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                              const DamageRecord* damage)
{
    // The reaction runs before the amount is tested, so a hit of zero still gets it although no
    // number appears.
    OnHitReaction(attackerIdLow, attackerIdHigh, amount, damage);
    return ShowOwnedDamage(attackerIdLow, attackerIdHigh, amount, 2);
}

int32_t CNpcGF::OnDamageFlag2(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                              const DamageRecord* damage)
{
    OnHitReaction(attackerIdLow, attackerIdHigh, amount, damage);
    return ShowOwnedDamage(attackerIdLow, attackerIdHigh, amount, 7);
}

int32_t CNpcGF::OnDamageFlag4(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount, const DamageRecord*)
{
    // Unlike the two handlers above, this one shows the number without a hit reaction.
    return ShowOwnedDamage(attackerIdLow, attackerIdHigh, amount, 3);
}

void CNpcGF::PlayOwnedReaction(uint32_t attackerIdLow, uint32_t attackerIdHigh, const char* name)
{
    if (IsOwnerInvolved(attackerIdLow, attackerIdHigh))
        PlayClientFXSimple(name, m_hObject, nullptr, 0);
}

void CNpcGF::OnDodge(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    PlayOwnedReaction(attackerIdLow, attackerIdHigh, "2shanbi");
}

void CNpcGF::OnNoEffect(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    PlayOwnedReaction(attackerIdLow, attackerIdHigh, "2wuxiao");
}

void CNpcGF::OnMiss(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    PlayOwnedReaction(attackerIdLow, attackerIdHigh, "2weimingzhong");
}

void CNpcGF::OnNoAction(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    PlayOwnedReaction(attackerIdLow, attackerIdHigh, "1NoneAct");
}

// --- guild buildings ---------------------------------------------------------------------------

CNpcGuildBuild::CNpcGuildBuild()
{
    m_pBuilding = new CGBNpcComponent();
    // The base holds this pointer as its current component while this class keeps ownership
    // through m_pBuilding.
    SetComponent(m_pBuilding);
}

CNpcGuildBuild::~CNpcGuildBuild()
{
    // The base lets go of the current component after this part is gone.
    if (m_pComponent == m_pBuilding) {
        // Lets the component drop its children and effect while it still exists; the null that
        // follows keeps the base destructor from reaching a deleted object.
        m_pBuilding->NotifyOwnerChanged();
        m_pComponent = nullptr;
    }
    // Deleted even when another component has become current, since m_pBuilding is owned here.
    delete m_pBuilding;
    m_pBuilding = nullptr;
}

uint32_t CNpcGuildBuild::OnObjectInitialUpdate(float)
{
    // Attaching waits for the initial update instead of happening in the constructor, which only
    // creates the component and makes it current.
    m_pBuilding->Attach(this);
    return 1;
}

// --- partners ------------------------------------------------------------------------------------

void CNpcPartner::SetVisible(bool visible)
{
    CNpc::SetVisible(visible);
    if (visible)
        RefreshPartnerEffect();
}

LTRESULT CNpcPartner::SetShadow(bool shadow)
{
    SetFakeShadow(m_hObject, shadow, m_bShadowEffectOn, 1);
    // Calls CGameObjectBase by name, so CNpc's own SetShadow does not run for partners.
    return CGameObjectBase::SetShadow(shadow);
}

int32_t CNpcPartner::OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
{
    // CNpc handles the message first, so the effect is worked out after its changes; its result is
    // returned untouched.
    const int32_t result = CNpc::OnObjectMessageId(messageId, sender, message);
    if (messageId == 104)
        RefreshPartnerEffect();
    return result;
}

int32_t CNpcPartner::RefreshPartnerEffect()
{
    int32_t mood = 0;
    int32_t badState = 0;
    const auto hook = GetNpcSpecHooks().pGetPartnerState;
    // No hook or no partner record answers 0 and leaves the present effect as it is. Only a found
    // record whose mood has no effect name stops it.
    if (!hook || !hook(GetOwnerId(), mood, badState))
        return 0;
    if (const char* name = GetPartnerMoodEffectName(mood, badState)) {
        SetPartnerEffect(m_hObject, name);
    } else if (!m_PartnerEffect.empty()) {
        SendObjectFxMessage(m_PartnerEffect.c_str(), m_hObject, nullptr, 1);
        m_PartnerEffect.clear();
    }
    return 1;
}

void CNpcPartner::SetPartnerEffect(HOBJECT object, const char* name)
{
    const std::string next = name ? name : "";
    // The same name again changes nothing, so frequent refreshes do not restart a running effect.
    if (next == m_PartnerEffect)
        return;
    if (!m_PartnerEffect.empty())
        SendObjectFxMessage(m_PartnerEffect.c_str(), object, nullptr, 1);
    PlayClientFXSimple(next.c_str(), object, nullptr, 1);
    // The name is remembered because the next change or stop must name the effect it ends.
    m_PartnerEffect = next;
}
