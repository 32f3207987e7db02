// World points sent to the client module, world queries, the creation
// record helpers and the property name tables.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GameStatusManage.h"
#include "ModuleFixture.h"
#include "WorldPoints.h"
#include "ltserverobj.h"

namespace {

using WorldPointsTest = ModuleTest;

// The tests pose named objects in the engine, call one of the module's free functions, then read
// back the recorded client messages or the object's flags. Place makes a posed object and Concat
// joins byte runs into the payload expected on the wire. The recorded messages and globals such as
// g_pGameStatusSpec and the world list lookup are shared state, so they are cleared or put back
// before a check that depends on them. The property name table tests need no engine and use plain
// TEST.
HOBJECT Place(CKyvEngine& engine, const char* name, LTVector position, LTRotation rotation)
{
    HOBJECT object = engine.CreateTestObject(name);
    engine.GetServer()->SetObjectPos(object, &position);
    engine.GetServer()->SetObjectRotation(object, &rotation);
    return object;
}

// Joins the parts in order with no padding between them, so it can stand for a message whose
// fields all end on whole bytes.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST_F(WorldPointsTest, StartPointIsTheFirstObjectOfThatName)
{
    // Distinct values go in first, so the check after the failed lookup shows that the position
    // was left alone, not zeroed.
    LTVector position(9.0f, 9.0f, 9.0f);
    LTRotation rotation(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(GetStartPoint(&position, &rotation), 0);
    EXPECT_EQ(position, LTVector(9.0f, 9.0f, 9.0f));

    Place(m_Engine, "StartPoint", LTVector(1.0f, 2.0f, 3.0f), LTRotation(0.0f, 1.0f, 0.0f, 0.0f));
    // Same name, other pose: if the last match won, the position would read 4, 5, 6.
    Place(m_Engine, "StartPoint", LTVector(4.0f, 5.0f, 6.0f), LTRotation());
    EXPECT_EQ(GetStartPoint(&position, &rotation), 1);
    EXPECT_EQ(position, LTVector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(rotation, LTRotation(0.0f, 1.0f, 0.0f, 0.0f));
}

TEST_F(WorldPointsTest, CameraPointsReachTheClientAsMessage12)
{
    SendCameraPoints();
    EXPECT_TRUE(ToClient().empty()); // no "CameraPoint", nothing sent

    Place(m_Engine, "CameraPoint", LTVector(1.0f, 2.0f, 3.0f), LTRotation(0.0f, 0.0f, 1.0f, 0.0f));
    SendCameraPoints();
    std::vector<CRecordedMessage> sent = ToClient();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_Flags, MESSAGE_GUARANTEED);
    EXPECT_EQ(sent[0].m_hClient, nullptr);
    // The id takes 32 bits, and each point has a position of 3 x 32 = 96 and a rotation of 4 x 32
    // = 128: 480 bits in all, or 60 bytes.
    ASSERT_EQ(sent[0].m_SizeBits, 32u + 96 + 128 + 96 + 128);
    // Without "CameraPoint1" the second point is zero with no rotation.
    EXPECT_EQ(sent[0].m_Data, Concat({{12, 0, 0, 0},
                                      FloatBytes({1.0f, 2.0f, 3.0f}),
                                      FloatBytes({0.0f, 0.0f, 1.0f, 0.0f}),
                                      FloatBytes({0.0f, 0.0f, 0.0f}),
                                      FloatBytes({0.0f, 0.0f, 0.0f, 1.0f})}));

    Place(m_Engine, "CameraPoint1", LTVector(-1.0f, 0.5f, 8.0f), LTRotation(1.0f, 0.0f, 0.0f, 0.0f));
    // Drops the message of the earlier call, which would otherwise be counted by the size check
    // below.
    m_Engine.ClearRecordedMessages();
    SendCameraPoints();
    sent = ToClient();
    ASSERT_EQ(sent.size(), 1u);
    // Skips the 4-byte id and the first point's 12 + 16 bytes, so byte 32 is where the second
    // position starts.
    EXPECT_EQ(std::vector<uint8_t>(sent[0].m_Data.begin() + 32, sent[0].m_Data.end()),
              Concat({FloatBytes({-1.0f, 0.5f, 8.0f}), FloatBytes({1.0f, 0.0f, 0.0f, 0.0f})}));
}

TEST_F(WorldPointsTest, StoneObjectReachesTheClientAsMessage13)
{
    ShowStoneObject();
    EXPECT_TRUE(ToClient().empty());

    HOBJECT stone = Place(m_Engine, "stone", LTVector(), LTRotation());
    // Two flags are set so that the later checks can tell clearing the visible flag from
    // overwriting the whole word.
    Common()->SetObjectFlags(stone, OFT_Flags, FLAG_VISIBLE | FLAG_SOLID, 0xffffffffu);
    // Without a game status the stone is hidden; other flags stay.
    CGameStatusManage* status = g_pGameStatusSpec;
    // The pointer is put back right after the call, since the loop below needs the module's own
    // manager.
    g_pGameStatusSpec = nullptr;
    ShowStoneObject();
    g_pGameStatusSpec = status;
    uint32_t flags = 0;
    Common()->GetObjectFlags(stone, OFT_Flags, &flags);
    EXPECT_EQ(flags, FLAG_SOLID);
    std::vector<CRecordedMessage> sent = ToClient();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].GetGroup(), 13u);
    EXPECT_EQ(sent[0].m_SizeBits, 64u);
    EXPECT_EQ(sent[0].m_Flags, MESSAGE_GUARANTEED);

