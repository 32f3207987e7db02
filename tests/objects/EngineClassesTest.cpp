// The module's engine classes on the headless engine's object system: what
// each class does when the engine creates, starts and updates its objects.
#include <algorithm>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "EngineTypes.h"
#include "GameBaseLite.h"
#include "LiteObjectMgr.h"
#include "kyvwin.h"
#include "ltserverobj.h"
#include "EngineClasses.h"

// Creates engine objects by class name and checks what creation and the following frames leave
// behind. An object comes either from a bare creation record through Server()->CreateObject or
// from a list of world properties through CreateWorldObject, and the results are read from that
// record, from the class object and from the engine's recorded calls and sounds. Both routes
// depend on the class table that ObjectDLLSetup returns, with its length in count, so the fixture
// registers it before each test. Work that a class schedules for later shows up after StepFrame.
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

class EngineClassesTest : public ModuleTest {
protected:
    // The order matters: the clock goes manual first, so the base set-up already runs at a fixed
    // time, and the classes are registered last because Server() is needed to fetch them.
    void SetUp() override
    {
        KyvClockSetManual(1000, 1700000000000ull);
        ModuleTest::SetUp();
        int32_t count = 0;
        int32_t value = 0;
        ClassDef** classes = ObjectDLLSetup(&count, Server(), &value);
        m_Engine.RegisterObjectClasses(classes, count);
    }
    void TearDown() override
    {
        // The base is torn down while the clock is still manual; real time comes back last, so the
        // shutdown does not see a jump in time.
        ModuleTest::TearDown();
        KyvClockSetReal();
    }

    // The cast is unchecked, so the object must really derive from BaseClass. Null gives a null
    // handle. The handle is read out of the object, so fetch it before anything removes that
    // object.
    HOBJECT HandleOf(ILTBaseClass* object) { return object ? static_cast<BaseClass*>(object)->m_hObject : nullptr; }

    // A frame after the clock moved on, so that scheduled updates are due.
    void StepFrame()
    {
        // The step has to cover the delay that a tested class asks for, or its update would not
        // run in this frame.
        KyvClockAdvance(50);
        m_Engine.RunFrame();
    }

