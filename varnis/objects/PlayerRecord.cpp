// What a player does with its character record: the whole record applied,
// one changed field (weapon, fashion, talisman, level, state, speed, stall),
// death and revival, the state animation and the talisman object.
#include <cstring>

#include "ActionNames.h"
#include "Animator.h"
#include "AppearanceTables.h"
#include "BuffHandler.h"
#include "CharData.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "GameStatusManage.h"
#include "MoveCommand.h"
#include "NewSpellCast.h"
#include "Player.h"
#include "Component.h"
#include "PlayerComponent.h"
#include "PlayerWeapon.h"
#include "TransformComponent.h"
#include "ServerObjectMgr.h"
#include "ServerObjectMgrTables.h"
#include "ServerUtilities.h"
#include "SpellCastPlayer.h"
#include "Trump.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltserver.h"

namespace {

// A state key that a running cast holds.
constexpr uint32_t kCastIdleKeyFlag = 0x10;

// The character record's fields whose change the player takes up, by the
// words that report them.
constexpr uint32_t kFieldLevel = CHAR_DATA::WordOf(offsetof(CHAR_DATA, nLevel));
constexpr uint32_t kFieldState = CHAR_DATA::WordOf(offsetof(CHAR_DATA, nLifeState));
// The whole look block, from here through kFieldEquipLast, goes to AppearanceRule. The range check
// works on word numbers, so it also takes in look words that have no constant of their own.
constexpr uint32_t kFieldEquipFirst = CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook));
constexpr uint32_t kFieldWeapon = CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.nWeaponItemId));
// The equipment ids are an array inside the look, so one slot's field is the array's first word
// plus the slot's index.
constexpr uint32_t kFieldTalisman =
    uint32_t(CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.dwEquipItems)) + CharDataBlockC::kTalismanItem);
constexpr uint32_t kFieldFashionItem =
    uint32_t(CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.dwEquipItems)) + CharDataBlockC::kFashionItem);
constexpr uint32_t kFieldAttachments = CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.nAttachmentState));
constexpr uint32_t kFieldFashionShown = CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.nFashionShown));
// nFashionShown closes the range. A look word placed behind it would no longer reach
// AppearanceRule.
constexpr uint32_t kFieldEquipLast = kFieldFashionShown;
constexpr uint32_t kFieldMoveSpeed = CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMoveSpeed));
constexpr uint32_t kFieldStall = CHAR_DATA::WordOf(offsetof(CHAR_DATA, nStallOpen));
constexpr uint32_t kStateDead = 2;
// The buff that makes the talisman glow from its creation.
constexpr uint32_t kGlowBuff = 300008;
// The animator plays at speed 1 at this move speed.
constexpr float kNormalMoveSpeed = 300.0f;

// Without a template table or a template for the item the result is 0, which ApplyFashion takes as
// "wear no fashion".
uint32_t FashionAttachId(uint32_t itemId)
{
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(itemId) : nullptr;
    return item ? uint32_t(item->iAttachId) : 0;
}

bool IsPlaying()
{
    return g_pGameStatusSpec && g_pGameStatusSpec->IsPlaying();
}

// Without the hook the answer is 0, so the comparisons with a dying player's nonzero id fail and
// the main player is left alone.
uint64_t SelectedTarget()
{
    const auto hook = objmgr::Hooks().pGetSelectedTarget;
    return hook ? hook() : 0;
}

} // namespace

// Two things can forbid a fashion: the console variable ShowFashion, if it exists and is not 1,
// and a model file that does not open. A variable that does not exist forbids nothing.
bool CanShowFashion(uint32_t attachmentId)
{
    if (g_pLTServer) {
        if (HCONSOLEVAR variable = g_pLTServer->FindConsoleVariable("ShowFashion"))
            if (g_pLTServer->GetConsoleVariableFloat(variable) != 1.0f)
                return false;
    }
    const Attachment* record = g_pDataTemplate ? g_pDataTemplate->GetAttachment(attachmentId) : nullptr;
    if (!record || !g_pLTServer)
        return false;
    // The record's name may fill its array without a terminator. The extra zeroed byte ends the
    // copy in that case too.
    char model[sizeof(record->szModel) + 1] = {};
    std::memcpy(model, record->szModel, sizeof(record->szModel));
    ILTStream* stream = nullptr;
    if (g_pLTServer->OpenFile(model, &stream) != LT_OK || !stream)
        return false;
    // The file is opened only to learn that it is there; nothing is read, and the stream has to be
    // given back.
    stream->Release();
    return true;
}

