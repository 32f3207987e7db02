// The class list the engine gets from ObjectDLLSetup, the defaults written
// at load, the editor plug-ins of lights and brushes.
#include <cstring>
#include <memory>
#include <string>

#include <new>
#include <typeinfo>

#include "ModuleFixture.h"
#include "ObjectClasses.h"
#include "ltserverobj.h"

// Checks the class table that the module hands to the engine, and what hangs off it. The fixture
// calls ObjectDLLSetup before each test, and the tests find classes and properties in the result
// by name. Some compare the stored flags, counts and defaults, one runs a checksum over the whole
// table, and others go on through the table's function pointers to build objects and question
// plug-ins. The last test unloads and reloads the module, which ends the life of the fixture's
// array.
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

class ClassCatalogueTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        m_pClasses = ObjectDLLSetup(&m_Count, Server(), &m_Value);
        ASSERT_NE(m_pClasses, nullptr);
    }

    // The match is exact and case matters. Gives null for an unknown name, which callers check
    // before they use the result.
    const ClassDef* Find(const char* name) const
    {
        for (int32_t i = 0; i < m_Count; ++i)
            if (std::strcmp(m_pClasses[i]->m_ClassName, name) == 0)
                return m_pClasses[i];
        return nullptr;
    }

    // Looks only at the properties the class lists itself and does not climb to its parent. Null
    // means that either the class or the property is missing.
    const PropDef* FindProp(const char* className, const char* propName) const
    {
        const ClassDef* def = Find(className);
        if (!def)
            return nullptr;
        for (int32_t i = 0; i < def->m_nProps; ++i)
            if (std::strcmp(def->m_Props[i].m_PropName, propName) == 0)
                return &def->m_Props[i];
        return nullptr;
    }

    ClassDef** m_pClasses = nullptr;
    // Starts at a value no valid list can have, and m_Value at 0, so the tests can see that the
    // call really wrote both.
    int32_t m_Count = -1;
    int32_t m_Value = 0;
};

// The common CRC-32: reflected polynomial, all ones at the start and inverted at the end. Bytes
// are taken as unsigned because names in the table hold bytes above 0x7f, which must not be
// sign-extended.
uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Copies the value's bytes as they lie in memory, so the checksum depends on the machine's byte
// order. Callers name T explicitly to fix the width of each field.
template <typename T>
void Append(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

} // namespace

TEST_F(ClassCatalogueTest, HandsOverAllClassesLastRegisteredFirst)
{
    EXPECT_EQ(m_Value, 1);
    // A hard stop, because index 81 is read below. The order is reversed, so the class registered
    // first sits last.
    ASSERT_EQ(m_Count, 82);
    EXPECT_STREQ(m_pClasses[0]->m_ClassName, "VolumeEffect");
    EXPECT_STREQ(m_pClasses[81]->m_ClassName, "BaseClass");
    EXPECT_EQ(m_pClasses[81]->m_ParentClass, nullptr);
    // Parents are linked by pointer, also where the parent registers later.
    for (auto [child, parent] : {std::pair{"CAttachment", "CGameObjectBase"}, std::pair{"CNpcFight", "CNpcMonster"},
                                 std::pair{"COtherPlayer", "CPlayer"}, std::pair{"ScatterVolume", "VolumeEffect"},
                                 std::pair{"SnowVolume", "VolumeEffect"}, std::pair{"AIVolumeFly", "AIVolume"},
                                 std::pair{"Water", "KyvVolumeBrush"}}) {
        SCOPED_TRACE(child);
        ASSERT_NE(Find(child), nullptr);
        EXPECT_EQ(Find(child)->m_ParentClass, Find(parent));
    }
    // A second call makes a new array with the same classes.
    int32_t count = 0;
    int32_t value = 0;
    ClassDef** again = ObjectDLLSetup(&count, Server(), &value);
    EXPECT_NE(again, m_pClasses);
    EXPECT_EQ(count, 82);
    // The new array points at the same class definitions, since only the array itself is made
    // anew.
    EXPECT_EQ(again[40], m_pClasses[40]);
}

