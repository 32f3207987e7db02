// Horses: their mount effect and fake shadow, showing and hiding, the
// movement commands they take from their rider, the riding keys of their
// movement events, and their sound keys.
#include <cstring>
#include <string>
#include <vector>

#include "ActionNames.h"
#include "AnimationKeyFactory.h"
#include "AnimationKeys.h"
#include "Animator.h"
#include "EffectLog.h"
#include "Horse.h"
#include "KeyTestData.h"
#include "MoveCommand.h"
#include "Movement.h"
#include "ObjectMgrTestSupport.h"
#include "Player.h"
#include "WeskGameSoundMgr.h"

namespace {

// SetUp gives kRide a special effect and kPlainRide none. kRiderId becomes the main player in
// SetUp; kOtherRiderId exists only in the test that adds it as another player.
constexpr uint32_t kRide = 300;
constexpr uint32_t kPlainRide = 301;
constexpr uint32_t kRiderId = 501;
constexpr uint32_t kOtherRiderId = 502;

// A movement that remembers the commands it was handed.
class RecordingMovement : public IMovement {
public:
    // The log is held by reference and shared by a horse's movements, which puts their calls into
    // one sequence: "stop 5" before "activate 1" shows the old movement ending before the new one
    // begins. The vector must outlive the movement.
    explicit RecordingMovement(uint32_t type, std::vector<std::string>& log) : m_nType(type), m_Log(log) {}
    uint32_t GetMoveType() override { return m_nType; }
    void Activate() override { m_Log.push_back("activate " + std::to_string(m_nType)); }
    void Stop() override { m_Log.push_back("stop " + std::to_string(m_nType)); }
    // Agrees to any switch, so when a command does not change the movement, the refusal came from
    // the horse.
    int32_t AllowSwitch(uint32_t) override { return 1; }
    int32_t Start(const CMoveCommand&) override
    {
        m_Log.push_back("start " + std::to_string(m_nType));
        return 1;
    }
    int32_t ApplyCommand(const CMoveCommand&) override
    {
        m_Log.push_back("apply " + std::to_string(m_nType));
        return 1;
    }
    int32_t Tick() override
    {
        m_Log.push_back("tick " + std::to_string(m_nType));
        return 1;
    }

private:
    uint32_t m_nType;
    std::vector<std::string>& m_Log;
};

// Fixture for horses ridden by a main player whose record exists before any horse does. Tests
// create horses through the manager, then compare the engine's recorded effects and sounds, the
// animator's keys or the movements' log.
class HorseTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        // The global points into this fixture, so the tables are good only for the life of the
        // test object.
        g_pDataTemplate = &m_Tables;
        std::strcpy(m_Tables.AddAttachment(kRide, "Models\\Horse.ltb").szSpecialFx, "ma_guang");
        m_Tables.AddAttachment(kPlainRide, "Models\\Horse2.ltb");
        CHAR_DATA rider = Record(kRiderId);
        // Word 310 is where a horse takes its speed from; 450 is the value the movement test
        // expects back.
        rider.SetWordAt(310, 450);
        m_pMgr->CreateMainPlayer(kRiderId, rider);
        // Leaves out what creating the rider recorded, so the tests see their own effects only.
        m_Engine.ClearRecordedMessages();
    }
    void TearDown() override
    {
        m_Engine.ReleaseObjectClasses();
        ObjectMgrTest::TearDown();
    }
    // Each horse gets a fresh local id, so one test can hold several, even for the same owner. The
    // owner id is how a horse finds its rider. The cast gives null for a failed or different
    // object, so callers assert it.
    CHorse* AddHorse(uint64_t owner, uint32_t ride = kRide)
    {
        HorseRecord record;
        record.nId = NewLocalObjectId();
        record.nRideId = ride;
        return dynamic_cast<CHorse*>(m_pMgr->AddHorse(record.nId, owner, record));
    }
    // Gives the horse movements of the types that record what they get,
    // the transmit running.
    void GiveRecordingMovements(CHorse* horse)
    {
        auto* factory = new CMovementFactory();
        for (uint32_t type : {kMovePoint, kMoveDirection, kMoveJump, kMoveTransmit})
            factory->Add(new RecordingMovement(type, m_Moves));
        horse->SetMovementFactory(factory);
        horse->SetMovementType(kMoveTransmit);
        // Choosing the transmit writes to the log as well, so the log is emptied last and the test
        // starts with no lines.
        m_Moves.clear();
    }
    std::vector<std::string> Effects() const { return EffectLines(m_Engine); }
    std::string Self(CGameObjectBase* object) const { return Id(object->GetHandle()); }
    // No key counts as name 0, so an animator with nothing to play can be compared like any other.
    static uint32_t FirstName(const AnimationKeyRecord* key) { return key ? key->nFirstName : 0; }

    KeyTestData m_Tables;
    std::vector<std::string> m_Moves;
};

} // namespace

