// The movement spec: other objects' reported moves, queued by the server's
// time stamp and played when due; the local player's own movement, the
// position check and the flight state to the game server.
#include "CharacterSpecTestSupport.h"

#include <cstring>

#include "../net/CatalogueTestSupport.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "CharMiscMessages.h"
#include "MiscSpec.h"
#include "MovementMessages.h"
#include "MovementSpec.h"
#include "ServerClock.h"
#include "iltserver.h"

namespace {

using wire::Builder;
using Bytes = std::vector<uint8_t>;
using Payloads = std::vector<std::pair<uint16_t, Bytes>>;

// The ids and places the tests share. An id is sent as 64 bits, but this one is narrowed to 32
// bits when SetUp builds the character data, so it has to stay below 2^32.
constexpr uint64_t kOtherId = 12;
constexpr uint64_t kNpcId = 0x6F00000000000010ull;
constexpr uint32_t kMapId = 5;
constexpr uint32_t kLine = 2;
// The line times one million plus the map, so 2 and 5 give 2000005. SetUp writes the same line and
// map into the player's data; a position sent with this key is on the player's map, and one with
// kMapKey + 1 is not.
constexpr uint32_t kMapKey = kLine * 1000000 + kMapId;

// Puts three fake objects in the registry: the local player, another player and an NPC. A test
// feeds server messages through Receive, runs Update as a frame would, and reads what the movement
// spec did from the m_Moves lists of the fakes, from the notices or from the sent packets. The
// clock moves when a test advances it, which is what makes exact due times testable.
class MovementSpecTest : public CharacterSpecTest {
public:
    void SetUp() override
    {
        CharacterSpecTest::SetUp();
        // Status 12 is the one in which the send functions go through; with 10 or 11 they return
        // 0. It is set after the base SetUp so that the base cannot replace it.
        g_pGameStatusSpec->SetStatus(12);
        Objects().SetPlayer(&m_Player, kPlayerId);
        // The data is written by word index, so the byte offset of the field is turned into one
        // with WordOf. Without the map and line written here, kMapKey would not match the player's
        // place.
        Objects().PlayerData().SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMapId)), kMapId);
        Objects().PlayerData().SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nServerLine)), kLine);
        Objects().AddOtherPlayer(m_Other, MakeCharData(uint32_t(kOtherId)));
        Objects().AddNpcEntry(m_Npc, MakeNpcRecord(kNpcId, 4));
        // Later checks rely on this position: the position check packet and the command that drops
        // the player's path both have to carry 1, 2, 3.
        m_Player.m_Position = LTVector(1, 2, 3);
        // Drops whatever the setup itself announced, so that a test counts just its own notices.
        ClearNotices();
    }

    // Local milliseconds, used as the base for the server stamps in the messages. A stamp of Now()
    // is due on the next Update.
    static uint64_t Now() { return CServerClock::GetLocalTimeMs(); }
    CMovementSpec& Movement() { return *g_pMovementSpec; }

    // The default way from the origin to (3, 0, 4) is 5 long, which gives the round direction
    // (0.6, 0, 0.8).
    void MoveForward(uint64_t id, uint64_t time, LTVector from = {0, 0, 0}, LTVector to = {3, 0, 4})
    {
        Receive(NotifyMoveForward::kId, 0, id, from.x, from.y, from.z, to.x, to.y, to.z, time);
    }
    void Stop(uint64_t id, uint64_t time, LTVector at)
    {
        Receive(NotifyStopMove::kId, 0, id, at.x, at.y, at.z, time);
    }
    // The first triple is the start and the second the target, so a played jump must report the
    // target (4, 5, 6).
    void Jump(uint64_t id, uint64_t time)
    {
        Receive(NotifyJumpMessage::kId, 0, id, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 0.0f, 9.0f, 0.0f, time);
    }
    // The map key decides whether the message takes effect. The tests for the local player pass
    // the flag as 0 in place of the default 1.
    void NewPosition(uint64_t id, uint32_t mapKey, LTVector at, uint8_t flag = 1)
    {
        Receive(NotifyNewPosition::kId, 0, id, mapKey, at.x, at.y, at.z, uint32_t(0), flag);
    }
    // The same two positions go out with both kinds of flight. A free flight must take them as
    // start and target; a route flight must leave its start at zero.
    void FlightStart(uint64_t id, uint32_t flightId)
    {
        // The last word: the bits of the 2.5 seconds already flown.
        Receive(NotifyFlightStart::kId, 0, id, flightId, uint32_t(0), 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f,
                uint32_t(0x40200000));
    }
    // The move types an object was given, with how ("start" or "apply").
    template <class T>
    static std::vector<std::string> Moves(const T& object)
    {
        // One string per command, such as "start 2", lets a single comparison check the number,
        // the order and the kind of the commands.
        std::vector<std::string> moves;
        for (const auto& move : object.m_Moves)
            moves.push_back(move.how + " " + std::to_string(move.command.m_MoveType));
        return moves;
    }

    FakePlayer m_Player;
    FakePlayer m_Other{kObjectKindOtherPlayer};
    FakeNpc m_Npc;
};

