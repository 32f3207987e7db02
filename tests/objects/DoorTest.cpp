// Doors that turn and slide, world models, and their blend modes.
#include <cmath>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "KyvDoor.h"
#include "KyvWorldModel.h"
#include "WeskGameSoundMgr.h"

namespace {

// Exercises rotating doors, sliding doors and world models against a test engine. Objects are
// built from a property list through Make, driven with Send and Run, and judged by their state,
// position and rotation, the recorded sounds or the object call log. What creation itself decides
// is read from an ObjectCreateStruct that the test passes in. The sound manager must be up before
// a door with a sound is made, and the objects are released before it in TearDown.
class DoorTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Must be written before Init below, which names the same file relative to Game. The key
        // is filler that no test here reads.
        m_Folder.Write("Game/Attributes/ServerSnd.txt", "[Server]\nUnused = 1\n");
        m_pSounds = std::make_unique<CServerSoundMgr>();
        // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE(m_pSounds->Init("Attributes//ServerSnd.txt"));
        Run(50); // the engine's frame time follows the test's clock from here
    }
    void TearDown() override
    {
        // Objects go first, while the sound manager they may use still exists. The base fixture
        // goes last because m_Engine is inherited from it.
        m_Engine.ReleaseObjectClasses();
        m_pSounds.reset();
        WorldTest::TearDown();
    }
    // Returns null when the class refuses to be made, as the "WorldModel 1" case shows. Callers
    // cast the result unchecked, so the class name has to match the cast.
    ILTBaseClass* Make(const char* className, std::vector<CWorldProp> props, ObjectCreateStruct* record = nullptr,
                       LTVector position = LTVector())
    {
        ObjectCreateStruct local{};
        // Added to whatever the caller lists, so give a position through the parameter and not as
        // a second "Pos" in props.
        props.push_back(CWorldProp::Vector("Pos", position));
        return m_Engine.CreateWorldObject(className, props, record ? record : &local);
    }
    // The sender is null: doors and world models act on these messages without one.
    void Send(ILTBaseClass* door, uint32_t id) { SendObjectMessage(nullptr, HandleOf(door), id, 32); }
    LTVector Position(ILTBaseClass* object)
    {
        LTVector position;
        Server()->GetObjectPos(HandleOf(object), &position);
        return position;
    }
    LTRotation Rotation(ILTBaseClass* object)
    {
        LTRotation rotation;
        Server()->GetObjectRotation(HandleOf(object), &rotation);
        return rotation;
    }

    std::unique_ptr<CServerSoundMgr> m_pSounds;
};

} // namespace

TEST_F(DoorTest, DoorsAreUnrotatedSolidBrushes)
{
    ObjectCreateStruct record{};
    // The odd capitals check that blend names match regardless of case. The rotation is a half
    // turn about y, which creation has to discard: the record ends up with the identity.
    ILTBaseClass* door = Make("KyvSlideDoor", {CWorldProp::Text("Name", "Gate"), CWorldProp::Text("BlendMode", "aDDitive"),
                                               CWorldProp::Rotation("Rotation", LTRotation(0, 1, 0, 0))},
                              &record);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(record.m_ObjectType, 2u);
    // "Solid" is not given here, yet 0x2000 is expected, so doors are solid by default. The second
    // door turns it off and loses the bit in both flag words.
    EXPECT_EQ(record.m_Flags & 0x202101u, 0x202101u);
    // Compared whole: 0x80 is on all three doors, 0x2000 goes with being solid, and the blend mode
    // adds 0x42 for additive or 0x40 for translucent.
    EXPECT_EQ(record.m_Flags2, 0x80u | 0x2000u | 0x42u);
    EXPECT_EQ(record.m_Rotation, LTRotation());
    EXPECT_STREQ(record.m_Filename, "Gate");

    ObjectCreateStruct open{};
    Make("KyvRotateDoor", {CWorldProp::Bool("Solid", false), CWorldProp::Text("BlendMode", "Translucent")}, &open);
    EXPECT_EQ(open.m_Flags & 0x2000u, 0u);
    EXPECT_EQ(open.m_Flags2, 0x80u | 0x40u);
    ObjectCreateStruct plain{};
    Make("KyvRotateDoor", {CWorldProp::Text("BlendMode", "Glass")}, &plain);
    EXPECT_EQ(plain.m_Flags2, 0x80u | 0x2000u) << "an unknown blend mode counts as \"None\"";
}

