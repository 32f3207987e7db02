// Snow, scatter, sprinkles and steam: the effect data they attach, bit for
// bit.
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "Sprinkles.h"
#include "Steam.h"
#include "VolumeEffect.h"

namespace {

// Tests create one effect object from level properties, then decode the message the engine keeps
// for its handle. A BitCursor carries no field names, so reads must follow the writer's order and
// widths exactly: one wrong width shifts the values behind it. The AtEnd checks catch surplus data
// that field checks alone would miss.
class ParticleVolumeTest : public WorldTest {
protected:
    ILTBaseClass* Make(const char* className, std::vector<CWorldProp> props, ObjectCreateStruct* record = nullptr)
    {
        // Used when the caller passes no record. It is gone once Make returns, so a test that
        // looks at the creation flags has to pass its own.
        ObjectCreateStruct local{};
        return m_Engine.CreateWorldObject(className, props, record ? record : &local);
    }
    BitCursor Effect(ILTBaseClass* object) { return BitCursor(m_Engine.GetObjectEffectMessage(HandleOf(object))); }
};

std::vector<CWorldProp> SprinkleType(uint32_t n, const char* file, int32_t count)
{
    // The index is glued to the property names, so n = 3 gives Filename3, Count3 and so on. That
    // lets several kinds share one property list without clashing.
    const std::string i = std::to_string(n);
    // SkinName is present but empty, which is not the same as missing: a missing one ends the
    // list. Speed is 50 + n, so kinds sent in the wrong order are noticed.
    return {CWorldProp::Text(("Filename" + i).c_str(), file), CWorldProp::Text(("SkinName" + i).c_str(), ""),
            CWorldProp::Long(("Count" + i).c_str(), count), CWorldProp::Real(("Speed" + i).c_str(), 50.0f + float(n)),
            CWorldProp::Real(("Size" + i).c_str(), 10.0f), CWorldProp::Real(("SpawnRadius" + i).c_str(), 500.0f),
            CWorldProp::Color(("ColorMin" + i).c_str(), LTVector(1, 2, 3)),
            CWorldProp::Color(("ColorMax" + i).c_str(), LTVector(4, 5, 6)),
            CWorldProp::Vector(("AnglesVel" + i).c_str(), LTVector(1, 1, 1))};
}

} // namespace

TEST_F(ParticleVolumeTest, SnowData48BitForBit)
{
    ObjectCreateStruct record{};
    ILTBaseClass* snow = Make("SnowVolume",
                              {CWorldProp::Vector("Dims", LTVector(64, 32, 64)), CWorldProp::Real("Density", 256.0f),
                               CWorldProp::Real("FallRate", 40.0f), CWorldProp::Bool("UseLighting", true),
                               CWorldProp::Bool("UseSaturate", false), CWorldProp::Text("TextureName", "fx\\flake.dtx"),
                               CWorldProp::Color("AmbientColor", LTVector(200, 210, 220))},
                              &record);
    ASSERT_NE(snow, nullptr);
    // Masked, because this checks one bit and leaves the rest of the flags open.
    EXPECT_EQ(record.m_Flags & 0x1000000u, 0x1000000u);
    BitCursor read = Effect(snow);
    EXPECT_EQ(read.U(8), 48u);
    EXPECT_EQ(read.V(), LTVector(64, 32, 64));
    EXPECT_EQ(read.F(), 256.0f);
    EXPECT_EQ(read.F(), 1.0f);
    EXPECT_EQ(read.F(), 40.0f);
    // 180, 5 and 1024 match no property given above, so the object supplies them itself.
    EXPECT_EQ(read.F(), 180.0f);
    EXPECT_EQ(read.F(), 5.0f);
    EXPECT_EQ(read.F(), 1024.0f);
    EXPECT_EQ(read.V(), LTVector(200, 210, 220));
    // The two switches travel as a whole byte apiece: UseLighting as 1, then UseSaturate as 0.
    EXPECT_EQ(read.U(8), 1u);
    EXPECT_EQ(read.U(8), 0u);
    EXPECT_EQ(read.S(), "fx\\flake.dtx");
    EXPECT_TRUE(read.AtEnd());
}