// The spec compares the reported id with the local player's, so an echo of the player's own
// movement cannot move the player a second time.
TEST_F(MovementSpecTest, TheLocalPlayersOwnReportsAreIgnored)
{
    MoveForward(kPlayerId, Now());
    Stop(kPlayerId, Now(), {1, 1, 1});
    Jump(kPlayerId, Now());
    // Checked before Update: the zero shows that no entry was made, and the empty move list
    // afterwards shows that nothing was played directly either.
    EXPECT_EQ(Movement().GetQueuedObjectCount(), 0u);
    Movement().Update();
    EXPECT_TRUE(m_Player.m_Moves.empty());
}

// Both stamps lie beyond the limit of ten seconds. The first move is due at 10000 ms instead of
// 20000, and the second is not pulled into the same frame: it has played once another 5000 ms have
// passed, the distance between the two stamps.
TEST_F(MovementSpecTest, MovesPlayInOrderOnceAtMostTenSecondsAhead)
{
    MoveForward(kOtherId, Now() + 20000, {0, 0, 0}, {3, 0, 4});
    // Start and target are the same point here, for the check of the zero direction below.
    MoveForward(kOtherId, Now() + 25000, {3, 0, 4}, {3, 0, 4});
    Movement().Update();
    EXPECT_TRUE(m_Other.m_Moves.empty());
    // One millisecond short of the limit. The two steps of 9999 and 1 pin the due time to exactly
    // 10000 ms.
    KyvClockAdvance(9999);
    Movement().Update();
    EXPECT_TRUE(m_Other.m_Moves.empty());
    KyvClockAdvance(1);
    Movement().Update();
    ASSERT_EQ(Moves(m_Other), std::vector<std::string>{"start 2"});
    const CMoveCommand& first = m_Other.m_Moves[0].command;
    EXPECT_EQ(first.m_Flags, 1u);
    EXPECT_EQ(first.m_StartPosition, LTVector(0, 0, 0));
    EXPECT_EQ(first.m_TargetPosition, LTVector(3, 0, 4));
    // The way (3, 0, 4) divided by its length 5: 3 / 5 = 0.6 and 4 / 5 = 0.8.
    EXPECT_FLOAT_EQ(first.m_Direction.x, 0.6f);
    EXPECT_FLOAT_EQ(first.m_Direction.z, 0.8f);
    KyvClockAdvance(5000);
    Movement().Update();
    ASSERT_EQ(Moves(m_Other), (std::vector<std::string>{"start 2", "start 2"}));
    // A way of length zero cannot be normalised, so the direction has to stay zero rather than
    // become a division by zero.
    EXPECT_EQ(m_Other.m_Moves[1].command.m_Direction, LTVector(0, 0, 0)) << "no way, no direction";

    // A move from the past plays on the next frame; a jump too.
    Jump(kOtherId, Now() - 3000);
    Movement().Update();
    EXPECT_EQ(Moves(m_Other).back(), "start 3");
    EXPECT_EQ(m_Other.m_Moves.back().command.m_TargetPosition, LTVector(4, 5, 6));
}