TEST_F(ClassCatalogueTest, ClassesCarryTheirFlagsPropertyCountsAndPlugins)
{
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t props;
        bool plugin;
    };
    const Case cases[] = {
        {"BaseClass", 0x0, 5, false},       {"Container", 0x9, 2, false},
        {"Light", 0x2, 17, true},           {"Engine_LightGroup", 0x3, 0, false},
        {"DirLight", 0x2, 18, true},        {"Brush", 0x8, 15, true},
        {"DemoSkyWorldModel", 0x18, 6, false}, {"AIGeometry", 0x21, 1, false},
        {"GameBaseLite", 0x21, 6, false},   {"DynamicOccluderVolume", 0x10, 34, false},
        {"NpcPlaceHolder", 0x8, 28, false}, {"Prop", 0x0, 13, true},
        {"PolyGrid", 0x0, 45, false},       {"KyvWorldProperties", 0x8, 14, false},
        {"Sprinkles", 0x0, 72, false},      {"Steam", 0x0, 23, false},
        {"TSpecialFX", 0x0, 8, true},       {"VolumeEffect", 0x8, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClassDef* def = Find(c.name);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->m_ClassFlags, c.flags);
        EXPECT_EQ(def->m_nProps, c.props);
        // Only the presence of a plug-in is compared, as the address of the function is not fixed.
        EXPECT_EQ(def->m_PluginFn != nullptr, c.plugin);
        EXPECT_NE(def->m_ConstructFn, nullptr);
        EXPECT_NE(def->m_DestructFn, nullptr);
        EXPECT_GT(def->m_ClassObjectSize, 0);
    }
}

TEST_F(ClassCatalogueTest, PropertyDefaultsAsListed)
{
    struct Case {
        const char* cls;
        const char* prop;
        int32_t type;
        LTVector vector;
        float real;
        const char* text;
        uint32_t flags;
    };
    // Every case states all the default fields, not just the one its type uses, so a stray value
    // in an unused field fails too. Whole numbers and booleans keep their default in the float:
    // 536870912 is 2 to the 29th, which a float holds exactly.
    const Case cases[] = {
        {"BaseClass", "Name", PT_STRING, {}, 0.0f, "noname", 0x0},
        {"BaseClass", "Pos", PT_VECTOR, {}, 0.0f, nullptr, 0x100000},
        {"BaseClass", "Rotation", PT_ROTATION, {}, 0.0f, nullptr, 0x0},
        {"Container", "Flags", PT_LONGINT, {}, 536870912.0f, nullptr, 0x0},
        {"Sound", "OuterRadius", PT_REAL, {}, 100.0f, nullptr, 0x100002},
        {"Sound", "Ambient", PT_BOOL, {}, 1.0f, nullptr, 0x0},
        {"Light", "AttCoefs", PT_VECTOR, {1.0f, 0.0f, 19.0f}, 0.0f, nullptr, 0x40},
        {"Light", "AttExps", PT_VECTOR, {0.0f, 0.0f, -2.0f}, 0.0f, nullptr, 0x40},
        {"Light", "Attenuation", PT_STRING, {}, 0.0f, "Quartic", 0x20000},
        {"Light", "LightColor", PT_COLOR, {255.0f, 255.0f, 255.0f}, 0.0f, nullptr, 0x0},
        {"ObjectLight", "LightAttenuation", PT_LONGINT, {}, 0.0f, nullptr, 0x80060},
        {"DirLight", "LightRadius", PT_REAL, {}, 300.0f, nullptr, 0x101000},
        {"Decal", "Offset", PT_REAL, {}, 0.3f, nullptr, 0x0},
        {"AIVolume", "Color", PT_COLOR, {0.0f, 128.0f, 0.0f}, 0.0f, nullptr, 0x3},
        {"PathPoint", "\xd6\xb4\xd0\xd0\xbd\xc5\xb1\xbe\xce\xc4\xbc\xfe", PT_STRING, {}, 0.0f, "nofile", 0x0},
        {"KyvWorldProperties", "CaustColor", PT_COLOR, {0.8f, 0.8f, 0.8f}, 0.0f, nullptr, 0x0},
        {"KyvWorldProperties", "FarZ", PT_LONGINT, {}, 10000.0f, nullptr, 0x100000},
        {"ScatterVolume", "TexPart0 %", PT_REAL, {}, 100.0f, nullptr, 0x0},
        {"Sprinkles", "Filename0", PT_STRING, {}, 0.0f, "fx\\FXTEX\\snow\\Snowpuff2.dtx", 0x4000},
        {"Sprinkles", "AnglesVel7", PT_VECTOR, {1.0f, 1.0f, 1.0f}, 0.0f, nullptr, 0x0},
        {"Steam", "MaxDriftVel", PT_VECTOR, {0.0f, 20.0f, 0.0f}, 0.0f, nullptr, 0x0},
        {"Steam", "Particle", PT_STRING, {}, 0.0f, "SFX\\Impact\\Spr\\Smoke.spr", 0x4000},
        {"Water", "TintColor", PT_COLOR, {0.0f, 127.0f, 178.5f}, 0.0f, nullptr, 0x0},
        {"PolyGrid", "VolumeIOR", PT_REAL, {}, 1.33f, nullptr, 0x0},
        {"VolumeEffect", "Dims", PT_VECTOR, {128.0f, 128.0f, 128.0f}, 0.0f, nullptr, 0x4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.prop);
        const PropDef* prop = FindProp(c.cls, c.prop);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->m_PropType, c.type);
        EXPECT_EQ(prop->m_DefaultValueVector, c.vector);
        EXPECT_EQ(prop->m_DefaultValueFloat, c.real);
        // A null text demands a null pointer in the table, so an empty default string would not
        // pass for a missing one.
        if (c.text)
            EXPECT_STREQ(prop->m_DefaultValueString, c.text);
        else
            EXPECT_EQ(prop->m_DefaultValueString, nullptr);
        EXPECT_EQ(prop->m_PropFlags, c.flags);
    }
}