TEST_F(DoorTest, ARotatingDoorOpensAboutItsHingeAndCloses)
{
    auto* door = static_cast<KyvRotateDoor*>(Make("KyvRotateDoor",
                                                  {CWorldProp::Real("MaxOpenAngle", 90.0f),
                                                   CWorldProp::Real("DegreesPerUpdate", 90.0f),
                                                   CWorldProp::Vector("HingeOffset", LTVector(10, 0, 0)),
                                                   CWorldProp::Text("SoundName", "Snd\\creak.wav"),
                                                   CWorldProp::Real("SoundRadius", 400.0f)},
                                                  nullptr, LTVector(100, 0, 100)));
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(Logged("SetObjectPhysicsFlag " + Id(door->m_hObject) + " 0"));
    Send(door, KyvDoor::kMessageClose); // closed: ignored
    EXPECT_EQ(door->GetState(), KyvDoor::kClosed);
    Send(door, KyvDoor::kMessageOpen);
    EXPECT_EQ(door->GetState(), KyvDoor::kOpening);
    std::vector<CRecordedSound> sounds = m_Engine.GetRecordedSounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_STREQ(sounds[0].m_Info.m_szSoundName, "Snd\\creak.wav");
    EXPECT_EQ(sounds[0].m_Info.m_vPosition, LTVector(100, 0, 100));
    EXPECT_EQ(sounds[0].m_Info.m_fOuterRadius, 400.0f);

    // The 90 degrees are not covered in a single update: the door is still on its way after 500 ms
    // and has arrived by 1500 ms.
    Run(500);
    EXPECT_EQ(door->GetState(), KyvDoor::kOpening);
    Run(1000);
    ASSERT_EQ(door->GetState(), KyvDoor::kOpen);
    // A quarter turn about y has sin 45° in m_Quat[1] and cos 45° in m_Quat[3], both about 0.7071.
    const float half = std::sqrt(0.5f);
    const LTRotation open = Rotation(door);
    EXPECT_NEAR(open.m_Quat[1], half, 1e-5f);
    EXPECT_NEAR(open.m_Quat[3], half, 1e-5f);
    const LTVector swung = Position(door);
    // The offset is subtracted to find the hinge: (100,0,100) - (10,0,0) = (90,0,100). The arm
    // (10,0,0) turned by 90 degrees becomes (0,0,-10), which puts the door at (90,0,90).
    EXPECT_NEAR(swung.x, 90.0f, 1e-3f);
    EXPECT_NEAR(swung.z, 90.0f, 1e-3f);
    // Asked from the engine again, since the earlier vector is a copy taken while the door was
    // still opening.
    EXPECT_TRUE(m_Engine.GetRecordedSounds()[0].m_bStopped);

    Send(door, KyvDoor::kMessageClose);
    Run(1500);
    EXPECT_EQ(door->GetState(), KyvDoor::kClosed);
    EXPECT_EQ(Rotation(door), LTRotation());
    EXPECT_NEAR(Position(door).x, 100.0f, 1e-3f);
    // The whole angle is available again, so a second opening would swing as far as the first.
    EXPECT_EQ(door->GetRemainingAngle(), 90.0f);
}

TEST_F(DoorTest, ALoopingRotatingDoorTurnsForEverAndIgnoresMessages)
{
    // A looping door is already turning when it is made, without a message.
    auto* door = static_cast<KyvRotateDoor*>(Make("KyvRotateDoor", {CWorldProp::Bool("Loop", true),
                                                                    CWorldProp::Real("DegreesPerUpdate", 90.0f)}));
    ASSERT_EQ(door->GetState(), KyvDoor::kTurning);
    Send(door, KyvDoor::kMessageOpen);
    Send(door, KyvDoor::kMessageClose);
    EXPECT_EQ(door->GetState(), KyvDoor::kTurning);
    Run(1000);
    // At this speed the two samples lie about a quarter turn apart. A speed giving whole turns
    // between them would make them equal and fail the test.
    const LTRotation first = Rotation(door);
    EXPECT_NE(first, LTRotation());
    Run(1000);
    EXPECT_NE(Rotation(door), first);
    EXPECT_EQ(door->GetState(), KyvDoor::kTurning);
}

TEST_F(DoorTest, ASlidingDoorTurnsRoundWhenToldToOpenWhileClosing)
{
    auto* door = static_cast<KyvSlideDoor*>(Make("KyvSlideDoor",
                                                 {CWorldProp::Real("MaxOpenOffset", 100.0f),
                                                  CWorldProp::Real("OffsetPerUpdate", 100.0f),
                                                  CWorldProp::Bool("Loop", false)},
                                                 nullptr, LTVector(0, 10, 0)));
    ASSERT_NE(door, nullptr);
    Run(200);
    Send(door, KyvDoor::kMessageOpen);
    Run(2000);
    ASSERT_EQ(door->GetState(), KyvDoor::kOpen);
    // Start height 10 plus the full offset of 100.
    EXPECT_EQ(Position(door), LTVector(0, 110, 0)) << "along the up axis of an unrotated door";

    Send(door, KyvDoor::kMessageClose);
    // Long enough to be clearly under way and too short to close: at about 100 units a second the
    // door is near y = 80.
    Run(300);
    ASSERT_EQ(door->GetState(), KyvDoor::kClosing);
    const float turnedAt = Position(door).y;
    EXPECT_LT(turnedAt, 110.0f);
    Send(door, KyvDoor::kMessageOpen);
    EXPECT_EQ(door->GetState(), KyvDoor::kOpening);
    Run(100);
    EXPECT_GT(Position(door).y, turnedAt) << "opens again from where it was";
    Run(2000);
    EXPECT_EQ(door->GetState(), KyvDoor::kOpen);
}

