// Shader versions, the reflection target, fade-in and the matrices of the
// effect-shader manager.
#include <gtest/gtest.h>

#include "EffectShaderMgr.h"
#include "ShellTestSupport.h"
#include "iltcommon.h"

namespace shelltest {
namespace {

class EffectShaderTest : public ClientTest {
protected:
    void TearDown() override
    {
        CEffectShaderMgr::Destroy();
        ClientTest::TearDown();
    }
};

TEST_F(EffectShaderTest, TheReflectionTargetFollowsTheScreen)
{
    const struct {
        uint32_t width, height, size;
    } cases[] = {{1280, 720, 1024}, {800, 600, 512}, {200, 150, 512}, {400, 300, 256}, {1024, 100, 512}};
    for (const auto& c : cases) {
        CEffectShaderMgr shaders;
        shaders.SetReflectionSize(c.width, c.height);
        EXPECT_EQ(shaders.GetReflectionSize(), c.size) << c.width << " x " << c.height;
    }
}

TEST_F(EffectShaderTest, TheDeviceVersionsDecideTheReflectionTexture)
{
    struct Case {
        uint32_t vertex, pixel;
        int32_t vertexVersion, pixelVersion;
        bool reflection;
    };
    const Case cases[] = {
        {0xFFFE0300, 0xFFFF0300, 300, 300, true},
        {0xFFFE0101, 0xFFFF0104, 101, 101, false},
        {0xFFFE0101, 0xFFFF0200, 101, 200, true},
        {0xFFFE0100, 0xFFFF0200, 100, 200, false},
        {0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        CEffectShaderMgr shaders;
        m_Engine.ClearConsoleLines();
        shaders.ApplyShaderVersions(c.vertex, c.pixel);
        EXPECT_EQ(shaders.GetVertexShaderVersion(), c.vertexVersion);
        EXPECT_EQ(shaders.GetPixelShaderVersion(), c.pixelVersion);
        EXPECT_EQ(shaders.GetReflectionTexture() != nullptr, c.reflection);
    }
    // A device below 1.0 prints all four warnings of its kind.
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Warning: Pixel Shader", 0) == 0; }),
              4);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Graphic device supports Pixel Shader version 0.0 or greater."),
              lines.end());
}

TEST_F(EffectShaderTest, PixelShaderOnePointFourReportsOnePointOne)
{
    CEffectShaderMgr shaders;
    m_Engine.ClearConsoleLines();
    shaders.ApplyShaderVersions(0xFFFE0300, 0xFFFF0104);
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Graphic device supports Pixel Shader version 1.1 or greater."),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Warning: Pixel Shader version less than 2.0!"), lines.end());
}

TEST_F(EffectShaderTest, FadeInRisesOverThreeSecondsThenClearsTheFlag)
{
    CEffectShaderMgr shaders;
    HOBJECT object = m_Engine.CreateTestObject("fading");
    m_Engine.GetCommon()->SetObjectFlags(object, OFT_User, 256, 256);
    EXPECT_FLOAT_EQ(shaders.GetFadeInFactor(object), 0.5f);
    KyvClockAdvance(1500);
    EXPECT_FLOAT_EQ(shaders.GetFadeInFactor(object), 0.75f);
    uint32_t flags = 0;
    m_Engine.GetCommon()->GetObjectFlags(object, OFT_User, &flags);
    EXPECT_EQ(flags & 256u, 256u);
    KyvClockAdvance(1501);
    EXPECT_FLOAT_EQ(shaders.GetFadeInFactor(object), 1.0f);
    m_Engine.GetCommon()->GetObjectFlags(object, OFT_User, &flags);
    EXPECT_EQ(flags & 256u, 0u);
    // Drawn again: a new fade.
    EXPECT_FLOAT_EQ(shaders.GetFadeInFactor(object), 0.5f);
}

TEST(ShaderMatrixTest, InverseAndProduct)
{
    ShaderMatrix world = ShaderMatrix::Identity();
    world.m[0][0] = 2.0f;
    world.m[1][1] = 4.0f;
    world.m[3][0] = 5.0f; // a translation in the last row
    world.m[0][1] = 1.0f;
    const ShaderMatrix product = MatrixMultiply(world, MatrixInverse(world));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << c;

    // A pivot needs a row swap.
    ShaderMatrix swapped;
    swapped.m[0][1] = 1.0f;
    swapped.m[1][0] = 1.0f;
    swapped.m[2][2] = 1.0f;
    swapped.m[3][3] = 1.0f;
    const ShaderMatrix back = MatrixMultiply(swapped, MatrixInverse(swapped));
    EXPECT_NEAR(back.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(back.m[0][1], 0.0f, 1e-6f);

    // Singular: the input unchanged.
    ShaderMatrix singular = world;
    singular.m[2][2] = 0.0f;
    const ShaderMatrix same = MatrixInverse(singular);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(same.m[r][c], singular.m[r][c]);
}

} // namespace
} // namespace shelltest
