// The server utilities: effect messages to the client bit for bit, object
// lookup by name, update scheduling, ground placement and small helpers.
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "EngineTypes.h"
#include "GameObjectBase.h"
#include "HeightMapMgr.h"
#include "ServerUtilities.h"
#include "iltphysics.h"

namespace {

// Checks free server functions against a simulated engine that records what they do. A test sets
// up objects, collision boxes, models or map files, calls a function, and then reads the result
// back as recorded messages, object flags, positions or console lines. Messages are decoded field
// by field with a BitCursor, in the order they were written, so a changed field order or width
// fails the test. The recordings pile up within a test, so some steps clear them before the next
// call is judged.
class ServerUtilitiesTest : public WorldTest {
protected:
    HOBJECT Place(const char* name, LTVector position)
    {
        HOBJECT object = m_Engine.CreateTestObject(name);
        Server()->SetObjectPos(object, &position);
        return object;
    }
    // Effects sent around a position and effects sent to clients are recorded under different
    // routes. Asking for one route keeps messages of the other out of the counts and indices.
    std::vector<CRecordedMessage> Positional() const { return Sent(EMessageRoute::Positional); }
    std::vector<CRecordedMessage> ToClients() const { return Sent(EMessageRoute::ToClient); }
};

// Stands in for the source of the current map id. The 7 must match the id given to AddMap in the
// ground test, or the height map is not found there.
uint32_t CurrentMap()
{
    return 7;
}

// Returns fixed values through the two virtual getters, so the display order can be tested without
// a camera or a player.
struct RankedObject : CGameObjectBase {
    RankedObject(float facing, float distance) : m_Facing(facing), m_Distance(distance) {}
    float GetViewFacing() override { return m_Facing; }
    float GetPlayerDistance() override { return m_Distance; }
    float m_Facing;
    float m_Distance;
};

} // namespace

TEST_F(ServerUtilitiesTest, ClientEffectMessage25BitForBit)
{
    HOBJECT parent = Place("parent", LTVector(1, 2, 3));
    HOBJECT target = Place("target", LTVector(4.5f, 5, 6));
    // The 99 appears nowhere in the decoded fields below, while 0x0B follows the effect name.
    ASSERT_EQ(PlayClientFX("fx_fire", parent, target, nullptr, nullptr, 99, 0x0B), 1u);
    std::vector<CRecordedMessage> sent = ToClients();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_Flags, 1u);
    BitCursor read(sent[0]);
    EXPECT_EQ(read.U(), kMsgClientFx);
    EXPECT_EQ(read.U(), m_Engine.GetObjectId(parent));
    EXPECT_EQ(read.S(), "fx_fire");
    EXPECT_EQ(read.U(), 0x0Bu);
    // This field is 8 bits wide. The value 1 announces that a target id and the target's position
    // follow; the 0 in the second message announces nothing.
    EXPECT_EQ(read.U(8), 1u);
    EXPECT_EQ(read.U(), m_Engine.GetObjectId(target));
    EXPECT_EQ(read.V(), LTVector(4.5f, 5, 6));
    // Reaching the end here proves that no further field was written, which the single reads above
    // could not show.
    EXPECT_TRUE(read.AtEnd());
    // The parent shows effects on its parts and plays one.
    EXPECT_EQ(Flags(parent, OFT_User), 512u);
    EXPECT_EQ(Flags(parent, OFT_Flags), 0x1000000u);

    // Without a target: the flag byte 0 ends the message. A parent that has
    // turned its parts off (top bit) gets bit 512 cleared.
    Common()->SetObjectFlags(parent, OFT_User, 0x80000200u, 0xFFFFFFFFu);
    // Without this the first effect would still be message 0, and at(0) below would decode the
    // wrong one.
    m_Engine.ClearRecordedMessages();
    ASSERT_EQ(PlayClientFXSimple("fx_ice", parent, nullptr, 1), 1u);
    BitCursor second(ToClients().at(0));
    second.U();
    second.U();
    EXPECT_EQ(second.S(), "fx_ice");
    EXPECT_EQ(second.U(), 1u);
    EXPECT_EQ(second.U(8), 0u);
    EXPECT_TRUE(second.AtEnd());
    EXPECT_EQ(Flags(parent, OFT_User), 0x80000000u);
}

