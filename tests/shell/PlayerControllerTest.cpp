// The local player controller: movement keys to movement requests, what
// blocks them, jumps, click moves, following, arrows, flight texts and the
// notifications it serves.
#include "ShellTestSupport.h"
#include "FakePropertyWindowService.h"
#include "HUDSystem.h"

#include "ClientHUDBinding.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "StallWindowService.h"
#include "ltserverobj.h"

namespace {

// The stall window as the shell sees it: a state a test sets.
class CControllerTestStall final : public IStallWindowService {
public:
    // Answers true for the one state that is set, so a test that sets 2 blocks just those callers
    // that ask about state 2.
    bool IsStallState(int32_t state) override { return state == m_nState; }
    int32_t m_nState = 0;
};

using shelltest::AddDialog;
using shelltest::AddScreen;
using shelltest::ClientTest;
using shelltest::CRecordReader;

// The movement requests sent, as "sub-id (x,y,z)".
struct Move {
    // In the key tests 2 is a move along the vector, or a stop when the vector is zero, and 3 is a
    // jump with the direction held at that moment.
    uint32_t subId;
    LTVector vector;
    // Compares both fields, so one EXPECT_EQ can check a whole sequence of requests, their number
    // and their order.
    bool operator==(const Move&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Move;
// otherwise a failed comparison would not use this format.
void PrintTo(const Move& move, std::ostream* os)
{
    *os << move.subId << " (" << move.vector.x << "," << move.vector.y << "," << move.vector.z << ")";
}

class PlayerControllerTest : public ClientTest {
protected:
    // Each test starts with a bound player whose own id is 501 and with a distinct text for each
    // error, so that a test can tell from the text alone which refusal or stop was reported.
    void SetUp() override
    {
        ClientTest::SetUp();
        m_hPlayer = m_Engine.CreateTestObject("player");
        Controller().BindObject(m_hPlayer);
        m_Objects.m_bHasPlayer = true;
        // The player data is written by word index, so the byte offset of the field is converted
        // first.
        m_Objects.m_PlayerData.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nCharId)), 501);
        m_Data.AddError(16502, "not yourself", 0, 0, 0);
        m_Data.AddError(16704, "no such player", 0, 0, 0);
        m_Data.AddError(16705, "stall open", 0, 0, 0);
        m_Data.AddError(16703, "follow stopped", 0, 0, 0);
        m_Data.AddError(17504, "auto-fight stopped", 0, 0, 0);
    }
    // The fake services are locals of the test bodies and are already destroyed when this runs.
    // The pointers are cleared before the base class tears down, so that nothing there can call
    // through them.
    void TearDown() override
    {
        SetStallWindowService(nullptr);
        SetPropertyWindowService(nullptr);
        ClientTest::TearDown();
    }

    CPlayerController& Controller() { return *CPlayerController::GetInstance(); }
    // Holds the engine's input commands for one frame step.
    void Frame(std::initializer_list<uint32_t> commands)
    {
        // All five commands are released first, so the list given is the complete key state of the
        // frame: a key that is left out counts as let go. By the requests they cause, 5 is
        // forward, 6 backward, 8 right and 9 the jump.
        for (uint32_t command : {5u, 6u, 7u, 8u, 9u})
            m_Engine.SetCommandOn(command, false);
        for (uint32_t command : commands)
            m_Engine.SetCommandOn(command, true);
        Controller().UpdateMoveInput();
    }
    std::vector<Move> Moves()
    {
        // Returns the movement requests since the record was last emptied, in the order they were
        // sent.
        std::vector<Move> moves;
        for (const CRecordedMessage& m : SentToServer(CPlayerController::kMoveGroup)) {
            // Reading starts at bit 32, behind the message's first word; the sub-id and the three
            // floats of the vector follow.
            CRecordReader read(m, 32);
            const uint32_t subId = read.U32();
            moves.push_back({subId, read.Vector()});
        }
        // This empties the whole record, including other groups and the messages to the client
        // itself. A test that also wants Shown() or another group must read those before calling
        // Moves().
        m_Engine.ClearRecordedMessages();
        return moves;
    }
    // The texts of the system messages shown since the last call.
    std::vector<std::string> Shown()
    {
        // Reading does not empty the record, so a second call returns the same texts again. Call
        // ClearRecordedMessages() first when only the messages of the next step should count.
        std::vector<std::string> texts;
        for (const CRecordedMessage& m : SentToSelf()) {
            if (m.GetEventId() != INLMSG_SYSTEM_BULLETIN_NOTIFY)
                continue;
            CRecordReader read(m, 64);
            // Three words stand before the text and have to be read past to reach it.
            read.U32();
            read.U32();
            read.U32();
            texts.push_back(read.Text());
        }
        return texts;
    }

