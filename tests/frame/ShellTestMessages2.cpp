// The client module's engine message groups that act on the main player, the
// selected target and the deferred loader.
#include "ShellTestSupport.h"

#include <cmath>
#include <cstring>

#include "iltcommon.h"
#include "iltserver.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "DeferredCreateMgr.h"
#include "MoveCommand.h"
#include "MessageQueue.h"
#include "LoginMessages.h"
#include "MovementMessages.h"
#include "NetSession.h"
#include "PacketBuffer.h"
#include "SpecDispatcher.h"
#include "../net/CatalogueTestSupport.h"
#include "KyvWorldProperties.h"
#include "ltserverobj.h"

// Feeds hand-built engine messages to the server shell and checks what comes out. Send serialises
// the fields and passes them to OnMessage. The effects then show in three places: the log that
// RecordingPlayer fills, the outgoing network queue read by TakeSent, and the messages the
// headless engine records. SetUp points the global object manager and specs at the fixture's fakes
// and opens the game connection, so the tests rely on it having run; TearDown clears the spec
// pointers and deletes the manager before the fixture's members are destroyed.
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

struct PlayerLog {
    std::vector<std::string> calls;
    CMoveCommand last;
};

// Overrides the calls the shell's handlers make on a player, so that each leaves a line in the log
// in call order. The log is held by reference and must outlive the player.
struct RecordingPlayer : CPlayer {
    explicit RecordingPlayer(PlayerLog& log) : m_Log(log) {}
    int32_t StartMove(const CMoveCommand& command) override
    {
        Note("start", command);
        return 1;
    }
    int32_t ApplyMoveCommand(const CMoveCommand& command) override
    {
        Note("apply", command);
        return 1;
    }
    void StopSpellCast() override { m_Log.calls.push_back("stop cast"); }
    // The default of 0 lets movement stop the cast; a test sets 5 to see the cast kept.
    int32_t GetCastState() override { return m_CastState; }
    // A fixed position that the free flight tests expect back as the fourth-last triple of their
    // request: 1, 2, 3 before the target.
    void GetPosition(LTVector& position) override { position = LTVector(1, 2, 3); }
    void SetVisible(bool visible) override { m_Log.calls.push_back("visible " + std::to_string(int(visible))); }
    void Note(const char* what, const CMoveCommand& command)
    {
        // The entry is the call's name and the move type, so a started type 5 command reads "start
        // 5". The whole command is copied as well, for tests that look at its fields.
        m_Log.calls.push_back(std::string(what) + " " + std::to_string(command.m_MoveType));
        m_Log.last = command;
    }
    PlayerLog& m_Log;
    int32_t m_CastState = 0;
};

// A selectable stand-in for every object the picking finds.
struct PickedObject : CGameObjectBase {
    uint32_t GetObjectKind() override { return kObjectKindActiveModel; }
};

struct PlayerObjects : CServerObjectMgr {
    explicit PlayerObjects(CGameObjectBase* player) : m_pPlayer(player) {}
    CGameObjectBase* GetPlayer() override { return m_pPlayer; }
    // The chosen NPC handle gives the id set by the test, another non-null handle gives 77, and
    // null gives 0 while m_NpcId keeps its default.
    uint64_t FindIdByHandle(HOBJECT object) override { return object == m_hNpc ? m_NpcId : (object ? 77 : 0); }
    // One object answers for every non-zero id, so tests tell targets apart by id or handle and
    // not by the object returned.
    CGameObjectBase* FindGameObject(uint64_t id) override { return id ? &m_Picked : nullptr; }
    CGameObjectBase* m_pPlayer;
    HOBJECT m_hNpc = nullptr;
    uint64_t m_NpcId = 0;
    PickedObject m_Picked;
};

class ShellMessageTest : public ShellTest {
protected:
    void SetUp() override
    {
        new PlayerObjects(&m_Player); // sets g_pServerObjectMgr
        g_pMovementSpec = &m_Movement;
        g_pMiscSpec = &m_Misc;
        // The tests read what goes to the game server from the outgoing
        // queue, with the game connection open.
        OpenGameConnectionForTest();
    }
    void TearDown() override
    {
        g_pMovementSpec = nullptr;
        g_pMiscSpec = nullptr;
        delete g_pServerObjectMgr;
    }
    // The cast is unchecked; it holds because SetUp installed a PlayerObjects as the global
    // manager.
    PlayerObjects& Objects() { return *static_cast<PlayerObjects*>(g_pServerObjectMgr); }