    // Through the module's own game status manager.
    struct StatusCase {
        uint32_t status;
        uint32_t offline;
        uint32_t visible;
    };
    // Status 3 appears with and without offline mode, so only the mode can account for the
    // different result.
    for (const StatusCase& c : {StatusCase{7, 0, 0}, StatusCase{8, 0, 1}, StatusCase{10, 0, 1},
                                StatusCase{12, 0, 1}, StatusCase{3, 1, 1}, StatusCase{3, 0, 0}}) {
        ASSERT_NE(g_pGameStatusSpec, nullptr);
        // Offline mode is written on every pass, so the last row also undoes what the row before
        // it switched on.
        g_pGameStatusSpec->SetOfflineMode(c.offline);
        g_pGameStatusSpec->SetStatus(c.status);
        ShowStoneObject();
        Common()->GetObjectFlags(stone, OFT_Flags, &flags);
        EXPECT_EQ(flags & FLAG_VISIBLE, c.visible ? FLAG_VISIBLE : 0u) << c.status << " offline " << c.offline;
        EXPECT_EQ(flags & FLAG_SOLID, FLAG_SOLID);
    }

    struct Case {
        bool hasStatus;
        int32_t status;
        bool playing;
        uint32_t visible;
    };
    // The first row shows that a missing status outweighs the rest: status 8 while playing still
    // gives 0. Status 8, 9 and 10 show the stone without playing, 7 and 11 just outside them do
    // not, and playing is enough to show it at status 3.
    for (const Case& c : {Case{false, 8, true, 0}, Case{true, 8, false, 1}, Case{true, 9, false, 1},
                          Case{true, 10, false, 1}, Case{true, 7, false, 0}, Case{true, 11, false, 0},
                          Case{true, 3, true, 1}})
        EXPECT_EQ(StoneVisibleFlag(c.hasStatus, c.status, c.playing), c.visible) << c.status;
}

TEST_F(WorldPointsTest, WorldQueries)
{
    EXPECT_EQ(FindFirstNamedObject("Nobody"), nullptr);
    HOBJECT first = m_Engine.CreateTestObject("Twin");
    m_Engine.CreateTestObject("Twin");
    // Both objects carry the name, so comparing with the first handle pins the order of the
    // search.
    EXPECT_EQ(FindFirstNamedObject("Twin"), first);
    EXPECT_FALSE(EngineFileExists("Worlds\\missing.dat"));
    EXPECT_FALSE(EngineFileExists(nullptr));
    EXPECT_FALSE(IsNotInWorldList(5)); // no world-info spec
    // The spec above answers through the lookup it installs.
    SetWorldListLookup([](uint32_t value) { return value != 7; });
    EXPECT_TRUE(IsNotInWorldList(5));
    EXPECT_FALSE(IsNotInWorldList(7));
    // Removing the lookup brings back the false answer for 5, which was true a moment ago, and
    // keeps this test's lambda from staying installed.
    SetWorldListLookup(nullptr);
    EXPECT_FALSE(IsNotInWorldList(5));

    // The special types are separate values, not a range: 102, 104, 105 and 109 lie between them
    // and are refused.
    for (int32_t type : {100, 101, 103, 110})
        EXPECT_TRUE(IsSpecialMapType(type)) << type;
    for (int32_t type : {0, 99, 102, 104, 105, 109, 111, -100})
        EXPECT_FALSE(IsSpecialMapType(type)) << type;
}