TEST_F(ClassCatalogueTest, ChineseNamesAreGbkBytes)
{
    // The names are compared byte for byte. Written as hex escapes, they do not depend on the
    // encoding in which the source is saved.
    const ClassDef* npc = Find("NpcPlaceHolder");
    ASSERT_NE(npc, nullptr);
    // The second property is the two-character name "mingcheng".
    EXPECT_STREQ(npc->m_Props[1].m_PropName, "\xc3\xfb\xb3\xc6");
    // Index 27 is the last one, since the class lists 28 properties.
    EXPECT_STREQ(npc->m_Props[27].m_PropName, "\xd4\xcb\xd3\xaa\xb1\xea\xd6\xbe");
    EXPECT_STREQ(npc->m_Props[18].m_PropName, "NPC\xc0\xe0\xd0\xcd");
}

// One check of the whole table: every class and property field in order.
TEST_F(ClassCatalogueTest, WholeTableMatchesItsChecksum)
{
    // Every string ends in a zero byte, so a character moving from one name to the next changes
    // the result. A deliberate change to the table alters the sum below and, if it adds or drops
    // bytes, the size as well.
    std::string bytes;
    for (int32_t i = 0; i < m_Count; ++i) {
        const ClassDef* def = m_pClasses[i];
        bytes += def->m_ClassName;
        bytes += '\0';
        // A class without a parent contributes only the zero byte that follows.
        if (def->m_ParentClass)
            bytes += def->m_ParentClass->m_ClassName;
        bytes += '\0';
        Append<uint32_t>(bytes, def->m_ClassFlags);
        Append<uint32_t>(bytes, static_cast<uint32_t>(def->m_nProps));
        Append<uint8_t>(bytes, def->m_PluginFn ? 1 : 0);
        for (int32_t p = 0; p < def->m_nProps; ++p) {
            const PropDef& prop = def->m_Props[p];
            bytes += prop.m_PropName;
            bytes += '\0';
            Append<uint32_t>(bytes, static_cast<uint32_t>(prop.m_PropType));
            Append<float>(bytes, prop.m_DefaultValueVector.x);
            Append<float>(bytes, prop.m_DefaultValueVector.y);
            Append<float>(bytes, prop.m_DefaultValueVector.z);
            Append<float>(bytes, prop.m_DefaultValueFloat);
            // The leading 1 separates an empty default from none: an empty string gives the bytes
            // 1 and 0, a null pointer just 0.
            if (prop.m_DefaultValueString) {
                bytes += '\1';
                bytes += prop.m_DefaultValueString;
            }
            bytes += '\0';
            Append<uint32_t>(bytes, prop.m_PropFlags);
        }
    }
    // Checked apart from the sum: a wrong size points to something added, dropped or of another
    // length, while a right size with a wrong sum points to a changed value.
    EXPECT_EQ(bytes.size(), 21911u);
    EXPECT_EQ(Crc32(bytes), 0x757639c5u);
}

