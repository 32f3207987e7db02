// Volume brushes, water and the world properties: what reaches the client,
// bit for bit, and what the brush keeps.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "KyvVolumeBrush.h"
#include "KyvWorldProperties.h"
#include "SoundFilterMgr.h"
#include "SurfaceMgr.h"

namespace {

class VolumeTest : public WorldTest {
protected:
    // Creates a level object. Pass a record to see what the class wrote into it; otherwise a
    // zeroed local one is used and lost.
    ILTBaseClass* Make(const char* className, std::vector<CWorldProp> props, ObjectCreateStruct* record = nullptr)
    {
        ObjectCreateStruct local{};
        return m_Engine.CreateWorldObject(className, props, record ? record : &local);
    }
    // Lets the object write its save data through Notice8 and returns a copy of the bits. The
    // reader is kept in m_pLastSave so the same data can be loaded again. There is room for one
    // reader, so call this once per test.
    CRecordedMessage Saved(ILTBaseClass* object)
    {
        IMessageWriter* writer = nullptr;
        Common()->CreateMessage(&writer);
        // This reference is given back by the Release at the end of the method. The reader's
        // reference stays open until TearDown.
        writer->AddRef();
        object->Notice8(writer, 0.0f);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        CRecordedMessage saved;
        saved.m_SizeBits = reader->Size();
        // Rounds the bits up to whole bytes: the brush record read below has 377 bits and needs
        // (377 + 7) / 8 = 48 bytes.
        saved.m_Data.resize((saved.m_SizeBits + 7) / 8);
        reader->ReadData(saved.m_Data.data(), saved.m_SizeBits);
        // Reading moved the position to the end, so it is set back for a later Notice7.
        reader->SeekTo(0);
        m_pLastSave = reader;
        writer->Release();
        return saved;
    }
    // Releases the kept reader while the world still exists, and only if a test saved something.
    void TearDown() override
    {
        if (m_pLastSave)
            m_pLastSave->Release();
        WorldTest::TearDown();
    }
    IMessageReader* m_pLastSave = nullptr;
};

} // namespace