TEST_F(HorseTest, ANewHorsePlaysItsMountEffectOnceAndAFakeShadow)
{
    m_Engine.ClearRecordedMessages();
    CHorse* horse = AddHorse(kRiderId);
    ASSERT_NE(horse, nullptr);
    EXPECT_EQ(horse->GetObjectKind(), uint32_t(kObjectKindMount));
    const std::string self = Self(horse);
    // Without a display mode the manager asks for no shadow: the horse
    // draws its own.
    EXPECT_EQ(Effects(), (std::vector<std::string>{"play Shadow on " + self + " 65537",
                                                   "play ma_guang on " + self + " 1"}));
    EXPECT_EQ(horse->GetMountEffect(), "ma_guang");

    m_Engine.ClearRecordedMessages();
    // Both calls ask for what is already there: the effect is playing and the horse's own shadow
    // is drawn.
    horse->OnMountEffect();
    horse->SetShadow(false);
    EXPECT_TRUE(Effects().empty()) << "the same effect and a drawn shadow are not played again";

    // True hands the shadow to the engine: flag 0x2 is set and the drawn Shadow effect ends. False
    // goes back to the drawn one, so the two calls together record one end and one play.
    EXPECT_EQ(horse->SetShadow(true), LT_OK);
    EXPECT_EQ(Flags(horse->GetHandle(), OFT_Flags) & 0x2u, 0x2u);
    horse->SetShadow(false);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"end Shadow on " + self + " 1", "play Shadow on " + self + " 65537"}));

    m_Engine.ClearRecordedMessages();
    // The first call ends the effect and clears its name, which leaves the second nothing to end.
    // Two calls, one line.
    horse->StopMountEffect();
    horse->StopMountEffect();
    EXPECT_EQ(Effects(), (std::vector<std::string>{"end ma_guang on " + self + " 1"}));
    EXPECT_EQ(horse->GetMountEffect(), "");
}

TEST_F(HorseTest, ShowingPlaysTheShadowAndHidingEndsTheMountEffect)
{
    CHorse* horse = AddHorse(kRiderId);
    CHorse* plain = AddHorse(kRiderId, kPlainRide);
    ASSERT_TRUE(horse && plain);
    EXPECT_EQ(plain->GetMountEffect(), "");
    // The rows run in order, each horse hidden and then shown. Showing brings back the drawn
    // shadow but not the mount effect, though its name is still kept. The ride without an effect
    // records nothing either way.
    const struct {
        CHorse* horse;
        bool shown;
        std::vector<std::string> effects;
    } cases[] = {
        {horse, false, {"end ma_guang on " + Self(horse) + " 1"}},
        {horse, true, {"play Shadow on " + Self(horse) + " 65537"}},
        {plain, false, {}},
        {plain, true, {}},
    };
    for (const auto& c : cases) {
        m_Engine.ClearRecordedMessages();
        c.horse->SetDisplayed(c.shown);
        EXPECT_EQ(Effects(), c.effects) << "shown " << c.shown;
        EXPECT_EQ((Flags(c.horse->GetHandle(), OFT_Flags) & 0x1u) != 0, c.shown);
    }
    EXPECT_EQ(horse->GetMountEffect(), "ma_guang") << "hiding ends the effect but keeps its name";
}