// Look words go to AppearanceRule with their old and new values, and the switch then picks out the
// fields with a handler of their own. OnMoveSpeedChanged gets no value and reads GetCharData
// again, so the manager's record must hold the new speed before this is called.
void CPlayer::OnCharDataChanged(const CHAR_DATA& before, const CHAR_DATA& after, uint32_t field)
{
    if (field >= kFieldEquipFirst && field <= kFieldEquipLast)
        AppearanceRule(field, before, after, GetCharParamValue(before, int32_t(field)),
                       GetCharParamValue(after, int32_t(field)));
    switch (field) {
    case kFieldLevel: OnLevelChanged(); break;
    case kFieldState: OnStateChanged(int32_t(before.nLifeState), int32_t(after.nLifeState)); break;
    case kFieldMoveSpeed: OnMoveSpeedChanged(); break;
    case kFieldStall:
        if (const auto hook = GetPlayerSpecHooks().pRefreshVisibility)
            hook();
        break;
    default: break;
    }
}

void CPlayer::AppearanceRule(uint32_t field, const CHAR_DATA& before, const CHAR_DATA& after, int32_t oldValue,
                             int32_t newValue)
{
    switch (field) {
    case kFieldWeapon:
        // While the player is in a shape the weapon holder is left alone, here and for the
        // attachments below.
        if (!IsInShape()) {
            m_pWeapon->ClearWeapon();
            m_pWeapon->SetWeapon(uint32_t(newValue));
        }
        return;
    case kFieldTalisman: SetTalisman(uint32_t(newValue)); return;
    case kFieldFashionItem:
    case kFieldFashionShown: {
        // Only one of the two fashion words has changed, so the other half of the decision comes
        // from the new record. If the item becomes 5001 while nFashionShown is 0, shown is false
        // and ApplyFashion gets 0, which keeps the body visible.
        const bool shown = field == kFieldFashionItem ? after.stLook.nFashionShown != 0 : newValue != 0;
        const uint32_t item = field == kFieldFashionItem ? uint32_t(newValue) : after.stLook.GetFashionItemId();
        ApplyFashion(shown ? FashionAttachId(item) : 0);
        return;
    }
    case kFieldAttachments:
        if (!IsInShape())
            m_pWeapon->RefreshAttachments();
        return;
    default:
        // The body takes up single look changes only while it is the component on show. Behind a
        // fashion or a shape it is skipped here, and ApplyFashion refreshes it when it switches
        // back.
        if (m_pComponent == m_pBody && m_pBody->GetComponentType() == kPlayerBodyComponent)
            m_pBody->OnCharParamChanged(before, after, oldValue, newValue, int32_t(field));
        return;
    }
}

// Returns false only when a fashion was asked for and cannot be shown; the body is then already
// back on show. Id 0 means no fashion and succeeds.
bool CPlayer::ApplyFashion(uint32_t attachmentId)
{
    if (IsInShape()) {
        // In a shape only the id is kept for the fashion component. There is no switch and no
        // refresh, so the shape stays visible.
        m_pFashion->SetModelId(attachmentId);
        return true;
    }
    if (attachmentId) {
        if (CanShowFashion(attachmentId)) {
            SetFashionModel(attachmentId);
            return true;
        }
        SwitchTo(m_pBody);
        m_pBody->Refresh();
        return false;
    }
    // A body that is already on show is not refreshed again.
    if (GetBodyType() != kPlayerBodyComponent) {
        SwitchTo(m_pBody);
        m_pBody->Refresh();
    }
    return true;
}

void CPlayer::SetFashionModel(uint32_t attachmentId)
{
    if (!m_pFashion)
        return;
    SwitchTo(m_pFashion);
    m_pFashion->SetModelId(attachmentId);
    m_pFashion->Refresh();
}

// Sets the weapon, then shows the fashion if one is worn, switched on and accepted by
// ApplyFashion, and otherwise the body. An item without a template gives id 0, for which
// ApplyFashion brings back the body itself and returns true.
void CPlayer::RefreshAppearance(const CHAR_DATA& record)
{
    m_pWeapon->SetWeapon(record.stLook.nWeaponItemId);
    const uint32_t fashionItem = record.stLook.GetFashionItemId();
    if (fashionItem && record.stLook.nFashionShown && ApplyFashion(FashionAttachId(fashionItem)))
        return;
    SwitchTo(m_pBody);
    m_pBody->Refresh();
}

