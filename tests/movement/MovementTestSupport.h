// Movements on the headless engine: a game object with an engine object that
// notes its move-state notices, and the module's movements installed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../objects/WorldTestSupport.h"
#include "GameObjectBase.h"
#include "MoveBase.h"
#include "MoveCommand.h"
#include "MoveState.h"
#include "Movement.h"
#include "ServerObjectMgr.h"
#include "iltphysics.h"

// A game object of a given kind that notes every move-state notice.
struct MoverObject : CGameObjectBase {
    uint32_t GetObjectKind() override { return m_nKind; }
    // The notices are kept in the order they arrive, which lets tests compare whole state
    // sequences.
    void OnMoveStateChanged(uint32_t state) override { m_Notices.push_back(state); }
    void GetDims(LTVector& dims) override { dims = LTVector(20.0f, 50.0f, 20.0f); }

    // The default is another player; tests that need the server player's behaviour set the kind
    // before starting a movement.
    uint32_t m_nKind = kObjectKindOtherPlayer;
    std::vector<uint32_t> m_Notices;
};

// The data tables with flight records.
class FlightData : public FakeDataTemplate {
public:
    const FlightDisplayTemplate* GetFlightDisplayTemplate(uint32_t flightId) const override
    {
        auto found = m_Flights.find(flightId);
        // The pointer refers into the map. A std::map keeps its elements in place, so the pointer
        // held by a move state stays valid when more flights are added.
        return found == m_Flights.end() ? nullptr : &found->second;
    }
    std::map<uint32_t, FlightDisplayTemplate> m_Flights;
};

// The flight-state notices {7, 757, 2048, bit}: the bits in order.
inline std::vector<uint32_t> FlyStateBits(const std::vector<CRecordedMessage>& notices)
{
    std::vector<uint32_t> bits;
    for (const CRecordedMessage& notice : notices) {
        // Reading starts behind the two 32-bit ids, 7 and 757.
        BitCursor cursor(notice, 64);
        EXPECT_EQ(cursor.U(32), 2048u);
        bits.push_back(cursor.U(1));
        EXPECT_TRUE(cursor.AtEnd());
    }
    return bits;
}

class MovementTest : public WorldTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the steps below use its engine and replace the
        // global data tables.
        WorldTest::SetUp();
        InstallMovements();
        g_pDataTemplate = &m_FlightData;
        // A manager is made here only if none exists. m_pObjectMgr stays null otherwise, so
        // TearDown deletes just the one this fixture made.
        if (!g_pServerObjectMgr) {
            m_pObjectMgr = new CServerObjectMgr();
        }
        m_Mover.m_hObject = m_Engine.CreateTestObject("mover");
        m_Mover.SetObjectId(77);
    }
    void TearDown() override
    {
        // The movements go first, while the manager and the engine object still exist.
        m_Mover.SetMovementFactory(nullptr);
        if (m_pObjectMgr)
            delete m_pObjectMgr;
        SetMovementMakers(MovementMakers());
        WorldTest::TearDown();
    }

    ILTPhysics* Physics() { return m_Engine.GetPhysics(); }
    FlightDisplayTemplate& AddFlight(uint32_t id, float speed)
    {
        FlightDisplayTemplate& flight = m_FlightData.m_Flights[id];
        // The id may already have a record; clearing it gives a fresh one either way. Its address
        // stays the same.
        std::memset(&flight, 0, sizeof(flight));
        flight.nFlightId = id;
        flight.fSpeed = speed;
        return flight;
    }
    CMoveState& State() { return *m_Mover.GetMoveState(); }
    LTVector Position()
    {
        LTVector position;
        m_Mover.GetPosition(position);
        return position;
    }
    // Goes straight to the engine, so the move state does not change until the next tick or
    // command looks at the position.
    void Place(const LTVector& position) { Server()->SetObjectPos(m_Mover.m_hObject, &position); }
    // Seconds since the engine started.
    float Now() { return Server()->GetTime(); }
    static CMoveCommand Command(uint32_t type, const LTVector& target = LTVector())
    {
        CMoveCommand command;
        command.SetMoveType(type);
        command.m_TargetPosition = target;
        return command;
    }
    // The notifications {7, event, ...} sent to the client, by event id.
    std::vector<CRecordedMessage> Notices(uint32_t eventId) const
    {
        std::vector<CRecordedMessage> found;
        // Keeps the order of sending, so the first entry is the oldest.
        for (const CRecordedMessage& message : ToClient())
            if (message.GetGroup() == 7 && message.GetEventId() == eventId)
                found.push_back(message);
        return found;
    }

    FlightData m_FlightData;
    // Declared after the flight data and therefore destroyed before it: the mover's state may
    // point to a flight record.
    MoverObject m_Mover;
    CServerObjectMgr* m_pObjectMgr = nullptr;
};