    bool Logged(const std::string& line) const
    {
        // One local vector serves both begin() and end(), which must come from the same container.
        // The whole line has to match, arguments included.
        const std::vector<std::string> log = m_Engine.GetObjectCallLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

} // namespace

TEST_F(EngineClassesTest, SoundMadeAtRunTimePlaysItsDefaultsAndRemovesItself)
{
    ObjectCreateStruct record{};
    record.m_Pos = LTVector(5.0f, 6.0f, 7.0f);
    ILTBaseClass* sound = Server()->CreateObject(Server()->GetClass("Sound"), &record);
    ASSERT_NE(sound, nullptr);
    std::vector<CRecordedSound> played = m_Engine.GetRecordedSounds();
    ASSERT_EQ(played.size(), 1u);
    const PlaySoundInfo& info = played[0].m_Info;
    // Without properties the flags are loop and ambient, with no volume control.
    EXPECT_EQ(info.m_dwFlags, uint32_t(PLAYSOUND_LOOP | PLAYSOUND_AMBIENT));
    EXPECT_STREQ(info.m_szSoundName, "");
    EXPECT_EQ(info.m_fOuterRadius, 100.0f);
    EXPECT_EQ(info.m_fInnerRadius, 10.0f);
    EXPECT_EQ(info.m_vPosition, LTVector(5.0f, 6.0f, 7.0f));
    // No frame has run yet, so the sound's object already left the engine's lookup during
    // CreateObject.
    EXPECT_EQ(m_Engine.GetServerObject(HandleOf(sound)), nullptr);
}

TEST_F(EngineClassesTest, SoundFromAWorldFileTakesItsProperties)
{
    ASSERT_NE(m_Engine.CreateWorldObject("Sound", {CWorldProp::Text("Filename", "Snd\\bird.wav"),
                                                   CWorldProp::Long("Volume", 60), CWorldProp::Bool("Ambient", false),
                                                   CWorldProp::Real("OuterRadius", 250.0f),
                                                   CWorldProp::Long("Priority", 3)}),
              nullptr);
    std::vector<CRecordedSound> played = m_Engine.GetRecordedSounds();
    ASSERT_EQ(played.size(), 1u);
    const PlaySoundInfo& info = played[0].m_Info;
    // Ambient set to false swaps PLAYSOUND_AMBIENT for PLAYSOUND_3D, and the sound with a volume
    // of 60 carries PLAYSOUND_CTRL_VOL. Looping stays on as in the default case.
    EXPECT_EQ(info.m_dwFlags, uint32_t(PLAYSOUND_LOOP | PLAYSOUND_CTRL_VOL | PLAYSOUND_3D));
    EXPECT_STREQ(info.m_szSoundName, "Snd\\bird.wav");
    EXPECT_EQ(info.m_nVolume, 60);
    EXPECT_EQ(info.m_nPriority, 3);
    EXPECT_EQ(info.m_fOuterRadius, 250.0f);
    // InnerRadius is not among the properties, so the default of 10 stands next to the outer
    // radius that was given.
    EXPECT_EQ(info.m_fInnerRadius, 10.0f);
}

TEST_F(EngineClassesTest, WorldFilePropertiesFillTheCreationRecord)
{
    ObjectCreateStruct record{};
    ILTBaseClass* object = m_Engine.CreateWorldObject(
        "Container",
        {CWorldProp::Text("Name", "Pool"), CWorldProp::Vector("Pos", LTVector(1.0f, 2.0f, 3.0f)),
         CWorldProp::Rotation("Rotation", LTRotation(0.0f, 1.0f, 0.0f, 0.0f)),
         CWorldProp::Long("Flags", 0x20000105), CWorldProp::Bool("Visible", false),
         CWorldProp::Bool("RotatableSprite", false), CWorldProp::Bool("RotateableSprite", true),
         CWorldProp::Bool("Solid", true), CWorldProp::Long("ContainerCode", 70000),
         CWorldProp::Text("Skin", "first.dtx extra\n\n\"second skin.dtx\"\n"),
         CWorldProp::Text("Skin1", "override.dtx"), CWorldProp::Long("RenderGroup", 0x1ff),
         CWorldProp::Bool("SaveSelf", true)},
        &record);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(record.m_Name, "Pool");
    EXPECT_EQ(record.m_ObjectType, OT_CONTAINER);
    // The record keeps 16 bits of the code: 70000 - 65536 = 4464.
    EXPECT_EQ(record.m_ContainerCode, uint16_t(70000));
    // "Name" also names the container's file; the flag words follow their
    // properties in order, the later sprite spelling winning.
    EXPECT_STREQ(record.m_Filename, "Pool");
    // Flags starts as 0x20000105, Visible set to false takes off the lowest bit, which leaves
    // 0x20000104, and Solid adds its own bit.
    EXPECT_EQ(record.m_Flags, 0x20000104u | FLAG_SOLID);
    EXPECT_EQ(record.m_RenderGroup, 0xff);
    // Each line of Skin gives one name: "extra" is dropped after the first word, quotes keep a
    // name with a space together, and the blank line uses up no slot. The second skin therefore
    // lands in slot 1, where Skin1 replaces it, and slot 2 stays empty.
    EXPECT_STREQ(record.m_SkinNames[0], "first.dtx");
    EXPECT_STREQ(record.m_SkinNames[1], "override.dtx");
    EXPECT_STREQ(record.m_SkinNames[2], "");
    EXPECT_EQ(static_cast<BaseClass*>(object)->m_bSaveSelf, 1);

    HOBJECT pool = HandleOf(object);
    LTVector position;
    Server()->GetObjectPos(pool, &position);
    EXPECT_EQ(position, LTVector(1.0f, 2.0f, 3.0f));
    HOBJECT found = nullptr;
    uint32_t total = 0;
    Server()->FindNamedObjects("Pool", &found, 1, &total);
    EXPECT_EQ(found, pool);
    // The first argument is the class asked about and the second its possible ancestor, so
    // swapping them turns the answer round.
    EXPECT_EQ(Server()->IsKindOf(Server()->GetObjectClass(pool), Server()->GetClass("BaseClass")), LT_YES);
    EXPECT_EQ(Server()->IsKindOf(Server()->GetClass("BaseClass"), Server()->GetClass("Container")), LT_NO);
}

TEST_F(EngineClassesTest, RunTimeCreationReadsNoBaseProperties)
{
    ObjectCreateStruct record{};
    record.m_Flags = 0x5;
    std::snprintf(record.m_Name, sizeof(record.m_Name), "RunTime");
    ILTBaseClass* object = Server()->CreateObject(Server()->GetClass("Brush"), &record);
    ASSERT_NE(object, nullptr);
    // Reading the base properties would rebuild the flag words, so an untouched 0x5 shows that the
    // step was skipped.
    EXPECT_EQ(record.m_Flags, 0x5u);
    uint32_t flags = 0;
    Common()->GetObjectFlags(HandleOf(object), OFT_Flags, &flags);
    EXPECT_EQ(flags, 0x5u);
    EXPECT_EQ(Server()->CreateObject(Server()->GetClass("NoSuchClass"), &record), nullptr);
}

TEST_F(EngineClassesTest, SunLightKeepsWhatItReadAndUpdatesItsLightOnce)
{
    auto* sun = static_cast<StaticSunLight*>(
        m_Engine.CreateWorldObject("StaticSunLight", {CWorldProp::Real("BrightScale", 2.5f)}));
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->m_fBrightScale, 2.5f);
    EXPECT_EQ(sun->m_fObjectBrightScale, 1.0f);
    EXPECT_EQ(sun->m_vInnerColor, LTVector(255.0f, 255.0f, 255.0f));
    StepFrame();
    std::vector<std::string> log = m_Engine.GetObjectCallLog();
    ASSERT_EQ(log.size(), 1u);
    // rfind with position 0 is a prefix test; the arguments after the name are left open.
    EXPECT_EQ(log[0].rfind("SetObjectLightValue ", 0), 0u);
    StepFrame(); // it asked for one update only
    // The log keeps growing across frames, so a size still at 1 means the second frame added no
    // call.
    EXPECT_EQ(m_Engine.GetObjectCallLog().size(), 1u);
}

