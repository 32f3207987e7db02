// The movement spec: carries movement between the game server and the game
// objects. Other objects' reported moves are queued per object with the
// server's time stamp and played by the per-frame update once they are due;
// the local player's own moves, a position check every half second and, in
// flight, the flight state go to the game server.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ltbasedefs.h"

class CPacketBuffer;
struct CMoveCommand;

class CMovementSpec : public CDataObject {
public:
    // What the update does with a queued move: start it as a new movement,
    // or hand it to the running movement.
    enum : uint32_t { kActionStart = 107, kActionApply = 108 };
    static constexpr float kInitialCheckInterval = 0.5f;
    // A queued move more than this far ahead of the server clock waits.
    static constexpr int32_t kMaxLeadMs = 10000;
    // Flight ids from here on are free flights.
    static constexpr uint32_t kFirstFreeFlightId = 100000;

    CMovementSpec();
    ~CMovementSpec() override;

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Drops every queued move and resets the client's flight display.
    void Reset() override;
    void Clear() override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // Seconds between two position checks.
    void SetCheckInterval(float seconds) { m_fCheckInterval = seconds; }
    float GetCheckInterval() const { return m_fCheckInterval; }
    // Plays the queued moves that are due by the server clock, then checks
    // the position.
    void Update();
    // Sends RequestValidatePosition (and in flight RequestFlightState), at
    // most once per check interval of system ticks.
    void ValidatePosition();

    // The local player's own movement. Each answers the send result: 0, and
    // nothing sent, while the world is entered or loading (status 10 or 11)
    // or the game connection is closed.
    int SendMoveForward(const LTVector& position, const LTVector& target);
    int SendStopMove(const LTVector& position);
    int SendJump(const LTVector& position, const LTVector& target);
    int SendFreeFlightStart(uint64_t playerId, uint32_t flightId, const LTVector& start, const LTVector& target);
    int SendFlightArrive(uint32_t flightId, uint32_t mapKey, const LTVector& position, float elapsedSeconds);

    // Objects with an entry in the queue table (an entry may hold no moves).
    size_t GetQueuedObjectCount() const;

private:
    // One object's queued moves.
    struct PendingEntry;

    static std::span<const SpecRoute> Routes();

    int OnMoveForward(CPacketBuffer* buffer);
    int OnMoveToLocation(CPacketBuffer* buffer);
    int OnStopMove(CPacketBuffer* buffer);
    int OnJump(CPacketBuffer* buffer);
    int OnNewPosition(CPacketBuffer* buffer);
    int OnFlightStart(CPacketBuffer* buffer);

    void Queue(uint64_t objectId, uint64_t time, uint32_t action, const CMoveCommand& command);
    void Forget(uint64_t objectId);
    void ClearQueue();
    // False (nothing may be sent) while the world is entered or loading.
    static bool MaySend();

    std::vector<PendingEntry> m_Entries;
    std::unordered_map<uint64_t, size_t> m_Index; // object id -> entry
    float m_fLastCheckTime = 0.0f;
    float m_fCheckInterval = kInitialCheckInterval;
};