TEST_F(HorseTest, AHorseRefusesJumpsAndRunsAtItsRidersSpeed)
{
    CHorse* horse = AddHorse(kRiderId);
    ASSERT_NE(horse, nullptr);
    GiveRecordingMovements(horse);
    // The running movement carries over from row to row. In the log 5 is the transmit and 1 the
    // point movement. A new type stops the old movement, activates the new one and applies the
    // command; the running type only applies it. A jump returns 1 like the others but reaches no
    // movement, whichever one is running.
    const struct {
        uint32_t type;
        std::vector<std::string> moves;
        uint32_t running;
    } cases[] = {
        {kMoveJump, {}, kMoveTransmit},
        {kMovePoint, {"stop 5", "activate 1", "apply 1"}, kMovePoint},
        {kMovePoint, {"apply 1"}, kMovePoint},
        {kMoveJump, {}, kMovePoint},
        {kMoveTransmit, {"stop 1", "activate 5", "apply 5"}, kMoveTransmit},
    };
    for (const auto& c : cases) {
        m_Moves.clear();
        // Set to a wrong speed before each command, so finding 450 shows that this command wrote
        // it. That holds for the refused jumps too.
        horse->GetMoveState()->m_fMoveSpeed = 1.0f;
        CMoveCommand command;
        command.SetMoveType(c.type);
        EXPECT_EQ(horse->ApplyMoveCommand(command), 1);
        EXPECT_EQ(m_Moves, c.moves) << "type " << c.type;
        EXPECT_EQ(horse->GetCurrentMoveTypeOf(), c.running);
        EXPECT_EQ(horse->GetMoveState()->m_fMoveSpeed, 450.0f) << "the rider's word 310";
    }

    // A horse whose rider has no record takes no command at all.
    CHorse* stray = AddHorse(777);
    ASSERT_NE(stray, nullptr);
    GiveRecordingMovements(stray);
    CMoveCommand command;
    command.SetMoveType(kMovePoint);
    EXPECT_EQ(stray->ApplyMoveCommand(command), 0);
    EXPECT_TRUE(m_Moves.empty());
}

TEST_F(HorseTest, TransmitInPlaceSendsTheHorseWhereItStands)
{
    CHorse* horse = AddHorse(kRiderId);
    ASSERT_NE(horse, nullptr);
    GiveRecordingMovements(horse);
    // The helper leaves the transmit running, and then the command would log only "apply 5".
    // Starting from the point movement makes the switch visible, and clearing the log drops the
    // lines of this setup step.
    horse->SetMovementType(kMovePoint);
    m_Moves.clear();
    EXPECT_EQ(horse->TransmitInPlace(1), 1);
    EXPECT_EQ(m_Moves, (std::vector<std::string>{"stop 1", "activate 5", "apply 5"}));
}