TEST_F(VolumeTest, BrushEffectDataBitForBit)
{
    ObjectCreateStruct record{};
    // The skin name is filled in beforehand so the test can see that the brush clears it.
    std::strcpy(record.m_SkinNames[0], "skin");
    auto* brush = static_cast<KyvVolumeBrush*>(
        Make("KyvVolumeBrush",
             {CWorldProp::Text("Name", "pool"), CWorldProp::Bool("Solid", true), CWorldProp::Bool("FogEnable", true),
              CWorldProp::Real("FogFarZ", 500.0f), CWorldProp::Real("FogNearZ", -50.0f),
              CWorldProp::Color("FogColor", LTVector(1, 2, 3)), CWorldProp::Color("TintColor", LTVector(4, 5, 6)),
              CWorldProp::Color("LightAdd", LTVector(7, 8, 9)), CWorldProp::Bool("CanPlayMovementSounds", false),
              CWorldProp::Vector("Current", LTVector(10, 0, -10)), CWorldProp::Real("Viscosity", 2.0f),
              CWorldProp::Real("Friction", 1.5f), CWorldProp::Text("PhysicsModel", "lure"),
              CWorldProp::Real("Alpha", 0.75f), CWorldProp::Bool("RayHit", true)},
             &record));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(record.m_ObjectType, 9u);
    EXPECT_EQ(record.m_Flags, 0x21210000u | 0x1000u) << "never solid";
    EXPECT_STREQ(record.m_Filename, "pool");
    EXPECT_STREQ(record.m_SkinNames[0], "");
    EXPECT_EQ(record.m_ContainerCode, 13u);

    // Each read advances the cursor, so the order and widths below are the message layout itself,
    // 610 bits in all. A field of another width would shift everything after it.
    BitCursor read(m_Engine.GetObjectEffectMessage(brush->m_hObject));
    EXPECT_EQ(read.U(8), 11u);
    EXPECT_EQ(read.U(1), 1u);
    EXPECT_EQ(read.F(), 500.0f);
    EXPECT_EQ(read.F(), -50.0f);
    EXPECT_EQ(read.V(), LTVector(1, 2, 3));
    EXPECT_EQ(read.V(), LTVector(4, 5, 6));
    EXPECT_EQ(read.V(), LTVector(7, 8, 9));
    EXPECT_EQ(read.U(8), 0u);
    EXPECT_EQ(read.U(1), 0u);
    EXPECT_EQ(read.U(8), 0u); // surface
    EXPECT_EQ(read.V(), LTVector(10, 0, -10));
    // None of the properties above sets this value; -200 is the brush's default, and the saved
    // record below has it too.
    EXPECT_EQ(read.F(), -200.0f);
    EXPECT_EQ(read.F(), 2.0f) << "sent as the level gave it";
    EXPECT_EQ(read.F(), 1.5f);
    // "lure" is matched without regard to case and sent as its place in the plug-in's list, where
    // "Lure" has index 2.
    EXPECT_EQ(read.U(8), 2u);
    EXPECT_EQ(read.F(), 0.75f);
    EXPECT_TRUE(read.AtEnd());
    // The client got 1.5 and 2.0, while the object keeps both limited to 1. The effect data
    // therefore has to take the values from before the limit is applied.
    EXPECT_EQ(brush->GetFriction(), 1.0f) << "kept clamped";
    EXPECT_EQ(brush->GetViscosity(), 1.0f);
    // The top byte holds the surface id, here 0. Bit 0x80 is present on a shown brush and missing
    // on a hidden one.
    EXPECT_EQ(Flags(brush->m_hObject, OFT_User), 0x82u);
    EXPECT_TRUE(Logged("SetObjectColor " + Id(brush->m_hObject) + " 1 1 1 0.75"));
}

TEST_F(VolumeTest, WaterAndSurfaces)
{
    ObjectCreateStruct record{};
    // No properties are given, so the container code 1 and the surface 201 are Water's own
    // defaults.
    auto* water = static_cast<KyvVolumeBrush*>(Make("Water", {}, &record));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(record.m_ContainerCode, 1u);
    EXPECT_EQ(record.m_Flags, 0x21211000u);
    EXPECT_EQ(water->GetSurfaceId(), 201u);
    // 201 is 0xC9, so the flags read 0xC9000082. The id has eight bits of room.
    EXPECT_EQ(Flags(water->m_hObject, OFT_User), (201u << 24) | 0x82u);

    m_Folder.Write("Game/Attributes/Surface.txt",
                   "[Surface0]\nName = \"Default\"\nId = 0\n[Surface1]\nName = \"Mud\"\nId = 7\n");
    // The brushes below are created after Init and while this manager is alive, because their
    // override names are looked up in its list.
    CSurfaceMgr surfaces;
    ASSERT_TRUE(surfaces.Init("Attributes\\Surface.txt"));
    // "MUD" finds the entry "Mud", so surface names are compared without regard to case.
    auto* mud = static_cast<KyvVolumeBrush*>(Make("KyvVolumeBrush", {CWorldProp::Text("SurfaceOverride", "MUD"),
                                                                     CWorldProp::Bool("Hidden", true)}));
    EXPECT_EQ(mud->GetSurfaceId(), 7u);
    EXPECT_EQ(Flags(mud->m_hObject, OFT_User), (7u << 24) | 0x2u) << "a hidden brush is not shown";
    auto* other = static_cast<KyvVolumeBrush*>(Make("KyvVolumeBrush", {CWorldProp::Text("SurfaceOverride", "Ice")}));
    EXPECT_EQ(other->GetSurfaceId(), 0u) << "an unknown surface gives the default";
}