TEST_F(DoorTest, ALoopingSlidingDoorTravelsBackAndForth)
{
    auto* door = static_cast<KyvSlideDoor*>(Make("KyvSlideDoor",
                                                 {CWorldProp::Real("MaxOpenOffset", 50.0f),
                                                  CWorldProp::Real("OffsetPerUpdate", 100.0f),
                                                  CWorldProp::Bool("Loop", true),
                                                  CWorldProp::Rotation("Rotation", LTRotation(0, 0, std::sqrt(0.5f),
                                                                                              std::sqrt(0.5f)))}));
    std::vector<uint8_t> states;
    // Samples 4000 ms in steps of 50 and stores a state only when it differs from the last one, so
    // long stays count once.
    for (int i = 0; i < 80; ++i) {
        Run(50);
        if (states.empty() || states.back() != door->GetState())
            states.push_back(door->GetState());
    }
    // Closed, opening, open (a pause), closing, closed ... without a message.
    EXPECT_GE(states.size(), 5u);
    EXPECT_NE(std::find(states.begin(), states.end(), KyvDoor::kOpen), states.end());
    EXPECT_NE(std::find(states.begin(), states.end(), KyvDoor::kClosing), states.end());
}

TEST_F(DoorTest, WorldModelsAndTheirColours)
{
    ObjectCreateStruct record{};
    auto* model = static_cast<KyvWorldModel*>(Make("KyvWorldModel",
                                                   {CWorldProp::Text("Name", "jiashui01"),
                                                    CWorldProp::Bool("BoxPhysics", true),
                                                    CWorldProp::Bool("Gravity", true),
                                                    CWorldProp::Bool("CanBePlayerRayHit", true),
                                                    CWorldProp::Real("Alpha", 0.25f),
                                                    CWorldProp::Text("TouchSound", "Snd\\tap.wav")},
                                                   &record));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(record.m_Flags2 & 0x8000u, 0x8000u);
    // The mask includes 0x200000 (0xa10100 is 0x810100 plus that bit), so the comparison fails if
    // gravity leaves it set.
    EXPECT_EQ(record.m_Flags & (0x10000u | 0x4000u | 0xa10100u | 0x20000u), 0x10000u | 0x4000u | 0x810100u | 0x20000u)
        << "gravity takes 0x200000 away";
    EXPECT_STREQ(record.m_Filename, "jiashui01");
    EXPECT_EQ(record.m_ObjectType, 2u);

    Send(model, KyvWorldModel::kMessageHighlight);
    // Highlighting uses its own alpha of 0.5; going back to normal restores white with the "Alpha"
    // property, 0.25.
    EXPECT_TRUE(Logged("SetObjectColor " + Id(model->m_hObject) + " 1 0 0 0.5"));
    Send(model, KyvWorldModel::kMessageNormal);
    EXPECT_TRUE(Logged("SetObjectColor " + Id(model->m_hObject) + " 1 1 1 0.25"));

    ObjectCreateStruct inner{};
    Make("KyvWorldModel", {CWorldProp::Text("Name", "xjiashui")}, &inner);
    EXPECT_EQ(inner.m_Flags2 & 0x8000u, 0u) << "only as a prefix";
    auto* plain = static_cast<KyvWorldModel*>(Make("KyvWorldModel", {CWorldProp::Text("Name", "wall")}));
    // Drops the calls logged during creation, so an empty log means that the message changed
    // nothing.
    m_Engine.ClearObjectCallLog();
    Send(plain, KyvWorldModel::kMessageHighlight);
    EXPECT_TRUE(m_Engine.GetObjectCallLog().empty()) << "not ray-hittable";

    // Comes last because no world model can be made while the variable is 1.
    m_Engine.RunConsoleCommand("WorldModel 1");
    EXPECT_EQ(Make("KyvWorldModel", {CWorldProp::Text("Name", "none")}), nullptr);
}

TEST_F(DoorTest, BlendModeChoices)
{
    std::vector<char> text(4 * 16);
    std::vector<char*> slots{&text[0], &text[16], &text[32], &text[48]};
    uint32_t count = 0;
    KyvWorldModelPlugin plugin;
    ASSERT_EQ(plugin.GetPropertyStrings("", "blendmode", slots.data(), &count, 4, 16), LT_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(slots[2], "Translucent");
    // Zeroed by hand, so the check below shows that an unsupported property adds no choices.
    count = 0;
    EXPECT_EQ(KyvDoorPlugin().GetPropertyStrings("", "Loop", slots.data(), &count, 4, 16), LT_UNSUPPORTED);
    EXPECT_EQ(count, 0u);
}
