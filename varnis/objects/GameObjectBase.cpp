// The game object base: engine code dispatch, flags, render styles, looped
// effects, view metrics, ground probe and the battle forwards.
#include "GameObjectBase.h"

#include <cmath>
#include <cstring>

#include "BuffHandler.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "MoveCommand.h"
#include "Movement.h"
#include "NewSpellCast.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltserver.h"

namespace {

// Flag words and bits of the engine object.
constexpr uint32_t kFlagsMain = 0;
constexpr uint32_t kFlagsUser = 2;
constexpr uint32_t kMainVisible = 0x1;
constexpr uint32_t kMainShadow = 0x2;
constexpr uint32_t kUserInitial = 0x4;
constexpr uint32_t kUserShown = 0x200;
constexpr uint32_t kUserNotDisplayed = 0x800;
constexpr uint32_t kUserHidden = 0x80000000u;

// The mask holds just this one bit, so the object's other flags of the same word keep their values
// whichever way the bit goes.
void SetFlag(HOBJECT object, uint32_t kind, uint32_t bit, bool set)
{
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(object, kind, set ? bit : 0, bit);
}

// The target needs room for 127 bytes. A null text becomes an empty name, and a text of 200
// characters is cut to its first 126.
void CopyName(char* target, const char* text)
{
    // Names are kept to 126 characters and a terminating zero.
    const size_t length = text ? strnlen(text, 126) : 0;
    // Skipped for length zero, because a null text must not reach memcpy even for no bytes.
    if (length)
        std::memcpy(target, text, length);
    target[length] = '\0';
}

float Length(const LTVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A vector without length yields a default
// LTVector, which avoids dividing by zero.
LTVector Normalised(const LTVector& v)
{
    const float length = Length(v);
    return length > 0.0f ? LTVector(v.x / length, v.y / length, v.z / length) : LTVector();
}

} // namespace

IBattleObj::~IBattleObj()
{
    delete m_pBuffHandler;
    m_pBuffHandler = nullptr;
}

// Takes ownership: the handler held before is deleted, and null leaves the object without one.
// Attaching is a separate step, done in OnObjectInitialUpdate.
void IBattleObj::SetBuffHandler(IBuffHandler* handler)
{
    // Setting the handler already held must change nothing, or the delete below would destroy the
    // very handler being kept.
    if (handler == m_pBuffHandler)
        return;
    delete m_pBuffHandler;
    m_pBuffHandler = handler;
}

CGameObjectBase::CGameObjectBase() = default;

// The spell caster and the movement factory are owned and deleted. The component, movement and AI
// volume are borrowed pointers that are merely dropped, so a class that makes components must
// delete them itself, as CGuiNpc and CGuiPlayer do.
CGameObjectBase::~CGameObjectBase()
{
    delete m_pSpellCast;
    m_pSpellCast = nullptr;
    m_pComponent = nullptr;
    m_pMovement = nullptr;
    delete m_pMovementFactory;
    m_pMovementFactory = nullptr;
    m_pAIVolume = nullptr;
    // The looped effects are not ended here: only StopLoopedEffects does.
}

// Runs the object's own handler first and then passes the message to the base class, whose answer
// is returned. The results of the handlers in the switch are ignored, and a code without a case,
// such as 11, goes straight to the base class.
uint32_t CGameObjectBase::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    // Pre-creation runs the other way round: the base class goes first on the same data, and the
    // answer of OnPreCreate is what the caller gets.
    if (code == MID_PRECREATE) {
        BaseClass::EngineMessageFn(code, data, parameter);
        return OnPreCreate(data, parameter);
    }
    switch (code) {
    case 1: OnObjectInitialUpdate(parameter); break;
    case 2: OnObjectUpdate(); break;
    case 3: OnEngineCode3(data, parameter); break;
    case 4: OnEngineCode4(data); break;
    case 5: OnModelStringKey(data, int32_t(parameter)); break;
    case 6: OnEngineCode6(data); break;
    case 7: OnEngineCode7(data, parameter); break;
    case 8: OnEngineCode8(data, parameter); break;
    case 9: OnEngineCode9(data); break;
    case 10: OnEngineCode10(); break;
    case 12: OnEngineCode12(); break;
    case 13: OnEngineCode13(); break;
    case 14: OnEngineCode14(); break;
    case 15: OnEngineCode15(data, int32_t(parameter)); break;
    case 16: OnEngineCode16(); break;
    default: break;
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

// Reads the 32-bit id, so OnObjectMessageId finds the reader just behind it and can read the
// payload at once, as CGuiNpc does for its animation key. The handler's result is dropped; the
// base class gives the answer.
uint32_t CGameObjectBase::ObjectMessageFn(HOBJECT sender, IMessageReader* message)
{
    if (message) {
        const uint32_t id = uint32_t(message->ReadBits(32));
        OnObjectMessageId(id, sender, message);
        // The aggregates read the message from its start again.
        message->SeekTo(0);
    }
    return BaseClass::ObjectMessageFn(sender, message);
}

// Pending buff effects and view metrics come before the update itself, which is sent through
// EngineMessageFn to take the same switch and base class path as any engine message. CGuiPlayer
// replaces this method and so does none of it.
uint32_t CGameObjectBase::OnUpdate()
{
    if (m_bBuffEffectsPending)
        PlayBuffEffects();
    UpdateViewMetrics();
    return EngineMessageFn(MID_UPDATE, nullptr, 0.0f);
}

// Takes the object of the broken link off this one if it was attached here; a link to an object
// that was not attached changes nothing.
void CGameObjectBase::OnLinkBroken(LTObjRefNotifier*, HOBJECT object)
{
    if (!g_pLTServer)
        return;
    HATTACHMENT attachment = nullptr;
    if (g_pLTServer->FindAttachment(m_hObject, object, &attachment) == LT_OK && attachment)
        g_pLTServer->RemoveAttachment(attachment);
}

// Without a server interface the argument keeps whatever the caller had put in it.
void CGameObjectBase::GetPosition(LTVector& position)
{
    if (g_pLTServer)
        g_pLTServer->GetObjectPos(m_hObject, &position);
}

void CGameObjectBase::SetPosition(const LTVector& position)
{
    if (g_pLTServer)
        g_pLTServer->SetObjectPos(m_hObject, &position);
}

// MoveObject is the engine's move with collision, so the object may end up short of the position;
// SetPosition puts it there directly.
void CGameObjectBase::MoveTo(const LTVector& position)
{
    if (g_pLTServer)
        g_pLTServer->MoveObject(m_hObject, &position);
}

void CGameObjectBase::GetRotation(LTRotation& rotation)
{
    // Starts from the identity rotation, so the caller has a valid quaternion even without a
    // server interface.
    rotation = LTRotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (g_pLTServer)
        g_pLTServer->GetObjectRotation(m_hObject, &rotation);
}

void CGameObjectBase::SetRotation(const LTRotation& rotation)
{
    if (g_pLTServer)
        g_pLTServer->SetObjectRotation(m_hObject, &rotation);
}

// Turns the object about the vertical axis only. From (0, 0, 0) to a target at (3, 5, 4) the
// height is dropped and the direction becomes (0.6, 0, 0.8), which keeps the object upright. The
// result is 0 for null and for the object itself.
int32_t CGameObjectBase::FaceObject(CGameObjectBase* other)
{
    if (!other || other == this)
        return 0;
    LTVector own, target;
    GetPosition(own);
    other->GetPosition(target);
    const LTVector d(target.x - own.x, target.y - own.y, target.z - own.z);
    // A target straight above or below leaves no horizontal direction to turn to, so the rotation
    // stays as it is.
    if (d.x == 0.0f && d.z == 0.0f)
        return 0;
    LTRotation rotation;
    RotationFromDirection(rotation, Normalised(LTVector(d.x, 0.0f, d.z)));
    SetRotation(rotation);
    return 1;
}

namespace {

// The glow effect of an equipment attribute; empty without the record.
std::string AddedEffectName(uint32_t attributeId)
{
    const EquipAttrTemplate* attribute =
        attributeId && g_pDataTemplate ? g_pDataTemplate->GetEquipAttrTemplate(attributeId) : nullptr;
    if (!attribute)
        return {};
    // The name may fill its whole array without a terminating zero, so the length is bounded by
    // the array size.
    return std::string(attribute->szFxMagic, strnlen(attribute->szFxMagic, sizeof(attribute->szFxMagic)));
}

} // namespace

// Keeps one glow at a time: the old attribute's effect is removed before the new one is sent, both
// under the same "fx_add_" text. Id 0 is ignored and therefore does not clear the glow. An
// attribute without an effect name is still remembered, so the old glow ends and none replaces it.
void CGameObjectBase::SetAddedEffect(uint32_t attributeId)
{
    if (!attributeId || attributeId == m_nAddedEffect)
        return;
    const std::string old = AddedEffectName(m_nAddedEffect);
    if (!old.empty())
        SendSocketFxRemoveMessage(GetHandle(), old.c_str(), "fx_add_");
    const std::string effect = AddedEffectName(attributeId);
    if (!effect.empty())
        SendSocketFxMessage(GetHandle(), effect.c_str(), "fx_add_");
    m_nAddedEffect = attributeId;
}

void CGameObjectBase::SetVisible(bool visible)
{
    if (m_pBuffHandler)
        m_pBuffHandler->ShowBuffEffects(visible);
    // The hidden and shown bits change together, in one write.
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(m_hObject, kFlagsUser, visible ? kUserShown : kUserHidden,
                                    kUserShown | kUserHidden);
    // The bit that SetDisplayed writes is a separate one: making the object visible here does not
    // clear kUserNotDisplayed.
    SetFlag(m_hObject, kFlagsMain, kMainVisible, visible);
}

LTRESULT CGameObjectBase::SetShadow(bool shadow)
{
    if (!g_pLTCommon)
        return LT_ERROR;
    return g_pLTCommon->SetObjectFlags(m_hObject, kFlagsMain, shadow ? kMainShadow : 0, kMainShadow);
}

// Stores the pair as applied before the engine is asked, whatever it then answers, so
// ApplyRenderStyles compares with the last pair passed in here. A null name counts as an empty
// one.
int32_t CGameObjectBase::SetRenderStyles(const char* style0, const char* style1)
{
    m_AppliedStyles[0] = style0 ? style0 : "";
    m_AppliedStyles[1] = style1 ? style1 : "";
    // The braces zero the whole record, so the scale and rotation need neutral values: a zero
    // scale or an all-zero quaternion would describe no usable model.
    ObjectCreateStruct record{};
    record.m_Scale = LTVector(1.0f, 1.0f, 1.0f);
    record.m_Rotation = LTRotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (g_pLTModel)
        g_pLTModel->ApplyModelRecord(m_hObject, &record);
    // The names are written after ApplyModelRecord, so nothing that call leaves in the record can
    // replace them before SetObjectFilenames reads it.
    CopyName(record.m_RenderStyleNames[0], style0);
    CopyName(record.m_RenderStyleNames[1], style1);
    if (!g_pLTCommon)
        return 0;
    return g_pLTCommon->SetObjectFilenames(m_hObject, &record) == LT_OK ? 1 : 0;
}

// The scale is kept in m_Scale even without a server interface, and the result is 1 either way.
int32_t CGameObjectBase::SetScale(const LTVector& scale)
{
    m_Scale = scale;
    if (g_pLTServer)
        g_pLTServer->SetObjectScale(m_hObject, &scale);
    return 1;
}

int32_t CGameObjectBase::OnObjectMessageId(uint32_t, HOBJECT, IMessageReader*)
{
    return 1;
}

// Flags 1 and 2 both pass the hit on to OnHitReaction and report 1 whatever the amount.
int32_t CGameObjectBase::OnDamageFlag1(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                       const DamageRecord* damage)
{
    OnHitReaction(attackerIdLow, attackerIdHigh, amount, damage);
    return 1;
}

int32_t CGameObjectBase::OnDamageFlag2(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                       const DamageRecord* damage)
{
    OnHitReaction(attackerIdLow, attackerIdHigh, amount, damage);
    return 1;
}

// Unlike flags 1 and 2, this one starts no hit reaction. It just reports whether the record
// carries a positive value: 5 gives 1, while 0, a negative value or a null record gives 0.
int32_t CGameObjectBase::OnDamageFlag4(uint32_t, uint32_t, int32_t, const DamageRecord* damage)
{
    return damage && damage->nValue > 0 ? 1 : 0;
}

// The movement for the command's type has to be current before it can start, so the switch comes
// first. An object that has no movement returns 0.
int32_t CGameObjectBase::StartMove(const CMoveCommand& command)
{
    SetMovementType(command.m_MoveType);
    return m_pMovement ? m_pMovement->Start(command) : 0;
}

// Makes the same switch as StartMove, but hands the command to ApplyCommand instead of starting
// the movement.
int32_t CGameObjectBase::ApplyMoveCommand(const CMoveCommand& command)
{
    SetMovementType(command.m_MoveType);
    return m_pMovement ? m_pMovement->ApplyCommand(command) : 0;
}

// Keeps the current movement when it already has the type, so repeated commands of one type do not
// switch again. When SwitchMovement returns null, the former movement stays in place and the
// result is 0.
int32_t CGameObjectBase::SetMovementType(uint32_t moveType)
{
    if (m_pMovement && m_pMovement->GetMoveType() == moveType)
        return 1;
    IMovement* movement = SwitchMovement(this, m_pMovement, moveType);
    if (!movement)
        return 0;
    m_pMovement = movement;
    return 1;
}

uint32_t CGameObjectBase::OnPreCreate(void*, float)
{
    return 1;
}

uint32_t CGameObjectBase::OnObjectInitialUpdate(float)
{
    SetFlag(m_hObject, kFlagsUser, kUserInitial, true);
    // A handler may be set before the engine object exists, as CGuiPlayer does in its constructor;
    // this is where it gets attached.
    if (m_pBuffHandler)
        m_pBuffHandler->Attach(this);
    return 1;
}

void CGameObjectBase::PlayBuffEffects()
{
    if (m_pBuffHandler)
        m_pBuffHandler->PlayBuffEffects();
    // Cleared even without a handler, so that OnUpdate makes one attempt for each request.
    m_bBuffEffectsPending = 0;
}

void CGameObjectBase::SetDisplayed(bool displayed)
{
    // The bit means "not displayed", hence the negation: true clears 0x800 and false sets it.
    SetFlag(m_hObject, kFlagsUser, kUserNotDisplayed, !displayed);
}

// --- battle notices -------------------------------------------------------------

void CGameObjectBase::OnBuffAdded(uint32_t buffId)
{
    // The buff notices are forwarded to the handler; an object without one drops them.
    if (m_pBuffHandler)
        m_pBuffHandler->OnBuffAdded(buffId);
}

void CGameObjectBase::OnBuffChanged(uint32_t value)
{
    if (m_pBuffHandler)
        m_pBuffHandler->OnBuffRefreshed(value);
}

void CGameObjectBase::OnBuffRemoved(uint32_t buffId)
{
    if (m_pBuffHandler)
        m_pBuffHandler->OnBuffRemoved(buffId);
}

// Not a plain read: it calls the handler's OnBuffsRefreshed and returns its answer, or 0 without a
// handler.
int32_t CGameObjectBase::GetBuffState()
{
    return m_pBuffHandler ? m_pBuffHandler->OnBuffsRefreshed() : 0;
}

void CGameObjectBase::OnIntonateBegin(const IntonateRecord& record)
{
    // Cast notices need a spell caster set through SetSpellCaster; without one they are dropped.
    if (m_pSpellCast)
        m_pSpellCast->OnChantStart(record);
}

void CGameObjectBase::OnIntonateEnd(const IntonateRecord& record)
{
    if (m_pSpellCast)
        m_pSpellCast->OnChantEnd(record);
}

void CGameObjectBase::OnSpellStart(const SpellActionRecord& record)
{
    if (m_pSpellCast)
        m_pSpellCast->OnSpellStart(record);
}

void CGameObjectBase::OnSpellCastFailed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId,
                                        uint32_t actionCode)
{
    if (m_pSpellCast)
        m_pSpellCast->OnSpellCastFailed(targetIdLow, targetIdHigh, spellId, actionCode);
}

// The three ids are unused: the effect plays on this object whoever took part. The next three
// notices work alike and differ in the effect name.
void CGameObjectBase::OnDodge(uint32_t, uint32_t, uint32_t)
{
    PlayClientFXSimple("1shanbi", m_hObject, nullptr, 0);
}

void CGameObjectBase::OnNoEffect(uint32_t, uint32_t, uint32_t)
{
    PlayClientFXSimple("1wuxiao", m_hObject, nullptr, 0);
}

void CGameObjectBase::OnMiss(uint32_t, uint32_t, uint32_t)
{
    PlayClientFXSimple("1weimingzhong", m_hObject, nullptr, 0);
}

void CGameObjectBase::OnNoAction(uint32_t, uint32_t, uint32_t)
{
    PlayClientFXSimple("1NoneAct", m_hObject, nullptr, 0);
}

// --- parts ---------------------------------------------------------------------

void CGameObjectBase::SetSpellCaster(INewSpellCast* caster)
{
    // The caster is owned, so setting the same one again must return before the delete below.
    if (caster == m_pSpellCast)
        return;
    delete m_pSpellCast;
    m_pSpellCast = caster;
}

void CGameObjectBase::SetMovementFactory(CMovementFactory* factory)
{
    if (factory == m_pMovementFactory)
        return;
    // The current movement may have come from the old factory, so it is dropped before that
    // factory is deleted. Until the next switch GetCurrentMoveType returns 0.
    m_pMovement = nullptr;
    delete m_pMovementFactory;
    m_pMovementFactory = factory;
}

uint32_t CGameObjectBase::GetCastActionId()
{
    CCommonSpellCasterData* data = m_pSpellCast ? m_pSpellCast->GetCasterData() : nullptr;
    return data ? data->m_nCastActionId : 0;
}

// Only records the wish; the engine sees it when ApplyRenderStyles runs, so several requests in
// between cost a single write of the last pair.
int32_t CGameObjectBase::SetRequestedRenderStyles(const char* style0, const char* style1)
{
    m_RequestedStyles[0] = style0 ? style0 : "";
    m_RequestedStyles[1] = style1 ? style1 : "";
    return 1;
}

// Returns 1 without an engine call when the requested pair equals the applied one; otherwise the
// result is that of SetRenderStyles.
int32_t CGameObjectBase::ApplyRenderStyles()
{
    if (m_RequestedStyles[0] != m_AppliedStyles[0] || m_RequestedStyles[1] != m_AppliedStyles[1]) {
        // Copies: SetRenderStyles stores its arguments over the applied pair.
        const std::string style0 = m_RequestedStyles[0];
        const std::string style1 = m_RequestedStyles[1];
        return SetRenderStyles(style0.c_str(), style1.c_str());
    }
    return 1;
}

// False also covers the case where the flags cannot be read.
bool CGameObjectBase::HasShadow()
{
    uint32_t flags = 0;
    if (!g_pLTCommon || g_pLTCommon->GetObjectFlags(m_hObject, kFlagsMain, &flags) != LT_OK)
        return false;
    return (flags & kMainShadow) != 0;
}

void CGameObjectBase::ShowCombatNumber(uint32_t value, uint32_t style)
{
    SendNumberFxAtCamera(m_hObject, value, style);
}

// The name is recorded so that StopLoopedEffects can end the effect later. Duplicates are kept: a
// name played twice is listed twice and gets two end messages. No looping flag is added here, so
// the caller's flags are passed on as they are.
void CGameObjectBase::PlayLoopedEffect(const char* effectName, HOBJECT object, uint32_t flags)
{
    PlayClientFXSimple(effectName, m_hObject, object, flags);
    m_LoopedEffects.emplace_back(effectName ? effectName : "");
}

void CGameObjectBase::StopLoopedEffects(uint32_t value)
{
    for (const std::string& name : m_LoopedEffects)
        SendObjectFxMessage(name.c_str(), m_hObject, "", value);
    m_LoopedEffects.clear();
}

// Works out how directly the camera looks at the object and how far the player is from it, and
// tells the manager when either value changed. The work is skipped while the view stamp, the
// manager and the player are those of the last run.
void CGameObjectBase::UpdateViewMetrics()
{
    if (!g_pServerObjectMgr)
        return;
    CGameObjectBase* player = g_pServerObjectMgr->GetPlayer();
    uint64_t stamp = 0;
    const bool stamped = g_pServerObjectMgr->GetViewStamp(&stamp);
    // The stamp alone is not enough: another manager or player could come with an equal stamp. If
    // no stamp is available, now or at the last run, the metrics are worked out again.
    if (stamped && m_bViewMetricsStamped && stamp == m_nViewMetricsStamp && m_pViewMetricsMgr == g_pServerObjectMgr &&
        m_pViewMetricsPlayer == player)
        return;
    m_bViewMetricsStamped = stamped;
    m_nViewMetricsStamp = stamp;
    m_pViewMetricsMgr = g_pServerObjectMgr;
    m_pViewMetricsPlayer = player;
    const float facingBefore = m_fViewFacing, distanceBefore = m_fPlayerDistance;
    const LTRotation& view = g_pServerObjectMgr->GetViewRotation();
    const LTVector& camera = g_pServerObjectMgr->GetViewPoint();
    LTVector position;
    GetPosition(position);
    const LTVector toObject =
        Normalised(LTVector(position.x - camera.x, position.y - camera.y, position.z - camera.z));
    const float x = view.m_Quat[0], y = view.m_Quat[1], z = view.m_Quat[2], w = view.m_Quat[3];
    // This is the view quaternion applied to the axis (0, 0, 1). The identity (0, 0, 0, 1) gives
    // (0, 0, 1), and a quarter turn about y, roughly (0, 0.707, 0, 0.707), gives (1, 0, 0).
    const LTVector forward =
        Normalised(LTVector(2.0f * (y * w + x * z), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)));
    // The dot product of two unit vectors is the cosine of the angle between them: 1 straight
    // ahead, 0 at a right angle, -1 behind the camera.
    m_fViewFacing = forward.x * toObject.x + forward.y * toObject.y + forward.z * toObject.z;
    // Without a player the distance keeps its last value.
    if (player) {
        LTVector playerPosition;
        player->GetPosition(playerPosition);
        m_fPlayerDistance = Length(LTVector(position.x - playerPosition.x, position.y - playerPosition.y,
                                            position.z - playerPosition.z));
    }
    // The comparison is exact, so the smallest change counts. A NaN equals nothing, itself
    // included, and is therefore reported on every run that gets this far.
    if (!(m_fViewFacing == facingBefore && m_fPlayerDistance == distanceBefore))
        g_pServerObjectMgr->NoteDisplayCandidateChange();
}