    HOBJECT m_hPlayer = nullptr;
};

// A request goes out when the direction changes, not on each frame: three frames with forward held
// give one move, and two frames without keys give one stop.
TEST_F(PlayerControllerTest, HeldKeysSendOneMoveAndOneStop)
{
    Frame({5});
    Frame({5});
    Frame({5});
    EXPECT_EQ(Moves(), (std::vector<Move>{{2, LTVector(0, 0, 1)}}));
    Frame({});
    Frame({});
    EXPECT_EQ(Moves(), (std::vector<Move>{{2, LTVector(0, 0, 0)}}));

    // Forward and right together go along the normalised sum.
    Frame({5, 8});
    const std::vector<Move> diagonal = Moves();
    ASSERT_EQ(diagonal.size(), 1u);
    // The sum (1,0,1) has the length 1.41421, so each part becomes 1 / 1.41421 = 0.70710677.
    EXPECT_FLOAT_EQ(diagonal[0].vector.x, 0.70710677f);
    EXPECT_FLOAT_EQ(diagonal[0].vector.z, 0.70710677f);
    // Backward cancels forward: too short a direction stops.
    Frame({5, 6});
    EXPECT_EQ(Moves(), (std::vector<Move>{{2, LTVector(0, 0, 0)}}));
    EXPECT_EQ(m_Misc.m_Modes.back(), 3u);
}

TEST_F(PlayerControllerTest, WithCtrlNothingIsSentOrReported)
{
    KyvSetAsyncKeyState(VK_CONTROL, true);
    Frame({5});
    EXPECT_TRUE(Moves().empty());
    EXPECT_TRUE(m_Misc.m_Modes.empty());
    KyvSetAsyncKeyState(VK_CONTROL, false);
    // The frame under Ctrl must not count as a move already sent: the same key, still held when
    // Ctrl is released, gives its request now.
    Frame({5});
    EXPECT_EQ(Moves().size(), 1u);
    EXPECT_EQ(m_Misc.m_Modes, std::vector<uint32_t>{1});
    ASSERT_EQ(m_Misc.m_Directions.size(), 1u);
    EXPECT_EQ(m_Misc.m_Directions[0], LTVector(0, 0, 1));
}

TEST_F(PlayerControllerTest, OtherBlocks)
{
    // A status that forbids moving, a stall that is open, the HUD's input
    // method: nothing is sent.
    m_Data.AddRule(1024, kActionMove);
    // Each block is lifted before the next is set up, so every one of the three frames is stopped
    // by a single cause. The final check covers them all, as the record is not emptied in between.
    AddPlayerStatus(1024);
    Frame({5});
    ClearPlayerStatus();
    CControllerTestStall stall;
    stall.m_nState = 2;
    SetStallWindowService(&stall);
    Frame({5});
    SetStallWindowService(nullptr);
    // The stall service is already gone here, so only the input method can hold this frame back.
    GetHUDSystem()->EnableIME(1);
    Frame({5});
    GetHUDSystem()->EnableIME(0);
    EXPECT_TRUE(Moves().empty());
    EXPECT_TRUE(m_Misc.m_Modes.empty());
}

// The active screen keeps the movement keys while a dialog is modal on it or
// an opened dialog of it is shown; another screen's dialogs do not count.
TEST_F(PlayerControllerTest, TheActiveScreensDialogsTakeTheKeys)
{
    CHUDScreen* world = AddScreen(kScreenWorld); // the first screen: active
    CHUDScreen* map = AddScreen(kScreenBigMap);
    CHUDDialog* modal = AddDialog(world, 10, true);
    CHUDDialog* opened = AddDialog(world, 11, true);
    CHUDDialog* elsewhere = AddDialog(map, 12, true);
    ASSERT_TRUE(modal && opened && elsewhere);

    // The dialog is modal without having been opened, and the next one is opened without being
    // modal, so each condition is shown to be enough by itself.
    world->PushModal(modal);
    Frame({5});
    world->RemoveModal(modal);
    opened->Open();
    Frame({5});
    EXPECT_TRUE(Moves().empty());
    EXPECT_TRUE(m_Misc.m_Modes.empty());

    // Opened but hidden: the keys reach the game.
    opened->Show(false);
    Frame({5});
    EXPECT_EQ(Moves(), (std::vector<Move>{{2, LTVector(0, 0, 1)}}));
    opened->Close();

    elsewhere->Open();
    map->PushModal(elsewhere);
    // Forward was already sent in the frame above, and holding it on would send nothing new.
    // Letting go first gives a stop and then a fresh move, which proves that the keys pass.
    Frame({});
    Frame({5});
    EXPECT_EQ(Moves(), (std::vector<Move>{{2, LTVector()}, {2, LTVector(0, 0, 1)}}));
}