TEST_F(WorldPointsTest, CreateRecordHelpers)
{
    // malloc runs no constructor and the 0xcd fill leaves no field at zero, so the defaults
    // checked below must come from InitCreateRecord.
    auto* record = static_cast<ObjectCreateStruct*>(std::malloc(sizeof(ObjectCreateStruct)));
    std::memset(static_cast<void*>(record), 0xcd, sizeof(*record));
    InitCreateRecord(record);
    EXPECT_EQ(record->m_pOwnedBuffer[0], nullptr);
    EXPECT_EQ(record->m_nOwnedCount[1], 0u);
    EXPECT_EQ(record->m_ObjectType, 0);
    EXPECT_EQ(record->m_Flags, 0u);
    EXPECT_EQ(record->m_Scale, LTVector(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(record->m_Rotation, LTRotation(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_STREQ(record->m_Name, "");
    EXPECT_STREQ(record->m_SkinNames[31], "");

    record->m_pOwnedBuffer[1] = static_cast<char*>(std::malloc(16));
    record->m_nOwnedCount[1] = 2;
    std::strcpy(record->m_Filename, "Models\\a.ltb");
    // Reset clears the file name but keeps the owned buffer; it takes ReleaseCreateRecord to drop
    // the pointer and its count.
    ResetCreateRecord(record);
    EXPECT_STREQ(record->m_Filename, "");
    EXPECT_NE(record->m_pOwnedBuffer[1], nullptr);
    ReleaseCreateRecord(record);
    EXPECT_EQ(record->m_pOwnedBuffer[1], nullptr);
    EXPECT_EQ(record->m_nOwnedCount[1], 0u);
    // The record itself still belongs to the test after ReleaseCreateRecord, which is why its
    // fields could be read above.
    std::free(record);
}

TEST_F(WorldPointsTest, U64IsWrittenAsSixtyFourBits)
{
    IMessageWriter* writer = nullptr;
    ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
    writer->AddRef();
    // The two halves differ, so swapped 32-bit words would read back as 0x89abcdef01234567 and
    // fail.
    WriteU64(writer, 0x0123456789abcdefull);
    EXPECT_EQ(writer->Size(), 64u);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    EXPECT_EQ(reader->ReadBits64(64), 0x0123456789abcdefull);
    reader->Release();
    writer->Release();
}

TEST(PropertyNameTables, DamageTypesByEitherName)
{
    struct Case {
        const char* name;
        int32_t id;
    };
    // Id 21 answers to two names, and case is ignored, but spaces count: "Lock Pick" matches
    // neither and gives -1. The text NULL is a name with id 0, while a null pointer gives -1.
    const Case cases[] = {
        {"Unspecified", 0}, {"gadget lock pick", 21}, {"LockPick", 21}, {"NULL", 0},
        {"null", 0},        {"ENDLESS FALL", 10},     {"gadget_tracker", 33}, {"worldmodel", 35},
        {"DoomsDayBurn", 34}, {"Lock Pick", -1},      {"", -1},                {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DamageTypeFromName(c.name), c.id) << (c.name ? c.name : "(null)");
    // The round trip holds only if no two ids return the same name.
    for (int32_t id = 0; id < kDamageTypeCount; ++id)
        EXPECT_EQ(DamageTypeFromName(DamageTypeName(id)), id);
    EXPECT_EQ(DamageTypeName(36), nullptr);
    EXPECT_EQ(DamageTypeName(-1), nullptr);
}

TEST(PropertyNameTables, PhysicsModelsBothWays)
{
    // The loop indexes this array up to kPhysicsModelCount, so a model added to the table needs
    // its name here too.
    const char* const names[] = {"Normal", "Snowmobile", "Lure", "LightCycle"};
    for (int32_t index = 0; index < kPhysicsModelCount; ++index) {
        EXPECT_STREQ(PhysicsModelName(index), names[index]);
        EXPECT_EQ(PhysicsModelFromName(names[index]), index);
    }
    EXPECT_EQ(PhysicsModelFromName("lure"), 2);
    // Unlike damage types, an unknown or null name falls back to 0, the index of Normal, so 0
    // alone does not tell a match from a miss.
    EXPECT_EQ(PhysicsModelFromName("Hovercraft"), 0);
    EXPECT_EQ(PhysicsModelFromName(nullptr), 0);
    EXPECT_EQ(PhysicsModelName(4), nullptr);
    EXPECT_EQ(PhysicsModelName(-1), nullptr);
}