// Brings the player in line with a complete record, whatever was applied before; OnCharDataChanged
// handles single fields. Does nothing while there is no record.
void CPlayer::ApplyCharData()
{
    const CHAR_DATA* found = GetCharData();
    if (!found)
        return;
    // A copy: the steps below may replace the manager's record.
    const CHAR_DATA record = *found;
    RefreshAppearance(record);
    SetTalisman(record.stLook.GetTalismanItemId());
    m_bReady = 1;
    // A player whose record already says dead is put straight into the pose. OnDied, which plays
    // the fall first, is for a death that happens while the player is present.
    if (IsPlaying() && record.nLifeState == kStateDead)
        TakeDeadPose();
    // The animation speed follows the move speed: 450 gives 450 / 300 = 1.5, so the legs keep pace
    // with the ground covered.
    m_MoveState.m_fMoveSpeed = float(int32_t(record.nMoveSpeed));
    if (m_pAnimator)
        m_pAnimator->SetSpeedScale(m_MoveState.m_fMoveSpeed / kNormalMoveSpeed);
}

// Takes the speed from the current record into the move state and the animator, then tells the
// mount, if there is one, through an object message.
void CPlayer::OnMoveSpeedChanged()
{
    const CHAR_DATA* record = GetCharData();
    if (!record)
        return;
    const float speed = float(int32_t(record->nMoveSpeed));
    m_MoveState.m_fMoveSpeed = speed;
    if (m_pAnimator)
        m_pAnimator->SetSpeedScale(speed / kNormalMoveSpeed);
    CGameObjectBase* horse = GetMount();
    if (!horse || !g_pLTCommon || !g_pServerObjectMgr)
        return;
    IMessageWriter* writer = nullptr;
    if (g_pLTCommon->CreateMessage(&writer) != LT_OK || !writer)
        return;
    // The message is the 32-bit code 110 followed by the speed as the raw bits of a float. 300.0
    // goes out as 0x43960000 and not as the integer 300, so the receiver must read it back as a
    // float.
    writer->WriteBits(110, 32);
    uint32_t bits = 0;
    std::memcpy(&bits, &speed, sizeof(bits));
    writer->WriteBits(bits, 32);
    // The reader is released after sending and the writer in either case, since each holds its own
    // reference.
    if (IMessageReader* reader = writer->CreateReader()) {
        g_pServerObjectMgr->SendMessageToHandle(reader, horse->GetHandle());
        reader->Release();
    }
    writer->Release();
}

void CPlayer::OnLevelChanged()
{
    PlayClientFXSimple("player_levelup", m_hObject, nullptr, 0);
    // The effect above plays for any player who gains a level, but the quest hook runs only for
    // the player whose id the manager reports as its own.
    if (g_pServerObjectMgr && m_nObjectId == uint64_t(g_pServerObjectMgr->GetPlayerId()))
        if (const auto hook = GetPlayerSpecHooks().pSendQuestOperate)
            hook(0);
}

// Acts on two changes only: into the dead state from any other, and from dead to state 1. A change
// from 2 to 0, for example, plays nothing.
void CPlayer::OnStateChanged(int32_t oldState, int32_t newState)
{
    if (oldState == newState)
        return;
    if (newState == int32_t(kStateDead)) {
        OnDied();
    } else if (oldState == int32_t(kStateDead) && newState == 1) {
        PlayKey(GetPlayerMoveKey(3, IsMounted()));
        OnRevived();
    }
}

// Gives the main player a new move command that starts where it stands. Clear comes first so that
// no field is left unset, and no destination is filled in.
void CPlayer::StopMainPlayerAtTarget(CPlayer* mainPlayer)
{
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(kMoveAutoPath);
    command.m_Flags = 4;
    mainPlayer->GetPosition(command.m_StartPosition);
    mainPlayer->ApplyMoveCommand(command);
}

void CPlayer::OnDied()
{
    CPlayer* mainPlayer = g_pServerObjectMgr ? g_pServerObjectMgr->GetMainPlayer() : nullptr;
    if (mainPlayer) {
        // A cast aimed at the dying player ends, whoever is selected. The walk ends only if the
        // dying player is the selected target.
        if (mainPlayer->GetCastTargetId() == m_nObjectId)
            mainPlayer->StopSpellCast();
        if (SelectedTarget() == m_nObjectId)
            StopMainPlayerAtTarget(mainPlayer);
    }
    StopMoveInPlace(1);
    std::vector<AnimationKeyRecord> keys;
    AnimationKeyRecord key;
    // The fall comes first and the lying pose after it. A key that cannot be made is left out, so
    // without "death" the list starts with "dead".
    if (MakeAnimationKey(key, "death", false, m_hObject))
        keys.push_back(key);
    if (MakeAnimationKey(key, "dead", true, m_hObject))
        keys.push_back(key);
    if (m_pAnimator)
        m_pAnimator->PlayKeyList(keys, false);
}