TEST_F(PlayerControllerTest, AnObstacleAheadStopsEveryFrame)
{
    HOBJECT wall = m_Engine.CreateTestObject("wall");
    const LTVector at(0, 0, 15);
    m_Engine.GetClient()->SetObjectPos(wall, &at);
    // The wall's centre is 15 units ahead with a hit radius of 2, so its near side is at 13 on the
    // forward axis, while the way to the right stays clear.
    m_Engine.SetObjectHitRadius(wall, 2.0f);
    Frame({});
    Frame({5});
    EXPECT_TRUE(Moves().empty()); // nothing was held before
    Frame({5});
    EXPECT_EQ(Moves(), (std::vector<Move>{{2, LTVector()}}));
    // The stop depends on a key having been held in the frame before, not on a move having been
    // sent. Moving right is free and sends (1,0,0); then forward is blocked in two frames, each
    // following a frame with a held key, and each sends its own stop.
    Frame({8});
    Frame({5});
    Frame({5});
    EXPECT_EQ(Moves(), (std::vector<Move>{{2, LTVector(1, 0, 0)}, {2, LTVector()}, {2, LTVector()}}));
}

TEST_F(PlayerControllerTest, Jumps)
{
    Frame({5, 9});
    Frame({5, 9});
    Frame({});
    Frame({9});
    // A jump on the move carries the direction itself, so no separate move is sent. Holding the
    // jump key sends nothing in the second frame, letting all keys go sends the stop, and a jump
    // from standing has a zero vector.
    EXPECT_EQ(Moves(), (std::vector<Move>{{3, LTVector(0, 0, 1)}, {2, LTVector()}, {3, LTVector()}}));
}

TEST_F(PlayerControllerTest, OwnMovementStopsAutoFightAndFollowing)
{
    shelltest::CFakePropertyWindowService property;
    property.m_bAutoFighting = true;
    SetPropertyWindowService(&property);
    // StartFollow accepts only a target it can find among the other players, so 77 has to be
    // listed first.
    m_Objects.m_OtherPlayers[77] = CHAR_DATA{};
    ASSERT_EQ(Controller().StartFollow(77), 1);
    // Drops the request that started the following; what is recorded from here on comes from the
    // key press alone.
    m_Engine.ClearRecordedMessages();
    Frame({5});
    EXPECT_FALSE(property.m_bAutoFighting);
    EXPECT_EQ(Controller().GetFollowTarget(), 0u);
    // The order matters to this check: auto-fight is ended before the following.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"auto-fight stopped", "follow stopped"}));
    const std::vector<CRecordedMessage> requests = SentToServer(6);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].GetEventId(), uint32_t(INLMSG_PLAYER_FOLLOWSTOP));
}

TEST_F(PlayerControllerTest, FollowRefusals)
{
    CControllerTestStall stall;
    // The second target differs from the own id 501 only in its upper 32 bits, so it must be
    // looked up as another player rather than refused as oneself. 77 is a known player and is
    // refused for the open stall alone.
    const struct {
        uint64_t target;
        bool stallOpen;
        const char* shown;
    } cases[] = {
        {501, false, "not yourself"},
        {(uint64_t(1) << 32) | 501, false, "no such player"},
        {88, false, "no such player"},
        {77, true, "stall open"},
    };
    m_Objects.m_OtherPlayers[77] = CHAR_DATA{};
    m_Objects.m_OtherPlayers[(uint64_t(1) << 32) | 999] = CHAR_DATA{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        stall.m_nState = c.stallOpen ? 2 : 0;
        SetStallWindowService(&stall);
        // Two cases in a row show the same text; without this the later one would also see the
        // message of the earlier one.
        m_Engine.ClearRecordedMessages();
        EXPECT_EQ(Controller().StartFollow(c.target), 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
        EXPECT_TRUE(SentToServer(6).empty());
        EXPECT_EQ(Controller().GetFollowTarget(), 0u);
    }
    stall.m_nState = 0;
    m_Engine.ClearRecordedMessages();
    // The target refused in the last case is accepted as soon as the stall is closed, so a refusal
    // leaves nothing behind that blocks a later try.
    EXPECT_EQ(Controller().StartFollow(77), 1);
    const std::vector<CRecordedMessage> requests = SentToServer(6);
    ASSERT_EQ(requests.size(), 1u);
    CRecordReader read(requests[0], 32);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_PLAYER_FOLLOWSTART));
    // The target goes out with its full 64 bits.
    EXPECT_EQ(read.Bits(64), 77u);
}