TEST_F(ParticleVolumeTest, ScatterData54BitForBit)
{
    ILTBaseClass* scatter = Make("ScatterVolume", {CWorldProp::Real("BlindDataIndex", 0.0f),
                                                   CWorldProp::Real("ScaleRange", 0.2f),
                                                   CWorldProp::Real("Tilt", 45.0f)});
    ASSERT_NE(scatter, nullptr);
    BitCursor read = Effect(scatter);
    EXPECT_EQ(read.U(8), 54u);
    EXPECT_EQ(read.V(), LTVector(128, 128, 128));
    EXPECT_EQ(int32_t(read.U()), -1) << "an index of 0 is none";
    EXPECT_EQ(read.F(), 64.0f);
    EXPECT_EQ(read.F(), 64.0f);
    // The message holds 1 + ScaleRange: 0.2 arrives as 1.2, and a range of 0 in the cases below
    // arrives as 1.0.
    EXPECT_EQ(read.F(), 1.2f);
    EXPECT_EQ(read.F(), 45.0f);
    EXPECT_EQ(read.F(), 90.0f);
    EXPECT_EQ(read.F(), 10.0f);
    EXPECT_EQ(read.F(), 1024.0f);
    EXPECT_EQ(read.S(), "");
    EXPECT_EQ(read.U(), 1u);
    EXPECT_TRUE(read.AtEnd());

    // The index is given as a real and loses its fraction, 5.7 becoming 5. A missing or negative
    // index is sent as -1, like the 0 above.
    const struct {
        std::vector<CWorldProp> props;
        int32_t index;
        float scale;
    } cases[] = {
        {{CWorldProp::Real("BlindDataIndex", 5.7f)}, 5, 1.0f},
        {{}, -1, 1.0f},
        {{CWorldProp::Real("BlindDataIndex", -3.0f), CWorldProp::Real("ScaleRange", 0.0f)}, -1, 1.0f},
    };
    for (const auto& c : cases) {
        BitCursor other = Effect(Make("ScatterVolume", c.props));
        other.U(8);
        other.V();
        EXPECT_EQ(int32_t(other.U()), c.index);
        // The two 64.0 values are read past to reach the scale.
        other.F();
        other.F();
        EXPECT_EQ(other.F(), c.scale);
    }
    // Has to stay last: with this variable at 1 the volume is not created, so the cases above
    // would get null objects.
    m_Engine.RunConsoleCommand("Scatter 1");
    EXPECT_EQ(Make("ScatterVolume", {}), nullptr);
}

TEST_F(ParticleVolumeTest, SprinklesData29BitForBit)
{
    // Taken before the first object exists, so the closing comparison covers the names of the
    // objects made in this test.
    const int32_t strings = m_Engine.GetLiveStringCount();
    {
        // An empty first file name still yields an object; its message is just the id and a count
        // of 0.
        auto* none = static_cast<Sprinkles*>(Make("Sprinkles", {CWorldProp::Text("Filename0", "")}));
        ASSERT_NE(none, nullptr);
        BitCursor read = Effect(none);
        EXPECT_EQ(read.U(8), 29u);
        EXPECT_EQ(read.U(), 0u);
        EXPECT_TRUE(read.AtEnd());
    }
    std::vector<CWorldProp> props;
    for (uint32_t n = 0; n < 8; ++n) {
        // Kind 3 asks for 300, over the limit of 255. It must arrive as 255 with one warning,
        // while its neighbours keep 16.
        const auto type = SprinkleType(n, ("fx\\s" + std::to_string(n) + ".dtx").c_str(), n == 3 ? 300 : 16);
        props.insert(props.end(), type.begin(), type.end());
    }
    m_Engine.ClearConsoleLines();
    ObjectCreateStruct record{};
    auto* all = static_cast<Sprinkles*>(Make("Sprinkles", props, &record));
    ASSERT_NE(all, nullptr);
    // The whole word is compared here: the record started zeroed, so an additional flag would
    // fail.
    EXPECT_EQ(record.m_Flags, 0x1000000u);
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"Warning: SprinklesFX count > 255, clamping"});
    BitCursor read = Effect(all);
    EXPECT_EQ(read.U(8), 29u);
    // Fatal on mismatch, since the loop below reads exactly eight kinds.
    ASSERT_EQ(read.U(), 8u);
    for (uint32_t n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(read.S(), "fx\\s" + std::to_string(n) + ".dtx");
        EXPECT_EQ(read.S(), "");
        EXPECT_EQ(read.U(), n == 3 ? 255u : 16u);
        EXPECT_EQ(read.F(), 50.0f + float(n));
        EXPECT_EQ(read.F(), 10.0f);
        EXPECT_EQ(read.F(), 500.0f);
        // The angle velocity comes before the two colours in the message, though the property list
        // names it last.
        EXPECT_EQ(read.V(), LTVector(1, 1, 1));
        EXPECT_EQ(read.V(), LTVector(1, 2, 3));
        EXPECT_EQ(read.V(), LTVector(4, 5, 6));
    }
    EXPECT_TRUE(read.AtEnd());

    // A kind without a skin name ends the list there.
    std::vector<CWorldProp> two = SprinkleType(0, "a.dtx", 4);
    two.push_back(CWorldProp::Text("Filename1", "b.dtx"));
    BitCursor partial = Effect(Make("Sprinkles", two));
    partial.U(8);
    EXPECT_EQ(partial.U(), 1u);

    // The objects must be released first, because the names live as long as they do.
    m_Engine.ReleaseObjectClasses();
    EXPECT_EQ(m_Engine.GetLiveStringCount(), strings) << "every name is freed with its object";
}

