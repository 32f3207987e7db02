// The misc spec's target selection and visibility rules.
#include "MiscSpec.h"

#include "CharData.h"
#include "ClientNotify.h"
#include "Component.h"
#include "GuiModelSlots.h"
#include "InlMsg.h"
#include "LocalPlayer.h"
#include "NpcQuestMessages.h"
#include "ServerUtilities.h"
#include "SpecDispatcher.h"
#include "SpecClasses.h"
#include "SpecPointers.h"

namespace {

// The effect is started and stopped by this same name, so SelectTarget and ClearTarget must both
// use it.
constexpr const char* kSelectedEffect = "selected";
constexpr uint32_t kSelectedEffectFlags = 0x10001;
constexpr uint32_t kGuideCheckSelect = 25;
// The GUI model slot of the target window and how it shows a player.
constexpr int32_t kTargetModelSlot = 2;
// Only player models are given this mode; the NPC call takes the slot alone.
constexpr int32_t kTargetModelMode = 2;

// CHAR_DATA: the stall a character keeps open (nonzero while it is open).

// NPC kinds the visibility rules know: a player's companion and its partner.
constexpr int8_t kKindCompanion = 6;
constexpr int8_t kKindPartner = 14;

int8_t NpcKind(const NpcInfoEntry& record)
{
    // Made signed to match the kind constants, so a byte of 0xFF compares as -1.
    return int8_t(record.byKind);
}
uint64_t NpcOwner(const NpcInfoEntry& record)
{
    return record.nOwnerId;
}
uint32_t NpcTemplateId(const NpcInfoEntry& record)
{
    return record.nTemplateId;
}

bool HasOpenStall(const CHAR_DATA* data)
{
    // Missing character data counts as no stall, which lets callers pass a lookup result straight
    // in.
    return data && data->nStallOpen != 0;
}

CGameObjectBase* FindObject(uint64_t id)
{
    // A null result means either no such object or no object manager; a non-null one proves that
    // the manager exists.
    return g_pServerObjectMgr ? g_pServerObjectMgr->FindGameObject(id) : nullptr;
}

// Whether a game object may become the selected target.
bool MaySelect(uint64_t id, CGameObjectBase* object)
{
    // Takes the object the caller already looked up for this id, so a failed lookup can be passed
    // in and is refused here.
    if (!object || !g_pServerObjectMgr)
        return false;
    switch (object->GetObjectKind()) {
    case kObjectKindOtherPlayer:
        // An other player can be selected only once its character data is known; ShowTargetModel
        // builds a player's model from such data.
        return g_pServerObjectMgr->GetOtherPlayerCharData(id) != nullptr;
    case kObjectKindServerPlayer:
    case kObjectKindActiveModel:
        return true;
    case kObjectKindNpc:
        // A dead NPC is refused at the moment of selection. This check does not end a selection
        // made while the NPC was alive.
        return !g_pServerObjectMgr->IsNpcDead(id);
    default:
        // kObjectKindPlayer has no case above, so an object of that kind is refused here.
        return false;
    }
}

// A player object, its mount when it rides and its talisman.
void ShowPlayer(CPlayer* player, bool shown)
{
    // Table entries may have no object yet, so a null player is accepted and skipped.
    if (!player)
        return;
    player->SetVisible(shown ? 1 : 0);
    // The riding test comes first because GetMountOrSelf answers with the player itself when there
    // is no mount.
    if (player->IsRiding())
        if (CGameObjectBase* mount = player->GetMountOrSelf())
            mount->SetVisible(shown ? 1 : 0);
    if (CGameObjectBase* talisman = player->GetTalismanObject())
        talisman->SetVisible(shown ? 1 : 0);
}

// A player object and its mount (itself when it rides none).
void ShadowPlayer(CGameObjectBase* object, bool shadow)
{
    // The object must not be null; callers check that.
    object->SetShadow(shadow);
    CPlayer* player = dynamic_cast<CPlayer*>(object);
    // An object that is not a CPlayer stands in as its own mount and just gets the same setting
    // twice.
    CGameObjectBase* mount = player ? player->GetMountOrSelf() : object;
    if (mount)
        mount->SetShadow(shadow);
    // Runs for players whether the shadow is being turned on or off, after both settings have been
    // made.
    if (player)
        player->RemoveShadowEffect();
}

} // namespace

// ---- selection -----------------------------------------------------------------------------