TEST_F(EngineClassesTest, GenericObjectSetsItsLightAndColour)
{
    ObjectCreateStruct record{};
    ILTBaseClass* object = m_Engine.CreateWorldObject(
        "GenericObject",
        {CWorldProp::Real("ObjectType", 1.0f), CWorldProp::Real("LightRadius", 300.0f), CWorldProp::Real("R", 255.0f),
         CWorldProp::Real("G", 0.0f), CWorldProp::Real("B", 51.0f), CWorldProp::Real("A", 255.0f)},
        &record);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(record.m_ObjectType, 1);
    auto* generic = static_cast<GenericObject*>(object);
    // Colours arrive as 0 to 255 and are stored scaled, here 51 to about 0.2. The expected value
    // multiplies by the reciprocal because the comparison is exact and a plain division could
    // differ in the last bit.
    EXPECT_EQ(generic->m_fBlue, 51.0f * (1.0f / 255.0f));
    EXPECT_TRUE(Logged("SetLightData 1 300"));
}

TEST_F(EngineClassesTest, SkyPointerPutsItsObjectIntoTheSkyAndGoesAway)
{
    ILTBaseClass* sky = m_Engine.CreateWorldObject("GenericObject", {CWorldProp::Text("Name", "Clouds")});
    ASSERT_NE(sky, nullptr);
    ILTBaseClass* pointer = m_Engine.CreateWorldObject(
        "SkyPointer", {CWorldProp::Text("SkyObjectName", "Clouds"), CWorldProp::Long("Index", 2),
                       CWorldProp::Vector("SkyDims", LTVector(10.0f, 20.0f, 30.0f))});
    ASSERT_NE(pointer, nullptr);
    // Taken before the frame, since the pointer's object is removed in it and must not be read
    // afterwards.
    HOBJECT handle = HandleOf(pointer);
    // SkyDims are half sizes: 10 20 30 gives the box from -10 -20 -30 to 10 20 30, and the inner
    // box is a tenth of that. The call is logged before any frame, so it belongs to creation.
    EXPECT_TRUE(Logged("SetSkyDims -10 -20 -30 10 20 30 -1 -2 -3 1 2 3"));
    StepFrame();
    EXPECT_TRUE(Logged("AddObjectToSky 1 2"));
    uint32_t flags = 0;
    Common()->GetObjectFlags(HandleOf(sky), OFT_Flags, &flags);
    EXPECT_EQ(flags & FLAG_SKYOBJECT, FLAG_SKYOBJECT);
    EXPECT_FALSE(m_Engine.IsObjectAlive(handle));

    // Without its sky object it goes away all the same.
    ILTBaseClass* lost = m_Engine.CreateWorldObject("SkyPointer", {CWorldProp::Text("SkyObjectName", "Nowhere")});
    HOBJECT lostHandle = HandleOf(lost);
    StepFrame();
    EXPECT_FALSE(m_Engine.IsObjectAlive(lostHandle));
}

TEST_F(EngineClassesTest, ReferencesEmptyWhenTheirObjectIsRemoved)
{
    ILTBaseClass* world = m_Engine.CreateWorldObject("MainWorld", {});
    ASSERT_NE(world, nullptr);
    // Two references to one object show that removal empties every reference to it and not just
    // the latest.
    LTObjRef first(HandleOf(world));
    LTObjRef second(HandleOf(world));
    bool active = false;
    Server()->GetObjectActive(HandleOf(world), &active);
    EXPECT_TRUE(active);
    EXPECT_EQ(Server()->RemoveObject(HandleOf(world)), LT_OK);
    EXPECT_EQ(first.GetObject(), nullptr);
    EXPECT_EQ(second.GetObject(), nullptr);
}

TEST_F(EngineClassesTest, LiteObjectsJoinTheManagerWhenCreated)
{
    CLiteObjectMgr manager;
    // The manager has to be set before the object is created, because joining happens during
    // creation.
    SetLiteObjectMgr(&manager);
    ILTBaseClass* lite = m_Engine.CreateWorldObject("GameBaseLite", {CWorldProp::Text("Name", "Region1")});
    ASSERT_NE(lite, nullptr);
    EXPECT_EQ(manager.FindByName("region1"), lite);
    EXPECT_EQ(static_cast<GameBaseLite*>(lite)->GetClass(), Server()->GetClass("GameBaseLite"));
    // A search by class also counts derived classes, so the lite object is found under BaseClass.
    // A null result list asks for the count alone.
    EXPECT_EQ(manager.FindObjectsOfClass(Server()->GetClass("BaseClass"), nullptr), 1u);
    EXPECT_EQ(manager.FindObjectsOfClass(Server()->GetClass("Container"), nullptr), 0u);
    // The manager is a local, so the global pointer to it must be cleared before it goes out of
    // scope.
    SetLiteObjectMgr(nullptr);
}