TEST_F(ClassCatalogueTest, LightAndBrushPluginsFillTheirLists)
{
    char slots[8][16] = {};
    char* strings[8];
    for (int i = 0; i < 8; ++i)
        strings[i] = slots[i];

    // The caller owns the plug-in it gets from the class, hence the unique_ptr.
    std::unique_ptr<IObjectPlugin> light(Find("ObjectLight")->m_PluginFn());
    uint32_t count = 0;
    // The property is registered as "Attenuation", so this also shows that the plug-in ignores
    // case when it matches names.
    EXPECT_EQ(light->GetPropertyStrings("", "ATTENUATION", strings, &count, 8, 16), LT_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(strings[2], "Quartic");
    count = 0;
    EXPECT_EQ(light->GetPropertyStrings("", "LightColor", strings, &count, 8, 16), LT_UNSUPPORTED);
    // The property is a known one here, so it is the null array that is refused, and the count
    // stays as it was.
    EXPECT_EQ(light->GetPropertyStrings("", "Attenuation", nullptr, &count, 8, 16), LT_UNSUPPORTED);
    EXPECT_EQ(count, 0u);

    std::unique_ptr<IObjectPlugin> brush(Find("Brush")->m_PluginFn());
    // Seven of the eight types fit: the count plus one stays below 8.
    EXPECT_EQ(brush->GetPropertyStrings("", "type", strings, &count, 8, 16), LT_OK);
    EXPECT_EQ(count, 7u);
    EXPECT_STREQ(strings[6], "NonSolid");
    // A name as long as a slot is skipped, the rest go on.
    count = 0;
    // The slot length is 9, so "Lightmap" with its 8 characters and terminator just fits, while a
    // name of 9 characters is left out.
    EXPECT_EQ(brush->GetPropertyStrings("", "Lighting", strings, &count, 8, 9), LT_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_STREQ(strings[1], "Gouraud");
    EXPECT_STREQ(strings[2], "Lightmap");
    count = 0;
    // Without a place to write the count the call is refused, although the property and the array
    // are good.
    EXPECT_EQ(brush->GetPropertyStrings("", "Lighting", strings, nullptr, 8, 16), LT_UNSUPPORTED);
}

TEST_F(ClassCatalogueTest, WorldObjectClassesAreBuiltByTheirOwnCode)
{
    struct Case {
        const char* name;
        const std::type_info& type;
    };
    // BezierKey is expected as a plain BaseClass, unlike the other entries, which have a type of
    // their own name.
    const Case cases[] = {
        {"GameBase", typeid(GameBase)},         {"Prop", typeid(Prop)},
        {"PropType", typeid(PropType)},         {"BezierCurve", typeid(BezierCurve)},
        {"BezierKey", typeid(BaseClass)},       {"DebugLineSystem", typeid(DebugLineSystem)},
        {"GameStartPoint", typeid(GameStartPoint)}, {"PolyGrid", typeid(PolyGrid)},
        {"PolyGridModifier", typeid(PolyGridModifier)}, {"KyvDoor", typeid(KyvDoor)},
        {"KyvRotateDoor", typeid(KyvRotateDoor)}, {"KyvSlideDoor", typeid(KyvSlideDoor)},
        {"KyvVolumeBrush", typeid(KyvVolumeBrush)}, {"KyvWorldModel", typeid(KyvWorldModel)},
        {"KyvWorldProperties", typeid(KyvWorldProperties)}, {"ScatterVolume", typeid(ScatterVolume)},
        {"SoundFX", typeid(SoundFX)},           {"SnowVolume", typeid(SnowVolume)},
        {"SpecialFX", typeid(SpecialFX)},       {"Sprinkles", typeid(Sprinkles)},
        {"Steam", typeid(Steam)},               {"CTouchFx", typeid(CTouchFx)},
        {"Trigger", typeid(Trigger)},           {"TSpecialFX", typeid(TSpecialFX)},
        {"Water", typeid(Water)},               {"VolumeEffect", typeid(VolumeEffect)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClassDef* def = Find(c.name);
        ASSERT_NE(def, nullptr);
        // The size comes from the table, so the object is built in exactly the space the class
        // declares. The destruct function ends the object but does not free this memory, which is
        // released separately.
        void* memory = ::operator new(size_t(def->m_ClassObjectSize));
        ILTBaseClass* object = def->m_ConstructFn(memory);
        // typeid on the dereferenced pointer gives the type that was really built, not the static
        // ILTBaseClass.
        EXPECT_TRUE(typeid(*object) == c.type);
        def->m_DestructFn(object);
        ::operator delete(memory);
    }
}

TEST_F(ClassCatalogueTest, WorldObjectPluginsAnswerTheirProperties)
{
    const struct {
        const char* className;
        const char* property;
    } cases[] = {
        {"KyvDoor", "BlendMode"},        {"KyvWorldModel", "BlendMode"}, {"KyvVolumeBrush", "PhysicsModel"},
        {"KyvVolumeBrush", "DamageType"}, {"PropType", "Type"},         {"Prop", "Anything"},
    };
    // The dimensions must agree with the 8 and 32 passed to each call below, which tell the
    // plug-in how many strings it may write and how long.
    char buffer[8][32];
    char* strings[8];
    for (int i = 0; i < 8; ++i)
        strings[i] = buffer[i];
    // LT_OK is the only thing checked here. Prop gives it even for a made-up property name,
    // whereas the three classes in the next loop refuse theirs.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.property);
        std::unique_ptr<IObjectPlugin> plugin(Find(c.className)->m_PluginFn());
        ASSERT_NE(plugin, nullptr);
        uint32_t count = 0;
        EXPECT_EQ(plugin->GetPropertyStrings("", c.property, strings, &count, 8, 32), LT_OK);
    }
    for (const char* name : {"SpecialFX", "TSpecialFX", "SoundFX"}) {
        std::unique_ptr<IObjectPlugin> plugin(Find(name)->m_PluginFn());
        uint32_t count = 0;
        EXPECT_EQ(plugin->GetPropertyStrings("", "Loop", strings, &count, 8, 32), LT_UNSUPPORTED) << name;
    }
}

TEST_F(ClassCatalogueTest, AnEmptyListGivesAnEmptyArray)
{
    // From here on m_pClasses no longer points to a live array, so Find and FindProp must not be
    // used in the rest of this test.
    VarnisModuleUnload(); // the unload empties the class list
    int32_t count = -1;
    // An empty list still yields a real array rather than null, and the third argument may be
    // null.
    EXPECT_NE(ObjectDLLSetup(&count, Server(), nullptr), nullptr);
    EXPECT_EQ(count, 0);
    // Loads the module again within the test, so that the fixture's teardown meets it loaded, as
    // after any other test.
    VarnisModuleLoad();
    SetMasterDatabase(m_Engine.GetMasterDatabase());
    // The fixture's array went with the unload; a new one is made.
    EXPECT_STREQ(ObjectDLLSetup(&count, Server(), nullptr)[0]->m_ClassName, "VolumeEffect");
    EXPECT_EQ(count, 82);
}