TEST_F(ServerUtilitiesTest, ClientEffectNeedsANameAndAPlace)
{
    // The console is compared as a whole list further down, so lines from the setup must not be in
    // it.
    m_Engine.ClearConsoleLines();
    EXPECT_EQ(PlayClientFX("fx_lost", nullptr, nullptr, nullptr, nullptr, 0, 0), 0u);
    const LTVector position(1, 1, 1);
    // A position alone is not enough. Without a parent the effect also needs a rotation, and the
    // missing one is reported with the same text as a missing position.
    EXPECT_EQ(PlayClientFX("fx_half", nullptr, nullptr, &position, nullptr, 0, 0), 0u);
    EXPECT_EQ(m_Engine.GetConsoleLines(),
              (std::vector<std::string>{"ERROR in PlayClientFX()!  Invalid position specified for FX: fx_lost!",
                                        "ERROR in PlayClientFX()!  Invalid position specified for FX: fx_half!"}));
    EXPECT_EQ(PlayClientFX(nullptr, Place("p", LTVector()), nullptr, nullptr, nullptr, 0, 0), 0u);
    EXPECT_TRUE(ToClients().empty());

    // Position and rotation together replace the parent. The parent field is still written, with
    // id 0, so the layout of the message does not shift.
    const LTRotation rotation;
    ASSERT_EQ(PlayClientFX("fx_here", nullptr, nullptr, &position, &rotation, 0, 0), 1u);
    BitCursor read(ToClients().at(0));
    read.U();
    EXPECT_EQ(read.U(), 0u); // no parent object
}

TEST_F(ServerUtilitiesTest, PositionalEffectMessagesBitForBit)
{
    // The calls below fix the indices used later: 0 and 1 are object effects, 2 and 3 socket
    // effects, 4 the number. The sixth call has no object and must not add a message, hence the
    // expected size of 5.
    HOBJECT object = Place("npc", LTVector(10, 20, 30));
    SendObjectFxMessage("aura", object, "red", 1);
    SendObjectFxMessage("aura", object, nullptr, 7);
    SendSocketFxMessage(object, "glow", "fx_add_");
    SendSocketFxRemoveMessage(object, "glow", "fx_level_");
    SendNumberFxMessage(LTVector(1, 2, 3), 1234, 10);
    SendSocketFxMessage(nullptr, "glow", "fx_add_"); // nothing without an object

    std::vector<CRecordedMessage> sent = Positional();
    ASSERT_EQ(sent.size(), 5u);
    const uint32_t id = m_Engine.GetObjectId(object);
    {
        BitCursor read(sent[0]);
        EXPECT_EQ(read.U(8), kFxObjectStop);
        EXPECT_EQ(read.S(), "aura");
        EXPECT_EQ(read.U(), id);
        EXPECT_EQ(read.U(8), 1u);
        EXPECT_EQ(read.S(), "red");
        EXPECT_EQ(read.U(), 1u);
        EXPECT_TRUE(read.AtEnd());
        EXPECT_EQ(sent[0].m_Position, LTVector(10, 20, 30));
        EXPECT_EQ(sent[0].m_Flags, 0u);
    }
    {
        // A null text is written as an 8-bit 0 with no string behind it, and the final number
        // follows at once. In message 0 the same byte is 1 and "red" comes after it.
        BitCursor read(sent[1]);
        read.U(8);
        read.S();
        read.U();
        EXPECT_EQ(read.U(8), 0u);
        EXPECT_EQ(read.U(), 7u);
        EXPECT_TRUE(read.AtEnd());
    }
    // Both socket messages share one layout of kind, object id, socket name and effect text, so
    // one loop reads them. The kind and the last string are what differ.
    for (int i : {2, 3}) {
        BitCursor read(sent[i]);
        EXPECT_EQ(read.U(8), i == 2 ? kFxSocketAdd : kFxSocketRemove);
        EXPECT_EQ(read.U(), id);
        EXPECT_EQ(read.S(), "glow");
        EXPECT_EQ(read.S(), i == 2 ? "fx_add_" : "fx_level_");
        EXPECT_TRUE(read.AtEnd());
    }
    // Only the effect on parts marks the object, and only its user flags.
    EXPECT_EQ(Flags(object, OFT_User), 512u);
    EXPECT_EQ(Flags(object, OFT_Flags), 0u);
    {
        BitCursor read(sent[4]);
        EXPECT_EQ(read.U(8), kFxNumber);
        EXPECT_EQ(read.V(), LTVector(1, 2, 3));
        EXPECT_EQ(read.U(), 1234u);
        EXPECT_EQ(read.U(), 10u);
        EXPECT_TRUE(read.AtEnd());
        // With no object involved, the message is sent around the position that was passed in, and
        // the same position is also part of its contents.
        EXPECT_EQ(sent[4].m_Position, LTVector(1, 2, 3));
    }
}