// A due move is first offered to its object. On a refusal it stays queued and is offered again on
// the next Update, and the queues of the other objects are still worked through.
TEST_F(MovementSpecTest, AnObjectThatRefusesKeepsItsQueue)
{
    m_Other.m_Answer = 0;
    MoveForward(kOtherId, Now());
    // A stop on an NPC gives one command at once and queues another. The immediate one is cleared
    // below, so that the list then shows just what Update played.
    Stop(kNpcId, Now(), {7, 7, 7});
    MoveForward(99, Now()); // an object that is gone: dropped unplayed
    m_Npc.m_Moves.clear();
    Movement().Update();
    EXPECT_TRUE(m_Other.m_Moves.empty());
    // One entry means that the object was asked once in this frame, although its move was due and
    // stayed in the queue.
    EXPECT_EQ(m_Other.m_AskedIds, std::vector<uint32_t>{118});
    EXPECT_EQ(Moves(m_Npc), std::vector<std::string>{"apply 2"}) << "the next objects go on";
    m_Other.m_Answer = 1;
    // No new message came in between, so the command that plays now is the one refused before.
    Movement().Update();
    EXPECT_EQ(Moves(m_Other), std::vector<std::string>{"start 2"});
    // The entries are those of the other player, the NPC and object 99. Playing or dropping the
    // moves empties an entry but does not remove it, unlike a new position or a reset.
    EXPECT_EQ(Movement().GetQueuedObjectCount(), 3u) << "entries stay, empty";
}

// A stop has two parts: for an NPC, a type 1 command on arrival of the message, whatever its stamp
// says, and for both kinds of object a queued type 2 command. Both are applied, not started.
TEST_F(MovementSpecTest, AStopMovesAnNpcAtOnceAndQueuesTheRest)
{
    Stop(kNpcId, Now() + 20000, {7, 8, 9});
    ASSERT_EQ(Moves(m_Npc), std::vector<std::string>{"apply 1"});
    EXPECT_EQ(m_Npc.m_Moves[0].command.m_StartPosition, LTVector(7, 8, 9));
    Stop(kOtherId, Now(), {1, 1, 1});
    EXPECT_TRUE(m_Other.m_Moves.empty()) << "another player only gets the queued command";
    // Brings the NPC's stop, stamped 20 seconds ahead, to its limit of ten seconds. The other
    // player's stop was due already and merely waited for an Update.
    KyvClockAdvance(10000);
    Movement().Update();
    EXPECT_EQ(Moves(m_Npc), (std::vector<std::string>{"apply 1", "apply 2"}));
    EXPECT_EQ(Moves(m_Other), std::vector<std::string>{"apply 2"});
    EXPECT_EQ(m_Other.m_Moves[0].command.m_StartPosition, LTVector(1, 1, 1));
}

// This message goes past the queue: the NPC starts moving without an Update and no entry is made.
// The same message for another player does nothing.
TEST_F(MovementSpecTest, MoveToLocationStartsAnNpcAtOnce)
{
    // The speed message is addressed to the engine object, so the NPC needs a handle for the test
    // to recognise it by.
    m_Npc.m_hHandle = m_Engine.CreateTestObject("npc");
    Receive(NotifyMoveToLocation::kId, 0, kNpcId, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 3.0f, 0.0f, 4.0f,
            uint64_t(0));
    Receive(NotifyMoveToLocation::kId, 0, kOtherId, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 3.0f, 0.0f, 4.0f,
            uint64_t(0));
    EXPECT_EQ(Moves(m_Npc), std::vector<std::string>{"start 1"});
    EXPECT_EQ(m_Npc.m_Moves[0].command.m_TargetPosition, LTVector(4, 5, 6));
    EXPECT_TRUE(m_Other.m_Moves.empty());
    EXPECT_EQ(Movement().GetQueuedObjectCount(), 0u);
    const auto toObject = Sent(EMessageRoute::ToObject);
    ASSERT_EQ(toObject.size(), 1u);
    EXPECT_EQ(toObject[0].m_hTarget, m_Npc.m_hHandle);
    EXPECT_EQ(toObject[0].GetGroup(), 110u);
    // The length of the last vector in the message, (3, 0, 4): the root of 9 + 0 + 16.
    const float speed = 5.0f;
    uint32_t bits;
    // The message carries the float's bits in its second word. A plain conversion would give the
    // integer 5 instead of the pattern of 5.0f, so the bits are copied.
    std::memcpy(&bits, &speed, 4);
    EXPECT_EQ(toObject[0].GetEventId(), bits);
}

