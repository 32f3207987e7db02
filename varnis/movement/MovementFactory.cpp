// The movement set of a player or mount, the NPC's movement, and their
// installation for the object layer.
#include "AIVolumeMgr.h"
#include "AutoMovements.h"
#include "Movements.h"

namespace {

CMovementFactory* MakeFactory(CGameObjectBase* owner)
{
    auto* factory = new CMovementFactory();
    factory->Add(new CPointMovement(owner));
    factory->Add(new CDirMovement(owner));
    factory->Add(new CJumpMovement(owner));
    factory->Add(new CFlyMovement(owner));
    factory->Add(new CTransmitMovement(owner));
    factory->Add(new CAutoPathMovement(owner));
    factory->Add(new CAutoFlyMovement(owner));
    factory->Add(new CRushMove(owner));
    return factory;
}

IMovement* MakeNpcMovement(CGameObjectBase* owner)
{
    return new CNpcMove(owner);
}

// The volume an object stands in: x, z and the height widened by 20 units,
// its last volume tried first.
void* FindVolumeNear(const LTVector& position, void* hint)
{
    if (!g_pAIVolumeMgr)
        return nullptr;
    return g_pAIVolumeMgr->FindVolumeNear(position, 7, 20.0f, static_cast<AIVolume*>(hint), true);
}

} // namespace

void InstallMovements()
{
    MovementMakers makers;
    makers.pMakeFactory = &MakeFactory;
    makers.pMakeNpcMovement = &MakeNpcMovement;
    makers.pFindVolumeNear = &FindVolumeNear;
    SetMovementMakers(makers);
}
