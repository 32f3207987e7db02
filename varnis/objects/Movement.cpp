// The movement set of an object, the switch rule and the installed makers.
#include "Movement.h"

#include "GameObjectBase.h"

namespace {

// Its null members are set before dynamic initializers run, so makers installed by another file's
// static initializer are not overwritten.
MovementMakers g_Makers;

} // namespace

CMovementFactory::~CMovementFactory() = default;

IMovement* CMovementFactory::GetMovement(uint32_t moveType) const
{
    const auto found = m_Movements.find(moveType);
    return found == m_Movements.end() ? nullptr : found->second.get();
}

void CMovementFactory::Add(IMovement* movement)
{
    if (movement)
        m_Movements[movement->GetMoveType()].reset(movement);
}

IMovement* SwitchMovement(CGameObjectBase* owner, IMovement* current, uint32_t newType)
{
    // The running movement is asked only when the type differs; without one, neither test applies.
    if (current && (current->GetMoveType() == newType || !current->AllowSwitch(newType)))
        return current;
    // Looked up before anything is stopped, so a missing type leaves 'current' running although
    // the result is null.
    IMovement* next = owner ? owner->GetMovement(newType) : nullptr;
    if (!next)
        return nullptr;
    if (current)
        current->Stop();
    next->Activate();
    return next;
}

void SetMovementMakers(const MovementMakers& makers)
{
    // Replaces all three functions together: a member left null in 'makers' removes the one
    // installed before.
    g_Makers = makers;
}

const MovementMakers& GetMovementMakers()
{
    return g_Makers;
}

CMovementFactory* CreateMovementFactory(CGameObjectBase* owner)
{
    return g_Makers.pMakeFactory ? g_Makers.pMakeFactory(owner) : nullptr;
}

// The caller owns the result; CNpc deletes its movement in its destructor.
IMovement* CreateNpcMovement(CGameObjectBase* owner)
{
    return g_Makers.pMakeNpcMovement ? g_Makers.pMakeNpcMovement(owner) : nullptr;
}

void* FindAIVolumeNear(const LTVector& position, void* hint)
{
    return g_Makers.pFindVolumeNear ? g_Makers.pFindVolumeNear(position, hint) : nullptr;
}