// A position with a foreign map key must leave both the object and its queue alone. On the
// player's own map it drops the object's queued moves and places the object with a type 5 command.
TEST_F(MovementSpecTest, ANewPositionOnAnotherMapChangesNothing)
{
    MoveForward(kOtherId, Now() + 20000);
    NewPosition(kOtherId, kMapKey + 1, {5, 5, 5});
    EXPECT_TRUE(m_Other.m_Moves.empty());
    EXPECT_EQ(Movement().GetQueuedObjectCount(), 1u);

    NewPosition(kOtherId, kMapKey, {5, 5, 5});
    // The whole entry goes here, so the count falls to 0; moves that are played leave theirs
    // behind.
    EXPECT_EQ(Movement().GetQueuedObjectCount(), 0u) << "the queued moves are dropped";
    ASSERT_EQ(Moves(m_Other), std::vector<std::string>{"start 5"});
    EXPECT_EQ(m_Other.m_Moves[0].command.m_StartPosition, LTVector(5, 5, 5));

    // The local player walking an auto path is put there directly.
    m_Player.m_MoveState.m_State = 2;
    // State 2 together with the auto path type selects the direct way: the position lands in
    // m_MovedTo and no command is given.
    m_Player.m_MoveType = kMoveAutoPath;
    NewPosition(kPlayerId, kMapKey, {6, 6, 6}, 0);
    EXPECT_EQ(m_Player.m_MovedTo, std::vector<LTVector>{LTVector(6, 6, 6)});
    EXPECT_TRUE(m_Player.m_Moves.empty());
    m_Player.m_MoveState.m_State = 3; // idle: moved like any other object
    NewPosition(kPlayerId, kMapKey, {6, 6, 6}, 0);
    EXPECT_EQ(Moves(m_Player), std::vector<std::string>{"start 5"});
}

// The flight id chooses the command: 99999 is the last id that gives a route flight, type 4, and
// 100000 the first that gives a free flight, type 7.
TEST_F(MovementSpecTest, FlightsBelowOneHundredThousandFollowARoute)
{
    FlightStart(kOtherId, 99999);
    FlightStart(kNpcId, 100000);
    ASSERT_EQ(Moves(m_Other), std::vector<std::string>{"start 4"});
    const CMoveCommand& route = m_Other.m_Moves[0].command;
    EXPECT_EQ(route.m_FlightId, 99999u);
    EXPECT_EQ(route.m_fTimeOffset, 2.5f) << "the word's bits are the float";
    // The message did carry (1, 2, 3), but a route flight does not take its start from there.
    EXPECT_EQ(route.m_StartPosition, LTVector(0, 0, 0));
    ASSERT_EQ(Moves(m_Npc), std::vector<std::string>{"start 7"});
    const CMoveCommand& free = m_Npc.m_Moves[0].command;
    EXPECT_EQ(free.m_FlightId, 100000u);
    EXPECT_EQ(free.m_StartPosition, LTVector(1, 2, 3));
    EXPECT_EQ(free.m_TargetPosition, LTVector(4, 5, 6));
    EXPECT_EQ(free.m_fTimeOffset, 2.5f);
    EXPECT_TRUE(Notices().empty());

    // The local player's route flight shows its text sprite first (flag 0).
    FlightStart(kPlayerId, 501);
    ASSERT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_NOTIFY_FLIGHT_TEXT_SPRITE});
    EXPECT_EQ(Notices()[0].nFlags, 0u);
    EXPECT_EQ(Notices()[0].Payload().U32(), 501u);
    // With the same flight id as before, the move type is the one thing that changes, so it alone
    // must suppress the second notice.
    m_Player.m_MoveType = kMoveFly;
    ClearNotices();
    FlightStart(kPlayerId, 501);
    EXPECT_TRUE(Notices().empty()) << "not again while flying";

    // Following the target that takes off drops the player's path.
    ASSERT_EQ(g_pMiscSpec->SelectTarget(kNpcId), 1);
    // Removes the commands of the player's own two flight starts, so that what follows comes from
    // the target's take-off.
    m_Player.m_Moves.clear();
    FlightStart(kNpcId, 100000);
    ASSERT_EQ(Moves(m_Player), std::vector<std::string>{"apply 6"});
    EXPECT_EQ(m_Player.m_Moves[0].command.m_Flags, 4u);
    EXPECT_EQ(m_Player.m_Moves[0].command.m_StartPosition, LTVector(1, 2, 3));
}