    // Builds a message of 32-bit fields (and optional raw floats) and hands
    // it to the shell.
    struct Field {
        // The kind decides which of the members below Send reads; the helpers leave the others
        // zero or null.
        enum Kind { U32, Float, U64, Object } kind;
        uint64_t value;
        float real;
        HOBJECT object;
    };
    static Field U(uint64_t v) { return {Field::U32, v, 0.0f, nullptr}; }
    static Field F(float v) { return {Field::Float, 0, v, nullptr}; }
    static Field U64(uint64_t v) { return {Field::U64, v, 0.0f, nullptr}; }
    static Field O(HOBJECT o) { return {Field::Object, 0, 0.0f, o}; }
    // Writes the fields in order with no padding between them, the group number first, and returns
    // after the shell has handled the message. A failed ASSERT here leaves only Send, so the
    // calling test would carry on.
    void Send(std::initializer_list<Field> fields)
    {
        IMessageWriter* writer = nullptr;
        ASSERT_EQ(m_Engine.GetCommon()->CreateMessage(&writer), LT_OK);
        writer->AddRef();
        for (const Field& f : fields) {
            if (f.kind == Field::U32) {
                writer->WriteBits(uint32_t(f.value), 32);
            } else if (f.kind == Field::U64) {
                writer->WriteBits64(f.value, 64);
            } else if (f.kind == Field::Object) {
                writer->WriteObject(f.object);
            } else {
                // The float goes out as its raw bits, low byte first: 5.0f is 0x40A00000 and is
                // written as 00 00 A0 40. WriteData counts in bits, hence 32 for four bytes.
                uint32_t bits;
                std::memcpy(&bits, &f.real, 4);
                const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
                writer->WriteData(bytes, 32);
            }
        }
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        Shell().OnMessage(nullptr, reader);
        reader->Release();
        writer->Release();
    }

    // What went to the game server since the last call, by message id.
    std::vector<std::vector<uint8_t>> TakeSent(uint16_t messageId)
    {
        std::vector<CPacketBuffer*> sent;
        // This empties the whole queue. Messages with other ids are dropped too, so a second call
        // for another id finds only what was sent in between.
        GetSpecDispatcher()->GetSession()->GetOutgoingQueue()->TakeAll(sent);
        std::vector<std::vector<uint8_t>> payloads;
        for (CPacketBuffer* buffer : sent) {
            if (buffer->GetMessageId() == messageId)
                payloads.emplace_back(buffer->GetData() + PACKET_HEADER_SIZE, buffer->GetData() + buffer->GetLength());
            // Buffers taken from the queue belong to the caller, so each is freed, whether its id
            // matched or not.
            CPacketBuffer::Free(buffer);
        }
        return payloads;
    }

    // Must stay declared before m_Player, which binds a reference to it; members are built in
    // declaration order and destroyed in reverse.
    PlayerLog m_Log;
    RecordingPlayer m_Player{m_Log};
    CMovementSpec m_Movement;
    CMiscSpec m_Misc;
};