// The pose without the fall. Any spell cast, key sequence or action lock of this player is ended
// before the pose is played.
void CPlayer::TakeDeadPose()
{
    CPlayer* mainPlayer = g_pServerObjectMgr ? g_pServerObjectMgr->GetMainPlayer() : nullptr;
    if (mainPlayer && SelectedTarget() == m_nObjectId)
        StopMainPlayerAtTarget(mainPlayer);
    ForwardToSpellCaster(0);
    m_bKeySequence = false;
    ClearActionLock();
    AnimationKeyRecord key;
    if (MakeAnimationKey(key, "dead", true, m_hObject) && m_pAnimator)
        m_pAnimator->PlayKey(key, 0);
}

// Picks one animation by rank: dead first, then a chanting cast, then the move state. A dead
// player thus stays down even if a cast or a move is still recorded.
void CPlayer::RefreshStateAnimation()
{
    if (!IsPlaying())
        return;
    AnimationKeyRecord key;
    const AnimationKeyRecord* chosen = nullptr;
    if (IsDead()) {
        if (MakeAnimationKey(key, "dead", true, m_hObject))
            chosen = &key;
    } else if (m_pSpellCast && m_pSpellCast->IsChanting()) {
        const CCommonSpellCasterData* data = m_pSpellCast->GetCasterData();
        // The loaded spell record is preferred. Until it is there the requested id stands in, and
        // without caster data the id is 0.
        const uint32_t spellId = !data ? 0 : data->m_pSpell ? data->m_pSpell->nSpellId : data->m_nRequestedSpell;
        // No caster data: replaying the state must not advance the running
        // cast's combo counter.
        if (MakeCastIdleKey(key, this, nullptr, spellId)) {
            key.nMode |= kCastIdleKeyFlag;
            chosen = &key;
        }
    } else {
        chosen = GetPlayerMoveKey(GetMoveStateCode(), IsMounted());
    }
    // With no key to play, the running animation is left as it is; Stop comes only after this
    // check.
    if (!chosen)
        return;
    if (m_pAnimator)
        m_pAnimator->Stop();
    PlayKey(chosen);
}

// --- talisman ---------------------------------------------------------------------------

CGameObjectBase* CPlayer::GetTalisman()
{
    // The object is looked up by id on each call and not kept as a pointer, so the manager remains
    // the one that knows whether it exists.
    if (!m_nTalismanId || !g_pServerObjectMgr)
        return nullptr;
    return g_pServerObjectMgr->FindTrump(m_nTalismanId);
}

// Replaces the talisman object. The old one goes first, so a failure further down leaves the
// player with none. Item 0 just takes it off and returns 1; 0 means there is no manager or the
// object could not be made.
int32_t CPlayer::SetTalisman(uint32_t itemId)
{
    RemoveTalisman();
    if (itemId == 0)
        return 1;
    if (!g_pServerObjectMgr)
        return 0;
    const uint64_t id = NewLocalObjectId();
    CGameObjectBase* talisman = g_pServerObjectMgr->AddTrump(id, m_nObjectId, itemId);
    if (!talisman)
        return 0;
    LTVector position;
    GetPosition(position);
    talisman->SetPosition(position);
    // The buff may have begun before this talisman existed, so its glow has to be set here at
    // creation.
    const auto hasBuff = GetPlayerSpecHooks().pHasBuff;
    if (hasBuff && hasBuff(m_nObjectId, kGlowBuff))
        if (auto* trump = dynamic_cast<CTrump*>(talisman))
            trump->SetGlow(3);
    // The ids are stored only once the object exists, so a failed creation does not leave an id
    // without an object.
    m_nTalismanItemId = itemId;
    m_nTalismanId = id;
    return 1;
}

int32_t CPlayer::RemoveTalisman()
{
    CGameObjectBase* talisman = GetTalisman();
    if (!talisman)
        return 0;
    g_pServerObjectMgr->RemoveTrump(m_nTalismanId);
    m_nTalismanItemId = 0;
    return 1;
}