// Counts the packets over simulated frames to show that the check goes out at even distances, that
// the server can change the distance, and that the move state and the game status can stop it.
TEST_F(MovementSpecTest, ThePositionCheckKeepsItsInterval)
{
    m_Player.m_MoveState.m_State = 2;
    // Runs frames of 50 ms and returns the distances between the position checks. Taking the sent
    // ids also empties the list, so a packet is not counted again in a later frame.
    auto gaps = [&](uint32_t frames) {
        std::vector<uint32_t> sentAt;
        for (uint32_t frame = 0; frame < frames; ++frame) {
            Movement().Update();
            for (uint16_t id : TakeSentIds())
                if (id == RequestValidatePosition::kId)
                    sentAt.push_back(timeGetTime());
            KyvClockAdvance(50);
        }
        std::vector<uint32_t> result;
        // The wait before the first packet depends on what ran earlier, so just the distances
        // between packets are kept. Fewer than two packets give an empty list.
        for (size_t i = 1; i < sentAt.size(); ++i)
            result.push_back(sentAt[i] - sentAt[i - 1]);
        return result;
    };
    const std::vector<uint32_t> half = gaps(61);
    // The 61 frames fall at 0 to 3000 ms. Even if the first check waits until 500 ms, six go out
    // by 3000 ms, which makes five distances.
    EXPECT_GE(half.size(), 5u);
    for (uint32_t gap : half)
        EXPECT_EQ(gap, 500u);

    // Parameter 0 holds the interval in milliseconds and takes effect without a reset. With 250
    // ms, twelve checks from 250 to 3000 ms leave at least eleven distances.
    Receive(ClientParamModify::kId, 0, uint8_t(0), uint32_t(250));
    const std::vector<uint32_t> quarter = gaps(61);
    EXPECT_GE(quarter.size(), 11u);
    for (uint32_t gap : quarter)
        EXPECT_EQ(gap, 250u);

    // Idle, out of the world, or without a player: no check.
    m_Player.m_MoveState.m_State = 13;
    EXPECT_TRUE(gaps(20).empty());
    // Back to the state that does send, so that the game status is the sole reason for the silence
    // that follows.
    m_Player.m_MoveState.m_State = 2;
    g_pGameStatusSpec->SetStatus(11);
    EXPECT_TRUE(gaps(20).empty());
}

// The five send functions share one gate: they return 1 and send one packet with status 12, and
// return 0 and send nothing with 10 or 11.
TEST_F(MovementSpecTest, NothingIsSentWhileTheWorldIsEnteredOrLoading)
{
    const LTVector a(1, 2, 3), b(4, 5, 6);
    const std::function<int()> sends[] = {
        [&] { return Movement().SendMoveForward(a, b); },
        [&] { return Movement().SendStopMove(a); },
        [&] { return Movement().SendJump(a, b); },
        [&] { return Movement().SendFreeFlightStart(kPlayerId, 151602, a, b); },
        [&] { return Movement().SendFlightArrive(33, kMapKey, a, 0.0f); },
    };
    for (uint32_t status : {10u, 11u, 12u}) {
        g_pGameStatusSpec->SetStatus(status);
        for (const auto& sendOne : sends)
            EXPECT_EQ(sendOne(), status == 12 ? 1 : 0) << status;
        // Taking the packets also clears them, so the count for one status does not run into the
        // next.
        EXPECT_EQ(TakeSent().size(), status == 12 ? 5u : 0u) << status;
    }
    m_pDispatcher->DisconnectGame();
    // Discards anything left from the disconnect. The status is still 12 at this point, so the 0
    // below comes from the closed connection.
    TakeSent();
    EXPECT_EQ(Movement().SendStopMove(a), 0) << "closed connection";
}