TEST_F(ShellMessageTest, MovementInputByType)
{
    const struct {
        const char* name;
        uint32_t type;
        float x, y, z;
        std::vector<std::string> calls;
    } cases[] = {
        {"point", 1, 5, 6, 7, {"start 1", "stop cast"}},
        {"direction", 2, 1, 0, 0, {"start 2", "stop cast"}},
        {"direction at rest", 2, 0, 0, 0, {"apply 2"}},
        {"jump", 3, 0, 1, 0, {"start 3", "stop cast"}},
        {"fly reads nothing more", 4, 1, 1, 1, {}},
        {"transmit", 5, 5, 6, 7, {"start 5", "stop cast"}},
        {"unknown", 12, 5, 6, 7, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log lasts across the cases, so without this each case would also see the calls of
        // those before it.
        m_Log.calls.clear();
        Send({U(100), U(c.type), F(c.x), F(c.y), F(c.z)});
        EXPECT_EQ(m_Log.calls, c.calls);
    }
    // The last cases of the table reach no player call, so a fresh point command is sent before
    // its coordinates are checked.
    Send({U(100), U(1), F(5), F(6), F(7)});
    EXPECT_EQ(m_Log.last.m_TargetPosition.x, 5.0f);
    EXPECT_EQ(m_Log.last.m_TargetPosition.z, 7.0f);
}

TEST_F(ShellMessageTest, ACastInStateFiveSurvivesMovement)
{
    m_Player.m_CastState = 5;
    Send({U(100), U(1), F(5), F(6), F(7)});
    // The same message as the "point" case, which logs "stop cast" as well; here only the start
    // may appear.
    EXPECT_EQ(m_Log.calls, std::vector<std::string>{"start 1"});
}

TEST_F(ShellMessageTest, AutoPathCarriesItsTargetAndDistance)
{
    // After the position come the map id 9, the target flag 1 and the 64-bit target id. No field
    // holds the distance, so the 50 expected below is supplied by the receiving side.
    Send({U(100), U(6), F(1), F(2), F(3), U(9), U(1), U64(0x6F00000000000005ull)});
    EXPECT_EQ(m_Log.calls, (std::vector<std::string>{"start 6", "stop cast"}));
    EXPECT_EQ(m_Log.last.m_Distance, 50u);
    EXPECT_EQ(m_Log.last.m_MapId, 9u);
    EXPECT_EQ(m_Log.last.m_bTargetFlag, 1);
    EXPECT_EQ(m_Log.last.m_TargetId, 0x6F00000000000005ull);
}

TEST_F(ShellMessageTest, FreeFlightNeedsAHeightAboveTheFloor)
{
    // A height of exactly -32768 counts as no height: nothing is sent and the player is not
    // called. One unit higher, at -32767, the request goes out.
    Send({U(100), U(7), F(10), F(-32768.0f), F(30), U(0), U(0)});
    EXPECT_TRUE(TakeSent(FreeFlightStartRequest::kId).empty());
    EXPECT_TRUE(m_Log.calls.empty());
    Send({U(100), U(7), F(10), F(-32767.0f), F(30), U(0), U(0)});
    // The player's id, the flight, zeros, the player's own position, the
    // target.
    const std::vector<uint8_t> expected = wire::Builder()
                                              .u64(999)
                                              .u32(151602)
                                              .u64(0)
                                              .u8(0)
                                              .f32(1).f32(2).f32(3)
                                              .f32(10).f32(-32767.0f).f32(30);
    // Comparing the whole list also proves that exactly one request was sent, with a payload of 8
    // + 4 + 8 + 1 + 12 + 12 = 45 bytes.
    EXPECT_EQ(TakeSent(FreeFlightStartRequest::kId), std::vector<std::vector<uint8_t>>{expected});
    EXPECT_EQ(m_Log.calls, std::vector<std::string>{"stop cast"}); // the player does not move yet
}

TEST_F(ShellMessageTest, TheFreeFlightTargetIsGrounded)
{
    // The box spans 100 units either way in x and z and its top is at y = 40. The point (10, 500,
    // 30) lies above it, so the target becomes (10, 40, 30).
    m_Engine.AddCollisionBox(LTVector(-100, -10, -100), LTVector(100, 40, 100));
    Send({U(100), U(7), F(10), F(500), F(30), U(0), U(0)});
    // The request's target is the ground below the point asked for.
    const std::vector<uint8_t> expected = wire::Builder()
                                              .u64(999)
                                              .u32(151602)
                                              .u64(0)
                                              .u8(0)
                                              .f32(1).f32(2).f32(3)
                                              .f32(10).f32(40).f32(30);
    EXPECT_EQ(TakeSent(FreeFlightStartRequest::kId), std::vector<std::vector<uint8_t>>{expected});
}

TEST_F(ShellMessageTest, TheWorldViewRangeIsTheFarPlaneOrTheWorldsDiagonal)
{
    int32_t count = 0, value = 0;
    ClassDef** classes = ObjectDLLSetup(&count, m_Engine.GetServer(), &value);
    // The classes have to be registered before KyvWorldProperties can be created by name further
    // down.
    m_Engine.RegisterObjectClasses(classes, count);
    m_Engine.ClearRecordedMessages();
    Shell().ApplyWorldViewRange();
    EXPECT_TRUE(Sent(EMessageRoute::ToClient).empty()) << "no world properties: nothing";

    ASSERT_NE(m_Engine.CreateWorldObject("KyvWorldProperties", {CWorldProp::Long("FarZ", 10000)}), nullptr);
    // The diagonal of 5000 is below FarZ, so 10000 is sent; the second box, with 20000, exceeds it
    // and wins.
    m_Engine.SetWorldBox(LTVector(0, 0, 0), LTVector(3000, 0, 4000)); // diagonal 5000
    Shell().ApplyWorldViewRange();
    m_Engine.SetWorldBox(LTVector(0, 0, 0), LTVector(12000, 0, 16000)); // diagonal 20000
    Shell().ApplyWorldViewRange();
    std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToClient);
    ASSERT_EQ(sent.size(), 2u);
    const float expected[] = {10000.0f, 20000.0f};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i].GetGroup(), 264u);
        // The payload is read by bit offset: a zero byte at bit 32, then the range as a float from
        // bit 40, not aligned to 32 bits.
        EXPECT_EQ(RecordedBits(sent[i], 32, 8), 0u);
        const uint32_t bits = RecordedBits(sent[i], 40);
        float range;
        std::memcpy(&range, &bits, 4);
        EXPECT_EQ(range, expected[i]);
    }
    m_Engine.ReleaseObjectClasses();
}

