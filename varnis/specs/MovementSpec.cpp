// The movement spec.
#include "MovementSpec.h"

#include <bit>
#include <cmath>

#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "FlightState.h"
#include "GameStatusManage.h"
#include "InlMsg.h"
#include "ClientNotify.h"
#include "KyvTime.h"
#include "LocalPlayer.h"
#include "MiscSpec.h"
#include "MoveCommand.h"
#include "MoveState.h"
#include "MovementMessages.h"
#include "ObjectMessage.h"
#include "ServerClock.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "iltserver.h"

namespace {

// Asked of an object before a queued move is played; 0 refuses for now.
constexpr uint32_t kObjectTakesQueuedMove = 118;
// Tells an NPC the speed of its next move.
constexpr uint32_t kObjectMoveSpeed = 110;
// Flag words of the commands: place the object at the start first; the
// auto-path movement's own word for a flight that takes the target away.
constexpr uint32_t kCommandFromStart = 1;
constexpr uint32_t kCommandDropPath = 4;

// The clock all move times are compared with.
uint64_t ServerNow()
{
    // Falls back to the local clock while there is no server clock, so requests still carry a
    // time.
    return g_pServerClock ? g_pServerClock->GetServerTimeMs() : CServerClock::GetLocalTimeMs();
}

bool IsNpcId(uint64_t id)
{
    // The top byte of an id tells its kind: 0x6F00000000000001 starts with 'o' and is an NPC's.
    const uint8_t tag = uint8_t(id >> 56);
    return tag == 'o' || tag == '_';
}

bool IsOwnId(uint64_t id)
{
    return id == GetLocalPlayerId();
}

CGameObjectBase* FindObject(uint64_t id)
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->FindGameObject(id) : nullptr;
}

LTVector Difference(const LTVector& a, const LTVector& b)
{
    return LTVector(a.x - b.x, a.y - b.y, a.z - b.z);
}

float Length(const LTVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

CMoveCommand MakeCommand(uint32_t type, const LTVector& start)
{
    CMoveCommand command;
    // The start position set below takes effect through this flag, so each command built here
    // first places the object there.
    command.m_Flags = kCommandFromStart;
    command.SetMoveType(type);
    command.m_StartPosition = start;
    return command;
}

bool IsIdle(const CMoveState* state)
{
    // An object without a move state counts as idle, so a false result also proves that the state
    // is not null.
    return !state || CMoveState::IsIdle(state->m_State);
}

uint32_t CurrentMoveType(CGameObjectBase* object)
{
    CPlayer* player = dynamic_cast<CPlayer*>(object);
    // Objects that are not players have no move type to ask for and report 0.
    return player ? player->GetCurrentMoveType() : 0;
}

struct PendingMove {
    // Server time in milliseconds at which the move is due.
    uint64_t nTime = 0;
    // Either kActionStart or kActionApply; Update calls StartMove or ApplyMoveCommand accordingly.
    uint32_t nAction = 0;
    CMoveCommand command;
};

} // namespace

// One object's moves, oldest first from nHead; played moves are dropped from
// the front and the storage is reused.
struct CMovementSpec::PendingEntry {
    uint64_t nObjectId = 0;
    std::vector<PendingMove> moves;
    // Index of the next move to play. Everything before it has been played and waits for the
    // storage to be reused.
    size_t nHead = 0;

    bool IsEmpty() const { return nHead >= moves.size(); }
    void PopFront();
};

void CMovementSpec::PendingEntry::PopFront()
{
    // Advancing the head avoids shifting the remaining moves. After the last one the vector is
    // cleared, which keeps its memory, and the head returns to 0. References to a move are invalid
    // after this call.
    ++nHead;
    if (nHead >= moves.size()) {
        moves.clear();
        nHead = 0;
    }
}