TEST_F(ServerUtilitiesTest, NumbersRiseFromTheCameraSocketOrTheObject)
{
    CModelDesc model;
    // The socket is given relative to the model. With the hero at (5, 0, 5) the offset (0, 90, 0)
    // puts the number at (5, 90, 5).
    model.m_Sockets = {{"camera", LTVector(0, 90, 0)}};
    m_Engine.RegisterModel("Models\\Hero.ltb", model);
    ObjectCreateStruct record{};
    std::strcpy(record.m_Filename, "Models\\Hero.ltb");
    record.m_Pos = LTVector(5, 0, 5);
    HOBJECT hero = HandleOf(Server()->CreateObject(Server()->GetClass("BaseClass"), &record));
    // This object has no camera socket, so its own position is used. The null object sends
    // nothing, which leaves two messages from three calls.
    HOBJECT plain = Place("plain", LTVector(7, 8, 9));
    SendNumberFxAtCamera(hero, 50, 1);
    SendNumberFxAtCamera(plain, 60, 1);
    SendNumberFxAtCamera(nullptr, 70, 1);
    std::vector<CRecordedMessage> sent = Positional();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].m_Position, LTVector(5, 90, 5));
    EXPECT_EQ(sent[1].m_Position, LTVector(7, 8, 9));
}

TEST_F(ServerUtilitiesTest, NamedObjectsAreFoundOnceOrReported)
{
    // The value 0x1 is a marker that is never followed as a pointer. It shows whether the function
    // wrote to the output: a failed search resets it to null, an empty name leaves it as it was.
    HOBJECT found = reinterpret_cast<HOBJECT>(0x1);
    EXPECT_EQ(FindNamedObject("door", &found, false), LT_NOTFOUND);
    EXPECT_EQ(found, nullptr);
    found = reinterpret_cast<HOBJECT>(0x1);
    EXPECT_EQ(FindNamedObject("", &found, false), LT_NOTFOUND);
    EXPECT_EQ(found, reinterpret_cast<HOBJECT>(0x1)) << "no name leaves the object alone";
    EXPECT_EQ(FindNamedObject(nullptr, &found, false), LT_NOTFOUND);

    HOBJECT first = Place("door", LTVector());
    EXPECT_EQ(FindNamedObject("door", &found, false), LT_OK);
    EXPECT_EQ(found, first);
    Place("door", LTVector());
    m_Engine.ClearConsoleLines();
    // A duplicate name counts as a failure unless the last argument allows it: the output is
    // cleared and the console gets the number of matches. With true, the object created first is
    // returned.
    EXPECT_EQ(FindNamedObject("door", &found, false), 1u);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(m_Engine.GetConsoleLines(),
              std::vector<std::string>{"Error, 2 objects named \"door\" present in level"});
    EXPECT_EQ(FindNamedObject("door", &found, true), LT_OK);
    EXPECT_EQ(found, first);
}

