// Shader versions, the reflection target, fade-in and the matrices of the
// effect-shader manager.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "EffectShaderMgr.h"
#include "ShellTestSupport.h"
#include "ClientInterfaces.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltrendermgr.h"
#include "kyvwin.h"

namespace shelltest {
namespace {

class EffectShaderTest : public ClientTest {
protected:
    void TearDown() override
    {
        // Runs while the engine is still up; the base TearDown comes after it.
        CEffectShaderMgr::Destroy();
        ClientTest::TearDown();
    }
};

TEST_F(EffectShaderTest, TheReflectionTargetFollowsTheScreen)
{
    // In these rows the size is the largest power of two strictly below the width: 1280 gives
    // 1024, but 1024 gives 512. The exception is the 200-wide screen, which gets 512 and not 128.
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
    // The low word of a device version holds the major number in its high byte and the minor in
    // its low byte; the manager reports major * 100 + minor. So 0xFFFE0300 becomes 300 and
    // 0xFFFE0101 becomes 101. Pixel shader 1.4 is the exception and comes out as 101.
    struct Case {
        uint32_t vertex, pixel;
        int32_t vertexVersion, pixelVersion;
        bool reflection;
    };
    // The texture appears when the vertex version is at least 101 and the pixel version at least
    // 200. Rows two and four each miss just one of the two.
    const Case cases[] = {
        {0xFFFE0300, 0xFFFF0300, 300, 300, true},
        {0xFFFE0101, 0xFFFF0104, 101, 101, false},
        {0xFFFE0101, 0xFFFF0200, 101, 200, true},
        {0xFFFE0100, 0xFFFF0200, 100, 200, false},
        {0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        CEffectShaderMgr shaders;
        // Cleared on each pass, so the lines examined after the loop belong to the last row, the
        // device with version 0.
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
    // 1.4 counts as 1.1 in the printed line as well, and it still draws the warning for anything
    // under 2.0.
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
    // The last argument is a mask: only bit 256 is written and the object's other user flags stay
    // as they are.
    m_Engine.GetCommon()->SetObjectFlags(object, OFT_User, 256, 256);
    // The first call for an object starts its fade at 0.5 and fixes the start time.
    EXPECT_FLOAT_EQ(shaders.GetFadeInFactor(object), 0.5f);
    KyvClockAdvance(1500);
    // Half of the 3000 ms has passed: 0.5 + 0.5 * 1500 / 3000 = 0.75.
    EXPECT_FLOAT_EQ(shaders.GetFadeInFactor(object), 0.75f);
    uint32_t flags = 0;
    m_Engine.GetCommon()->GetObjectFlags(object, OFT_User, &flags);
    EXPECT_EQ(flags & 256u, 256u);
    // 1500 + 1501 = 3001 ms, just past the end of the fade. The call that returns 1.0 also clears
    // the flag.
    KyvClockAdvance(1501);
    EXPECT_FLOAT_EQ(shaders.GetFadeInFactor(object), 1.0f);
    m_Engine.GetCommon()->GetObjectFlags(object, OFT_User, &flags);
    EXPECT_EQ(flags & 256u, 0u);
    // Drawn again: a new fade.
    EXPECT_FLOAT_EQ(shaders.GetFadeInFactor(object), 0.5f);
}

// Records what the manager sets, by name, in order.
class CRecordingShader final : public IEffectShader {
public:
    // The maps below keep only the last value for a name; the order and number of calls can be
    // seen only here.
    std::vector<std::string> m_Calls;
    std::map<std::string, float> m_Floats;
    std::map<std::string, int32_t> m_Ints;
    std::map<std::string, ShaderMatrix> m_Matrices;
    std::map<std::string, std::vector<float>> m_Vectors;
    std::string m_Technique;

    LTRESULT SetFloat(const char* name, float value) override
    {
        m_Floats[name] = value;
        return Log("SetFloat", name);
    }
    LTRESULT SetInt(const char* name, int32_t value) override
    {
        m_Ints[name] = value;
        return Log("SetInt", name);
    }
    LTRESULT SetMatrix(const char* name, const float* matrix) override
    {
        // The values are copied, so the tests can read them after the manager's own matrix is
        // gone.
        std::memcpy(&m_Matrices[name].m[0][0], matrix, sizeof(ShaderMatrix));
        return Log("SetMatrix", name);
    }
    LTRESULT SetMatrixAlt(const char* name, const float* matrix) override
    {
        // Shares the map with SetMatrix, so only the entry in m_Calls tells which of the two was
        // used.
        std::memcpy(&m_Matrices[name].m[0][0], matrix, sizeof(ShaderMatrix));
        return Log("SetMatrixAlt", name);
    }
    LTRESULT SetTechnique(const char* name) override
    {
        m_Technique = name;
        return Log("SetTechnique", name);
    }
    // The texture handle is not kept; tests can check that a texture was set under a name, but not
    // which one.
    LTRESULT SetTexture(const char* name, HTEXTURE) override { return Log("SetTexture", name); }
    LTRESULT SetTargetTexture(const char* name, uint32_t) override { return Log("SetTargetTexture", name); }
    LTRESULT SetVector(const char* name, const float* vector4) override
    {
        // Reads exactly four floats, so the caller must pass at least that many.
        m_Vectors[name].assign(vector4, vector4 + 4);
        return Log("SetVector", name);
    }
    // Answers with an error and leaves the buffer untouched; the request is not logged either.
    LTRESULT GetTechniqueName(char*, uint32_t) override { return LT_ERROR; }

private:
    LTRESULT Log(const char* call, const char* name)
    {
        // The tests compare this "call name" text literally, so a change of its format breaks
        // their expected lists.
        m_Calls.push_back(std::string(call) + " " + name);
        return LT_OK;
    }
};

// World, view and view-projection matrices by kind.
class CTransforms final : public IEffectTransforms {
public:
    // Filled by the tests: kind 0 is the world matrix, 4 the view and 6 the view-projection.
    std::map<uint32_t, ShaderMatrix> m_Kinds;
    std::vector<std::string> m_Asked;
    LTRESULT GetMatrix(uint32_t kind, uint32_t flag, float* matrix) override
    {
        // Logged as "kind flag", so "6 1" is a request for kind 6 with flag 1.
        m_Asked.push_back(std::to_string(kind) + " " + std::to_string(flag));
        // A kind that the test did not fill is created here with a default matrix, so the request
        // still succeeds.
        const ShaderMatrix& source = m_Kinds[kind];
        std::memcpy(matrix, &source.m[0][0], sizeof(ShaderMatrix));
        return LT_OK;
    }
};

ShaderMatrix Scale(float s)
{
    // The last diagonal element stays 1. Giving each kind its own factor lets a test tell from
    // m[0][0] alone which matrix arrived.
    ShaderMatrix matrix = ShaderMatrix::Identity();
    for (int i = 0; i < 3; ++i)
        matrix.m[i][i] = s;
    return matrix;
}

std::vector<std::string> CallsStartingWith(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}

TEST_F(EffectShaderTest, SetUpLoadsTheTwentyOneShadersInTableOrder)
{
    // Set before the manager exists, because its constructor does the loading.
    m_Engine.SetEffectShaderLoadFails("shaders\\World\\icon.fxo");
    m_Engine.ClearClientCalls();
    CEffectShaderMgr shaders;
    const std::vector<std::string> calls = m_Engine.GetClientCalls();
    const std::vector<std::string> loads = CallsStartingWith(calls, "LoadEffectShader ");
    // The first number is the shader's id. Ids do not rise along the table (80 comes before 70),
    // and FakeWater.fxo is loaded twice, as 35 and as 37. The icon shader is listed although it
    // fails, since the attempt is what gets recorded.
    const std::vector<std::string> expected = {
        "LoadEffectShader 1 Shaders\\Models\\skinnedmesh.fxo 48",
        "LoadEffectShader 5 Shaders\\Models\\skinnedmesh_noculling.fxo 48",
        "LoadEffectShader 11 Shaders\\Models\\skinnedmesh_spheremap.fxo 48",
        "LoadEffectShader 9 Shaders\\Models\\grayskinnedmesh.fxo 48",
        "LoadEffectShader 10 Shaders\\Models\\grayskinnedmesh_noculling.fxo 48",
        "LoadEffectShader 2 Shaders\\Models\\shadowmesh.fxo 48",
        "LoadEffectShader 3 Shaders\\Models\\EvnRefct.fxo 48",
        "LoadEffectShader 4 Shaders\\Models\\Outline.fxo 48",
        "LoadEffectShader 6 Shaders\\Models\\Addtive.fxo 48",
        "LoadEffectShader 7 Shaders\\Models\\Translucence.fxo 48",
        "LoadEffectShader 8 Shaders\\Models\\Translucence_noculling.fxo 48",
        "LoadEffectShader 34 shaders\\World\\Water.fxo 56",
        "LoadEffectShader 35 shaders\\World\\FakeWater.fxo 40",
        "LoadEffectShader 37 shaders\\World\\FakeWater.fxo 40",
        "LoadEffectShader 38 shaders\\World\\icon.fxo 32",
        "LoadEffectShader 39 shaders\\World\\Floor.fxo 40",
        "LoadEffectShader 60 shaders\\Fullscreen\\BlackWhite.fxo 0",
        "LoadEffectShader 61 shaders\\Fullscreen\\Bloom.fxo 32",
        "LoadEffectShader 62 shaders\\Fullscreen\\Blood.fxo 32",
        "LoadEffectShader 80 shaders\\World\\Floor_cl.fxo 40",
        "LoadEffectShader 70 shaders\\UI\\mini_map.fxo 40",
    };
    EXPECT_EQ(loads, expected);
    // Pool first, the render target last; each loaded shader gets its first
    // technique selected.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "CreateEffectPool 1");
    EXPECT_EQ(CallsStartingWith(calls, "ConfigureEffectPool").size(), 1u);
    // 21 loads less the one that fails.
    EXPECT_EQ(CallsStartingWith(calls, "SetTechnique ").size(), 20u);
    // The failed id has no shader, while 70, the last in the table, has one: a failure does not
    // stop the loop.
    EXPECT_EQ(g_pILTRenderMgr->GetEffectShader(38), nullptr);
    EXPECT_NE(g_pILTRenderMgr->GetEffectShader(70), nullptr);
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SUCCESS: Effect Pool 1 Created!"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error, Effect Shader shaders\\World\\icon.fxo failed to load!"),
              lines.end());
}

TEST_F(EffectShaderTest, TheDeviceQueryReadsTheEngineOrReportsFailure)
{
    {
        m_Engine.SetShaderVersions(0xFFFE0200, 0xFFFF0300, LT_OK);
        CEffectShaderMgr shaders;
        // 0 means success here, and 1 below means failure.
        EXPECT_EQ(shaders.QueryGraphicDevice(), 0);
        EXPECT_EQ(shaders.GetVertexShaderVersion(), 200);
        EXPECT_EQ(shaders.GetPixelShaderVersion(), 300);
    }
    // The versions are good ones, so the 0 checked below shows that they are ignored once the
    // query fails.
    m_Engine.SetShaderVersions(0xFFFE0300, 0xFFFF0300, LT_ERROR);
    m_Engine.ClearConsoleLines();
    CEffectShaderMgr shaders;
    EXPECT_EQ(shaders.QueryGraphicDevice(), 1);
    EXPECT_EQ(shaders.GetPixelShaderVersion(), 0);
    EXPECT_EQ(shaders.GetReflectionTexture(), nullptr);
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error: Could not query the device caps!"), lines.end());
}

TEST_F(EffectShaderTest, ModelShadersSetTheirParametersInOrder)
{
    CEffectShaderMgr shaders;
    CTransforms transforms;
    // Different factors, so that swapped view and view-projection matrices would be noticed.
    transforms.m_Kinds[4] = Scale(4.0f);
    transforms.m_Kinds[6] = Scale(6.0f);
    HOBJECT object = m_Engine.CreateTestObject("model");
    m_Engine.GetCommon()->SetObjectFlags(object, OFT_User, 256, 256);

    CRecordingShader model;
    shaders.SetShaderParams(&model, 1, object, &transforms);
    // "../Textures/bb_1.dtx" is not among the engine's files: no texture.
    EXPECT_EQ(model.m_Calls,
              (std::vector<std::string>{"SetMatrix mViewProj", "SetMatrix mView", "SetFloat fadein"}));
    EXPECT_EQ(model.m_Matrices["mViewProj"].m[0][0], 6.0f);
    EXPECT_EQ(model.m_Matrices["mView"].m[0][0], 4.0f);
    // This is the object's first draw with the flag set, so its fade starts now at 0.5.
    EXPECT_FLOAT_EQ(model.m_Floats["fadein"], 0.5f);

    CRecordingShader gray;
    // Shader 10 takes neither the view matrix nor the fade, although the object carries the flag.
    shaders.SetShaderParams(&gray, 10, object, &transforms);
    EXPECT_EQ(gray.m_Calls, (std::vector<std::string>{"SetMatrix mViewProj"}));

    // Without the fade-in flag the factor is 1.
    m_Engine.GetCommon()->SetObjectFlags(object, OFT_User, 0, 256);
    CRecordingShader sphere;
    shaders.SetShaderParams(&sphere, 11, object, &transforms);
    EXPECT_FLOAT_EQ(sphere.m_Floats["fadein"], 1.0f);

    CRecordingShader icon;
    // Shader 38 is known but takes no parameters from here.
    shaders.SetShaderParams(&icon, 38, object, &transforms);
    EXPECT_TRUE(icon.m_Calls.empty());

    m_Engine.ClearConsoleLines();
    CRecordingShader unknown;
    // No shader has id 12: nothing is set and one line is printed, without a crash or an error
    // code.
    shaders.SetShaderParams(&unknown, 12, object, &transforms);
    EXPECT_TRUE(unknown.m_Calls.empty());
    EXPECT_EQ(m_Engine.GetConsoleLines(), (std::vector<std::string>{"Unsupported EffectShaderID 12."}));
}

TEST_F(EffectShaderTest, OutlineWidthFollowsTheDistance)
{
    CEffectShaderMgr shaders;
    CTransforms transforms;
    HOBJECT object = m_Engine.CreateTestObject("outlined");
    // The width is 0.15 + (distance - 88) * 0.001285347. At 88 that is 0.15, at 866 about 1.15 and
    // at 0 about 0.037, so it is not held at 0.15 for near objects.
    const struct {
        float distance, width;
    } cases[] = {{88.0f, 0.15f}, {88.0f + 778.0f, 0.15f + 778.0f * 0.001285347f}, {0.0f, 0.15f - 88.0f * 0.001285347f}};
    for (const auto& c : cases) {
        // Only z is set, so z is the distance from the origin.
        LTVector position(0.0f, 0.0f, c.distance);
        g_pLTClient->SetObjectPos(object, &position);
        CRecordingShader outline;
        shaders.SetShaderParams(&outline, 4, object, &transforms);
        EXPECT_NEAR(outline.m_Floats["OutlineWidth"], c.width, 1e-5f) << c.distance;
        // The view-projection matrix must come last, after the width.
        EXPECT_EQ(outline.m_Calls.back(), "SetMatrix mViewProj");
    }
}

TEST_F(EffectShaderTest, TheFloorReflectsOnlyWithAReflectionTarget)
{
    CTransforms transforms;
    transforms.m_Kinds[0] = Scale(2.0f);
    transforms.m_Kinds[6] = Scale(3.0f);
    // The first row has reflection enabled but versions too low for a texture; the second has the
    // texture but is switched off. Only the third has both.
    const struct {
        uint32_t vertex, pixel;
        bool enabled;
        const char* technique;
    } cases[] = {
        {0xFFFE0101, 0xFFFF0104, true, "Floor"},
        {0xFFFE0300, 0xFFFF0300, false, "Floor"},
        {0xFFFE0300, 0xFFFF0300, true, "Floor_Reflect"},
    };
    for (const auto& c : cases) {
        CEffectShaderMgr shaders;
        shaders.ApplyShaderVersions(c.vertex, c.pixel);
        shaders.SetReflectionEnabled(c.enabled);
        CRecordingShader floor;
        // The floor is drawn without an object, so this path must work with a null handle.
        shaders.SetShaderParams(&floor, 39, nullptr, &transforms);
        EXPECT_EQ(floor.m_Technique, c.technique);
        // World times view-projection: 2 * 3 = 6.
        EXPECT_EQ(floor.m_Matrices["g_matWorldViewProj"].m[0][0], 6.0f);
        // The reflection texture is set last, and only with the reflecting technique.
        EXPECT_EQ(floor.m_Calls.back() == "SetTexture reflect", std::string(c.technique) == "Floor_Reflect");
    }
}

TEST_F(EffectShaderTest, FakeWaterWithASingularWorldKeepsTheWorldMatrix)
{
    CEffectShaderMgr shaders;
    CTransforms transforms;
    ShaderMatrix world = Scale(2.0f);
    // The third row is now all zero, so the matrix has no inverse.
    world.m[2][2] = 0.0f;
    // An entry off the diagonal makes the matrix asymmetric, so a transposed copy would fail the
    // comparison below.
    world.m[3][1] = 7.0f;
    transforms.m_Kinds[0] = world;
    CRecordingShader water;
    shaders.SetShaderParams(&water, 35, nullptr, &transforms);
    const ShaderMatrix& inverse = water.m_Matrices["g_matWorldIT"];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(inverse.m[r][c], world.m[r][c]);
    // The engine's light points down; "ldir" is its negation.
    EXPECT_EQ(water.m_Vectors["ldir"], (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(water.m_Technique, "Fake_Water");
}

TEST_F(EffectShaderTest, WaterCapturesTheBackBufferOncePerFrame)
{
    CEffectShaderMgr shaders;
    CTransforms transforms;
    // Cleared after the constructor, so the counts below cover the draws alone.
    m_Engine.ClearClientCalls();
    for (int frame = 0; frame < 2; ++frame) {
        for (int draw = 0; draw < 3; ++draw) {
            CRecordingShader water;
            shaders.SetShaderParams(&water, 34, nullptr, &transforms);
            EXPECT_EQ(water.m_Technique, "Refl_Refr");
        }
        // Ends the frame. Without it the second frame would draw with the first one's capture, and
        // only one capture would be counted.
        shaders.ResetFrameFlag();
    }
    const std::vector<std::string> calls = m_Engine.GetClientCalls();
    EXPECT_EQ(CallsStartingWith(calls, "CaptureBackBuffer").size(), 2u);
    // Two frames of three draws: each draw binds the back buffer, even when it does not capture
    // it.
    EXPECT_EQ(CallsStartingWith(calls, "BindBackBuffer backbuffer").size(), 6u);
}

TEST_F(EffectShaderTest, BloodPulsesWithTheClock)
{
    CEffectShaderMgr shaders;
    CTransforms transforms;
    CRecordingShader blood;
    shaders.SetShaderParams(&blood, 62, nullptr, &transforms);
    // Computed after the draw from the same clock, so the clock must not move in between. The
    // absolute value keeps the factor between 0 and 1.
    const float factor = std::fabs(std::sin(float(timeGetTime()) * 0.005f));
    EXPECT_FLOAT_EQ(blood.m_Floats["factor"], factor);
    // The factor fills the top byte, cut to a whole number, and the other 24 bits are all set. A
    // factor of 0.5 would give 127, that is 0x7FFFFFFF. The casts avoid comparing a negative int.
    EXPECT_EQ(uint32_t(blood.m_Ints["factor1"]), (uint32_t(int32_t(factor * 255.0f)) << 24) | 0x00FFFFFFu);
    // World first, then view-projection, each asked for once with flag 1.
    EXPECT_EQ(transforms.m_Asked, (std::vector<std::string>{"0 1", "6 1"}));
    EXPECT_EQ(blood.m_Calls[2], "SetTargetTexture g_txSrcTexture");
}

TEST(ShaderMatrixTest, InverseAndProduct)
{
    ShaderMatrix world = ShaderMatrix::Identity();
    world.m[0][0] = 2.0f;
    world.m[1][1] = 4.0f;
    world.m[3][0] = 5.0f; // a translation in the last row
    // Makes the upper part more than a plain scale: its inverse gets -0.125 at [0][1], and the
    // translation turns into -2.5 and 0.625.
    world.m[0][1] = 1.0f;
    const ShaderMatrix product = MatrixMultiply(world, MatrixInverse(world));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << c;

    // A pivot needs a row swap.
    ShaderMatrix swapped;
    // Only the four ones are set. The case depends on m[0][0] starting at zero, so that the first
    // pivot has to come from the second row.
    swapped.m[0][1] = 1.0f;
    swapped.m[1][0] = 1.0f;
    swapped.m[2][2] = 1.0f;
    swapped.m[3][3] = 1.0f;
    const ShaderMatrix back = MatrixMultiply(swapped, MatrixInverse(swapped));
    EXPECT_NEAR(back.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(back.m[0][1], 0.0f, 1e-6f);

    // Singular: the input unchanged.
    ShaderMatrix singular = world;
    // Empties the third row. The exact comparison below would also catch a matrix handed back half
    // reduced.
    singular.m[2][2] = 0.0f;
    const ShaderMatrix same = MatrixInverse(singular);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(same.m[r][c], singular.m[r][c]);
}

} // namespace
} // namespace shelltest