TEST_F(VolumeTest, DamageTypesAndTheSavedRecord)
{
    auto* choke = static_cast<KyvVolumeBrush*>(Make("KyvVolumeBrush", {CWorldProp::Text("DamageType", "CHOKE")}));
    EXPECT_EQ(choke->GetDamageType(), 4);
    auto* unknown = static_cast<KyvVolumeBrush*>(Make("KyvVolumeBrush", {CWorldProp::Text("DamageType", "Itch"),
                                                                         CWorldProp::Real("Damage", 3.0f),
                                                                         CWorldProp::Bool("Hidden", true)}));
    // An unknown name is no error: the brush is still created, with type -1.
    EXPECT_EQ(unknown->GetDamageType(), -1);

    // The reads follow the order of the save data. The damage type is a single byte here, so -1
    // appears as 255.
    BitCursor read(Saved(unknown));
    EXPECT_EQ(read.V(), LTVector());
    EXPECT_EQ(read.V(), LTVector());
    EXPECT_EQ(read.F(), 0.0f);  // viscosity
    EXPECT_EQ(read.F(), 1.0f);  // friction
    EXPECT_EQ(read.F(), 3.0f);  // damage
    EXPECT_EQ(read.F(), -200.0f);
    // The value is not checked, but it has to be read to reach the fields behind it.
    read.U(32);                 // the kept flags
    EXPECT_EQ(read.U(8), 255u); // damage type -1
    EXPECT_EQ(read.U(8), 13u);
    EXPECT_EQ(read.U(1), 1u);
    EXPECT_EQ(read.U(8), 0u);
    EXPECT_TRUE(read.AtEnd());

    // Loads the rewound data into the same object. The byte is taken as unsigned, so -1 does not
    // survive saving and loading.
    unknown->Notice7(m_pLastSave, 0.0f);
    EXPECT_EQ(unknown->GetDamageType(), 255) << "read back as 255";
}

TEST_F(VolumeTest, VolumePlugInLists)
{
    // One block holds 64 strings of 32 bytes, and the slots point into it. It must keep its size,
    // or the pointers would no longer be valid.
    std::vector<char> text(64 * 32);
    std::vector<char*> slots(64);
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = &text[i * 32];
    CVolumePlugin plugin;
    uint32_t count = 0;
    // The last two arguments are the number of slots and the size of each. Five bytes hold four
    // characters and the closing zero, so "Burn" fits and longer names are left out. The property
    // name is given in lower case and is still recognised.
    ASSERT_EQ(plugin.GetPropertyStrings("", "damagetype", slots.data(), &count, 64, 5), LT_OK);
    std::vector<std::string> names(slots.begin(), slots.begin() + count);
    EXPECT_EQ(names, (std::vector<std::string>{"Burn", "Stun", "Glue"})) << "names shorter than five";
    count = 0;
    // With room for three names the list stops there and still reports success.
    ASSERT_EQ(plugin.GetPropertyStrings("", "PhysicsModel", slots.data(), &count, 3, 32), LT_OK);
    EXPECT_EQ(count, 3u) << "while the count stays below the capacity";
    EXPECT_STREQ(slots[2], "Lure");
    count = 0;
    m_Folder.Write("Game/Attributes/SoundFilters.txt", "[SoundFilter0]\nName = \"Underwater\"\nFilterName = \"u\"\n");
    // The filter names come from this manager, so it has to be loaded before the plug-in is asked.
    CSoundFilterMgr filters;
    ASSERT_TRUE(filters.Init("Attributes//SoundFilters.txt"));
    ASSERT_EQ(plugin.GetPropertyStrings("", "SoundFilter", slots.data(), &count, 64, 32), LT_OK);
    EXPECT_STREQ(slots[0], "Underwater");
    // A property without a list of its own is refused.
    EXPECT_EQ(plugin.GetPropertyStrings("", "Color", slots.data(), &count, 64, 32), LT_UNSUPPORTED);
}