int CMiscSpec::SelectTarget(uint64_t id)
{
    // Id 0 means no target, so callers can select and deselect through this one method.
    if (id == 0)
        return ClearTarget();
    // Selecting the current target again succeeds without restarting the effect or telling the
    // server a second time.
    if (id == m_SelectedTargetId)
        return 1;
    CGameObjectBase* object = FindObject(id);
    // Checked before anything changes: a refused id returns 0 and leaves the old target selected
    // with its effect.
    if (!MaySelect(id, object))
        return 0;
    // The old target may have left the world; then there is no handle to stop the effect on and
    // the step is skipped.
    if (m_SelectedTargetId != 0)
        if (CGameObjectBase* previous = FindObject(m_SelectedTargetId))
            SendObjectFxMessage(kSelectedEffect, previous->GetHandle(), nullptr, 1);
    PlayClientFXSimple(kSelectedEffect, object->GetHandle(), nullptr, kSelectedEffectFlags);
    // Set before the notices below, so a listener that asks for the selected target gets the new
    // one.
    m_SelectedTargetId = id;
    CClientNotify(INLMSG_OBJECT_SELECTD).U64(id).Send();
    ShowTargetModel(id);
    if (g_pGuideManage)
        g_pGuideManage->FireCheckPoints(kGuideCheckSelect, 0, 0);
    CharacterSelectTarget message(0, id);
    // The server is told last, after the local selection is complete, and the result of the send
    // is the method's result.
    return GetSpecDispatcher()->SendToGame(message);
}

int CMiscSpec::ClearTarget()
{
    // With nothing selected there is no notice and no message to the server, so repeated calls
    // cost nothing.
    if (m_SelectedTargetId == 0)
        return 1;
    if (CGameObjectBase* previous = FindObject(m_SelectedTargetId))
        SendObjectFxMessage(kSelectedEffect, previous->GetHandle(), nullptr, 1);
    // Reset before the notice, so listeners already see an empty selection. Both the notice and
    // the server message use id 0 for no target.
    m_SelectedTargetId = 0;
    CClientNotify(INLMSG_OBJECT_SELECTD).U64(0).Send();
    CharacterSelectTarget message(0, 0);
    return GetSpecDispatcher()->SendToGame(message);
}

void CMiscSpec::OnObjectDeleted(uint64_t id)
{
    // Without this the spec would keep the id of an object that is gone. Deleting any other object
    // leaves the selection as it is.
    if (id == m_SelectedTargetId)
        ClearTarget();
}

void CMiscSpec::ShowTargetModel(uint64_t id)
{
    // The manager is used below without a check, since an object can be found only when the
    // manager exists.
    CGameObjectBase* object = id ? FindObject(id) : nullptr;
    if (!object)
        return;
    CGameObjectBase* model = nullptr;
    switch (object->GetObjectKind()) {
    case kObjectKindPlayer:
    case kObjectKindOtherPlayer:
    case kObjectKindServerPlayer:
        // Without character data no model is made, and the notice at the end is not sent either.
        if (const CHAR_DATA* data = g_pServerObjectMgr->GetCharData(id))
            model = GetGuiModelSlots()->CreateModel(GetGuiModelId(kTargetModelSlot), id, 0, data, kTargetModelSlot,
                                                    kTargetModelMode);
        break;
    case kObjectKindNpc:
        if (const NpcInfoEntry* data = g_pServerObjectMgr->GetNpcData(id))
            model = GetGuiModelSlots()->CreateNpcModel(NpcTemplateId(*data), 0, data, kTargetModelSlot);
        break;
    default:
        break;
    }
    // Sent only for a model that was really created, as the window needs its handle.
    if (model)
        CClientNotify(INLMSG_S2C_GUI_TARGET).Object(model->GetHandle()).U32(1).Send();
}

// ---- visibility --------------------------------------------------------------------------

bool CMiscSpec::IsCharacterShown(const CHAR_DATA* data)
{
    // The rules run from strongest to weakest and the first that applies decides: own character,
    // open stall, the general player switch, clan or gang, team, others.
    if (!data)
        return false;
    const uint32_t charId = data->GetCharId();
    if (g_pServerObjectMgr && charId == g_pServerObjectMgr->GetPlayerId())
        return true;
    // An open stall comes before the mask, so stall keepers stay visible even with kShowPlayers
    // cleared.
    if (HasOpenStall(data))
        return true;
    if (!(m_ShowMask & kShowPlayers))
        return false;
    const bool clanOrGang = (g_pClanSpec && g_pClanSpec->IsClanMember(charId)) ||
                            (g_pGangSpec && g_pGangSpec->IsPlayerMember(charId));
    // A set clan bit shows the member at once; a cleared one does not hide it yet, because the
    // team rule below may still show it.
    if (clanOrGang && (m_ShowMask & kShowClanOrGang))
        return true;
    if (g_pTeamManage && g_pTeamManage->IsMember(charId))
        return (m_ShowMask & kShowTeammates) != 0;
    // Clan and gang members never count as others. With kShowPlayers and kShowOthers set but
    // kShowClanOrGang clear, a clan member outside the team is hidden while a stranger is shown.
    if (clanOrGang)
        return false;
    return (m_ShowMask & kShowOthers) != 0;
}

bool CMiscSpec::IsCharacterIdShown(uint64_t id)
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(id) : nullptr;
    // An id without character data counts as hidden, and so does what depends on it, such as its
    // companion.
    return data ? IsCharacterShown(data) : false;
}