std::span<const SpecRoute> CMovementSpec::Routes()
{
    using S = CMovementSpec;
    // All messages here are raw packets dispatched by message id. That is why OnRequest and
    // OnPacket have nothing to handle and answer 0.
    static const SpecRoute kRoutes[] = {
        SpecRoute::RawPacket(NotifyMoveForward::kId, &S::OnMoveForward),
        SpecRoute::RawPacket(NotifyMoveToLocation::kId, &S::OnMoveToLocation),
        SpecRoute::RawPacket(NotifyStopMove::kId, &S::OnStopMove),
        SpecRoute::RawPacket(NotifyJumpMessage::kId, &S::OnJump),
        SpecRoute::RawPacket(NotifyNewPosition::kId, &S::OnNewPosition),
        SpecRoute::RawPacket(NotifyFlightStart::kId, &S::OnFlightStart),
    };
    return kRoutes;
}

CMovementSpec::CMovementSpec()
{
    RegisterRoutes(Routes());
}

CMovementSpec::~CMovementSpec() = default;

size_t CMovementSpec::GetQueuedObjectCount() const
{
    // Counts objects with an entry, including those whose moves have all been played: Update
    // empties a queue but does not remove its entry.
    return m_Entries.size();
}

int CMovementSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CMovementSpec::OnRequest(uint32_t, IMessageReader*)
{
    return 0;
}

int CMovementSpec::OnPacket(uint32_t, CPacketBuffer*)
{
    return 0;
}

void CMovementSpec::Reset()
{
    // The flight state goes together with the queue, so no half-finished flight outlives the
    // moves.
    ClearQueue();
    ResetFlightState();
}

void CMovementSpec::Clear()
{
    ClearQueue();
    ResetFlightState();
}

// ---- the queue -----------------------------------------------------------------------------

void CMovementSpec::Queue(uint64_t objectId, uint64_t time, uint32_t action, const CMoveCommand& command)
{
    // The new index is the table's size before the entry is added. With two objects present the
    // third gets 2, which is where emplace_back then puts it. An object already known keeps its
    // index.
    auto [it, added] = m_Index.try_emplace(objectId, m_Entries.size());
    if (added) {
        m_Entries.emplace_back();
        m_Entries.back().nObjectId = objectId;
    }
    // Moves are played in the order they were queued; they are not sorted by time.
    m_Entries[it->second].moves.push_back({time, action, command});
}

void CMovementSpec::Forget(uint64_t objectId)
{
    auto it = m_Index.find(objectId);
    if (it == m_Index.end())
        return;
    // The index is copied out because erasing the map element ends the iterator.
    const size_t at = it->second;
    m_Index.erase(it);
    // The last entry fills the gap, so nothing else shifts. With A, B and C in the table,
    // forgetting A moves C to index 0, and the map must then say 0 for C. The last entry itself
    // needs no move.
    if (at + 1 != m_Entries.size()) {
        m_Entries[at] = std::move(m_Entries.back());
        m_Index[m_Entries[at].nObjectId] = at;
    }
    m_Entries.pop_back();
}

void CMovementSpec::ClearQueue()
{
    m_Entries.clear();
    // Returns the memory as well, so a crowded map leaves no large table behind.
    m_Entries.shrink_to_fit();
    m_Index.clear();
    m_Index.rehash(0);
}

void CMovementSpec::Update()
{
    // One time is read for the whole pass, so all objects are measured against the same moment.
    const uint64_t now = ServerNow();
    // By index: an object's move may report back into the table.
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        // The size is tested again for each move, because playing one may remove entries from the
        // table.
        while (i < m_Entries.size() && !m_Entries[i].IsEmpty()) {
            PendingEntry& entry = m_Entries[i];
            const PendingMove& move = entry.moves[entry.nHead];
            // A due move is played at once, and so is one up to kMaxLeadMs ahead. With now at
            // 10000, a move for 10000 + kMaxLeadMs goes through and one a millisecond later waits,
            // holding back the moves behind it. The difference is a signed 32-bit number.
            if (move.nTime > now && int32_t(uint32_t(move.nTime) - uint32_t(now)) > kMaxLeadMs)
                break;
            CGameObjectBase* object = FindObject(entry.nObjectId);
            // Moves of an object that is not in the world are dropped once they are due, so they
            // cannot pile up.
            if (!object) {
                entry.PopFront();
                continue;
            }
            // A refusal leaves the move at the head of the queue, and the object is asked again in
            // the next pass.
            if (object->OnObjectMessageId(kObjectTakesQueuedMove, nullptr, nullptr) == 0)
                break;
            // Action and command are copied because PopFront may clear the vector that holds them.
            // The pop has to come before the call: the object may add to or change the table, and
            // then neither the entry nor the move may be touched.
            const uint32_t action = move.nAction;
            const CMoveCommand command = move.command;
            entry.PopFront();
            if (action == kActionStart)
                object->StartMove(command);
            else if (action == kActionApply)
                object->ApplyMoveCommand(command);
        }
    }
    // The position check runs on every pass, even with an empty queue.
    ValidatePosition();
}