TEST_F(ServerUtilitiesTest, ANegativeDelayUpdatesNeverAndDeactivates)
{
    HOBJECT object = m_Engine.CreateTestObject("o");
    bool active = false;
    ScheduleObjectUpdate(object, -1.0f);
    Server()->GetObjectActive(object, &active);
    // The value reads opposite to its name, being true after the negative delay and false after a
    // normal one. It starts as false so that the first check proves it was written.
    EXPECT_TRUE(active) << "1: the engine may treat the object as inactive";
    ScheduleObjectUpdate(object, 0.5f);
    Server()->GetObjectActive(object, &active);
    EXPECT_FALSE(active);
    ScheduleObjectUpdate(nullptr, 1.0f); // ignored
}

TEST_F(ServerUtilitiesTest, GroundComesFromCollisionThenFromTheHeightMap)
{
    HOBJECT self = Place("self", LTVector(0, 100, 0));
    const LTVector dims(5, 20, 5);
    m_Engine.AddCollisionBox(LTVector(-50, -10, -50), LTVector(50, 0, 50)); // the floor
    // A crate that does not block the ground ray, and a blocking platform.
    HOBJECT crate = Place("crate", LTVector());
    // The crate's top is at 40. While it lacks the 0x2000 bit the ray passes through to the floor
    // at 0, giving 0 + 20 = 20; with the bit set the result is 40 + 20 = 60.
    m_Engine.AddCollisionBox(LTVector(-5, 0, -5), LTVector(5, 40, 5), crate);
    LTVector ground;
    ASSERT_TRUE(FindGroundPosition(ground, self, LTVector(0, 100, 0), dims));
    EXPECT_EQ(ground, LTVector(0, 20, 0)); // on the floor, raised by half the height
    Common()->SetObjectFlags(crate, OFT_Flags2, 0x2000, 0x2000);
    ASSERT_TRUE(FindGroundPosition(ground, self, LTVector(0, 100, 0), dims));
    EXPECT_EQ(ground, LTVector(0, 60, 0));

    // Over a hole the map's height map answers, with the height itself.
    std::string file(1078 + 2 * 1024 * 1024 + 8, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // Header numbers are stored low byte first. The offset 1078 becomes 54 and 4, and a 4 in the
    // second byte of width and height means 4 * 256 = 1024.
    file[10] = char(1078 & 0xFF);
    file[11] = char(1078 >> 8);
    file[19] = 4;  // width 1024
    file[23] = 4;  // height 1024
    // A span of 65536 over 16-bit pixels makes one step equal one unit of height, so a stored 42
    // is expected back as exactly 42.
    const float top = 65536.0f, base = 0.0f;
    std::memcpy(&file[file.size() - 8], &top, 4);
    std::memcpy(&file[file.size() - 4], &base, 4);
    file[1078 + 2 * 500] = 42; // row 0, column 500: height 42
    m_Folder.Write("maps/Hill_heightmap.wesk2", file);
    // The map is 1024 units wide with 1024 columns, so x = 500 falls on column 500, the pixel set
    // above. An x of 5000 lies outside and finds no ground.
    m_Data.AddMap(7, "Worlds\\Hill", 1024.0f, 1024.0f);
    SetMapTemplateIdSource(&CurrentMap);
    ASSERT_TRUE(FindGroundPosition(ground, self, LTVector(500, 100, 0), dims));
    EXPECT_EQ(ground, LTVector(500, 42, 0));
    EXPECT_FALSE(FindGroundPosition(ground, self, LTVector(5000, 100, 0), dims)); // off the map
    // The source is set through a free function and not through the fixture, so it has to be taken
    // back by hand. From here on ground can come from collision boxes alone.
    SetMapTemplateIdSource(nullptr);

    // The floor ends at x = 50, so no ground is found at 2000. The object is moved there all the
    // same and keeps the requested height of 7, although the call returns false.
    EXPECT_FALSE(MoveObjectToGround(self, LTVector(2000, 7, 0), dims));
    LTVector position;
    Server()->GetObjectPos(self, &position);
    EXPECT_EQ(position, LTVector(2000, 7, 0));
    // The next function takes no size argument and reads the dimensions stored in physics, so they
    // must be set first. The point lies beside the crate, giving 0 + 20 on the floor.
    m_Engine.GetPhysics()->SetObjectDims(self, &dims, 0);
    EXPECT_TRUE(MoveObjectToGroundByDims(self, LTVector(20, 50, 20)));
    Server()->GetObjectPos(self, &position);
    EXPECT_EQ(position, LTVector(20, 20, 20));
}

TEST_F(ServerUtilitiesTest, WorldModelsStopTheGroundRay)
{
    ObjectCreateStruct record{};
    record.m_ObjectType = 2; // a world model
    HOBJECT bridge = HandleOf(Server()->CreateObject(Server()->GetClass("BaseClass"), &record));
    // The bridge stops the ray although the test never sets the 0x2000 bit that the crate needed.
    // Its top at 31 plus the half height of 2 gives 33. A null object is accepted as the one to
    // place.
    m_Engine.AddCollisionBox(LTVector(-5, 30, -5), LTVector(5, 31, 5), bridge);
    LTVector ground;
    ASSERT_TRUE(FindGroundPosition(ground, nullptr, LTVector(0, 100, 0), LTVector(1, 2, 1)));
    EXPECT_EQ(ground.y, 33.0f);
}

TEST_F(ServerUtilitiesTest, DroppingToTheFloorKeepsObjectsThatStandOnIt)
{
    m_Engine.AddCollisionBox(LTVector(-50, -10, -50), LTVector(50, 0, 50));
    HOBJECT box = Place("box", LTVector(0, 100, 0));
    const LTVector dims(5, 10, 5);
    m_Engine.GetPhysics()->SetObjectDims(box, &dims, 0);
    EXPECT_EQ(DropObjectToFloor(box, nullptr, nullptr), 1u);
    LTVector position;
    Server()->GetObjectPos(box, &position);
    // The floor is at 0, the half height is 10, and a clearance of 0.1 is added. The standing
    // position at exactly 10 is therefore left alone and not lifted to 10.1.
    EXPECT_EQ(position, LTVector(0, 10.1f, 0));
    const LTVector standing(0, 10, 0); // the gap is not above the half height
    Server()->SetObjectPos(box, &standing);
    EXPECT_EQ(DropObjectToFloor(box, nullptr, nullptr), 0u);
    Server()->GetObjectPos(box, &position);
    EXPECT_EQ(position, standing);
    EXPECT_EQ(DropObjectToFloor(nullptr, nullptr, nullptr), 0u);

    // Objects of the ignore list are passed through.
    HOBJECT table = Place("table", LTVector());
    m_Engine.AddCollisionBox(LTVector(-5, 0, -5), LTVector(5, 50, 5), table);
    const LTVector high(0, 100, 0);
    Server()->SetObjectPos(box, &high);
    // The list has no length and ends with a null entry.
    HOBJECT ignore[] = {table, nullptr};
    EXPECT_EQ(DropObjectToFloor(box, ignore, nullptr), 1u);
    Server()->GetObjectPos(box, &position);
    EXPECT_EQ(position.y, 10.1f);
    // The first drop left the box at 10.1, so it is raised again. Without the list the table's top
    // at 50 catches it, at 50 + 10 + 0.1 = 60.1.
    Server()->SetObjectPos(box, &high);
    EXPECT_EQ(DropObjectToFloor(box, nullptr, nullptr), 1u);
    Server()->GetObjectPos(box, &position);
    EXPECT_EQ(position.y, 60.1f);
    EXPECT_TRUE(NotInObjectList(box, ignore));
    EXPECT_FALSE(NotInObjectList(table, ignore));
    EXPECT_TRUE(NotInObjectList(table, nullptr));
}

TEST_F(ServerUtilitiesTest, RotationsLookAlongTheirDirection)
{
    // Straight up and straight down cannot keep y as the up axis, so the expected up turns to plus
    // or minus z. The direction of length 3 shows that the input need not be normalized.
    const struct {
        LTVector direction;
        LTVector up; // where the rotation takes the y axis
    } cases[] = {
        {LTVector(1, 0, 0), LTVector(0, 1, 0)},
        {LTVector(0, 0, -3), LTVector(0, 1, 0)},
        {LTVector(0, 1, 0), LTVector(0, 0, 1)},
        {LTVector(0, -1, 0), LTVector(0, 0, -1)},
    };
    for (const auto& c : cases) {
        LTRotation rotation;
        RotationFromDirection(rotation, c.direction);
        LTMatrix matrix;
        QuaternionToMatrix(rotation, matrix);
        const float length = std::sqrt(c.direction.x * c.direction.x + c.direction.y * c.direction.y +
                                       c.direction.z * c.direction.z);
        // The third column of the matrix is where the z axis goes and must match the normalized
        // direction, (0, 0, -1) for (0, 0, -3). The second column is where the y axis goes.
        EXPECT_NEAR(matrix.m[0][2], c.direction.x / length, 1e-5f);
        EXPECT_NEAR(matrix.m[1][2], c.direction.y / length, 1e-5f);
        EXPECT_NEAR(matrix.m[2][2], c.direction.z / length, 1e-5f);
        EXPECT_NEAR(matrix.m[0][1], c.up.x, 1e-5f);
        EXPECT_NEAR(matrix.m[1][1], c.up.y, 1e-5f);
        EXPECT_NEAR(matrix.m[2][1], c.up.z, 1e-5f);
    }
    // Starts from a rotation that is not the identity, so the result proves that a zero direction
    // really resets it.
    LTRotation rotation(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(RotationFromDirection(rotation, LTVector()), LTRotation(0, 0, 0, 1));
}

TEST_F(ServerUtilitiesTest, TheEndOfTheLocalDay)
{
    const int64_t noon = 1700000000;
    const int64_t end = EndOfLocalDay(noon);
    struct tm start {}, last {};
    // Both times are broken down by the same local conversion, so the test holds in whatever time
    // zone it runs.
    ASSERT_TRUE(win_localtime64(noon, &start));
    ASSERT_TRUE(win_localtime64(end, &last));
    EXPECT_EQ(last.tm_yday, start.tm_yday);
    EXPECT_EQ(last.tm_hour, 23);
    EXPECT_EQ(last.tm_min, 59);
    EXPECT_EQ(last.tm_sec, 59);
    // The last second of a day is its own end and must not roll over into the next day.
    EXPECT_EQ(EndOfLocalDay(end), end);
}

TEST_F(ServerUtilitiesTest, ObjectsFacingTheViewComeFirstThenTheNearer)
{
    // The values sit on both sides of the limit: 0.7 counts as facing the view, 0.69 does not. So
    // the object 900 away still comes before the one 10 away.
    RankedObject facingFar(0.7f, 900.0f), facingNear(0.9f, 100.0f), behindNear(0.69f, 10.0f);
    EXPECT_TRUE(CompareObjectDisplayPriority(&facingFar, &behindNear));
    EXPECT_FALSE(CompareObjectDisplayPriority(&behindNear, &facingFar));
    EXPECT_TRUE(CompareObjectDisplayPriority(&facingNear, &facingFar));
    EXPECT_FALSE(CompareObjectDisplayPriority(&facingFar, &facingNear));
    // An object must not come before itself, a rule that sorting with this comparison depends on.
    EXPECT_FALSE(CompareObjectDisplayPriority(&facingNear, &facingNear));
}