TEST_F(ShellMessageTest, PickingSelectsAndTellsNonPlayers)
{
    HOBJECT npc = m_Engine.CreateTestObject("npc");
    HOBJECT player = m_Engine.CreateTestObject("player");
    Objects().m_hNpc = npc;
    Objects().m_NpcId = 0x6F00000000000001ull;
    m_Engine.ClearRecordedMessages();
    // This handle is not m_hNpc, so its id resolves to 77.
    Send({U(8), O(player), U(1)}); // a player by plain click: selected only
    EXPECT_EQ(m_Misc.GetSelectedTargetId(), 77u);
    Send({U(8), O(npc), U(1)});
    EXPECT_EQ(m_Misc.GetSelectedTargetId(), 0x6F00000000000001ull);
    std::vector<CRecordedMessage> toObject;
    for (const CRecordedMessage& m : m_Engine.GetRecordedMessages())
        if (m.m_Route == EMessageRoute::ToObject)
            toObject.push_back(m);
    // Both picks are covered by this count: the one message is the NPC's, which means the player
    // object was sent none.
    ASSERT_EQ(toObject.size(), 1u);
    EXPECT_EQ(toObject[0].GetGroup(), 102u);
    EXPECT_EQ(toObject[0].m_hTarget, npc);
}

TEST_F(ShellMessageTest, VisibilityAndTheLoaderLevel)
{
    Send({U(18), U(0)});
    EXPECT_EQ(m_Log.calls, std::vector<std::string>{"visible 0"});
    CDeferredCreateMgr* deferred = CDeferredCreateMgr::GetInstance();
    Send({U(255), U(1)});
    EXPECT_EQ(deferred->GetDetailLevel(), 1u);
    EXPECT_EQ(deferred->GetBudgets()[0], 40);
    EXPECT_EQ(deferred->GetBudgets()[2], 10);
    // A level of 7 ends up as 2, with the budgets of that level.
    Send({U(255), U(7)});
    EXPECT_EQ(deferred->GetDetailLevel(), 2u);
    EXPECT_EQ(deferred->GetBudgets()[1], 50);
    EXPECT_EQ(deferred->GetBudgets()[2], 15);
    Send({U(255), U(0)});
    EXPECT_EQ(deferred->GetBudgets()[0], 20);
    // One message must update two places, the object manager's view point and the loader's view
    // position.
    Send({U(257), F(4), F(5), F(6)});
    EXPECT_EQ(Objects().GetViewPoint().y, 5.0f);
    EXPECT_EQ(deferred->GetViewPosition().y, 5.0f);
    Send({U(256), F(0), F(0.5f), F(0), F(0.5f)});
    EXPECT_EQ(deferred->GetViewRotation(), LTRotation(0, 0.5f, 0, 0.5f));
    Send({U(23), U(1)}); // not a group of the shell: dropped
}

TEST_F(ShellMessageTest, WithoutAMainPlayerThePlayerGroupsDoNothing)
{
    // Only the manager's pointer is cleared. The recording player still exists, so any call that
    // reached it would show in the log.
    Objects().m_pPlayer = nullptr;
    Send({U(18), U(1)});
    Send({U(100), U(1), F(1), F(2), F(3)});
    Send({U(21), U64(0)});
    EXPECT_TRUE(m_Log.calls.empty());
}

TEST_F(ShellMessageTest, TheViewRangeReachesAtLeastTheWorldsDiagonal)
{
    m_Engine.ClearRecordedMessages();
    LTVector min, max;
    m_Engine.GetServer()->GetWorldBox(&min, &max);
    const float dx = max.x - min.x, dy = max.y - min.y, dz = max.z - min.z;
    const float diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    Shell().ExtendViewRange(diagonal + 100.0f);
    // Asks for less than the diagonal, and the answer must be raised to it. The condition keeps
    // the request from going negative when the world box is tiny or empty.
    Shell().ExtendViewRange(diagonal > 1.0f ? diagonal - 1.0f : 0.0f);
    std::vector<CRecordedMessage> sent;
    for (const CRecordedMessage& m : m_Engine.GetRecordedMessages())
        if (m.m_Route == EMessageRoute::ToClient)
            sent.push_back(m);
    ASSERT_EQ(sent.size(), 2u);
    float values[2];
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(RecordedBits(sent[i], 32, 8), 0u);
        const uint32_t bits = RecordedBits(sent[i], 40);
        std::memcpy(&values[i], &bits, 4);
    }
    EXPECT_EQ(values[0], diagonal + 100.0f);
    // An exact comparison, so the diagonal above has to be computed in float to the same result as
    // the shell's.
    EXPECT_EQ(values[1], diagonal);
}

} // namespace