// ---- received reports ----------------------------------------------------------------------

int CMovementSpec::OnMoveForward(CPacketBuffer* buffer)
{
    NotifyMoveForward message(buffer);
    // Moves of the local player are not queued; the client makes these itself and reports them
    // through SendMoveForward.
    if (IsOwnId(message.nObjectId))
        return 1;
    const LTVector start(message.fFromX, message.fFromY, message.fFromZ);
    const LTVector target(message.fToX, message.fToY, message.fToZ);
    CMoveCommand command = MakeCommand(kMoveDirection, start);
    command.m_TargetPosition = target;
    const LTVector way = Difference(target, start);
    const float length = Length(way);
    // The direction is the way scaled to length 1: from (0, 0, 0) to (3, 0, 4) the length is 5 and
    // the direction (0.6, 0, 0.8). When start and target are the same it stays unset, which avoids
    // dividing by zero.
    if (length > 0.0f)
        command.m_Direction = LTVector(way.x / length, way.y / length, way.z / length);
    Queue(message.nObjectId, message.nTime, kActionStart, command);
    return 1;
}

int CMovementSpec::OnStopMove(CPacketBuffer* buffer)
{
    NotifyStopMove message(buffer);
    if (IsOwnId(message.nObjectId))
        return 1;
    const LTVector position(message.fX, message.fY, message.fZ);
    // An NPC's walks start at once in OnMoveToLocation without passing the queue, so its stop is
    // applied at once too. The queued stop below is added for NPCs and players alike.
    if (IsNpcId(message.nObjectId)) {
        if (CGameObjectBase* npc = FindObject(message.nObjectId))
            npc->ApplyMoveCommand(MakeCommand(kMovePoint, position));
    }
    // A stop is a direction command with no direction, applied and not started. It takes its turn
    // in the queue, so it cannot overtake a move received earlier.
    Queue(message.nObjectId, message.nTime, kActionApply, MakeCommand(kMoveDirection, position));
    return 1;
}

int CMovementSpec::OnJump(CPacketBuffer* buffer)
{
    NotifyJumpMessage message(buffer);
    if (IsOwnId(message.nObjectId))
        return 1;
    CMoveCommand command = MakeCommand(kMoveJump, LTVector(message.fFromX, message.fFromY, message.fFromZ));
    // Unlike a forward move, a jump carries no direction, only its start and landing point.
    command.m_TargetPosition = LTVector(message.fToX, message.fToY, message.fToZ);
    Queue(message.nObjectId, message.nTime, kActionStart, command);
    return 1;
}

int CMovementSpec::OnMoveToLocation(CPacketBuffer* buffer)
{
    NotifyMoveToLocation message(buffer);
    // Only NPCs are moved by this message; any other id is ignored.
    if (!IsNpcId(message.nObjectId))
        return 1;
    // The velocity is used for its size alone: (6, 0, 8) is a speed of 10.
    const float speed = Length(LTVector(message.fVelX, message.fVelY, message.fVelZ));
    // Sent before StartMove, because the NPC needs the speed for the move that follows.
    CObjectMessage(kObjectMoveSpeed).Float(speed).SendToObject(message.nObjectId);
    if (CGameObjectBase* npc = FindObject(message.nObjectId)) {
        CMoveCommand command = MakeCommand(kMovePoint, LTVector(message.fFromX, message.fFromY, message.fFromZ));
        command.m_TargetPosition = LTVector(message.fToX, message.fToY, message.fToZ);
        npc->StartMove(command);
    }
    return 1;
}