TEST_F(ParticleVolumeTest, SteamData35BitForBitAndActivation)
{
    auto* steam = static_cast<Steam*>(Make("Steam", {CWorldProp::Real("Range", 250.0f), CWorldProp::Long("NumParticles", 300),
                                                     CWorldProp::Text("SoundName", "Snd\\hiss.wav"),
                                                     CWorldProp::Text("Particle", "SFX\\Smoke.spr"),
                                                     CWorldProp::Vector("MaxDriftVel", LTVector(0, 20, 0)),
                                                     CWorldProp::Color("Color1", LTVector(9, 8, 7)),
                                                     CWorldProp::Bool("RelToCameraPos", true),
                                                     CWorldProp::Real("OuterCamRadius", 40.0f),
                                                     CWorldProp::Bool("StartActive", true),
                                                     CWorldProp::Real("Damage", 2.0f)}));
    ASSERT_NE(steam, nullptr);
    EXPECT_TRUE(steam->IsActive());
    EXPECT_EQ(Flags(steam->m_hObject, OFT_User), 128u);
    BitCursor read = Effect(steam);
    EXPECT_EQ(read.U(8), 35u);
    EXPECT_EQ(read.F(), 250.0f);
    // Nine values are not checked here but must be consumed, or the particle count would be read
    // from the wrong place.
    for (int i = 0; i < 9; ++i)
        read.F();
    // The count is cut to its low byte, 300 - 256 = 44, not clamped as the sprinkles count is.
    EXPECT_EQ(read.U(8), 44u) << "300 in eight bits";
    EXPECT_EQ(read.S(), "Snd\\hiss.wav");
    EXPECT_EQ(read.S(), "SFX\\Smoke.spr");
    EXPECT_EQ(read.V(), LTVector());
    EXPECT_EQ(read.V(), LTVector(0, 20, 0));
    EXPECT_EQ(read.V(), LTVector(9, 8, 7));
    EXPECT_EQ(read.V(), LTVector());
    // RelToCameraPos takes a single bit, so the two floats after it no longer start on a byte
    // boundary.
    EXPECT_EQ(read.U(1), 1u);
    EXPECT_EQ(read.F(), 0.0f);
    EXPECT_EQ(read.F(), 40.0f);
    EXPECT_TRUE(read.AtEnd());

    // Without StartActive the object starts idle, and the user flag 128 seen above is absent.
    auto* idle = static_cast<Steam*>(Make("Steam", {}));
    EXPECT_FALSE(idle->IsActive());
    EXPECT_EQ(Flags(idle->m_hObject, OFT_User), 0u);
}