TEST_F(HorseTest, MovementEventsPlayRidingKeysAndAllReachTheRider)
{
    // The rider is a player other than the main one, so the event has to find it through the
    // horse's owner id.
    m_pMgr->AddOtherPlayer(kOtherRiderId, Record(kOtherRiderId));
    auto* rider = dynamic_cast<CPlayer*>(m_pMgr->GetOtherPlayer(kOtherRiderId));
    CHorse* horse = AddHorse(kOtherRiderId);
    ASSERT_TRUE(rider && horse);
    IAnimator* animator = horse->GetAnimator();
    // Horse and rider answer separately: code 11 gives the horse a key with no rider key expected,
    // code 10 the reverse. Code 4 starts with riding key 4 and queues on to key 10; where first
    // and last are equal, a single key is both playing and last in the queue. A false riderPlays
    // only skips the rider's check and does not prove the rider idle.
    const struct {
        uint32_t code;
        int32_t first;     // the riding key the horse starts with; -1 none
        int32_t last;      // the riding key its queue ends with
        bool riderPlays;   // a code the rider answers with a key of its own
    } cases[] = {
        {1, 1, 1, true},  {3, 3, 3, true},   {4, 4, 10, true},  {11, 11, 11, false},
        {13, 13, 13, true}, {10, -1, -1, true}, {2, -1, -1, false},
    };
    for (const auto& c : cases) {
        // An empty key played on both animators replaces what the row before left. Otherwise code
        // 10, which gives the horse no key, would still find the one from code 13.
        AnimationKeyRecord none;
        horse->GetAnimator()->PlayKey(none, 1);
        rider->GetAnimator()->PlayKey(none, 1);
        horse->OnMoveStateChanged(c.code);
        if (c.first < 0) {
            EXPECT_EQ(FirstName(animator->IsBusy()), 0u) << "code " << c.code;
        } else {
            EXPECT_EQ(FirstName(animator->IsBusy()), FirstName(GetRideKey(c.first))) << "code " << c.code;
            EXPECT_EQ(FirstName(animator->GetFollowUpKey()), FirstName(GetRideKey(c.last))) << "code " << c.code;
        }
        if (c.riderPlays) {
            // The rider's expected key depends on whether it is mounted, so that is asked of the
            // rider itself and not assumed.
            EXPECT_EQ(FirstName(rider->GetAnimator()->IsBusy()),
                      FirstName(GetPlayerMoveKey(int32_t(c.code), rider->IsMounted())))
                << "code " << c.code;
        }
    }
}

TEST_F(HorseTest, SoundKeysPlayTheirModelSound)
{
    // Init reads a list from disk, so the file has to exist first. Its success is asserted because
    // the sound counts below depend on a working manager.
    m_Folder.Write("Game/Attributes/ServerSnd.txt", "[Server]\nUnused = 1\n");
    CServerSoundMgr sounds;
    ASSERT_TRUE(sounds.Init("Attributes//ServerSnd.txt"));
    // The key's number is looked up in two steps: model sound 4 lists sound file 12, which names
    // the wave file. Number 5 has no entry and so plays nothing.
    m_Tables.AddModelSound(4, {12});
    m_Tables.AddSoundFile(12, "Snd\\neigh.wav");
    CHorse* horse = AddHorse(kRiderId);
    ASSERT_NE(horse, nullptr);
    // The word matches in any letter case. Only "snd" without a number returns 0; an unknown word,
    // an empty key and a number without a sound all return 1 in silence. The twenty-digit number
    // is larger than 64 bits can hold and must end the same way, without a sound.
    const struct {
        std::vector<const char*> words;
        uint32_t result;
        size_t sounds;
    } cases[] = {
        {{"SnD", "4"}, 1, 1}, {{"snd"}, 0, 0}, {{"snd", "5"}, 1, 0}, {{"stand"}, 1, 0}, {{}, 1, 0},
        {{"snd", "99999999999999999999"}, 1, 0},
    };
    for (const auto& c : cases) {
        // Recorded sounds add up over the rows, so each row is judged by the difference.
        const size_t before = m_Engine.GetRecordedSounds().size();
        // The key data only points at the row's words, which stay in place while the call runs.
        // For the empty row the count is 0, so the pointer must not be read.
        ModelStringKeyData data{c.words.data(), int32_t(c.words.size())};
        EXPECT_EQ(horse->OnModelStringKey(&data, 255), c.result) << (c.words.empty() ? "" : c.words[0]);
        EXPECT_EQ(m_Engine.GetRecordedSounds().size() - before, c.sounds);
    }
}