TEST_F(VolumeTest, WorldPropertiesGoToEveryClientOnce)
{
    Run(50);
    ILTBaseClass* world = Make("KyvWorldProperties",
                               {CWorldProp::Long("WorldType", 2), CWorldProp::Long("FarZ", 12000),
                                CWorldProp::Color("BackgroundColor", LTVector(10, 20, 30)),
                                CWorldProp::Bool("FogEnable", true), CWorldProp::Color("FogColor", LTVector(1, 1, 1)),
                                CWorldProp::Long("FogNearZ", 5), CWorldProp::Long("FogFarZ", 2000),
                                CWorldProp::Bool("SkyFogEnable", false), CWorldProp::Long("SkyFogNearZ", 7),
                                CWorldProp::Long("SkyFogFarZ", 900), CWorldProp::Real("SkyScale", 2.0f),
                                CWorldProp::Real("CaustScale", 0.002f),
                                CWorldProp::Color("CaustColor", LTVector(255, 128, 0))});
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(GetWorldProperties(), world);
    // Creation alone sends nothing; the message goes out in a later update.
    EXPECT_TRUE(Sent(EMessageRoute::ToClient).empty());
    Run(500);
    std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToClient);
    // Half a second covers many updates, so this shows that the send is not repeated.
    ASSERT_EQ(sent.size(), 1u) << "once";
    EXPECT_EQ(sent[0].m_Flags, 0u);
    // After the 32-bit message id come ten values of 32 bits and three vectors of 96 bits: 320 +
    // 288 = 608.
    EXPECT_EQ(sent[0].m_SizeBits, 32u + 608u);
    BitCursor read(sent[0]);
    EXPECT_EQ(read.U(), 14u);
    EXPECT_EQ(read.U(), 2u);
    EXPECT_EQ(read.U(), 12000u);
    EXPECT_EQ(read.V(), LTVector(10, 20, 30));
    // Switches take a full 32 bits here, while the brush sends its fog switch as a single bit.
    EXPECT_EQ(read.U(), 1u);
    EXPECT_EQ(read.V(), LTVector(1, 1, 1));
    EXPECT_EQ(read.U(), 5u);
    EXPECT_EQ(read.U(), 2000u);
    EXPECT_EQ(read.U(), 0u);
    EXPECT_EQ(read.U(), 7u);
    EXPECT_EQ(read.U(), 900u);
    EXPECT_EQ(read.F(), 2.0f);
    EXPECT_EQ(read.F(), 0.002f);
    // The caustic colour is scaled from 0..255 to 0..1, so 128 becomes 128 / 255 = 0.50196. The
    // background and fog colours above are sent unscaled.
    const LTVector caustic = read.V();
    EXPECT_FLOAT_EQ(caustic.x, 1.0f);
    EXPECT_NEAR(caustic.y, 0.50196f, 1e-5f);
    EXPECT_EQ(caustic.z, 0.0f);
    EXPECT_TRUE(read.AtEnd());

    Server()->RemoveObject(HandleOf(world));
    Run(50);
    // Removing the object must also clear the global pointer, or later callers would reach a
    // deleted object.
    EXPECT_EQ(GetWorldProperties(), nullptr);
}

TEST_F(VolumeTest, WorldPropertiesFromAPropertyStringKeepTheirDefaults)
{
    KyvWorldProperties world;
    ObjectCreateStruct record{};
    // Sends the precreate message straight to a local object. With the string-property kind no
    // level properties are read, so the record keeps its defaults, such as a FarZ of 50000.
    world.EngineMessageFn(MID_PRECREATE, &record, PRECREATE_STRINGPROP);
    EXPECT_EQ(record.m_Flags, 0x1000000u);
    EXPECT_EQ(world.GetRecord().m_nFarZ, 50000);
    EXPECT_EQ(world.GetRecord().m_vBackgroundColor, LTVector(255, 255, 255));
    // The global pointer is already set at this point, without any update or message to a client.
    EXPECT_EQ(GetWorldProperties(), &world);
}