// Compares whole payloads in sending order, so a changed field width, a swapped field or an extra
// packet shows up here.
TEST_F(MovementSpecTest, TheMessagesOnTheWire)
{
    // The clock is not advanced in this test, so one value serves as the stamp of the four packets
    // that carry a time.
    const uint64_t now = Now();
    const LTVector a(1, 2, 3), b(4, 5, 6);
    Movement().SendMoveForward(a, b);
    Movement().SendStopMove(a);
    Movement().SendJump(a, b);
    Movement().SendFlightArrive(33, kMapKey, b, 2.5f);
    Movement().SendFreeFlightStart(kPlayerId, 151602, a, b);

    // In flight along a route: the position check and the flight state.
    FlightDisplayTemplate route;
    std::memset(&route, 0, sizeof(route));
    route.nFlightId = 41;
    const float engineNow = m_Engine.GetServer()->GetTime();
    m_Player.m_MoveState.m_State = 11;
    // The player keeps a pointer to the local template, which therefore has to live until Update
    // has read its flight id.
    m_Player.m_MoveState.m_pFlightRecord = &route;
    m_Player.m_MoveState.m_fFlightStartTime = engineNow - 1.5f;
    m_Player.m_MoveType = kMoveFly;
    Movement().Update();
    // Repeats the spec's own float subtraction instead of writing 1.5: engineNow - 1.5f may be
    // rounded, and the payload is compared bit for bit.
    const float elapsed = engineNow - (engineNow - 1.5f);

    EXPECT_EQ(TakePayloads(),
              (Payloads{
                  {62, Builder().f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).u64(now)},
                  {63, Builder().f32(1).f32(2).f32(3).u64(now)},
                  {65, Builder().f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).u32s(3).u64(now)},
                  {68, Builder().u32(33).u32(kMapKey).f32(4).f32(5).f32(6).f32(2.5f)},
                  {237, Builder().u64(kPlayerId).u32(151602).u64(0).u8(0).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6)},
                  {64, Builder().u64(0).f32(1).f32(2).f32(3).u64(now)},
                  {69, Builder().u64(kPlayerId).u32(41).f32(elapsed)},
              }));
}

// A reset must empty the queue and also tell the client to end the flight display, which it does
// with two messages even though no flight was running.
TEST_F(MovementSpecTest, AResetDropsTheQueueAndEndsTheFlightDisplay)
{
    MoveForward(kOtherId, Now() + 20000);
    m_Engine.ClearRecordedMessages();
    Movement().Reset();
    EXPECT_EQ(Movement().GetQueuedObjectCount(), 0u);
    const auto sent = Sent(EMessageRoute::ToClient);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].GetGroup(), 264u);
    // The group word, one byte and another word: 72 bits.
    EXPECT_EQ(sent[0].m_SizeBits, 32u + 8 + 32);
    // The field after the group is a single byte, while GetEventId reads a full word, so the upper
    // bits belong to the next field and are masked off.
    EXPECT_EQ(sent[0].GetEventId() & 0xFF, 1u);
    EXPECT_EQ(sent[1].GetGroup(), 7u);
    EXPECT_EQ(sent[1].GetEventId(), uint32_t(INLMSG_FLYSTATE));
    // Group and event take 64 bits; a word and a single bit follow.
    EXPECT_EQ(sent[1].m_SizeBits, 64u + 32 + 1);
    // Well past the ten seconds at which the queued move would have been due, so it would show up
    // here had the reset kept it.
    KyvClockAdvance(20000);
    Movement().Update();
    EXPECT_TRUE(m_Other.m_Moves.empty());
}

} // namespace
