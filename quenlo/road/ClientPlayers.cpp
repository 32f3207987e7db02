#include "ClientPlayers.h"

#include "ClientChaosHand.h"
#include "ClientLoginRoad.h"
#include "HUDInterface.h"

namespace {

// The console's login road answers each notification after the windows;
// the chaos player's hand stands beside it.
void StartPlayers()
{
    CClientLoginRoad::Create();
    CClientChaosHand::Create();
}

void StopPlayers()
{
    CClientLoginRoad::Destroy();
    CClientChaosHand::Destroy();
}

} // namespace

void BindClientPlayers()
{
    SetClientPlayers(&StartPlayers, &StopPlayers);
}

void UnbindClientPlayers()
{
    StopPlayers();
    SetClientPlayers(nullptr, nullptr);
}