TEST_F(PlayerControllerTest, ClickMoves)
{
    EXPECT_EQ(Controller().MoveTo(4, LTVector(10, 0, 20), 1), 1);
    // The console variable switches the next click move from sub-id 6 to the flight path's 7.
    m_Engine.RunConsoleCommand("FlyPath 1");
    EXPECT_EQ(Controller().MoveTo(0, LTVector(1, 2, 3), 0), 1);
    const std::vector<CRecordedMessage> sent = SentToServer(CPlayerController::kMoveGroup);
    ASSERT_EQ(sent.size(), 2u);
    CRecordReader first(sent[0], 32);
    EXPECT_EQ(first.U32(), 6u);
    EXPECT_EQ(first.Vector(), LTVector(10, 0, 20));
    // The first argument, 4, and the last, 1, follow the point in this order.
    EXPECT_EQ(first.U32(), 4u);
    EXPECT_EQ(first.U32(), 1u);
    EXPECT_EQ(first.Bits(64), 0u) << "the target object's id: none";
    EXPECT_TRUE(first.AtEnd());
    // This adds up to 288 bits; the flight path below ends 64 bits earlier, at 224.
    EXPECT_EQ(sent[0].m_SizeBits, 32u + 32 + 96 + 32 + 32 + 64);
    EXPECT_EQ(CRecordReader(sent[1], 32).U32(), 7u);
    EXPECT_EQ(sent[1].m_SizeBits, 32u + 32 + 96 + 32 + 32) << "a flight path carries no target id";

    CControllerTestStall stall;
    stall.m_nState = 2;
    SetStallWindowService(&stall);
    // An open stall refuses the click move as well, with 0 as the answer.
    EXPECT_EQ(Controller().MoveTo(0, LTVector(), 0), 0);
}

TEST_F(PlayerControllerTest, Arrows)
{
    // Writes what the notification carries: a 64-bit id and the target as three floats, each
    // copied bit by bit into a word because the writer takes integers.
    auto add = [this](uint64_t id, LTVector target) {
        Notify(INLMSG_S2C_ADDARROW, [&](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            for (float f : {target.x, target.y, target.z}) {
                uint32_t bits;
                std::memcpy(&bits, &f, sizeof(bits));
                w.WriteBits(bits, 32);
            }
        });
    };
    add(900, LTVector(0, 0, 100));
    // The id 900 is already in use, so this one is ignored: two arrows are counted and only two
    // models are created.
    add(900, LTVector(5, 5, 5));
    add(901, LTVector(100, 0, 0));
    EXPECT_EQ(Controller().GetArrowCount(), 2u);

    const std::vector<std::string> calls = m_Engine.GetClientCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateObject Models\\Other\\Arrow.ltb"), 2);

    m_Engine.ClearClientCalls();
    Notify(INLMSG_DELARROW, [](IMessageWriter& w) { w.WriteBits64(900, 64); });
    EXPECT_EQ(Controller().GetArrowCount(), 1u);
    // The whole call list is compared: removing one arrow makes exactly one engine call and leaves
    // 901 alone.
    EXPECT_EQ(m_Engine.GetClientCalls(), std::vector<std::string>{"RemoveObject"});
    Controller().ClearArrows();
    EXPECT_EQ(Controller().GetArrowCount(), 0u);
}

// The arrows belong to the world: leaving it removes them, and the next
// world's arrow of an old id is made again.
TEST_F(PlayerControllerTest, TheArrowsGoWithTheWorld)
{
    auto add = [this](uint64_t id) {
        Notify(INLMSG_S2C_ADDARROW, [&](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            for (int i = 0; i < 3; ++i)
                w.WriteBits(0, 32);
        });
    };
    add(900);
    add(901);
    ASSERT_EQ(Controller().GetArrowCount(), 2u);
    // Forgets the calls that created the arrows, so the two removals counted below come from
    // leaving the world.
    m_Engine.ClearClientCalls();
    GetLoadedClientShell()->OnExitWorld();
    EXPECT_EQ(Controller().GetArrowCount(), 0u);
    std::vector<std::string> calls = m_Engine.GetClientCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RemoveObject"), 2);

    GetLoadedClientShell()->OnEnterWorld();
    Controller().BindObject(m_hPlayer);
    m_Engine.ClearClientCalls();
    add(900);
    EXPECT_EQ(Controller().GetArrowCount(), 1u);
    calls = m_Engine.GetClientCalls();
    // A repeated id creates no model, as the test above shows, so this creation proves that 900
    // was forgotten together with its object.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateObject Models\\Other\\Arrow.ltb"), 1);
}

