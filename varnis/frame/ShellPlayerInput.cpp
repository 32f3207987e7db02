// The server shell's handlers of the player's input from the client module:
// spell requests (group 10), picking up a dropped item (group 21) and
// movement input (group 100). They hand the input to the main player object
// and to the buff, misc and movement specs.
#include "KyvServerShell.h"

#include <cmath>

#include "DataTemplate.h"
#include "MoveCommand.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr uint32_t kFreeFlightId = 151602;
constexpr uint32_t kBuffStateNoFlight = 202;
constexpr float kLowestFlightHeight = -32768.0f;
// The cast state that movement input does not interrupt.
constexpr int32_t kCastStateKept = 5;

} // namespace

// The message holds a spell id and a self bit but no target, so the target is worked out here.
void CKyvServerShell::OnCastSpell(IMessageReader* message)
{
    // The cast also gives null when the main player is not a CPlayer. A non-null result proves
    // that g_pServerObjectMgr is set, so the code below uses it untested.
    CPlayer* player = g_pServerObjectMgr ? dynamic_cast<CPlayer*>(g_pServerObjectMgr->GetPlayer()) : nullptr;
    if (!player)
        return;
    const uint32_t spellId = message->ReadBits(32);
    const uint32_t self = message->ReadBits(1);
    const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
    uint64_t target;
    // The self bit counts only if the spell's template is found and its iEffectFlagTypeA is 0.
    // With the bit set and an unknown spell id, the cast goes to the selected target, or to 0
    // without a misc spec.
    if (self == 1 && spell && spell->iEffectFlagTypeA == 0)
        target = g_pServerObjectMgr->GetPlayerId();
    else
        target = g_pMiscSpec ? g_pMiscSpec->GetSelectedTargetId() : 0;
    player->RequestSpell(spellId, target);
}

void CKyvServerShell::OnPickUpItem(IMessageReader* message)
{
    CPlayer* player = g_pServerObjectMgr ? dynamic_cast<CPlayer*>(g_pServerObjectMgr->GetPlayer()) : nullptr;
    if (!player)
        return;
    const uint64_t itemId = message->ReadBits64(64);
    if (itemId) {
        player->WalkToItem(itemId);
        return;
    }
    // Item id 0 ends the walk: a cleared point command is applied directly, not started with
    // StartMove.
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(kMovePoint);
    player->ApplyMoveCommand(command);
}

void CKyvServerShell::OnMoveInput(IMessageReader* message)
{
    CPlayer* player = g_pServerObjectMgr ? dynamic_cast<CPlayer*>(g_pServerObjectMgr->GetPlayer()) : nullptr;
    if (!player)
        return;
    const uint32_t type = message->ReadBits(32);
    // The vector is read before the type is examined. It is a target point for some types and a
    // direction for others; the two path types read further fields after it, so the order of reads
    // must stay.
    const LTVector position = ReadVector(message);
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(type);
    switch (type) {
    case kMovePoint:
    case kMoveTransmit:
        command.m_TargetPosition = position;
        player->StartMove(command);
        break;
    case kMoveDirection:
        command.m_Flags = 2;
        command.m_Direction = position;
        // A direction of (0, 0, 0) is applied without touching a cast. One such as (0, 0, 1)
        // starts the move and stops the cast even in state kCastStateKept, because this case
        // returns before the check at the end.
        if (std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z) > 0.0f) {
            player->StartMove(command);
            player->StopSpellCast();
        } else {
            player->ApplyMoveCommand(command);
        }
        return;
    case kMoveJump:
        command.m_Direction = position;
        player->StartMove(command);
        break;
    case kMoveAutoPath: {
        const uint32_t param = message->ReadBits(32);
        const uint32_t second = message->ReadBits(32);
        const uint64_t targetId = message->ReadBits64(64);
        command.m_TargetPosition = position;
        command.SetDistance(50);
        command.SetMapId(param);
        command.SetTargetFlag(second != 0);
        command.SetTargetId(targetId);
        player->StartMove(command);
        break;
    }
    case kMoveAutoFly: {
        // Written as a negation so that NaN is refused too; -32768 is refused, -32767 passes.
        if (!(position.y > kLowestFlightHeight))
            return;
        if (g_pBuffSpec && g_pBuffSpec->HasBuffState(kBuffStateNoFlight))
            return;
        const uint32_t param = message->ReadBits(32);
        const uint32_t second = message->ReadBits(32);
        command.m_TargetPosition = position;
        player->GetPosition(command.m_StartPosition);
        command.SetDistance(50);
        command.SetMapId(param);
        command.SetTargetFlag(second != 0);
        command.m_FlightId = kFreeFlightId;
        LTVector dims;
        player->GetDims(dims);
        LTVector ground;
        // If no ground is found, the requested point remains the target.
        if (FindGroundPosition(ground, player->GetHandle(), command.m_TargetPosition, dims))
            command.m_TargetPosition = ground;
        if (g_pMovementSpec)
            g_pMovementSpec->SendFreeFlightStart(g_pServerObjectMgr->GetPlayerId(), kFreeFlightId,
                                                 command.m_StartPosition, command.m_TargetPosition);
        break;
    }
    default:
        return;
    }
    // Refused flights and unknown types have returned by now, so they leave a running cast alone.
    if (player->GetCastState() != kCastStateKept)
        player->StopSpellCast();
}