void CMiscSpec::SetModelShowMask(uint32_t mask)
{
    // Stored first because IsCharacterShown reads m_ShowMask, and stored even without an object
    // manager so that a later refresh can apply it.
    m_ShowMask = mask;
    if (!g_pServerObjectMgr)
        return;
    for (const OtherPlayerEntry& entry : g_pServerObjectMgr->GetOtherPlayerTable())
        ShowPlayer(entry.pObject, IsCharacterShown(entry.pData));

    const uint64_t self = GetLocalPlayerId();
    for (const NpcEntry& entry : g_pServerObjectMgr->GetNpcTable()) {
        // The local player's own NPCs are left as they are; the mask governs those of other
        // owners.
        if (!entry.pObject || !entry.pData || NpcOwner(*entry.pData) == self)
            continue;
        const uint64_t owner = NpcOwner(*entry.pData);
        switch (NpcKind(*entry.pData)) {
        case kKindCompanion: {
            // A companion waits hidden while its owner keeps a stall.
            const bool shown = IsCharacterIdShown(owner) && !HasOpenStall(g_pServerObjectMgr->GetCharData(owner));
            entry.pObject->SetVisible(shown ? 1 : 0);
            break;
        }
        case kKindPartner:
            // A partner needs both a visible owner and the partner switch. SetShowPartners applies
            // the same rule, so the two must change together.
            entry.pObject->SetVisible(IsCharacterIdShown(owner) && m_ShowPartners ? 1 : 0);
            break;
        default:
            break;
        }
    }

    for (CGameObjectBase* attachment : g_pServerObjectMgr->GetAttachmentTable()) {
        if (!attachment)
            continue;
        const uint64_t owner = attachment->GetOwnerId();
        CGameObjectBase* ownerObject = FindObject(owner);
        if (!ownerObject)
            continue;
        const uint32_t kind = ownerObject->GetObjectKind();
        // Attachments follow their owner only when it is a player object; those on NPCs and other
        // kinds are not touched.
        if (kind == kObjectKindPlayer || kind == kObjectKindOtherPlayer)
            attachment->SetVisible(IsCharacterIdShown(owner) ? 1 : 0);
    }
}

void CMiscSpec::RefreshVisibility()
{
    // Applies the unchanged mask again, for when something the rules depend on has changed, such
    // as a membership or a stall.
    SetModelShowMask(m_ShowMask);
}

void CMiscSpec::SetShowPartners(uint32_t flag)
{
    // Kept in the member as well, because SetModelShowMask reads it whenever visibility is worked
    // out again.
    m_ShowPartners = flag;
    if (!g_pServerObjectMgr)
        return;
    const uint64_t self = GetLocalPlayerId();
    for (const NpcEntry& entry : g_pServerObjectMgr->GetNpcTable()) {
        if (!entry.pObject || !entry.pData || NpcKind(*entry.pData) != kKindPartner)
            continue;
        const uint64_t owner = NpcOwner(*entry.pData);
        if (owner != self)
            entry.pObject->SetVisible(IsCharacterIdShown(owner) && flag ? 1 : 0);
    }
}

void CMiscSpec::SetPlayerDisplayMode(uint32_t mode)
{
    m_ShadowMode = mode;
    if (!g_pServerObjectMgr)
        return;
    CGameObjectBase* player = GetLocalPlayerObject();
    // Shadows are chosen by separate bits: the local player with its companion, other players with
    // theirs, and the remaining NPCs.
    if (player)
        ShadowPlayer(player, (mode & kShadowOwn) != 0);
    for (const OtherPlayerEntry& entry : g_pServerObjectMgr->GetOtherPlayerTable())
        if (entry.pObject)
            ShadowPlayer(entry.pObject, (mode & kShadowOthers) != 0);

    const uint64_t self = GetLocalPlayerId();
    for (const NpcEntry& entry : g_pServerObjectMgr->GetNpcTable()) {
        if (!entry.pObject || !entry.pData)
            continue;
        switch (NpcKind(*entry.pData)) {
        case kKindCompanion: {
            // Without a local player object no companion counts as own, and all of them follow the
            // kShadowOthers bit.
            const bool own = player && NpcOwner(*entry.pData) == self;
            entry.pObject->SetShadow((mode & (own ? kShadowOwn : kShadowOthers)) != 0);
            break;
        }
        // Partners keep whatever shadow they have. The empty case is needed, or they would fall
        // under the NPC bit in the default.
        case kKindPartner:
            break;
        default:
            entry.pObject->SetShadow((mode & kShadowNpcs) != 0);
            break;
        }
    }
}

bool CMiscSpec::IsNonNpcObject(uint64_t id)
{
    // Answers false only when an object is found whose component has one of the two transform
    // types. No manager, no object or no component all give true.
    if (!g_pServerObjectMgr)
        return true;
    CGameObjectBase* object = g_pServerObjectMgr->GetAnyPlayer(id);
    // World players are tried first, then the GUI's player models, then its NPC models; the first
    // hit decides.
    if (!object)
        object = g_pServerObjectMgr->FindGuiPlayer(id);
    if (!object)
        object = g_pServerObjectMgr->FindGuiNpc(id);
    IComponent* component = object ? object->GetComponent() : nullptr;
    if (!component)
        return true;
    const uint32_t type = component->GetComponentType();
    return type != kTransformComponent && type != kTransformComponentAlt;
}
