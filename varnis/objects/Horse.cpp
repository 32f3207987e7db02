/*
 * Drives a mount from its own timed updates: each one ticks the current movement, then the
 * animator, and asks for the next. Move commands take their speed from the rider's record before
 * they reach the movement, and movement events come back through OnMoveStateChanged, which picks
 * the ride keys and passes the code to the rider. The rider is looked up by owner id on each use,
 * so no pointer to it is kept. The mount effect is tracked by name, because that name is what
 * stops it later.
 */
#include "Horse.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "AnimationKeyFactory.h"
#include "AnimationKeys.h"
#include "Animator.h"
#include "CharData.h"
#include "DataRecords.h"
#include "FakeShadow.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "KyvNarrowText.h"
#include "ModelSoundPlayer.h"
#include "MoveCommand.h"
#include "Movement.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltserver.h"

namespace {

constexpr uint32_t kFlagsMain = 0;
constexpr uint32_t kMainVisible = 0x1;
constexpr const char* kShadowEffect = "Shadow";
constexpr uint32_t kShadowEffectFlags = 0x10001;

} // namespace

CHorse::CHorse() : m_pAnimator(new CNpcAnimator())
{
    SetMovementFactory(CreateMovementFactory(this));
    m_pMovement = GetMovement(kMoveTransmit);
}

CHorse::~CHorse()
{
    delete m_pAnimator;
    m_pAnimator = nullptr;
    StopMountEffect();
}

IAnimator* CHorse::GetAnimator() const
{
    return m_pAnimator;
}

uint32_t CHorse::OnObjectInitialUpdate(float parameter)
{
    CGameObjectBase::OnObjectInitialUpdate(parameter);
    m_pAnimator->Attach(this);
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, kFirstUpdateDelay);
    return 1;
}

uint32_t CHorse::OnUpdate()
{
    // A horse has no buffs and is never measured against the view.
    if (m_pMovement)
        m_pMovement->Tick();
    m_pAnimator->Update();
    // Each update has to ask for the next one; without this call the horse would stop moving and
    // animating.
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, kUpdateDelay);
    return 1;
}

LTRESULT CHorse::SetShadow(bool shadow)
{
    ::SetFakeShadow(m_hObject, shadow, m_bShadowEffectOn, kShadowEffectFlags);
    return CGameObjectBase::SetShadow(shadow);
}

int32_t CHorse::OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
{
    switch (messageId) {
    case kMessageRefresh:
        return 1;
    case kMessageMoveSpeed:
        if (message) {
            // The speed travels as the raw bits of a float, so they are copied and not converted:
            // 0x43480000 is 200.0. It holds until the next ApplyMoveCommand, which sets the speed
            // from the rider's record again.
            const uint32_t bits = uint32_t(message->ReadBits(32));
            float speed = 0.0f;
            std::memcpy(&speed, &bits, sizeof(speed));
            m_MoveState.m_fMoveSpeed = speed;
        }
        return 1;
    default:
        return CGameObjectBase::OnObjectMessageId(messageId, sender, message);
    }
}

void CHorse::OnMoveStateChanged(uint32_t code)
{
    switch (code) {
    case 1:
    case 3:
    case 11:
    case 13:
        if (const AnimationKeyRecord* key = GetRideKey(int32_t(code)))
            m_pAnimator->PlayKey(*key, 0);
        break;
    case 4:
        if (const AnimationKeyRecord* key = GetRideKey(4))
            m_pAnimator->PlayKey(*key, 0);
        // Event 4 plays up to three keys: its own, then 8 and 10, in that order. A key that
        // GetRideKey does not find is passed over and the others still play.
        for (int32_t next : {8, 10})
            if (const AnimationKeyRecord* key = GetRideKey(next))
                m_pAnimator->PlayKeys(key, 1);
        break;
    default:
        break;
    }
    // The rider hears of every event, played here or not.
    if (CPlayer* rider = g_pServerObjectMgr ? g_pServerObjectMgr->GetAnyPlayer(GetOwnerId()) : nullptr)
        rider->OnMoveStateChanged(code);
}

int32_t CHorse::ApplyMoveCommand(const CMoveCommand& command)
{
    const CHAR_DATA* rider = g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(GetOwnerId()) : nullptr;
    if (!rider)
        return 0;
    // Set before the jump test, so a jump also brings the speed up to date although it goes no
    // further.
    m_MoveState.m_fMoveSpeed = float(int32_t(rider->nMoveSpeed));
    if (command.m_MoveType == kMoveJump)
        return 1;
    SetMovementType(command.m_MoveType);
    if (m_pMovement)
        m_pMovement->ApplyCommand(command);
    return 1;
}

uint32_t CHorse::OnModelStringKey(void* data, int32_t)
{
    const auto* key = static_cast<const ModelStringKeyData*>(data);
    if (!key || !key->m_ppWords || key->m_nWords <= 0 || !key->m_ppWords[0])
        return 1;
    if (CompareNoCase(key->m_ppWords[0], "snd") != 0)
        return 1;
    // A sound key without its number is the one case answered with 0; other keys and unusable
    // numbers get 1.
    if (key->m_nWords < 2 || !key->m_ppWords[1])
        return 0;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise silence a good id. A number such as 99999999999 is dropped here.
    errno = 0;
    const long soundId = std::strtol(key->m_ppWords[1], nullptr, 10);
    if (errno == 0 && soundId >= INT32_MIN && soundId <= INT32_MAX)
        ModelSoundPlayer::GetInstance().Play(m_hObject, int32_t(soundId));
    return 1;
}

void CHorse::SetDisplayed(bool displayed)
{
    // The last argument is the mask: the visible bit alone changes and the object's other flags
    // stay as they are.
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(m_hObject, kFlagsMain, displayed ? kMainVisible : 0, kMainVisible);
    if (m_MountEffect.empty())
        return;
    if (displayed)
        PlayClientFXSimple(kShadowEffect, m_hObject, nullptr, kShadowEffectFlags);
    else
        SendObjectFxMessage(m_MountEffect.c_str(), m_hObject, nullptr, 1);
}

void CHorse::OnMountEffect()
{
    const HorseRecord* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetHorseData(m_nObjectId) : nullptr;
    const Attachment* attachment =
        record && g_pDataTemplate ? g_pDataTemplate->GetAttachment(record->nRideId) : nullptr;
    if (!attachment)
        return;
    const std::string effect(attachment->szSpecialFx, strnlen(attachment->szSpecialFx, sizeof(attachment->szSpecialFx)));
    if (effect.empty() || effect == m_MountEffect)
        return;
    // The old effect must be stopped before m_MountEffect takes the new name, since
    // StopMountEffect finds it by that name.
    StopMountEffect();
    PlayClientFXSimple(effect.c_str(), m_hObject, nullptr, 1);
    m_MountEffect = effect;
}

void CHorse::StopMountEffect()
{
    if (m_MountEffect.empty())
        return;
    SendObjectFxMessage(m_MountEffect.c_str(), m_hObject, nullptr, 1);
    // The empty name makes a second stop do nothing and lets OnMountEffect start the same effect
    // again.
    m_MountEffect.clear();
}

int32_t CHorse::TransmitInPlace(uint32_t flags)
{
    CMoveCommand command;
    command.m_Flags = flags;
    command.SetMoveType(kMoveTransmit);
    GetPosition(command.m_StartPosition);
    command.m_TargetPosition = command.m_StartPosition;
    // Start and target are equal, so the horse stays put. The result is not passed on: without a
    // rider's record the command is dropped and the answer is still 1.
    ApplyMoveCommand(command);
    return 1;
}