int CMovementSpec::OnNewPosition(CPacketBuffer* buffer)
{
    NotifyNewPosition message(buffer);
    // A position on another map means nothing here, so the object's queued moves are kept as well.
    if (message.nMapId != GetPlayerMapId())
        return 1;
    // Moves queued before the new position start from the old place and would pull the object back
    // there.
    Forget(message.nObjectId);
    const LTVector position(message.fX, message.fY, message.fZ);
    if (message.byFlag == 0 && IsOwnId(message.nObjectId)) {
        CGameObjectBase* player = GetLocalPlayerObject();
        // A local player on an active auto-path is corrected through MoveTo, and the transmit
        // command below is not used. This needs byFlag 0; with any other flag the player is placed
        // like every other object.
        if (player && !IsIdle(player->GetMoveState()) && CurrentMoveType(player) == kMoveAutoPath) {
            player->MoveTo(position);
            return 1;
        }
    }
    if (CGameObjectBase* object = FindObject(message.nObjectId))
        object->StartMove(MakeCommand(kMoveTransmit, position));
    return 1;
}

int CMovementSpec::OnFlightStart(CPacketBuffer* buffer)
{
    NotifyFlightStart message(buffer);
    const uint64_t id = message.nObjectId;
    // The flight replaces whatever was queued; a walk left over could otherwise interrupt it.
    Forget(id);
    CGameObjectBase* player = GetLocalPlayerObject();
    if (player && g_pMiscSpec && g_pMiscSpec->GetSelectedTargetId() == id) {
        // The player was following the object that now flies away.
        CMoveCommand follow;
        // Set directly and not through MakeCommand, since this command needs kCommandDropPath in
        // place of the start flag.
        follow.m_Flags = kCommandDropPath;
        follow.SetMoveType(kMoveAutoPath);
        player->GetPosition(follow.m_StartPosition);
        player->ApplyMoveCommand(follow);
    }
    CGameObjectBase* object = FindObject(id);
    if (!object)
        return 1;
    // Ids from kFirstFreeFlightId on are free flights and bring their own start and end points.
    // Lower ids are sent on with an empty start position and no target, so the flight id alone
    // identifies the way.
    if (message.nFlightId >= kFirstFreeFlightId) {
        CMoveCommand command = MakeCommand(kMoveAutoFly, LTVector(message.fFromX, message.fFromY, message.fFromZ));
        command.m_TargetPosition = LTVector(message.fToX, message.fToY, message.fToZ);
        command.m_FlightId = message.nFlightId;
        command.m_fTimeOffset = std::bit_cast<float>(message.nParam);
        object->StartMove(command);
        return 1;
    }
    // The word after the flight id holds the 32 bits of the time already
    // flown, as the client's own arrival report writes them.
    CMoveCommand command = MakeCommand(kMoveFly, LTVector());
    command.m_FlightId = message.nFlightId;
    // Reads the word as float bits: 0x40200000 means 2.5 seconds already flown.
    command.m_fTimeOffset = std::bit_cast<float>(message.nParam);
    // Has to be tested before StartMove, while the old move type can still be seen. The notice is
    // for the local player only and is not repeated when a flight start arrives during a flight.
    if (IsOwnId(id) && CurrentMoveType(object) != kMoveFly)
        CClientNotify(INLMSG_NOTIFY_FLIGHT_TEXT_SPRITE).U32(message.nFlightId).Send(0);
    object->StartMove(command);
    return 1;
}

// ---- the local player's movement -----------------------------------------------------------

bool CMovementSpec::MaySend()
{
    // Without a status spec the value tested is 0. Only the two states of entering and loading a
    // world hold requests back.
    const uint32_t status = g_pGameStatusSpec ? g_pGameStatusSpec->GetStatus() : 0;
    return status != CGameStatusManage::kStatusEnteringWorld && status != CGameStatusManage::kStatusLoadingWorld;
}