TEST_F(PlayerControllerTest, TheFlightTextPlaysTwoUpdatesLater)
{
    auto flight = [this](uint32_t id) {
        Notify(INLMSG_NOTIFY_FLIGHT_TEXT_SPRITE, [id](IMessageWriter& w) { w.WriteBits(id, 32); });
    };
    flight(12);
    Controller().Update();
    EXPECT_EQ(Controller().GetPendingFlightId(), 12);
    flight(13); // replaces the pending one and restarts the count
    // This is the second update since the first text but only the first since 13 arrived; 13 is
    // still pending, so the count did start again. The next update plays it, and -1 says that none
    // is pending.
    Controller().Update();
    EXPECT_EQ(Controller().GetPendingFlightId(), 13);
    Controller().Update();
    EXPECT_EQ(Controller().GetPendingFlightId(), -1);
}

TEST_F(PlayerControllerTest, StateNotifications)
{
    Notify(INLMSG_JUMP_STATE, [](IMessageWriter& w) { w.WriteBits(1, 1); });
    EXPECT_TRUE(Controller().GetJumpState());
    // The jump is also kept as player status 1036, so binding has to take back both the state and
    // the status.
    EXPECT_EQ(GetPlayerStatusSet(), std::vector<uint32_t>{1036});
    Controller().BindObject(m_hPlayer); // binding clears the jump
    EXPECT_FALSE(Controller().GetJumpState());
    EXPECT_TRUE(GetPlayerStatusSet().empty());

    // The message holds a 32-bit flag and one bit for on or off. On adds status 1034, sets the
    // flag on the own character 501 and the view level to 2; off has to undo all three.
    Notify(INLMSG_FLYSTATE, [](IMessageWriter& w) {
        w.WriteBits(2048, 32);
        w.WriteBits(1, 1);
    });
    EXPECT_EQ(GetPlayerStatusSet(), std::vector<uint32_t>{1034});
    EXPECT_TRUE(m_Status.HasObjectStatusFlag(501, 2048));
    EXPECT_EQ(m_Effects.m_nViewLevel, 2);
    Notify(INLMSG_FLYSTATE, [](IMessageWriter& w) {
        w.WriteBits(2048, 32);
        w.WriteBits(0, 1);
    });
    EXPECT_TRUE(GetPlayerStatusSet().empty());
    EXPECT_FALSE(m_Status.HasObjectStatusFlag(501, 2048));
    EXPECT_EQ(m_Effects.m_nViewLevel, -1);

    HOBJECT other = m_Engine.CreateTestObject("other");
    Notify(INLMSG_SET_CAMERA_BIND_OBJECT, [other](IMessageWriter& w) { w.WriteObject(other); });
    EXPECT_EQ(Controller().GetObject(), other);
    Notify(INLMSG_START_POINT, [](IMessageWriter& w) {
        // The first three floats are the position, the last four the rotation. They apply to the
        // object just bound by the notification above, not to m_hPlayer.
        for (float f : {1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof(bits));
            w.WriteBits(bits, 32);
        }
    });
    EXPECT_EQ(Controller().GetPosition(), LTVector(1, 2, 3));
    EXPECT_EQ(Controller().GetRotation(), LTRotation(0, 1, 0, 0));

    // Unbound: zero, the identity, and nothing set.
    Controller().BindObject(nullptr);
    EXPECT_EQ(Controller().GetPosition(), LTVector());
    EXPECT_EQ(Controller().GetRotation(), LTRotation());
    // There is no object to move and nothing is checked afterwards: the call merely has to return.
    Controller().SetPosition(LTVector(5, 5, 5));
}

TEST_F(PlayerControllerTest, TheOwnModelIsShownOrHiddenOnce)
{
    // The object is made visible first, so that asking for visible is no change and sends nothing,
    // while hiding it is a change and sends one request.
    m_Engine.GetCommon()->SetObjectFlags(m_hPlayer, OFT_Flags, FLAG_VISIBLE, FLAG_VISIBLE);
    Controller().SetPlayerModelVisible(1);
    EXPECT_TRUE(SentToServer(18).empty());
    Controller().SetPlayerModelVisible(0);
    const std::vector<CRecordedMessage> sent = SentToServer(18);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_Flags, 1u);
    CRecordReader read(sent[0], 32);
    EXPECT_EQ(read.U32(), 0u);
    EXPECT_TRUE(read.AtEnd());
}

} // namespace