IMovement* CGameObjectBase::GetMovement(uint32_t moveType)
{
    return m_pMovementFactory ? m_pMovementFactory->GetMovement(moveType) : nullptr;
}

void* CGameObjectBase::UpdateAIVolume()
{
    LTVector position;
    GetPosition(position);
    // The volume found last time goes into the search with the position, and the answer replaces
    // it, even when it is null.
    m_pAIVolume = FindAIVolumeNear(position, m_pAIVolume);
    return m_pAIVolume;
}

void CGameObjectBase::GetDims(LTVector& dims)
{
    if (g_pLTPhysics)
        g_pLTPhysics->GetObjectDims(m_hObject, &dims);
}

void CGameObjectBase::GetEnginePosition(LTVector& position)
{
    if (g_pLTServer)
        g_pLTServer->GetObjectPos(m_hObject, &position);
}

uint32_t CGameObjectBase::GetCurrentMoveTypeOf()
{
    return m_pMovement ? m_pMovement->GetMoveType() : 0;
}

uint32_t CGameObjectBase::GetCurrentMoveType()
{
    return GetCurrentMoveTypeOf();
}

// Gives the ground point for a position, probing with a box of the object's size. The position
// itself comes back when there is no object, no ground is found or a coordinate is NaN.
LTVector& GetGroundPosition(CGameObjectBase* object, LTVector& out, const LTVector& position)
{
    out = position;
    if (!object)
        return out;
    HOBJECT handle = object->GetHandle();
    // This box stands if neither engine query below fills in a size.
    LTVector dims(5.0f, 10.0f, 5.0f);
    const float factor = object->GetBaseScale() * object->GetProbeFactor();
    const HMODELANIM animation = g_pLTServer ? g_pLTServer->GetObjectAnimation(handle) : INVALID_ANI;
    // The size of the current animation is preferred; if it cannot be had, the failure is printed
    // and the object's own dimensions are taken.
    if (!g_pLTCommon || g_pLTCommon->GetModelAnimUserDims(handle, &dims, animation) != LT_OK) {
        if (g_pLTServer)
            g_pLTServer->PrintToConsole("GetGroundPosition GetModelAnimUserDims failed!");
        if (g_pLTPhysics)
            g_pLTPhysics->GetObjectDims(handle, &dims);
    }
    // The factor applies to whichever size was found: with a factor of 2 the default box becomes
    // (10, 20, 10).
    dims = LTVector(dims.x * factor, dims.y * factor, dims.z * factor);
    LTVector found;
    if (FindGroundPosition(found, handle, position, dims) && !std::isnan(position.x) && !std::isnan(position.y) &&
        !std::isnan(position.z))
        out = found;
    return out;
}

float GetPathRadius()
{
    return 0.0f;
}