int CMovementSpec::SendMoveForward(const LTVector& position, const LTVector& target)
{
    // Like the other send methods, this answers 0 when nothing may be sent and otherwise passes on
    // the result of the send.
    if (!MaySend())
        return 0;
    // The request is stamped with server time, the same clock that received moves are compared
    // with in Update.
    RequestMoveForward message(0, position.x, position.y, position.z, target.x, target.y, target.z, ServerNow());
    return GetSpecDispatcher()->SendToGame(message);
}

int CMovementSpec::SendStopMove(const LTVector& position)
{
    if (!MaySend())
        return 0;
    RequestStopMove message(0, position.x, position.y, position.z, ServerNow());
    return GetSpecDispatcher()->SendToGame(message);
}

int CMovementSpec::SendJump(const LTVector& position, const LTVector& target)
{
    if (!MaySend())
        return 0;
    RequestJumpMessage message(0, position.x, position.y, position.z, target.x, target.y, target.z, 0, 0, 0,
                               ServerNow());
    return GetSpecDispatcher()->SendToGame(message);
}

int CMovementSpec::SendFreeFlightStart(uint64_t playerId, uint32_t flightId, const LTVector& start,
                                       const LTVector& target)
{
    if (!MaySend())
        return 0;
    FreeFlightStartRequest message(0, playerId, flightId, 0, 0, start.x, start.y, start.z, target.x, target.y,
                                   target.z);
    return GetSpecDispatcher()->SendToGame(message);
}

int CMovementSpec::SendFlightArrive(uint32_t flightId, uint32_t mapKey, const LTVector& position,
                                    float elapsedSeconds)
{
    if (!MaySend())
        return 0;
    // The time flown travels as float bits in an integer word, the form OnFlightStart reads back:
    // 1.5 seconds is sent as 0x3FC00000.
    RequestFlightArrive message(0, flightId, mapKey, position.x, position.y, position.z,
                                std::bit_cast<uint32_t>(elapsedSeconds));
    return GetSpecDispatcher()->SendToGame(message);
}

void CMovementSpec::ValidatePosition()
{
    CGameObjectBase* player = GetLocalPlayerObject();
    // Positions are reported only while the game is being played; until then the check time is not
    // advanced either.
    if (!player || !g_pGameStatusSpec || !g_pGameStatusSpec->IsPlaying())
        return;
    const float now = GetTimeSeconds();
    // With an interval of 5 seconds and the last check at 100, a call at 104.9 returns and one at
    // 105 goes on.
    if (now - m_fLastCheckTime < m_fCheckInterval)
        return;
    // Set before the idle test, so an idle check uses up the interval too. A player who starts to
    // move just afterwards is reported when the next interval ends.
    m_fLastCheckTime = now;

    const CMoveState* state = player->GetMoveState();
    // Also covers a missing move state, so the state can be read below without another check.
    if (IsIdle(state))
        return;
    LTVector position;
    player->GetPosition(position);
    RequestValidatePosition check(0, 0, position.x, position.y, position.z, ServerNow());
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    const uint32_t type = CurrentMoveType(player);
    // Walking and other ground moves need the position alone; only the two flight types add a
    // second message.
    if (type != kMoveFly && type != kMoveAutoFly) {
        dispatcher->SendToGame(check);
        return;
    }
    // Flight start times are taken from the engine's clock, so the time flown has to be measured
    // with that clock and not with server time.
    const float engineTime = g_pLTServer ? g_pLTServer->GetTime() : 0.0f;
    float started = state->m_fFlightStartTime;
    if (type == kMoveAutoFly)
        started = static_cast<CPlayer*>(player)->GetAutoFlyStartTime();
    // The cast above holds because CurrentMoveType reports a flight type only for a CPlayer. A
    // flight without a record is reported with id 0.
    const uint32_t flightId = state->m_pFlightRecord ? state->m_pFlightRecord->nFlightId : 0;
    // The position goes out first and the flight state after it.
    dispatcher->SendToGame(check);
    // The last value is the time flown in seconds: an engine time of 130.5 and a start at 128 give
    // 2.5.
    RequestFlightState flight(0, GetLocalPlayerId(), flightId, engineTime - started);
    dispatcher->SendToGame(flight);
}
